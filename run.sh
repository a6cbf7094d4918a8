#!/usr/bin/env bash
# Sets up, builds and starts Velmora on the embedded demo database.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
build=${VELMORA_BUILD_DIR:-$top/build}
demo="$build/demo"
mkdir -p "$demo"
# The demo keeps its settings inside the build tree, so a real DBConfig is never touched.
export XDG_CONFIG_HOME="$demo/config"
if [ ! -f "$demo/velmora.db" ]; then
    "$build/src/app/velmora-admin" init-db "$demo/velmora.db" "$top/sql/sqlite"
fi
"$build/src/app/velmora-admin" set-server "sqlite:$demo/velmora.db"
exec "$build/src/app/velmora" "$@"
