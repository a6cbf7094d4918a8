#!/usr/bin/env bash
# Sets up, builds and starts Velmora on the embedded demo database.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
build=${VELMORA_BUILD_DIR:-$top/build}
# The program's own packages only; ./test.sh adds the test tools.
"$top/scripts/setup.sh"
# Only the program and its admin tool; ./test.sh builds the tests and benchmarks.
if [ -x "$build/src/app/velmora" ]; then
    echo "Building velmora in $build ..."
else
    echo "Building velmora in $build; the first build takes a few minutes ..."
fi
"$top/scripts/build.sh" velmora velmora-admin
demo="$build/demo"
mkdir -p "$demo"
# The demo keeps its settings inside the build tree, so a real DBConfig is never touched.
export XDG_CONFIG_HOME="$demo/config"
if [ ! -f "$demo/velmora.db" ]; then
    echo "Creating the demo database $demo/velmora.db ..."
    "$build/src/app/velmora-admin" init-db "$demo/velmora.db" "$top/sql/sqlite"
fi
"$build/src/app/velmora-admin" set-server "sqlite:$demo/velmora.db"
echo "Starting velmora (demo logins: see README.md) ..."
exec "$build/src/app/velmora" "$@"
