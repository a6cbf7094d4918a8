"""Reads a workbook with openpyxl and prints what the tests check, as JSON."""
import json
import sys

import openpyxl
from openpyxl.utils import get_column_letter


def describe(path, sheet_name):
    wb = openpyxl.load_workbook(path)
    out = {"sheets": wb.sheetnames, "active": wb.active.title if wb.active is not None else None,
           "selected": [ws.title for ws in wb.worksheets if ws.sheet_view.tabSelected]}
    if sheet_name:
        ws = wb[sheet_name]
        cells = {}
        for row in ws.iter_rows():
            for c in row:
                if c.value is None and not c.has_style:
                    continue
                cells[c.coordinate] = {
                    "value": c.value,
                    "size": c.font.sz,
                    "h": c.alignment.horizontal,
                    "v": c.alignment.vertical,
                    "border": bool(c.border.left.style == "thin" and c.border.right.style == "thin"
                                   and c.border.top.style == "thin" and c.border.bottom.style == "thin"),
                    "format": c.number_format,
                }
        widths = {}
        for key, dim in ws.column_dimensions.items():
            if dim.customWidth or dim.hidden:
                for i in range(dim.min or 0, (dim.max or 0) + 1):
                    widths[get_column_letter(i)] = {"width": dim.width, "hidden": bool(dim.hidden)}
        out["cells"] = cells
        out["merges"] = sorted(str(r) for r in ws.merged_cells.ranges)
        out["widths"] = widths
        out["state"] = ws.sheet_state
    print(json.dumps(out, ensure_ascii=False))


if __name__ == "__main__":
    describe(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None)
