#!/usr/bin/env bash
# The walk over a gallery against the first page alone, in one run: velmora-analyze --live on the
# gallery site of tests/support/GallerySite.h (four gallery pages, 36 photo pages, 48 full
# pictures) served on 127.0.0.1, first the first page alone, then --pages 4 --linked; each RUNS
# times (default 3), alternating. Prints the median wall time of each, their ratio, and the peak
# PSS of the whole process tree (the program, its web and network processes) of each, and its
# ratio. Usage: bench/walk-live.sh [BUILD_DIR]   (default build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
runs=${RUNS:-3}
analyze="$build/bin/velmora-analyze"
site_tool="$build/tests/velmora-gallery-site"
[[ -x $analyze && -x $site_tool ]] || { echo "walk-live: build $build first" >&2; exit 2; }

work=$(mktemp -d)
trap 'kill "${server:-0}" "${display:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
"$site_tool" "$work/site" >/dev/null
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
(cd "$work/site" && exec python3 -m http.server "$port" --bind 127.0.0.1 >/dev/null 2>&1) &
server=$!
Xvfb :97 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
display=$!
export DISPLAY=:97 XDG_DATA_HOME="$work/data"
sleep 1
first="http://127.0.0.1:$port/index.html"

# Sum of the PSS of a process and all below it, in KiB.
tree_pss() {
  local total=0 queue=("$1") pid
  while ((${#queue[@]} > 0)); do
    pid=${queue[0]}
    queue=("${queue[@]:1}")
    total=$((total + $(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)))
    queue+=($(pgrep -P "$pid" 2>/dev/null || true))
  done
  echo "$total"
}

# Runs velmora-analyze with the arguments; prints "milliseconds peak-PSS-KiB".
measure() {
  local start end peak=0 pss
  start=$(date +%s%N)
  "$analyze" --live "$first" --out "$work/out" --json "$@" >"$work/last.json" 2>/dev/null &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    pss=$(tree_pss "$pid")
    ((pss > peak)) && peak=$pss
    sleep 0.2
  done
  wait "$pid"
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000)) $peak"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

one_ms=() walk_ms=() one_pss=() walk_pss=()
for ((i = 0; i < runs; i++)); do
  read -r ms pss < <(measure)
  one_ms+=("$ms") one_pss+=("$pss")
  read -r ms pss < <(measure --pages 4 --linked)
  walk_ms+=("$ms") walk_pss+=("$pss")
done
found=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["census"]))' "$work/last.json")
one=$(printf '%s\n' "${one_ms[@]}" | median)
walk=$(printf '%s\n' "${walk_ms[@]}" | median)
onep=$(printf '%s\n' "${one_pss[@]}" | median)
walkp=$(printf '%s\n' "${walk_pss[@]}" | median)
echo "first page alone:          ${one} ms, peak PSS $((onep / 1024)) MiB  (runs: ${one_ms[*]})"
echo "4 pages + 36 photo pages:  ${walk} ms, peak PSS $((walkp / 1024)) MiB  (runs: ${walk_ms[*]}; $found pictures)"
awk -v a="$walk" -v b="$one" -v c="$walkp" -v d="$onep" \
  'BEGIN {printf "time ratio %.2f (goal <= 4), PSS ratio %.2f (goal <= 1.5)\n", a / b, c / d}'
