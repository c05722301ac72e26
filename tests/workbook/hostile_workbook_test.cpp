// Hostile and damaged workbooks, each small and made here, against the bounds of ReadLimits:
// each must end in its own clear message instead of costing time or memory. The bounds are
// lowered where a default-sized case would need a large file; the timings of the default-sized
// cases are benchmarks (bench/hostile_bench.cpp).
#include "tests/support/files.h"
#include "tests/support/testdata.h"
#include "tests/workbook/workbook_fixture.h"
#include "tracking/tracking_table.h"
#include "workbook/workbook.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

namespace platewise::workbook {
namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

std::string error_text(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

std::string repeated(const std::string& piece, std::size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

testing::XlsxParts sheet_parts(std::string sheet_data, std::string shared_strings = "")
{
    testing::XlsxParts parts;
    parts.sheet_data = std::move(sheet_data);
    parts.shared_strings = std::move(shared_strings);
    return parts;
}

// A sheet whose first row's cells all name shared string 0.
testing::XlsxParts cells_naming_one_string(std::size_t cells, std::size_t string_bytes)
{
    testing::XlsxParts parts;
    parts.shared_strings = "<si><t>" + std::string(string_bytes, 'a') + "</t></si>";
    std::string row = "<row r=\"1\">";
    for (std::size_t i = 0; i < cells; ++i) {
        row += "<c t=\"s\"><v>0</v></c>";
    }
    parts.sheet_data = row + "</row>";
    return parts;
}

TEST(HostileWorkbook, EachBoundFailsWithItsOwnMessage)
{
    ReadLimits small_text;
    small_text.max_text_bytes = 1 << 20;
    struct Case
    {
        const char* what;
        testing::XlsxParts parts;
        std::string sheet_xml; // replaces the whole sheet part when not empty
        ReadLimits limits;
        const char* expected;
    };
    const Case cases[] = {
        // 40 cells x 64 KiB: one stored string, but 2.5 MiB of cell text returned.
        {"shared string named by many cells", cells_naming_one_string(40, 64 * 1024), "",
         small_text, "decodes more than 1 MiB of text in one read"},
        // The shared strings themselves count: 2 MiB of distinct strings, one cell.
        {"shared strings past the text bound",
         sheet_parts("<row r=\"1\"><c t=\"s\"><v>31</v></c></row>",
                     repeated("<si><t>" + std::string(64 * 1024, 'b') + "</t></si>", 32)),
         "", small_text, "decodes more than 1 MiB of text in one read"},
        // Inline text counts as well.
        {"inline text past the text bound",
         sheet_parts("<row r=\"1\"><c t=\"inlineStr\"><is><t>" + std::string(2 << 20, 'c') +
                     "</t></is></c></row>"),
         "", small_text, "decodes more than 1 MiB of text in one read"},
        // expat would rescan this comment on every chunk: refused at 4 MiB instead.
        {"one huge comment",
         {},
         "<worksheet><!--" + std::string(5 << 20, 'c') + "--></worksheet>",
         ReadLimits{},
         "holds an XML token (a comment, text or attribute value) larger than 4 MiB"},
        {"one huge attribute value",
         {},
         "<worksheet a=\"" + std::string(5 << 20, 'v') + "\"><sheetData/></worksheet>",
         ReadLimits{},
         "larger than 4 MiB"},
        {"one huge processing instruction",
         {},
         "<worksheet><?pi " + std::string(5 << 20, 'p') + "?></worksheet>",
         ReadLimits{},
         "larger than 4 MiB"},
        // The whole legal sheet size, claimed before any row: refused before parsing rows.
        {"dimension past the cell bound",
         {},
         "<worksheet><dimension ref=\"A1:L1048576\"/><sheetData/></worksheet>",
         ReadLimits{},
         "declares 1048576 rows by 12 columns, more than the 5000000 cells a list may have"},
    };
    testing::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Members members = testing::xlsx_members(c.parts);
        if (!c.sheet_xml.empty()) {
            for (auto& [name, content] : members) {
                if (name == "xl/worksheets/sheet1.xml") {
                    content = c.sheet_xml;
                }
            }
        }
        const auto path = dir.path() / "hostile.xlsx";
        testing::write_zip(path, members);
        const std::string message = error_text([&] {
            const Workbook book = Workbook::open(path, c.limits);
            book.read_table(0, 1);
        });
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        EXPECT_NE(message.find("\"hostile.xlsx\""), std::string::npos) << message;
    }
}

TEST(HostileWorkbook, AShortReadStaysWithinTheBoundsAWholeReadPasses)
{
    // The dimension is the writer's claim for the whole sheet; a read of the first rows holds
    // only those, so it is not refused.
    testing::TempDir dir;
    Members members = testing::xlsx_members({});
    for (auto& [name, content] : members) {
        if (name == "xl/worksheets/sheet1.xml") {
            content = "<worksheet><dimension ref=\"A1:L1048576\"/><sheetData><row r=\"1\"><c "
                      "t=\"inlineStr\"><is><t>Shot</t></is></c></row></sheetData></worksheet>";
        }
    }
    testing::write_zip(dir.path() / "a.xlsx", members);
    const CellGrid grid = Workbook::open(dir.path() / "a.xlsx").read_rows(0, 50);
    ASSERT_EQ(grid.rows.size(), 1u);
    EXPECT_EQ(std::get<std::string>(grid.rows[0][0]), "Shot");
}

TEST(HostileWorkbook, SourcesThatAreNotFilesFailAtOnce)
{
    testing::TempDir dir;
    const auto fifo = dir.path() / "list.xlsx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case
    {
        std::filesystem::path path;
        const char* expected;
    };
    const Case cases[] = {
        {fifo, "\"list.xlsx\": it is a named pipe, not a file"},
        {"/dev/zero", "\"zero\": it is a device, not a file"},
        {dir.path(), "it is a folder, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        const std::string message =
            error_text([&] { tracking::load_tracking_dataframe(c.path, std::nullopt); });
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
}

TEST(HostileWorkbook, DamagedXlsEndsInAClearMessage)
{
    PW_REQUIRE_TESTDATA();
    struct Case
    {
        const char* file;
        const char* expected;
    };
    const Case cases[] = {
        {"directory_sector_zeros.xls",
         "the .xls file is damaged (unsupported mini stream cutoff 4294967295)"},
        {"shared_string_longer_than_record.xls",
         "the .xls file is damaged (shared string 0 claims 65535 characters but its record "
         "holds fewer)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string message = error_text([&] {
            tracking::load_tracking_dataframe(testdata / "xls-damaged" / c.file, std::nullopt);
        });
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
}

// The same damage as the shared reproducers, made here from a good .xls by changing one field.
TEST(HostileWorkbook, XlsFieldsAreCheckedBeforeUse)
{
    struct Case
    {
        const char* what;
        std::string find;    // bytes of the good file
        std::size_t offset;  // from the start of `find`
        std::string replace; // written there
        const char* expected;
    };
    const std::string workbook_name("W\0o\0r\0k\0b\0o\0o\0k\0", 16);
    const std::string signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    const Case cases[] = {
        {"shared string longer than its record",
         std::string("\x03\x00\x00"
                     "abc",
                     6),
         0, std::string("\xFF\xFF", 2),
         "shared string 0 claims 65535 characters but its record holds fewer"},
        {"directory name length past the field", workbook_name, 0x40, std::string("\xC8\x00", 2),
         "directory entry 1 has a name of invalid length (200 bytes)"},
        {"directory name without its terminator", workbook_name, 0x40, std::string("\x10\x00", 2),
         "has a name of invalid length (16 bytes)"},
        // The library sized its mini FAT table by this count: 2 GiB for a file of a few sectors.
        {"mini FAT sector count far past the file", signature, 0x40,
         std::string("\x00\x00\xFE\x00", 4),
         "the header declares more mini FAT sectors than the file holds"},
        {"DIFAT sector count far past the file", signature, 0x48,
         std::string("\x00\x00\x00\x10", 4),
         "the header declares more DIFAT sectors than the file holds"},
    };
    testing::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir.path() / "damaged.xls";
        testing::write_minimal_xls(path, "Pulls", {{0, 0, std::string("abc")}});
        std::string bytes = testing::read_all(path);
        const std::size_t at = bytes.find(c.find);
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at + c.offset, c.replace.size(), c.replace);
        testing::write_all(path, bytes);
        const std::string message =
            error_text([&] { tracking::load_tracking_dataframe(path, std::nullopt); });
        EXPECT_NE(message.find("\"damaged.xls\": the .xls file is damaged ("), std::string::npos)
            << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
}

} // namespace
} // namespace platewise::workbook
