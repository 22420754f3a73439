#!/usr/bin/env bash
# Configures and builds into build/ (or $QTA_BUILD_DIR): everything, or only the targets
# named in $QTA_TARGETS.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QTA_BUILD_DIR:-$root/build}"
targets=()
for target in ${QTA_TARGETS:-}; do
  targets+=(--target "$target")
done
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" --parallel "${QTA_JOBS:-$(nproc)}" "${targets[@]}"
