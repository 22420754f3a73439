#!/usr/bin/env bash
# Builds with the address and undefined-behaviour sanitizers into build-sanitize/ (or
# $QTA_SANITIZE_BUILD_DIR) and runs every test there; any finding fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
"$root/tools/check-test-tools.sh"
build="${QTA_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
QTA_BUILD_DIR="$build" "$root/tools/build.sh" -DQTA_SANITIZE=ON
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure --parallel "${QTA_JOBS:-$(nproc)}"
