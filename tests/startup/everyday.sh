#!/usr/bin/env bash
# The everyday browser, used as a person uses it, under a fresh home folder: several windows, a
# private window that leaves no trace, the pages back after the program was killed, history and
# completion, a bookmark, a download that says where it came from.
# Usage: everyday.sh VELMORA   (inside a display of at least 1280 x 1000; needs xdotool, python3)
set -euo pipefail
velmora=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data \
  XDG_CACHE_HOME=$work/home/cache XDG_DOWNLOAD_DIR=$work/home/Downloads VELMORA_TRACE=1
mkdir -p "$HOME" "$XDG_DOWNLOAD_DIR"

python3 "$here/everyday-server.py" >"$work/port" &
pids+=($!)
for _ in $(seq 1 50); do [[ -s $work/port ]] && break; sleep 0.1; done
site="http://127.0.0.1:$(cat "$work/port")"

failures=0
fail() {
  echo "FAILED: $*" >&2
  import -window root "${TMPDIR:-/tmp}/everyday-failure-$failures.png" || true
  failures=$((failures + 1))
}

# Starts Velmora (with the arguments given) and waits for pane 0 to finish `$1`.
start() {
  local until=$1
  shift
  : >"$work/log"
  "$velmora" "$@" 2>>"$work/log" &
  velmora_pid=$!
  pids+=("$velmora_pid")
  await "$until"
}

# Waits (up to 30 s) until the log says pane 0 finished an address containing $1.
await() {
  for _ in $(seq 1 300); do
    grep -q "pane 0 finished .*$1" "$work/log" && return 0
    sleep 0.1
  done
  fail "pane 0 never finished $1"
  return 1
}

# The window whose caption matches $1 (an extended regular expression), focused; false (and a
# failure) when none shows within 10 s.
focus() {
  local id=""
  for _ in $(seq 1 50); do
    id=$(xdotool search --limit 1 --name "$1" 2>/dev/null | head -1 || true)
    [[ -n $id ]] && break
    sleep 0.2
  done
  if [[ -z $id ]]; then
    fail "no window shows \"$1\""
    return 1
  fi
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  sleep 0.3
}

# The extended attribute $1 of the file $2 ("" when it has none).
xattr() {
  python3 -c 'import os,sys
try: print(os.getxattr(sys.argv[2], sys.argv[1]).decode())
except OSError: print("")' "$1" "$2"
}

captions() { xdotool search --name "^Velmora by " getwindowname %@ 2>/dev/null | sort; }

# Types an address into the focused window's address box and loads it.
go() {
  xdotool key ctrl+l
  xdotool type --delay 20 "$1"
  xdotool key Return
}

# ---- Several windows ---------------------------------------------------------------------------
start "/page/one" "$site/page/one"
focus "Page one"
xdotool key ctrl+n
sleep 3
focus "Welcome to"
go "$site/page/two"
await "/page/two"
sleep 1
captions >"$work/captions"
grep -q "Page one$" "$work/captions" || fail "the first window lost its page: $(cat "$work/captions")"
grep -q "Page two$" "$work/captions" || fail "the second window shows no page of its own"

# ---- A private window --------------------------------------------------------------------------
xdotool key ctrl+shift+n
sleep 3
focus "\\(Private\\)$"
go "$site/page/hidden"
await "/page/hidden"
sleep 1
captions | grep -q "Page hidden (Private)$" || fail "the private window's caption: $(captions)"
xdotool key ctrl+w
sleep 2
captions | grep -q "Private" && fail "Ctrl+W left the private window open"

# ---- Ending ------------------------------------------------------------------------------------
for caption in "Page two" "Page one"; do
  focus "$caption"
  xdotool key ctrl+w
  sleep 1
done
for _ in $(seq 1 50); do kill -0 "$velmora_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$velmora_pid" 2>/dev/null && fail "the program went on after its last window closed"

# Nothing of the private window's page is in any file.
if grep -rlaF -e "cookie-hidden" -e "page/hidden" "$HOME" 2>/dev/null; then
  fail "the private window's page or cookie is in the files above"
fi
grep -rqaF "cookie-one" "$HOME" || fail "a normal window's cookie was not kept (the check cannot see files)"

# The history keeps the pages with their titles.
titles=$(python3 -c 'import sqlite3,sys; print("|".join(sorted(r[0] for r in sqlite3.connect(sys.argv[1]).execute("select title from urls"))))' \
  "$XDG_DATA_HOME/Velmora/history.sqlite" 2>&1) || true
[[ $titles == *"Page one"*"Page two"* ]] || fail "the history holds: $titles"

# ---- Completion from the history ---------------------------------------------------------------
start "start.html"
focus "^Velmora by "
xdotool key ctrl+l
xdotool type --delay 40 "two"
sleep 1
xdotool key Down Return
await "/page/two" || true
focus "Page two" || echo "completion did not open the page whose title has the word" >&2

# ---- A bookmark, and a download that says where it came from -----------------------------------
xdotool key ctrl+d
sleep 1
grep -qF "$site/page/two" "$XDG_DATA_HOME/Velmora/bookmarks.xbel" 2>/dev/null ||
  fail "Ctrl+D kept no bookmark in bookmarks.xbel"
go "$site/file/two.bin"
download=""
for _ in $(seq 1 100); do
  download=$(find "$HOME" -name two.bin -type f 2>/dev/null | head -1)
  [[ -n $download ]] && break
  sleep 0.1
done
if [[ -z $download ]]; then
  fail "the download was not saved"
else
  sleep 1
  origin=$(xattr user.xdg.origin.url "$download")
  referrer=$(xattr user.xdg.referrer.url "$download")
  [[ $origin == "$site/file/two.bin" ]] || fail "the download's origin is \"$origin\""
  [[ $referrer == "$site/page/two" ]] || fail "the download's referrer is \"$referrer\""
fi

# ---- The pages back after the program was killed -----------------------------------------------
focus "Page two"
go "$site/page/three"
await "/page/three"
sleep 2.5  # the session is written about a second after a change
kill -9 "$velmora_pid"
start "/page/three"
sleep 2
loads=$(grep -c "pane 0 finished .*/page/three" "$work/log" || true)
[[ $loads == 1 ]] || fail "the page of last time was loaded $loads times at the restart"
focus "Page three" || true
xdotool key alt+Left
await "/page/two" || fail "Back after the restart did not go to the page before"
kill -9 "$velmora_pid"

exit $((failures > 0))
