#!/usr/bin/env bash
# Installs what is needed, builds and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
"$root/tools/check-test-tools.sh"
"$root/tools/build.sh"
build="${QTA_BUILD_DIR:-$root/build}"
ctest --test-dir "$build" --output-on-failure --parallel "${QTA_JOBS:-$(nproc)}"
