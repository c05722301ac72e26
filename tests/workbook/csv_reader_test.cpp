// Lists saved as delimited text, read through the entry over bytes: delimiters, quoting,
// encodings and bounds, then one list through the tracking-list loader.
#include "tests/support/files.h"
#include "tests/support/testdata.h"
#include "tracking/tracking_table.h"
#include "workbook/workbook.h"
#include "workbook/workbook_format.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platewise::workbook {
namespace {

using namespace std::string_literals;

// Stands for an absent cell in the expected rows: the reader yields it for an empty field, so
// "a,,c" is expected as {t("a"), m, t("c")}.
const CellValue m = Missing{};

// Wraps a C string as a text cell so expected rows read like the sheet; the bytes are kept as
// given, so expected strings are written in UTF-8 whatever the input's encoding.
CellValue t(const char* text)
{
    return std::string(text);
}

// Each case reads a byte string through Workbook::from_bytes under a file name and compares the
// rows. A .csv gets its delimiter from its content, while a .tsv is split on tabs only, and every
// encoding comes out as UTF-8 text.
TEST(CsvReader, ReadsFieldsAsTextCells)
{
    struct Case
    {
        const char* what;
        // The file name: its extension picks the format and its stem becomes the only sheet's
        // name, which is why every case expects the single sheet "a".
        const char* name;
        // A std::string rather than a C string, so the NUL bytes of the UTF-16 cases survive;
        // those cases pass an explicit length of 10 because a C string literal would end at the
        // first NUL.
        std::string bytes;
        // Rows after trailing missing cells are trimmed; an empty vector means the file yields no
        // rows at all.
        std::vector<CellRow> expected;
    };
    // The semicolon and tab cases show the delimiter is chosen per file: with ';' as the separator
    // "1,5" stays one field, and with tabs "a, b" stays whole.
    const Case cases[] = {
        {"commas",
         "a.csv",
         "Shot,Date\nab_010,14-05-2024\n",
         {{t("Shot"), t("Date")}, {t("ab_010"), t("14-05-2024")}}},
        {"semicolons, with commas inside fields",
         "a.csv",
         "Shot;Note\nab_010;1,5\n",
         {{t("Shot"), t("Note")}, {t("ab_010"), t("1,5")}}},
        {"tabs in a .csv",
         "a.csv",
         "Shot\tNote\nab_010\ta, b\n",
         {{t("Shot"), t("Note")}, {t("ab_010"), t("a, b")}}},
        {"a .tsv is tab-separated whatever its lines hold",
         "a.tsv",
         "a,b\tc;d\n",
         {{t("a,b"), t("c;d")}}},
        {"quoted delimiters, doubled quotes and line breaks",
         "a.csv",
         "Shot,Note\n\"ab,010\",\"say \"\"hi\"\"\nthen go\"\n",
         {{t("Shot"), t("Note")}, {t("ab,010"), t("say \"hi\"\nthen go")}}},
        {"CR LF and CR line ends",
         "a.csv",
         "a,b\r\nc,d\re,f",
         {{t("a"), t("b")}, {t("c"), t("d")}, {t("e"), t("f")}}},
        {"empty fields are empty cells, a blank line a blank row",
         "a.csv",
         "a,,c\n\n,b,\n",
         {{t("a"), m, t("c")}, {}, {m, t("b")}}},
        {"UTF-8 with a byte-order mark",
         "a.csv",
         "\xEF\xBB\xBFShot,Caf\xC3\xA9\n",
         {{t("Shot"), t("Caf\xC3\xA9")}}},
        {"UTF-16 little-endian with a byte-order mark",
         "a.csv",
         std::string("\xFF\xFE"
                     "a\0,\0\xE9\0\n\0",
                     10),
         {{t("a"), t("\xC3\xA9")}}},
        {"UTF-16 big-endian with a byte-order mark",
         "a.csv",
         std::string("\xFE\xFF\0a\0,\0\xE9\0\n", 10),
         {{t("a"), t("\xC3\xA9")}}},
        // What a spreadsheet program on Windows writes: Windows-1252, no mark.
        {"Windows-1252",
         "a.csv",
         "Shot,Note\nab_010,Caf\xE9 cr\xE8me br\xFBl\xE9"
         "e pour l'\xE9quipe\n",
         {{t("Shot"), t("Note")},
          {t("ab_010"), t("Caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
                          "e pour l'\xC3\xA9quipe")}}},
        {"one column", "a.csv", "ab_010\nab_020\n", {{t("ab_010")}, {t("ab_020")}}},
        {"an empty file", "a.csv", "", {}},
    };
    for (const Case& c : cases) {
        // All cases share one loop, so the trace labels any failure with the case's description.
        SCOPED_TRACE(c.what);
        // Nothing is read from disk: the name only chooses the format and the sheet name.
        const Workbook book = Workbook::from_bytes(c.bytes, c.name);
        // An ASSERT failure returns from the whole test, skipping later cases, since reading sheet
        // 0 makes no sense without it.
        ASSERT_EQ(book.sheet_names(), std::vector<std::string>{"a"});
        // The second argument caps the rows returned (read_rows(0, 1) below yields only the
        // header); 100 is above every case's row count, so nothing is cut off.
        const CellGrid grid = book.read_rows(0, 100);
        std::vector<CellRow> rows = grid.rows;
        // With "a,,c\n\n,b,\n" the grid is three wide, so the blank line comes back as three
        // missing cells and ",b," as {m, t("b"), m}; trimming yields {} and {m, t("b")}.
        for (CellRow& row : rows) { // compare without the padding to the grid's width
            while (!row.empty() && is_missing(row.back())) {
                row.pop_back();
            }
        }
        // EXPECT rather than ASSERT, so a mismatch in one case still lets the other cases run.
        EXPECT_EQ(rows, c.expected);
    }
}

// A file named .csv on disk is read as text with its stem "pulls" as the sheet name; the reverse
// check shows the name still counts, since the same text under an .xlsx name throws Error.
TEST(CsvReader, ContentDecidesBeforeTheName)
{
    testing::TempDir dir;
    const auto path = dir.path() / "pulls.csv";
    testing::write_all(path, "Shot,Handles\nab_010,8\n");
    const Workbook book = Workbook::open(path);
    EXPECT_EQ(book.sheet_names(), std::vector<std::string>{"pulls"});
    // Capping the read at one row returns only the header line.
    EXPECT_EQ(book.read_rows(0, 1).rows, (std::vector<CellRow>{{t("Shot"), t("Handles")}}));
    // The same bytes under another name are no workbook.
    EXPECT_THROW((void)Workbook::from_bytes("Shot,Handles\n", "pulls.xlsx"), Error);
}

TEST(CsvReader, BadOrHostileTextFailsClearly)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        ReadLimits limits;
        const char* expected;
    };
    // A bound of 10 bytes: "0123456789abc" is 13 bytes and overflows it, while "a" does not.
    ReadLimits small_field;
    small_field.max_field_bytes = 10;
    // Two rows of three fields make 6 cells, one more than this bound of 5.
    ReadLimits few_cells;
    few_cells.max_cells = 5;
    // An 8-byte file bound against the 12-byte input "a,b,c,d,e,f\n".
    ReadLimits small_file;
    small_file.max_part_bytes = 8;
    // In the UTF-16 case, three bytes follow the two-byte mark, so the last two-byte unit is cut
    // in half.
    const Case cases[] = {
        {"a quote never closed",
         "a,b\nc,\"d\ne\n",
         {},
         "the quoted field opened on line 2 is never closed"},
        {"a field past the bound", "a,0123456789abc\n", small_field,
         "a field on line 1 is longer than 10 bytes"},
        {"more cells than the bound", "a,b,c\nd,e,f\n", few_cells,
         "the sheet holds more than 5 cells"},
        {"a file past the bound", "a,b,c,d,e,f\n", small_file, "the file is too large"},
        {"UTF-16 cut inside a character",
         std::string("\xFF\xFE"
                     "a\0b",
                     5),
         {},
         "the text ends inside a character of the encoding UTF-16LE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The open and the read both sit inside the try, so a case passes whichever of the two
        // throws.
        try {
            (void)Workbook::from_bytes(c.bytes, "list.csv", c.limits).read_rows(0, 100);
            // Reached only when neither call throws.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            const std::string message = e.what();
            // rfind with position 0 can only match at the start, so this checks the message begins
            // with the prefix.
            EXPECT_EQ(message.rfind("Cannot read the workbook \"list.csv\": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        }
    }
}

// The bounds are checked on the bytes as they come, block by block: the block that passes one
// is refused, and the file's rest is never read.
TEST(TextListCheck, RefusesAtTheBlockThatPassesABound)
{
    // One MiB, 1048576 bytes: the field bound named in long_field.
    constexpr std::size_t mib = std::size_t{1} << 20;
    const std::string nul = "it is not a text list (it holds NUL bytes)";
    const std::string long_field = "a field on line 1 is longer than 1048576 bytes";
    const std::string many_lines = "it has more than 1048576 lines";
    struct Case
    {
        const char* what;
        std::vector<std::string> blocks;
        std::optional<std::size_t> refused_at; // the block that throws; blocks.size(): finish()
        std::string message;
    };
    // Exactly max_sheet_rows line feeds, as many lines as a sheet may have; one more "\n" crosses
    // the line bound.
    const std::string lines(max_sheet_rows, '\n');
    // A run with no delimiter or line end is refused only once it passes 4 MiB, though the message
    // names the 1 MiB field bound. Four full blocks pass, and the fifth block "x" makes 4 MiB + 1
    // and throws at index 4. The split CR LF case feeds max_sheet_rows - 1 line feeds plus CR,
    // then LF. Counting CR and LF apart would give one line too many. NULs are judged on bulk at
    // once, but a lone NUL only at finish().
    const Case cases[] = {
        {"NUL bytes", {std::string(mib, '\0'), std::string(mib, '\0')}, 0, nul},
        {"one NUL inside a line", {"Shot,Handles\nab_010,8\0\n"s}, 0, nul},
        {"a single NUL byte is judged at the end", {"\0"s}, 1, nul},
        {"UTF-16 holds NUL bytes in its characters",
         {"\xFF\xFE"
          "a\0,\0b\0\n\0"s},
         {},
         ""},
        {"a byte-order mark split between blocks",
         {"\xFF", "\xFE"
                  "a\0"s},
         {},
         ""},
        {"UTF-16 big-endian", {"\xFE\xFF\0a\0,\0b"s}, {}, ""},
        {"no line end: refused four bounds in, whatever the encoding",
         {std::string(mib, 'x'), std::string(mib, 'x'), std::string(mib, 'x'),
          std::string(mib, 'x'), "x", std::string(mib, 'x')},
         4,
         long_field},
        {"a quote opens no way past the bound",
         {"\"" + std::string(4 * mib, 'x'), "x"},
         1,
         long_field},
        {"the line is counted",
         {"a\nb\r\nc\r", std::string(4 * mib + 1, 'x')},
         1,
         "a field on line 4 is longer than"},
        {"delimiters end the run",
         {std::string(4 * mib, 'x') + ";" + std::string(4 * mib, 'x')},
         {},
         ""},
        {"one line more than a sheet has", {lines, "\n"}, 1, many_lines},
        {"as many lines as a sheet has", {lines}, {}, ""},
        {"CR LF is one line end, also split between blocks",
         {lines.substr(1) + "\r", "\n"},
         {},
         ""},
        // A quote may hold line ends: the full read counts those records.
        {"lines after a quote are left to the full read", {"\"a\"", lines, "\n"}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "list.csv";
        // A fresh check per case, since it keeps its counts across feed calls.
        TextListCheck check(name, ReadLimits{});
        std::optional<std::size_t> refused_at;
        std::string message;
        try {
            // Index blocks.size() stands for finish(), so refused_at records which call threw, in
            // the same terms as Case::refused_at.
            for (std::size_t i = 0; i <= c.blocks.size(); ++i) {
                refused_at = i;
                if (i < c.blocks.size()) {
                    check.feed(c.blocks[i]);
                } else {
                    check.finish();
                }
            }
            // Reached only when every feed and finish passed; an empty refused_at means nothing
            // was refused.
            refused_at.reset();
        } catch (const Error& e) {
            message = e.what();
        }
        EXPECT_EQ(refused_at, c.refused_at);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

// A large file generated for the test (a sparse file: its holes read as NUL bytes) is refused as
// no text list, as is a small one; one without a line end is refused by the field bound.
TEST(TextListCheck, LargeFilesThatAreNoListsAreRefused)
{
    testing::TempDir dir;
    const auto nul_file = dir.path() / "zeros.csv";
    testing::write_all(nul_file, "");
    // At 300,000,000 bytes the file is far larger than the bytes needed to find its NULs.
    std::filesystem::resize_file(nul_file, 300'000'000);
    const auto small_nul_file = dir.path() / "small.tsv";
    testing::write_all(small_nul_file, std::string(std::size_t{1} << 20, '\0'));
    const auto no_line_end = dir.path() / "one_line.csv";
    // 6 MiB of 'x' with no line end, past the 4 MiB run the check allows, so the field bound
    // refuses it.
    testing::write_all(no_line_end, std::string(std::size_t{6} << 20, 'x'));
    const struct
    {
        std::filesystem::path file;
        std::string message;
    } cases[] = {
        {nul_file, "Cannot read the workbook \"zeros.csv\": it is not a text list (it holds NUL "
                   "bytes)"},
        {small_nul_file, "Cannot read the workbook \"small.tsv\": it is not a text list (it holds "
                         "NUL bytes)"},
        {no_line_end, "Cannot read the workbook \"one_line.csv\": a field on line 1 is longer "
                      "than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        try {
            (void)Workbook::open(c.file);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // The whole message is compared, prefix and file name included.
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // The same bytes handed over whole are refused the same way.
        if (std::filesystem::file_size(c.file) < (std::size_t{8} << 20)) {
            EXPECT_THROW(
                (void)Workbook::from_bytes(testing::read_all(c.file), c.file.filename().string()),
                Error);
        }
    }
}

// A list saved as text reads by the same rules as a workbook's text cells.
TEST(CsvReader, ATextListLoadsAsATrackingList)
{
    testing::TempDir dir;
    const auto path = dir.path() / "pulls.csv";
    // The first line is a title with empty fields, so the header is the file's second line; the
    // two dates use different spellings, day first and year first.
    testing::write_all(path, "Pulls for the week;;\n"
                             "Shot;Pull Date;Handles\n"
                             "ab_010_0010;14-05-2024;8+8\n"
                             "ab_010_0020;2024-05-15;12\n");
    const tracking::TrackingTable table = tracking::load_tracking_dataframe(path, std::nullopt);
    EXPECT_EQ(table.sheet_name, "pulls");
    // The title line comes first, so the header is reported on row 2.
    EXPECT_EQ(table.header_row, 2);
    EXPECT_EQ(table.columns, (std::vector<std::string>{"Shot", "Pull Date", "Handles"}));
    ASSERT_EQ(table.rows.size(), 2u);
    ASSERT_TRUE(table.date_column.has_value());
    // Both date spellings must parse to calendar dates, read from the column the loader picked as
    // its date column.
    EXPECT_EQ(tracking::parse_excel_date(table.rows[0][*table.date_column]),
              (CalendarDate{2024, 5, 14}));
    EXPECT_EQ(tracking::parse_excel_date(table.rows[1][*table.date_column]),
              (CalendarDate{2024, 5, 15}));
    // Index 1 is the second data row, "ab_010_0020".
    EXPECT_EQ(tracking::cleaned_shot_name(table, 1), "ab_010_0020");
}

} // namespace
} // namespace platewise::workbook
