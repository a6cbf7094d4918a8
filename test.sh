#!/usr/bin/env bash
# Sets up the program and the test tools, builds and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup.sh" --tests
"$top/scripts/check_format.sh"
"$top/scripts/build.sh"
build=${VELMORA_BUILD_DIR:-$top/build}
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
