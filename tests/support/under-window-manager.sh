#!/usr/bin/env bash
# Runs a test program as users run the programs: on an X server (a virtual one of its
# own) with a window manager that frames the windows and places them by its own rules
# where a program does not say where (openbox).
# Usage: under-window-manager.sh <width>x<height> <program> [arguments...]
# QTA_WINDOW_MANAGER names another window manager to run (a program, with its arguments).
set -euo pipefail
screen=${1:?screen size}
shift
here=$(mktemp -d)
trap 'rm -rf "$here"' EXIT
cat >"$here/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
${QTA_WINDOW_MANAGER:-openbox --sm-disable} >"$WM_LOG" 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT
# The tests wait for the frames of their own windows; the window manager only needs to
# be up before the first one is mapped.
sleep 1
kill -0 "$wm" || { echo "the window manager did not start"; cat "$WM_LOG"; exit 1; }
QT_QPA_PLATFORM=xcb "$@"
SESSION
chmod +x "$here/session.sh"
WM_LOG=$here/wm.log xvfb-run -a -s "-screen 0 ${screen}x24" "$here/session.sh" "$@"
