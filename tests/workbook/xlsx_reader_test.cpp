/*
 * Tests that the workbook reader turns the raw XML parts of an xlsx file into cell grids and
 * tables. Each test builds an XlsxParts, and the fixture writes it to a fresh file and opens it.
 * The test then checks the values that read_rows or read_table return: their types, their
 * placement by cell reference, date conversion, where a sheet ends, and how header names are
 * chosen. Two tests break the XML past a point and expect Error only from reads that reach that
 * point.
 */
#include "tests/support/testdata.h"
#include "tests/workbook/workbook_fixture.h"
#include "workbook/workbook.h"

#include <gtest/gtest.h>

namespace platewise::workbook {
namespace {

using testing::XlsxParts;

class XlsxReader : public ::testing::Test
{
protected:
    // Numbers each file from count_, so every call in a test writes a new book and never
    // overwrites one that is still open.
    Workbook open(const XlsxParts& parts)
    {
        const auto path = dir_.path() / ("book" + std::to_string(++count_) + ".xlsx");
        testing::write_xlsx_parts(path, parts);
        return Workbook::open(path);
    }

    // max_rows defaults to 1000, more than any sheet here, so the whole sheet is read.
    CellGrid grid(const XlsxParts& parts, std::size_t max_rows = 1000)
    {
        return open(parts).read_rows(0, max_rows);
    }

private:
    testing::TempDir dir_;
    int count_ = 0;
};

// Builds an inline-string cell with xml:space="preserve", so texts made only of spaces, such as "
// ", reach the reader unchanged.
std::string inline_cell(const char* ref, const char* text)
{
    return std::string("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" +
           text + "</t></is></c>";
}

TEST_F(XlsxReader, ReadsEveryKindOfCell)
{
    XlsxParts parts;
    // Entry 1 joins its runs into "rich" and drops the phonetic rPh text, and the _x000D_ escape
    // in entry 2 becomes "\r".
    parts.shared_strings = "<si><t>plain</t></si>"
                           "<si><r><t>ri</t></r><r><rPr><b/></rPr><t>ch</t></r>"
                           "<rPh sb=\"0\" eb=\"1\"><t>PHONETIC</t></rPh></si>"
                           "<si><t>line_x000D_break</t></si>";
    parts.number_formats = "<numFmt numFmtId=\"164\" formatCode=\"&quot;day &quot;0\"/>"
                           "<numFmt numFmtId=\"165\" formatCode=\"dd/mm/yyyy hh:mm\"/>";
    // The cell style index s picks an xf by position: s="1" is numFmt 14, s="2" is 164, s="3" is
    // 20 and s="4" is 165, while s="9" is past the five xfs.
    parts.cell_formats = "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
                         "<xf numFmtId=\"20\"/><xf numFmtId=\"165\"/>";
    parts.sheet_data =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>" +
        inline_cell("C1", "inline") +
        "<c r=\"D1\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c>"
        "<c r=\"E1\" t=\"s\"><v>2</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>1001</v></c><c r=\"B2\"><v>8.0</v></c>"
        "<c r=\"C2\"><v>8.5</v></c><c r=\"D2\" t=\"b\"><v>1</v></c>"
        "<c r=\"E2\" t=\"e\"><v>#N/A</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"str\"><f>A1&amp;\"x\"</f><v>formula text</v></c>"
        "<c r=\"B3\"><f>1+1</f><v>2</v></c><c r=\"C3\"><f>NOW()</f></c>"
        "<c r=\"D3\" t=\"d\"><v>2024-06-03T14:30:00</v></c><c r=\"E3\" s=\"1\"><v>45446</v></c>"
        "</row>"
        "<row r=\"4\"><c r=\"A4\" s=\"2\"><v>45446</v></c><c r=\"B4\" s=\"3\"><v>0.5</v></c>"
        "<c r=\"C4\" s=\"4\"><v>45456.58333333334</v></c><c r=\"D4\" s=\"9\"><v>7</v></c>"
        "<c r=\"E4\" t=\"b\"><v>0</v></c></row>";
    // Width 5 comes from columns A to E, which every row fills.
    const CellGrid g = grid(parts);
    ASSERT_EQ(g.rows.size(), 4u);
    ASSERT_EQ(g.width, 5u);
    const std::vector<CellRow> expected = {
        {std::string("plain"), std::string("rich"), std::string("inline"), std::string("inline"),
         std::string("line\rbreak")},
        {std::int64_t{1001}, std::int64_t{8}, 8.5, true, std::string("#N/A")},
        // A formula without a stored result is an empty cell; formulas are never evaluated.
        {std::string("formula text"), std::int64_t{2}, Missing{}, DateTime{2024, 6, 3, 14, 30, 0},
         DateTime{2024, 6, 3}},
        // Quoted "day" is no date token; a time-only format leaves a number; an unknown
        // style index is a plain number.
        {std::int64_t{45446}, 0.5, DateTime{2024, 6, 13, 14, 0, 0}, std::int64_t{7}, false},
    };
    for (std::size_t r = 0; r < expected.size(); ++r) {
        for (std::size_t c = 0; c < expected[r].size(); ++c) {
            // Tags each failure with its 1-based row and 0-based column.
            SCOPED_TRACE("row " + std::to_string(r + 1) + " column " + std::to_string(c));
            // cell_text prints the value that was read when it differs from the expected one.
            EXPECT_EQ(g.rows[r][c], expected[r][c]) << cell_text(g.rows[r][c]);
        }
    }
}

TEST_F(XlsxReader, Follows1904DateSystem)
{
    XlsxParts parts;
    parts.date_1904 = true;
    parts.cell_formats = "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>";
    // In the 1904 system, serial 0 is 1904-01-01 and 43984 is 2024-06-03. That is 1462 days below
    // the 45446 which gives the same date in the 1900 test above.
    parts.sheet_data = "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c>"
                       "<c r=\"B1\" s=\"1\"><v>43984</v></c></row>";
    const CellGrid g = grid(parts);
    ASSERT_EQ(g.width, 2u);
    EXPECT_EQ(g.rows[0][0], CellValue(DateTime{1904, 1, 1}));
    EXPECT_EQ(g.rows[0][1], CellValue(DateTime{2024, 6, 3}));
}

TEST_F(XlsxReader, PlacesCellsByReferenceAndFillsGaps)
{
    XlsxParts parts;
    // Rows 1, 3 and 4 are absent, row 2 has a gap, the rows without r follow their neighbour,
    // and so do cells without r.
    parts.sheet_data = "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"C2\"><v>2</v></c></row>"
                       "<row r=\"5\"><c><v>3</v></c><c><v>4</v></c><c r=\"E5\"><v>5</v></c>"
                       "<c><v>6</v></c></row>"
                       "<row><c r=\"B6\"><v>7</v></c></row>";
    // The cells without r in row 5 take A and B, then E5 resets the position so the next one lands
    // in F. The row without r becomes row 6. Width 6 is set by F5.
    const CellGrid g = grid(parts);
    const CellValue m = Missing{};
    const std::vector<CellRow> expected = {
        {m, m, m, m, m, m},
        {std::int64_t{1}, m, std::int64_t{2}, m, m, m},
        {m, m, m, m, m, m},
        {m, m, m, m, m, m},
        {std::int64_t{3}, std::int64_t{4}, m, m, std::int64_t{5}, std::int64_t{6}},
        {m, std::int64_t{7}, m, m, m, m},
    };
    EXPECT_EQ(g.rows, expected);
    EXPECT_EQ(g.width, 6u);
}

TEST_F(XlsxReader, EmptyTextsAreMissingAndTheSheetEndsAtItsLastValue)
{
    XlsxParts parts;
    // Shared string 0 is empty and counts as missing; "null" is kept as text, like "N/A" and
    // "nan".
    parts.shared_strings = "<si><t></t></si><si><t>null</t></si>";
    parts.sheet_data = "<row r=\"1\">" + inline_cell("A1", "N/A") + inline_cell("B1", "nan") +
                       "<c r=\"C1\" t=\"s\"><v>1</v></c>" + inline_cell("D1", "") + "</row>" +
                       "<row r=\"2\"/>" + // a blank row between data rows is kept
                       "<row r=\"3\">" + inline_cell("A3", " ") + "</row>" +
                       "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>0</v></c>" + inline_cell("F4", "") +
                       "<c r=\"G4\" t=\"str\"><f>\"\"</f><v></v></c></row>" +
                       "<row r=\"9\"><c r=\"Z9\" s=\"0\"/></row>";
    const CellGrid g = grid(parts);
    // Row 4 only has the empty shared string, an empty inline text and a formula whose result is
    // empty, and row 9 only has a styled blank cell, so the grid stops after row 3.
    ASSERT_EQ(g.rows.size(), 3u); // rows 4 and 9 hold nothing but empty texts and blanks
    // D1 is an empty text, so the width stops at C.
    ASSERT_EQ(g.width, 3u);
    EXPECT_EQ(g.rows[0], (CellRow{std::string("N/A"), std::string("nan"), std::string("null")}));
    EXPECT_EQ(g.rows[1], (CellRow{Missing{}, Missing{}, Missing{}}));
    EXPECT_EQ(g.rows[2], (CellRow{std::string(" "), Missing{}, Missing{}}));
}

TEST_F(XlsxReader, ReadsOnlyTheRowsAskedFor)
{
    XlsxParts parts;
    parts.cell_formats = "<xf numFmtId=\"0\"/>";
    // Everything after row 3 is broken: a read of three rows must not get that far.
    parts.sheet_data = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                       "<row r=\"3\"><c r=\"C3\"><v>3</v></c></row>"
                       "<row r=\"4\"><c r=\"A4\"><v>oops</v></c></row><broken>";
    const Workbook workbook = open(parts);
    // Asking for 3 rows gives rows 1 to 3, with row 2 blank. Width 3 comes from C3.
    const CellGrid g = workbook.read_rows(0, 3);
    ASSERT_EQ(g.rows.size(), 3u);
    EXPECT_EQ(g.width, 3u);
    EXPECT_EQ(g.rows[2][2], CellValue(std::int64_t{3}));
    // A fourth row reaches the non-numeric value "oops" and the broken tag, so the read throws.
    EXPECT_THROW(workbook.read_rows(0, 4), Error);
}

TEST_F(XlsxReader, DecodesSharedStringsOnlyAsFarAsNeeded)
{
    XlsxParts parts;
    // Well over one read chunk of good strings, then a broken entry: rows that use only the
    // first strings read fine; a row that needs the broken one fails.
    for (int i = 0; i < 8000; ++i) {
        // The padding makes each entry long, so the 8000 good entries fill more than one chunk
        // before the broken one at index 8000.
        parts.shared_strings += "<si><t>shot_" + std::to_string(i) + "_padding</t></si>";
    }
    parts.shared_strings += "<si><t>broken</si>";
    parts.sheet_data = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                       "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>8000</v></c></row>";
    const Workbook workbook = open(parts);
    const CellGrid first = workbook.read_rows(0, 1);
    ASSERT_EQ(first.rows.size(), 1u);
    EXPECT_EQ(first.rows[0][0], CellValue(std::string("shot_0_padding")));
    // Row 2 refers to index 8000, the entry with no closing t tag, so decoding it throws.
    EXPECT_THROW(workbook.read_rows(0, 2), Error);
}

TEST_F(XlsxReader, NamesTableColumnsFromTheHeaderRow)
{
    XlsxParts parts;
    parts.sheet_data =
        "<row r=\"1\">" + inline_cell("A1", "Title") + inline_cell("J1", "wide title") +
        "</row><row r=\"2\">" + inline_cell("A2", " Shot ") + inline_cell("B2", "  ") +
        inline_cell("C2", "Shot") + inline_cell("D2", "Date") + inline_cell("F2", "Shot") +
        inline_cell("G2", "Shot.1") + "</row><row r=\"3\">" + inline_cell("A3", "s1") +
        "<c r=\"H3\"><v>5</v></c></row><row r=\"5\">" + inline_cell("A5", "s2") + "</row>";
    // The header is row 2. Trimming " Shot " gives "Shot". Blank or absent headers become
    // "Unnamed: <index>". A repeated name gets the lowest free ".n" suffix: C2 becomes Shot.1, F2
    // becomes Shot.2, and G2's own "Shot.1" is then taken, so it becomes Shot.1.1. H3's value adds
    // column 7, but J1 above the header does not count.
    const SheetTable table = open(parts).read_table(0, 2);
    // The title row above is wider but does not widen the table; the data row below does.
    const std::vector<std::string> expected = {
        "Shot", "Unnamed: 1", "Shot.1", "Date", "Unnamed: 4", "Shot.2", "Shot.1.1", "Unnamed: 7"};
    EXPECT_EQ(table.columns, expected);
    ASSERT_EQ(table.rows.size(), 3u); // rows 3, 4 (blank, kept) and 5
    for (const CellRow& row : table.rows) {
        EXPECT_EQ(row.size(), expected.size());
    }
    EXPECT_EQ(table.rows[0][7], CellValue(std::int64_t{5}));
    EXPECT_TRUE(is_missing(table.rows[1][0]));
    EXPECT_EQ(table.rows[2][0], CellValue(std::string("s2")));

    // With no header row, the columns are named by their 0-based index. J1 makes the width 10, and
    // all five rows become data.
    const SheetTable plain = open(parts).read_table(0, std::nullopt);
    EXPECT_EQ(plain.columns,
              (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(plain.rows.size(), 5u);

    // When the header is the last row, the table keeps its column names and has no data rows.
    const SheetTable header_only = open(parts).read_table(0, 5);
    EXPECT_EQ(header_only.columns, (std::vector<std::string>{"s2"}));
    EXPECT_TRUE(header_only.rows.empty());
}

} // namespace
} // namespace platewise::workbook
