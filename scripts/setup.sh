#!/usr/bin/env bash
# Installs the Debian packages the program needs to build and run; with --tests also the tools the tests, the
# checks and the benchmarks use, the T-SQL grammar from npm among them. Does nothing when all are present.
# Usage: scripts/setup.sh [--tests]
set -euo pipefail
tests=false
case "${1:-}" in
    --tests) tests=true ;;
    "") ;;
    *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac
packages=(
    build-essential cmake pkg-config
    qt6-base-dev libqt6sql6-sqlite libqt6sql6-odbc
    unixodbc-dev tdsodbc
    libzip-dev zlib1g-dev libsodium-dev
    fonts-noto-cjk
    libreoffice-calc-nogui
)
if $tests; then
    packages+=(
        libsqliteodbc libsqlite3-dev
        python3-openpyxl
        clang libclang-rt-14-dev clang-format
        libxlsxwriter-dev
    )
fi
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node.js runs the T-SQL grammar the SQL Server statements are checked against; a machine may have it from
# elsewhere, so only a missing npm brings Debian's.
if $tests && ! command -v npm >/dev/null 2>&1; then
    missing+=(nodejs npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
$tests || exit 0
tsql="$(cd "$(dirname "$0")/.." && pwd)/tests/sqlserver/tsql"
if [ ! -f "$tsql/node_modules/.package-lock.json" ] || [ "$tsql/package-lock.json" -nt "$tsql/node_modules/.package-lock.json" ]; then
    (cd "$tsql" && npm ci --no-audit --no-fund --loglevel=error)
fi
