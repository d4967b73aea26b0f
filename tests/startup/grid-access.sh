#!/usr/bin/env bash
# The Images grid as a screen reader finds it: the real program on an accessibility bus of its
# own, its pictures read through AT-SPI (grid-access.py). Skipped (77) only when no bus can be
# started here.
# Usage: grid-access.sh VELMORA   (inside a display; needs dbus, at-spi2-core, python3-gi and
# gir1.2-atspi-2.0)
set -euo pipefail
velmora=$1
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v dbus-run-session >/dev/null; then
  echo "no dbus-run-session: no bus to read the program through" >&2
  exit 77
fi
for tool in gdbus xdotool /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "grid-access: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
# The program's windows must speak to the bus.
unset NO_AT_BRIDGE
exec dbus-run-session -- bash -c '
  set -euo pipefail
  # The accessibility bus starts when it is first asked for; a bus that cannot start skips.
  if ! gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
      --method org.a11y.Bus.GetAddress >/dev/null 2>&1; then
    echo "the accessibility bus does not start here" >&2
    exit 77
  fi
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled "<true>" >/dev/null
  # The Python of the system, for which python3-gi is installed.
  exec /usr/bin/python3 "$0" "$1"
' "$here/grid-access.py" "$velmora"
