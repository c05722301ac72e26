#!/usr/bin/env python3
"""Writes a small made-up tracking list and the EDL it belongs to, for screenshots and for
trying the program out:

    scripts/make-demo-files.py FOLDER    ->  FOLDER/Demo Tracking List.xlsx, FOLDER/Reel1.edl
                                             and FOLDER/Reel1_v1.edl, an earlier cut of it
    scripts/make-demo-files.py --long FOLDER  ->  FOLDER/KTR Tracking List.xlsx, FOLDER/KTR_R1.edl
                                             and FOLDER/KTR_R1_v1.edl, an earlier cut of it

The --long set is a real turnover's size and look: 220 plates with long shot codes
(KTR_K1228_OPN_0010) of two pulls, and an EDL of 240 events with one overlap, so the window
shows its whole names, its warnings and its question before writing.

The workbook is the least an .xlsx reader accepts: one sheet, inline strings, real dates
(a number in a date style). Nothing but Python's standard library is needed.
"""

import datetime
import os
import sys
import zipfile

PLATES = [
    # shot name, pull date, handles
    ("DMO_010_0010", datetime.date(2026, 3, 2), "8+8"),
    ("DMO_010_0020", datetime.date(2026, 3, 2), "8+8"),
    ("DMO_010_0030", datetime.date(2026, 3, 2), "12+12"),
    ("DMO_020_0010", datetime.date(2026, 3, 2), "8+8"),
    ("DMO_020_0020", datetime.date(2026, 3, 9), "16+16"),
    ("DMO_020_0030", datetime.date(2026, 3, 9), "8+8"),
    ("DMO_030_0010", datetime.date(2026, 3, 9), "12+12"),
    ("DMO_030_0020", datetime.date(2026, 3, 9), "8+8"),
]

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>
</Types>
"""

ROOT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>
"""

WORKBOOK = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Pulls" sheetId="1" r:id="rId1"/></sheets>
</workbook>
"""

WORKBOOK_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>
"""

