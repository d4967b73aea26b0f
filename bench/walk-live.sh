#!/usr/bin/env bash
# The walk over a gallery against the first page alone, in one run: velmora-analyze --live on the
# gallery site of tests/support/GallerySite.h (four gallery pages, 36 photo pages, 48 full
# pictures) served on 127.0.0.1, first the first page alone, then --pages 4 --linked; each RUNS
# times (default 3), alternating. Prints the median wall time of each, their ratio, and the peak
# PSS of the whole process tree (the program, its web and network processes) of each, and its
# ratio. Then, once, a walk over 100 gallery pages (made here: 12 thumbnails each, every one new,
# each page naming the next) with --pages 100, its peak PSS against the first page alone's.
# Usage: bench/walk-live.sh [BUILD_DIR]   (default build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
runs=${RUNS:-3}
analyze="$build/bin/velmora-analyze"
site_tool="$build/tests/velmora-gallery-site"
[[ -x $analyze && -x $site_tool ]] || { echo "walk-live: build $build first" >&2; exit 2; }

work=$(mktemp -d)
trap 'kill "${server:-0}" "${long_server:-0}" "${display:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
"$site_tool" "$work/site" >/dev/null
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
(cd "$work/site" && exec python3 -m http.server "$port" --bind 127.0.0.1 >/dev/null 2>&1) &
server=$!
Xvfb :97 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
display=$!
export DISPLAY=:97 XDG_DATA_HOME="$work/data"
sleep 1
first="http://127.0.0.1:$port/index.html"

# The long gallery, served apart: /page-N.html shows 12 thumbnails of the fixture, each with bytes
# of its own (the thumbnail with the address written after its end), and names the next page.
cat >"$work/long.py" <<'PY'
import http.server, os, socketserver, sys
site = sys.argv[1]
thumbs = sorted(os.listdir(os.path.join(site, "thumb")))
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith("/page-"):
            n = int(self.path[6:].split(".")[0])
            body = f"<!DOCTYPE html><html><head><title>Long gallery {n}</title></head><body>"
            if n < 100:
                body += f'<link rel="next" href="page-{n + 1}.html">'
            for k in range(12):
                body += f'<img src="/t/{n}-{k}.jpg" width=150 height=100>'
            data, kind = (body + "</body></html>").encode(), "text/html"
        else:
            n, k = (int(x) for x in self.path[3:-4].split("-"))
            with open(os.path.join(site, "thumb", thumbs[(n * 12 + k) % len(thumbs)]), "rb") as f:
                data, kind = f.read() + self.path.encode(), "image/jpeg"
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    def log_message(self, *args):
        pass
with socketserver.ThreadingTCPServer(("127.0.0.1", int(sys.argv[2])), Handler) as server:
    server.serve_forever()
PY
long_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 "$work/long.py" "$work/site" "$long_port" &
long_server=$!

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

first="http://127.0.0.1:$long_port/page-1.html"
read -r longms longp < <(measure --pages 100)
pages=$(python3 -c 'import json,sys; print(len({i["page"] for i in json.load(open(sys.argv[1]))["census"]}))' "$work/last.json")
echo "100 gallery pages:         ${longms} ms, peak PSS $((longp / 1024)) MiB  ($pages pages walked)"
awk -v c="$longp" -v d="$onep" 'BEGIN {printf "PSS ratio over 100 pages %.2f (goal <= 1.5)\n", c / d}'
