#!/usr/bin/env bash
# Builds the workbook fuzzer with clang (libFuzzer, address and undefined-behaviour sanitizers) in its own build
# directory and runs it for a bounded time, or, with --seeds, runs each seed of its corpus once and stops (what CI
# does, so that the fuzzer keeps building and its seeds keep passing).
# Usage: scripts/fuzz.sh [seconds] (default 60) | scripts/fuzz.sh --seeds
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-60}" in
    --seeds) run=(-runs=0) ;;
    *[!0-9]* | "") echo "usage: $0 [seconds] | $0 --seeds" >&2; exit 2 ;;
    *) run=(-max_total_time="${1:-60}") ;;
esac
build=${VELMORA_FUZZ_BUILD_DIR:-$top/build-fuzz}
clangxx=$(command -v clang++-14 || command -v clang++)
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g"
cmake -S "$top" -B "$build" -DCMAKE_CXX_COMPILER="$clangxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_workbook

corpus="$build/fuzz-corpus"
mkdir -p "$corpus"
# Seeds: workbooks written by openpyxl, prefixed with the mode byte 0 (a whole file); styles parts of every
# shape the schema allows (mode 3), each with numbers of several decimals (the mode byte plus 7 per decimal).
/usr/bin/python3 - "$corpus" <<'PY'
import io, re, sys, openpyxl
from openpyxl.styles import Alignment, Font
wb = openpyxl.Workbook()
ws = wb.active
ws["A1"] = "标题"; ws["B2"] = 3.5; ws["C3"] = "=B2*2"
ws.merge_cells("A1:C1"); ws["A1"].font = Font(size=18); ws["A1"].alignment = Alignment(horizontal="center")
ws.column_dimensions["B"].width = 20
wb.create_sheet("第二").append(["a", "b", 1, 2])
buf = io.BytesIO(); wb.save(buf)
open(sys.argv[1] + "/openpyxl.seed", "wb").write(b"\0" + buf.getvalue())
open(sys.argv[1] + "/sheet.seed", "wb").write(
    b"\1<worksheet xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'><cols><col min='1' max='3' "
    b"width='9'/></cols><sheetData><row r='2'><c r='B2' t='s'><v>0</v></c></row></sheetData><mergeCells>"
    b"<mergeCell ref='A1:B2'/></mergeCells></worksheet>")
styles = (b"<styleSheet xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'>"
          b"<numFmts count='1'><numFmt numFmtId='164' formatCode='0.0'/></numFmts>"
          b"<fonts count='1'><font><sz val='11'/><name val='Calibri'/></font></fonts>"
          b"<fills count='2'><fill><patternFill patternType='none'/></fill><fill><patternFill patternType='gray125'/>"
          b"</fill></fills><borders count='1'><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
          b"<cellStyleXfs count='1'><xf numFmtId='0' fontId='0' fillId='0' borderId='0'/></cellStyleXfs>"
          b"<cellXfs count='1'><xf numFmtId='0' fontId='0' fillId='0' borderId='0' xfId='0'/></cellXfs>"
          b"<cellStyles count='1'><cellStyle name='Normal' xfId='0' builtinId='0'/></cellStyles></styleSheet>")
shapes = {"full": styles}
for section in ["numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs", "cellStyles"]:
    shapes["no-" + section] = re.sub(rb"<%s .*?</%s>" % (section.encode(), section.encode()), b"", styles)
shapes["empty"] = b"<styleSheet xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'/>"
for name, part in shapes.items():
    for decimals in (1, 3, 5):
        open("%s/styles-%s-%d.seed" % (sys.argv[1], name, decimals), "wb").write(bytes([3 + 7 * decimals]) + part)
PY
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
"$build/tests/spreadsheet/fuzz_workbook" "${run[@]}" -rss_limit_mb=2048 -max_len=262144 \
    -timeout=20 -artifact_prefix="$build/" "$corpus"