# Style 1 shows a number as a date (built-in format 14).
STYLES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>
<fills count="1"><fill><patternFill patternType="none"/></fill></fills>
<borders count="1"><border/></borders>
<cellStyleXfs count="1"><xf numFmtId="0"/></cellStyleXfs>
<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/></cellXfs>
</styleSheet>
"""


def text_cell(ref, text):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, text)


def date_cell(ref, date):
    serial = (date - datetime.date(1899, 12, 30)).days
    return '<c r="%s" s="1"><v>%d</v></c>' % (ref, serial)


def long_plates():
    plates = []
    for number in range(1, 221):
        scene = ("OPN", "CHS", "RNF", "END")[(number - 1) // 60]
        name = "KTR_K12%02d_%s_%04d" % (28 + (number - 1) // 60, scene, number * 10)
        date = datetime.date(2026, 3, 2) if number <= 120 else datetime.date(2026, 3, 9)
        handles = ("8+8", "12+12", "16+16")[number % 3]
        plates.append((name, date, handles))
    return plates


def sheet_xml(plates):
    rows = ['<row r="1">%s%s%s</row>' % (text_cell("A1", "Shot"), text_cell("B1", "Pull Date"),
                                         text_cell("C1", "Handles"))]
    for number, (shot, date, handles) in enumerate(plates, start=2):
        rows.append('<row r="%d">%s%s%s</row>' % (
            number, text_cell("A%d" % number, shot), date_cell("B%d" % number, date),
            text_cell("C%d" % number, handles)))
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            '<sheetData>%s</sheetData></worksheet>\n' % "".join(rows))


def timecode(frames, rate=25):
    return "%02d:%02d:%02d:%02d" % (frames // (3600 * rate), frames // (60 * rate) % 60,
                                    frames // rate % 60, frames % rate)


def edl_text(title, events, overlap_at=None, trims=lambda number: (0, 0)):
    """trims(number) gives the frames this cut uses less of event `number` at head and tail."""
    lines = ["TITLE: " + title, "FCM: NON-DROP FRAME", ""]
    record = 3600 * 25
    for number in range(1, events + 1):
        head, tail = trims(number)
        length = 50 + 25 * (number % 3) - head - tail
        source = 3600 * 25 * 10 + number * 1000 + head
        start = record - 10 if number == overlap_at else record
        lines.append("%03d  A%03d     V     C        %s %s %s %s" % (
            number, number % 1000, timecode(source), timecode(source + length),
            timecode(start), timecode(record + length)))
        lines.append("* FROM CLIP NAME:  A%03dC%03d" % (number % 1000, number % 1000))
        lines.append("")
        record += length
    return "\n".join(lines)


# The cut before Reel1.edl, for "Compare with Earlier Cut": three events, each paired with the
# shot Reel1.edl's event of the same number gets. Against the latest pull the first shot has
# only moved, the second was extended at both ends inside its 8+8 handles, the third by 20
# frames at the head (past its 12+12) and the fourth is new.
EARLIER_TRIMS = [(0, 0), (6, 4), (20, 0)]  # frames the earlier cut used less at head and tail


def earlier_edl_text():
    lines = ["TITLE: Reel1 v1", "FCM: NON-DROP FRAME", ""]
    record = 3600 * 25 + 25
    for number, (head, tail) in enumerate(EARLIER_TRIMS, start=1):
        length = 50 + 25 * (number % 3)
        source = 3600 * 25 * 10 + number * 1000 + head
        used = length - head - tail
        lines.append("%03d  A%03d     V     C        %s %s %s %s" % (
            number, number, timecode(source), timecode(source + used), timecode(record),
            timecode(record + used)))
        lines.append("* FROM CLIP NAME:  A%03dC%03d" % (number, number))
        lines.append("")
        record += used
    return "\n".join(lines)


# The long cut's earlier version: every seventh event 4 frames shorter at the head (inside any
# handles: trimmed), every eleventh 30 frames shorter at the tail (past them: a new pull), the
# others the same but moved along.
def earlier_long_trims(number):
    return (4 if number % 7 == 0 else 0, 30 if number % 11 == 0 else 0)


def write_set(folder, list_name, plates, edl_name, edl):
    with zipfile.ZipFile(os.path.join(folder, list_name), "w", zipfile.ZIP_DEFLATED) as workbook:
        workbook.writestr("[Content_Types].xml", CONTENT_TYPES)
        workbook.writestr("_rels/.rels", ROOT_RELS)
        workbook.writestr("xl/workbook.xml", WORKBOOK)
        workbook.writestr("xl/_rels/workbook.xml.rels", WORKBOOK_RELS)
        workbook.writestr("xl/styles.xml", STYLES)
        workbook.writestr("xl/worksheets/sheet1.xml", sheet_xml(plates))
    with open(os.path.join(folder, edl_name), "w", encoding="utf-8", newline="\n") as out:
        out.write(edl + "\n")


def main():
    arguments = sys.argv[1:]
    long_set = arguments[:1] == ["--long"]
    if long_set:
        arguments = arguments[1:]
    if len(arguments) != 1:
        sys.stderr.write("usage: make-demo-files.py [--long] FOLDER\n")
        return 2
    folder = arguments[0]
    os.makedirs(folder, exist_ok=True)
    if long_set:
        write_set(folder, "KTR Tracking List.xlsx", long_plates(), "KTR_R1.edl",
                  edl_text("KTR_R1", 240, overlap_at=57))
        with open(os.path.join(folder, "KTR_R1_v1.edl"), "w", encoding="utf-8",
                  newline="\n") as out:
            out.write(edl_text("KTR_R1 v1", 240, overlap_at=57, trims=earlier_long_trims) + "\n")
    else:
        write_set(folder, "Demo Tracking List.xlsx", PLATES, "Reel1.edl",
                  edl_text("Reel1", len(PLATES)))
        with open(os.path.join(folder, "Reel1_v1.edl"), "w", encoding="utf-8",
                  newline="\n") as out:
            out.write(earlier_edl_text() + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
