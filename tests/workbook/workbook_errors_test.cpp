/*
 * Checks that each kind of bad input to Workbook::open ends in an Error whose message names the
 * file and the fault, and that the tracking loader passes that same message on to its caller. The
 * helpers start from the default members of testing::xlsx_members and then swap, fill or drop one
 * part, so each broken file differs from a good workbook in one place only. A second test lowers
 * single ReadLimits bounds to show that a part's inflated size, the shared string count and the
 * cells of one read are each capped, while the default limits read the same file.
 */
#include "tests/support/testdata.h"
#include "tests/workbook/workbook_fixture.h"
#include "tracking/tracking_table.h"
#include "workbook/workbook.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace platewise::workbook {
namespace {

using Members = std::vector<std::pair<std::string, std::string>>;
using testing::XlsxParts;

// Replaces the whole sheet part of a default workbook, for cases that need content outside
// sheetData, such as a DOCTYPE.
Members with_sheet_xml(const std::string& sheet_xml)
{
    Members members = testing::xlsx_members(XlsxParts{});
    for (auto& [name, content] : members) {
        if (name == "xl/worksheets/sheet1.xml") {
            content = sheet_xml;
        }
    }
    return members;
}

// Fills only the sheet's data and its shared strings and leaves every other part as xlsx_members
// makes it.
Members with_sheet_data(const std::string& sheet_data, const std::string& shared_strings = "")
{
    XlsxParts parts;
    parts.sheet_data = sheet_data;
    parts.shared_strings = shared_strings;
    return testing::xlsx_members(parts);
}

// Takes the members by value and returns the copy with every member of that name removed, so the
// caller's list is untouched.
Members without(Members members, const std::string& part)
{
    std::erase_if(members, [&](const auto& m) { return m.first == part; });
    return members;
}

// Builds depth opening tags followed by depth closing tags, so it is well-formed XML; nested(2)
// gives "<x><x></x></x>".
std::string nested(int depth)
{
    std::string xml;
    for (int i = 0; i < depth; ++i) {
        xml += "<x>";
    }
    for (int i = 0; i < depth; ++i) {
        xml += "</x>";
    }
    return xml;
}

void write_text(const std::filesystem::path& path, const std::string& content)
{
    // Binary mode writes the bytes unchanged; the temporary stream is closed at the end of the
    // statement.
    std::ofstream(path, std::ios::binary) << content;
}

// Returns the Error's message, or "(no error)" when nothing throws, so a case that wrongly
// succeeds fails the find checks with a readable text; other exceptions propagate.
std::string error_text(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

// Each case builds broken.xlsx in a fresh folder, reads its first sheet whole, and checks that the
// message holds the case's phrase and the quoted file name; the loader must then fail with the
// identical message.
TEST(WorkbookErrors, BadInputFailsClearlyAndReachesTheLoadersCaller)
{
    struct Case
    {
        const char* what;
        std::function<void(const std::filesystem::path&)> make; // null: the file is absent
        const char* expected;
    };
    // Text and empty files under an .xlsx name are refused as neither format.
    const Case cases[] = {
        {"missing file", nullptr, "does not exist"},
        {"text file", [](const auto& p) { write_text(p, "Shot,Pull Date\nab_010,05-03-2024\n"); },
         "neither an .xlsx nor an .xls"},
        {"empty file", [](const auto& p) { write_text(p, ""); }, "neither an .xlsx nor an .xls"},
        {"truncated zip",
         [](const auto& p) {
             fixtures::write_workbook(p, {{"Sheet1", {{std::string("Shot")}}}});
             // Halving the size cuts off the archive's end, so the zip cannot be read.
             std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
         },
         "not a readable zip archive"},
        {"zip of something else",
         [](const auto& p) {
             testing::write_zip(p, {{"notes.txt", "hello"}});
         },
         "not a workbook"},
        {"sheet part missing",
         [](const auto& p) {
             testing::write_zip(p, without(with_sheet_data(""), "xl/worksheets/sheet1.xml"));
         },
         "xl/worksheets/sheet1.xml is missing"},
        {"workbook part malformed",
         [](const auto& p) {
             Members members = with_sheet_data("");
             for (auto& [name, content] : members) {
                 if (name == "xl/workbook.xml") {
                     // The sheet element is never closed, so the part is not well-formed.
                     content = "<workbook><sheets><sheet name=\"a\"></workbook>";
                 }
             }
             testing::write_zip(p, members);
         },
         "xl/workbook.xml is not well-formed"},
        {"workbook part nested deeply",
         [](const auto& p) {
             Members members = with_sheet_data("");
             for (auto& [name, content] : members) {
                 if (name == "xl/workbook.xml") {
                     // 200000 levels with no sheet element among them; the expected message is "no
                     // sheets", not a depth error.
                     content = "<workbook>" + nested(200000) + "</workbook>";
                 }
             }
             testing::write_zip(p, members);
         },
         "no sheets"},
        {"workbook without sheets",
         [](const auto& p) {
             Members members = with_sheet_data("");
             for (auto& [name, content] : members) {
                 if (name == "xl/workbook.xml") {
                     content = "<workbook><sheets/></workbook>";
                 }
             }
             testing::write_zip(p, members);
         },
         "no sheets"},
        {"sheet XML malformed",
         [](const auto& p) {
             // The c element is never closed before the closing row tag.
             testing::write_zip(p, with_sheet_data("<row r=\"1\"><c r=\"A1\"><v>1</v></row>"));
         },
         "not well-formed XML"},
        {"sheet nested too deeply",
         [](const auto& p) { testing::write_zip(p, with_sheet_data(nested(100000))); },
         "nested too deeply"},
        {"entity expansion",
         [](const auto& p) {
             // b would expand to eight copies of the ten-letter a; the expected message names the
             // document type declaration itself, not the expanded size.
             testing::write_zip(p, with_sheet_xml("<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\">"
                                                  "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                                                  "<worksheet><sheetData>&b;</sheetData>"
                                                  "</worksheet>"));
         },
         "document type declaration"},
        {"column past XFD",
         [](const auto& p) {
             testing::write_zip(p,
                                with_sheet_data("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"));
         },
         "cell reference out of range (\"XFE1\")"},
        {"row past the last",
         [](const auto& p) {
             // Row 1048577 is one past the last row, 1048576.
             testing::write_zip(p, with_sheet_data("<row><c r=\"A1048577\"><v>1</v></c></row>"));
         },
         "out of range (\"A1048577\")"},
        {"row element past the last",
         [](const auto& p) {
             testing::write_zip(p, with_sheet_data("<row r=\"99999999999\"><c><v>1</v></c></row>"));
         },
         "row number out of range"},
        {"one far corner makes a huge grid",
         [](const auto& p) {
             // A1 and XFD1048576 span 16384 columns by 1048576 rows, over 17 billion cells, though
             // only two cells are stored.
             testing::write_zip(p, with_sheet_data("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                                   "<row r=\"1048576\"><c r=\"XFD1048576\">"
                                                   "<v>1</v></c></row>"));
         },
         "too large"},
        {"shared string index out of range",
         [](const auto& p) {
             // Index 5 against a table that holds one string.
             testing::write_zip(p, with_sheet_data("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v>"
                                                   "</c></row>",
                                                   "<si><t>only</t></si>"));
         },
         "shared string 5 but the workbook has 1"},
        {"shared string without a table",
         [](const auto& p) {
             testing::write_zip(p, with_sheet_data("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v>"
                                                   "</c></row>"));
         },
         "shared string 0 but the workbook has 0"},
        {"number cell holding text",
         [](const auto& p) {
             // "12abc" starts with digits but is not a number, and the message quotes the cell by
             // its reference B1.
             testing::write_zip(p, with_sheet_data("<row r=\"1\"><c r=\"B1\"><v>12abc</v></c>"
                                                   "</row>"));
         },
         "cell B1 holds \"12abc\" where a number belongs"},
        {"zip bomb",
         [](const auto& p) {
             // 32 MiB of blanks compress about a thousandfold.
             testing::write_zip(p, with_sheet_data(std::string(32u << 20, ' ')));
         },
         "zip bomb"},
        {"xls signature with garbage",
         [](const auto& p) {
             // Only the general prefix with the file name is expected for this input.
             write_text(p, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) +
                               std::string(600, '\x01'));
         },
         "Cannot read the workbook \"broken.xlsx\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        // Every file is named broken.xlsx whatever its content, so each message must quote that
        // name.
        const auto path = dir.path() / "broken.xlsx";
        // The missing-file case leaves the path absent.
        if (c.make) {
            c.make(path);
        }
        const std::string read_error = error_text([&] {
            const Workbook workbook = Workbook::open(path);
            workbook.read_table(0, std::nullopt);
        });
        EXPECT_NE(read_error.find(c.expected), std::string::npos) << read_error;
        EXPECT_NE(read_error.find("\"broken.xlsx\""), std::string::npos) << read_error;
        // Both of the loader's paths fail on such a file, so the caller hears of it.
        const std::string load_error =
            error_text([&] { tracking::load_tracking_dataframe(path, std::nullopt); });
        // EXPECT_EQ requires the loader to pass on the reader's message unchanged.
        EXPECT_EQ(load_error, read_error);
    }
}

TEST(WorkbookErrors, BoundsWhatOnePartMayInflateTo)
{
    testing::TempDir dir;
    const auto path = dir.path() / "big.xlsx";
    std::string rows;
    // About 40 bytes of XML per row: 400 rows make a sheet part well over the 8192-byte bound set
    // below.
    for (int r = 1; r <= 400; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
                std::to_string(r * 7919) + "</v></c></row>";
    }
    testing::write_zip(path, with_sheet_data(rows));
    ReadLimits limits;
    limits.max_part_bytes = 8192;
    const std::string error = error_text([&] { Workbook::open(path, limits).read_rows(0, 1000); });
    EXPECT_NE(error.find("larger than 8192 bytes"), std::string::npos) << error;
    // The default limits read all 400 rows, so the failure above comes from the lowered bound
    // alone.
    EXPECT_EQ(Workbook::open(path).read_rows(0, 1000).rows.size(), 400u);

    // The cell bound also caps the shared strings and the cells of one read.
    std::string strings;
    // 20 shared strings, twice the cell bound of 10 set below.
    for (int i = 0; i < 20; ++i) {
        strings += "<si><t>s" + std::to_string(i) + "</t></si>";
    }
    testing::write_zip(path, with_sheet_data("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>19</v></c>"
                                             "</row>",
                                             strings));
    limits = ReadLimits{};
    limits.max_cells = 10;
    const Workbook bounded = Workbook::open(path, limits);
    // A read of a single row still fails, so the whole string table counts against the bound, not
    // only the strings the read uses.
    const std::string too_many = error_text([&] { bounded.read_rows(0, 1); });
    EXPECT_NE(too_many.find("holds more than 10 strings"), std::string::npos) << too_many;
    const auto wide_path = dir.path() / "wide.xlsx";
    // One stored cell, but the grid from A1 to L2 is 2 rows by 12 columns, 24 cells, more than the
    // bound of 10.
    testing::write_zip(wide_path, with_sheet_data("<row r=\"2\"><c r=\"L2\"><v>1</v></c></row>"));
    const std::string too_wide =
        error_text([&] { Workbook::open(wide_path, limits).read_table(0, std::nullopt); });
    EXPECT_NE(too_wide.find("more than 10 cells"), std::string::npos) << too_wide;
}

} // namespace
} // namespace platewise::workbook
