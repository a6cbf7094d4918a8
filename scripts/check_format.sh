#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from what .clang-format makes of it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
format=${CLANG_FORMAT:-clang-format-14}
command -v "$format" >/dev/null || format=clang-format
files=$(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' 2>/dev/null || find src tests bench -name '*.cpp' -o -name '*.h')
if ! echo "$files" | xargs "$format" --dry-run --Werror 2>/tmp/velmora-format.$$; then
    grep -E '^[^ ].*(warning|error):' /tmp/velmora-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
    rm -f /tmp/velmora-format.$$
    echo "Run: git ls-files '*.cpp' '*.h' | xargs $format -i" >&2
    exit 1
fi
rm -f /tmp/velmora-format.$$
