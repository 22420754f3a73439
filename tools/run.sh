#!/usr/bin/env bash
# Installs what is needed, builds the two programs with their program files and the demo
# writer (not the tests), writes the demo project and opens it in QTAView.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Said before anything is built: the programs need a desktop session to show in.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "tools/run.sh: no display (\$DISPLAY and \$WAYLAND_DISPLAY are empty): run it in a desktop session." >&2
  echo "tools/build.sh builds without one, tools/test.sh builds and runs the tests." >&2
  exit 1
fi
"$root/tools/install-deps.sh"
QTA_TARGETS="QTAView yrdViewer qta-demo qta-tables qta-help qta-templates" "$root/tools/build.sh"
build="${QTA_BUILD_DIR:-$root/build}"
demo="$build/demo"
"$build/bin/qta-demo" --out "$demo"
exec "$build/bin/QTAView" "$demo/project.qta"
