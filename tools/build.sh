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
# Line tables only: they are what a backtrace and a sanitizer's report need, and the full
# debugging information, linked into each of the many test programs, made every one of
# them some 100 MB and a build with its sanitizer twin too large for CI's disk.
debug_flags="-O2 -g1 -DNDEBUG"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$debug_flags" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$debug_flags" "$@"
cmake --build "$build" --parallel "${QTA_JOBS:-$(nproc)}" "${targets[@]}"
