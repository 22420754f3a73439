#!/usr/bin/env bash
# Installs what is needed, builds, writes the demo project and opens it in QTAView.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
"$root/tools/build.sh"
build="${QTA_BUILD_DIR:-$root/build}"
demo="$build/demo"
if [ -x "$build/bin/qta-demo" ]; then
  "$build/bin/qta-demo" --out "$demo"
  exec "$build/bin/QTAView" "$demo/project.qta"
fi
exec "$build/bin/QTAView"
