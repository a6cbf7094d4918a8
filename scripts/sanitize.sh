#!/usr/bin/env bash
# Builds everything with the address and undefined-behaviour sanitizers into build-asan/ (or
# $VELMORA_ASAN_BUILD_DIR) and runs the whole test suite there; any report fails the run. The tests run several
# times slower there, so that build gives each of them ten times its usual time limits (VELMORA_TEST_TIMEOUT_SCALE).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_ASAN_BUILD_DIR:-$top/build-asan}
cmake -S "$top" -B "$build" -DVELMORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
