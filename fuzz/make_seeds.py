#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target: files from ../shared/testdata (when it is there)
and small inputs written here. Usage: make_seeds.py CORPUS_DIR TESTDATA_DIR"""
import pathlib
import struct
import sys
import zipfile

corpus = pathlib.Path(sys.argv[1])
testdata = pathlib.Path(sys.argv[2])
max_seed = 512 * 1024  # larger seeds only slow each run down


def put(target, name, data):
    folder = corpus / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data if isinstance(data, bytes) else data.encode())


def copy_files(target, folder, pattern, limit=max_seed):
    if folder.is_dir():
        for path in sorted(folder.rglob(pattern)):
            if path.is_file() and path.stat().st_size <= limit:
                put(target, path.name, path.read_bytes())


copy_files("fuzz_workbook", testdata / "xlsx", "*.xlsx")
copy_files("fuzz_xls", testdata / "xls-damaged", "*.xls")
copy_files("fuzz_xls", testdata / "xls", "*.xls")
# Text parsers run far more inputs a second on small files; their large samples add little.
copy_files("fuzz_edl", testdata / "edl", "*.edl", 32 * 1024)
copy_files("fuzz_aaf", testdata / "aaf", "*.aaf")
copy_files("fuzz_compound_file", testdata / "aaf", "*.aaf")
copy_files("fuzz_compound_file", testdata / "xls-damaged", "*.xls")

# Each part fuzzer starts from that part of every test workbook.
parts = {
    "fuzz_part_rels": "_rels/.rels",
    "fuzz_part_workbook": "xl/workbook.xml",
    "fuzz_part_workbook_rels": "xl/_rels/workbook.xml.rels",
    "fuzz_part_styles": "xl/styles.xml",
    "fuzz_part_shared_strings": "xl/sharedStrings.xml",
    "fuzz_part_sheet": "xl/worksheets/sheet1.xml",
}
if (testdata / "xlsx").is_dir():
    for book in sorted((testdata / "xlsx").glob("*.xlsx")):
        with zipfile.ZipFile(book) as archive:
            names = archive.namelist()
            for target, part in parts.items():
                if part in names:
                    put(target, book.stem + ".xml", archive.read(part))
for target in parts:
    put(target, "minimal.xml", "<x/>")
put("fuzz_part_sheet", "inline.xml",
    '<worksheet><dimension ref="A1:B2"/><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>'
    'Shot</t></is></c><c r="B1" t="b"><v>1</v></c></row><row><c t="e"><v>#N/A</v></c>'
    '<c t="d"><v>2024-06-03T14:30:00</v></c></row></sheetData></worksheet>')

put("fuzz_workbook", "empty.xlsx", b"PK\x05\x06" + b"\0" * 18)
# CSV: the first byte picks .csv (even) or .tsv (odd).
put("fuzz_csv", "commas.csv", b"\0Shot,Pull Date,Handles\nab_010,14-05-2024,8+8\n")
put("fuzz_csv", "semicolons_quoted.csv",
    b"\0Shot;Note\r\n\"ab;010\";\"say \"\"hi\"\"\nthen\"\r\n")
put("fuzz_csv", "tabs.tsv", b"\1Shot\tHandles\nab_010\t12\n")
put("fuzz_csv", "utf16.csv", b"\0\xff\xfea\0,\0\xe9\0\n\0")
put("fuzz_csv", "windows1252.csv", b"\0Shot,Note\nab_010,Caf\xe9\n")


def biff(kind, body):
    return struct.pack("<HH", kind, len(body)) + body


def minimal_xls(cells, extra_globals=b""):
    """A one-sheet BIFF8 workbook in a 512-byte-sector compound file: the shared strings hold
    "kgb_010" and "pulls", XF 16 is general, XF 17 the built-in date, XF 18 format 164."""
    bof = lambda kind: biff(0x0809, struct.pack("<HHHHII", 0x0600, kind, 0x0DBB, 0x07CC, 0, 6))
    xf = lambda fmt: biff(0x00E0, struct.pack("<HHH", 0, fmt, 1) + b"\0" * 14)
    glob = bof(0x0005) + biff(0x0022, b"\0\0") + extra_globals
    glob += b"".join(xf(0) for _ in range(17)) + xf(14) + xf(164)
    entry_at = len(glob)
    glob += biff(0x0085, b"\0\0\0\0\0\0\x05\0Pulls")
    strings = [b"kgb_010", b"pulls"]
    glob += biff(0x00FC, struct.pack("<II", 2, 2) +
                 b"".join(struct.pack("<H", len(t)) + b"\0" + t for t in strings))
    glob += biff(0x000A, b"")
    sheet = bof(0x0010) + biff(0x0200, struct.pack("<IIHHH", 0, 3, 0, 3, 0)) + cells
    stream = bytearray(glob + sheet + biff(0x000A, b""))
    stream[entry_at + 4:entry_at + 8] = struct.pack("<I", len(glob))
    stream += b"\0" * (max(0, 4096 - len(stream)))  # out of the mini stream
    size = len(stream)
    sectors = (size + 511) // 512
    stream += b"\0" * (sectors * 512 - size)
    header = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
    header += struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6
    header += struct.pack("<10I", 0, 1, 1, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0, 0)
    header += b"\xff" * 4 * 108
    fat = struct.pack("<II", 0xFFFFFFFD, 0xFFFFFFFE)
    fat += b"".join(struct.pack("<I", 3 + i if i + 1 < sectors else 0xFFFFFFFE)
                    for i in range(sectors))
    fat += b"\xff" * (512 - len(fat))

    def entry(name, kind, child, start, length):
        encoded = name.encode("utf-16-le")
        out = encoded + b"\0" * (64 - len(encoded))
        out += struct.pack("<HBB", len(encoded) + 2 if name else 0, kind, 1 if kind else 0)
        out += struct.pack("<III", 0xFFFFFFFF, 0xFFFFFFFF, child) + b"\0" * 36
        return out + struct.pack("<III", start, length, 0)

    directory = (entry("Root Entry", 5, 1, 0xFFFFFFFE, 0) +
                 entry("Workbook", 2, 0xFFFFFFFF, 2, size) + entry("", 0, 0xFFFFFFFF, 0, 0) * 2)
    return header + fat + directory + bytes(stream)


def cell(kind, row, column, xf_index, value):
    return biff(kind, struct.pack("<HHH", row, column, xf_index) + value)


put("fuzz_xls", "minimal.xls", minimal_xls(cell(0x00FD, 0, 0, 16, struct.pack("<I", 0))))
put("fuzz_xls", "every_cell_kind.xls", minimal_xls(
    cell(0x00FD, 0, 0, 16, struct.pack("<I", 0)) +
    cell(0x0203, 0, 1, 17, struct.pack("<d", 45446.0)) +
    cell(0x027E, 1, 0, 18, struct.pack("<I", 45447 << 2 | 2)) +
    biff(0x00BD, struct.pack("<HHHIHIH", 1, 1, 16, 7 << 2 | 2, 16, 8 << 2 | 2, 2)) +
    cell(0x0204, 2, 0, 16, struct.pack("<HB", 3, 0) + b"xyz") +
    cell(0x0205, 2, 1, 16, b"\x01\x00"),
    biff(0x041E, struct.pack("<HHB", 164, 10, 0) + b"dd/mm/yyyy")))
put("fuzz_subcap", "cues.sub",
    "00:00:00:00 00:00:05:00\r\nab_010\r\n\r\n00:00:05:00 00:00:07:12\r\nab_020\r\n")
put("fuzz_subcap", "latin1.sub", "00:00:00:00 00:00:05:00\nd\xe9j\xe0\n".encode("latin-1"))
put("fuzz_subcap", "utf16.sub", "\ufeff00:00:00:00 00:00:05:00\nab\n".encode("utf-16-le"))
put("fuzz_marker_file", "avid5.txt", "ann\t01:00:10:05\tV1\tred\tab_010\nann\t01:00:20:00\tA1\tblue\tx")
put("fuzz_marker_file", "avid6.txt",
    "ann\t01:00:10:05\tV1\tred\tab_010\rsky\t1\r\nann\t01:00:20:00\tV2\tred\tab\t020\t1\r\n")
put("fuzz_marker_file", "avid8.txt",
    "ann\t01:00:10;05\tV1\tred\tab_010\t1\tann\tforest\nann\t01:00:20;00\tTC1\tblue\tab\t25\t\t\n")
put("fuzz_marker_file", "avid16.txt",
    "\ufeffann\t01:00:10:05\tV1\tred\tab_010 caf\u00e9\t1\r\n".encode("utf-16-le"))
put("fuzz_marker_file", "latin1.txt", "ann\t01:00:10:05\tV1\tred\tcaf\xe9\t1\n".encode("latin-1"))
put("fuzz_marker_file", "avid.xml",
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    '<!DOCTYPE Avid:StreamItems SYSTEM "AvidSettingsFile.dtd">\n'
    '<Avid:StreamItems xmlns:Avid="http://www.avid.com"><Avid:XMLFileData>'
    '<AvClass id="ATTR"><List id="OMFI:ATTR:AttrRefs">'
    '<ListElem><AvProp id="ATTR" name="OMFI:ATTB:Name" type="string">_ATN_CRM_COM</AvProp>'
    '<AvProp id="ATTR" name="OMFI:ATTB:StringAttribute" type="string">ab_010</AvProp></ListElem>'
    '<ListElem><AvProp id="ATTR" name="OMFI:ATTB:Name" type="string">_ATN_CRM_TC</AvProp>'
    '<AvProp id="ATTR" name="OMFI:ATTB:StringAttribute" type="string">01:00:10:05</AvProp></ListElem>'
    '<ListElem><AvProp id="ATTR" name="OMFI:ATTB:Name" type="string">_ATN_CRM_TRK</AvProp>'
    '<AvProp id="ATTR" name="OMFI:ATTB:StringAttribute" type="string">V1</AvProp></ListElem>'
    '</List></AvClass></Avid:XMLFileData></Avid:StreamItems>\n')
put("fuzz_marker_file", "resolve.edl",
    "TITLE: R1\r\nFCM: NON-DROP FRAME\r\n\r\n"
    "001  001      V     C        01:00:10:05 01:00:10:06 01:00:10:05 01:00:10:06  \r\n"
    "sky\nroto |C:ResolveColorPurple |M:review |D:1\r\n\r\n"
    "002  001      V     C        01:00:20:00 01:00:20:01 01:00:20:00 01:00:20:01  \r\n"
    " |C:ResolveColorBlue |M:ab_020 |D:1\r\n")
put("fuzz_marker_file", "premiere.txt",
    "Marker Name\tDescription\tIn\tOut\tDuration\tMarker Type\t\n"
    "ab_010\tsky\t01;00;10;05\t01;00;10;05\t00;00;00;00\tComment\t\n")
put("fuzz_edl", "two.edl",
    "TITLE: CUT\r\nFCM: DROP FRAME\r\n"
    "001  AX  V  C  00:00:00:00 00:00:05:00 01:00:00:00 01:00:05:00\r\n"
    "* FROM CLIP NAME: ab_010\r\n")
put("fuzz_preferences", "defaults.json",
    '{"auto_prompt_secondary": false, "auto_enable_date_filter": true, '
    '"auto_detect_prefix": true, "default_marker_color": "Blue"}')
put("fuzz_preferences", "nested.json", '{"a": [[[{"b": null}]]], "c": "\\u00e9"}')
put("fuzz_version", "info.plist",
    '<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
    "<key>CFBundleShortVersionString</key><string>1.0.0</string></dict></plist>\n")
put("fuzz_version", "binary.plist", b"bplist00\xd1\x01\x02QaQb\x08\x0b\x0d\x00\x00\x00\x00\x00"
    b"\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    b"\x00\x00\x00\x00\x0f")
png = (b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x00\x10\x00\x00\x00\x10\x08\x06\x00\x00"
       b"\x00\x1f\xf3\xffa")
entry = b"ic04" + (8 + len(png)).to_bytes(4, "big") + png
put("fuzz_icns", "one_png.icns", b"icns" + (8 + len(entry)).to_bytes(4, "big") + entry)
put("fuzz_timecode", "mid.txt", "01:00:00:00|01:00:05:01|25")
put("fuzz_timecode", "drop.txt", "00:59:59;29|01:00:00;02|29.97")
