#!/usr/bin/env bash
# The real program, clicked as a person clicks: each tab a click shows must show its pane drawn.
# The page is black, its generated views are white pages, and a pane left blank shows the
# window's own brown.
# Usage: tab-clicks.sh VELMORA   (inside a display of at least 1280 x 1000; needs xdotool)
set -euo pipefail
velmora=$1
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache

printf '<html><body style="background:#000"><img src="a.png"></body></html>' >"$work/dark.html"
VELMORA_TRACE=1 "$velmora" "$work/dark.html" 2>"$work/log" &
pid=$!
for _ in $(seq 1 120); do
  grep -q "pane 2 finished" "$work/log" && grep -q "pane 1 finished" "$work/log" && break
  kill -0 "$pid" 2>/dev/null || { echo "Velmora ended before its start page was shown" >&2; exit 1; }
  sleep 0.5
done
sleep 1

# The main window's tab strip, as its layout places it in a window at the top left.
window=$(xdotool search --sync --name "^Velmora by ")
eval "$(xdotool getwindowgeometry --shell "$window")"
status=0
for tab in "Source Code:142" "Images:234" "Source Code:142"; do
  name=${tab%%:*}
  xdotool mousemove --sync $((X + ${tab##*:})) $((Y + 100)) click 1
  sleep 1.5
  shot="$work/shot.png"
  import -window root "$shot"
  # A point in the pane, clear of its text.
  pixel=$(convert "$shot" -format "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]" \
    -crop 1x1+$((X + 700))+$((Y + 600)) info:)
  read -r r g b <<<"$pixel"
  if ((r < 200 || g < 200 || b < 200)); then
    echo "after a click on \"$name\" its pane shows $r,$g,$b, not its page" >&2
    cp "$shot" "${TMPDIR:-/tmp}/tab-click-failure.png"
    status=1
  fi
done
exit $status
