#include "tests/support/files.h"
#include "tests/support/testdata.h"
#include "tests/workbook/workbook_fixture.h"
#include "tracking/tracking_table.h"
#include "workbook/workbook.h"
#include "workbook/workbook_format.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace platewise::workbook {
namespace {

TEST(XlsReader, ReadsALegacyWorkbookIntoTheSameTypedValues)
{
    testing::TempDir dir;
    // The name says .xlsx: the content decides the reader.
    const auto path = dir.path() / "legacy.xlsx";
    testing::write_minimal_xls(path, "Pulls",
                               {{0, 0, std::string("Shot")},
                                {0, 1, std::string("Pull Date")},
                                {1, 0, std::string("ab_010")},
                                {1, 1, 45446.0, true},
                                {3, 0, std::string("ab_020")},
                                {3, 1, 1001.0},
                                {3, 2, 8.5}});
    const Workbook workbook = Workbook::open(path);
    EXPECT_EQ(workbook.sheet_names(), std::vector<std::string>{"Pulls"});
    const CellGrid grid = workbook.read_rows(0, 100);
    ASSERT_EQ(grid.rows.size(), 4u);
    ASSERT_EQ(grid.width, 3u);
    const CellValue m = Missing{};
    const std::vector<CellRow> expected = {
        {std::string("Shot"), std::string("Pull Date"), m},
        {std::string("ab_010"), DateTime{2024, 6, 3}, m},
        {m, m, m},
        {std::string("ab_020"), std::int64_t{1001}, 8.5},
    };
    EXPECT_EQ(grid.rows, expected);
    EXPECT_EQ(workbook.read_rows(0, 2).rows.size(), 2u);

    const tracking::TrackingTable table = tracking::load_tracking_dataframe(path, std::nullopt);
    EXPECT_EQ(table.header_row, 1);
    EXPECT_EQ(table.columns, (std::vector<std::string>{"Shot", "Pull Date", "Unnamed: 2"}));
    EXPECT_EQ(cleaned_shot_name(table, 2), "ab_020");
}

// A small workbook lives in the container's mini stream; the checks must look at the bytes the
// library reads there.
TEST(XlsReader, ReadsAWorkbookKeptInTheMiniStream)
{
    testing::TempDir dir;
    const auto path = dir.path() / "small.xls";
    testing::write_small_xls(
        path, "Pulls",
        {{0, 0, std::string("Shot")}, {1, 0, std::string("ab_010")}, {1, 1, 45446.0, true}});
    const CellGrid grid = Workbook::open(path).read_rows(0, 100);
    const std::vector<CellRow> expected = {
        {std::string("Shot"), Missing{}},
        {std::string("ab_010"), DateTime{2024, 6, 3}},
    };
    EXPECT_EQ(grid.rows, expected);
}

// Every shared list saved as .xls reads as its .xlsx twin: the same sheets, cells and table.
TEST(XlsReader, EverySharedListReadsAsItsXlsxTwin)
{
    PW_REQUIRE_TESTDATA();
    // LibreOffice stored 0 in place of each text formula result of this file, with no STRING
    // record: the .xls holds no text there, which reads as a formula without a stored result.
    const std::string without_text_results = "libreoffice_formulas";
    std::vector<std::filesystem::path> lists;
    for (const auto& entry : std::filesystem::directory_iterator(testdata / "xls")) {
        if (entry.path().extension() == ".xls") {
            lists.push_back(entry.path());
        }
    }
    std::sort(lists.begin(), lists.end());
    ASSERT_GE(lists.size(), 10u);
    for (const auto& xls_path : lists) {
        const std::string stem = xls_path.stem().string();
        SCOPED_TRACE(stem);
        const auto xlsx_path = testdata / "xlsx" / (stem + ".xlsx");
        ASSERT_TRUE(std::filesystem::exists(xlsx_path));
        const Workbook xls = Workbook::open(xls_path);
        const Workbook xlsx = Workbook::open(xlsx_path);
        ASSERT_EQ(xls.sheet_names(), xlsx.sheet_names());
        for (std::size_t sheet = 0; sheet < xls.sheet_names().size(); ++sheet) {
            SCOPED_TRACE(xls.sheet_names()[sheet]);
            const CellGrid a = xls.read_rows(sheet, max_sheet_rows);
            const CellGrid b = xlsx.read_rows(sheet, max_sheet_rows);
            ASSERT_EQ(a.rows.size(), b.rows.size());
            ASSERT_EQ(a.width, b.width);
            for (std::size_t r = 0; r < a.rows.size(); ++r) {
                for (std::size_t c = 0; c < a.width; ++c) {
                    if (stem == without_text_results && is_missing(a.rows[r][c]) &&
                        std::holds_alternative<std::string>(b.rows[r][c])) {
                        continue;
                    }
                    EXPECT_EQ(a.rows[r][c], b.rows[r][c]) << "row " << r + 1 << " column " << c + 1;
                }
            }
        }
        if (stem != without_text_results) {
            const auto t1 = tracking::load_tracking_dataframe(xls_path, std::nullopt);
            const auto t2 = tracking::load_tracking_dataframe(xlsx_path, std::nullopt);
            EXPECT_EQ(t1.columns, t2.columns);
            EXPECT_EQ(t1.rows, t2.rows);
            EXPECT_EQ(t1.header_row, t2.header_row);
            EXPECT_EQ(t1.date_column, t2.date_column);
        }
    }
}

// The entry over bytes reads what the path entry reads, and names the file by the display name.
TEST(XlsReader, ReadsFromMemoryUnderItsDisplayName)
{
    testing::TempDir dir;
    const auto path = dir.path() / "on_disk.xls";
    testing::write_minimal_xls(path, "Pulls", {{0, 0, std::string("Shot")}, {1, 0, 8.5}});
    const std::string bytes = testing::read_all(path);
    const Workbook from_memory = Workbook::from_bytes(bytes, "chosen.xls");
    EXPECT_EQ(from_memory.display_name(), "chosen.xls");
    EXPECT_EQ(from_memory.read_rows(0, 10).rows, Workbook::open(path).read_rows(0, 10).rows);

    std::string cut = bytes.substr(0, 600);
    try {
        (void)Workbook::from_bytes(cut, "chosen.xls");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot read the workbook \"chosen.xls\": the .xls "
                                              "file is damaged (",
                                              0),
                  0u)
            << e.what();
    }
}

// Workbooks older than Excel 97 are refused with a message saying what to do.
TEST(XlsReader, OlderExcelFormatsAskToBeSavedAsXlsx)
{
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        // Excel 4.0: the workbook stream is the file, beginning with a BOF of type 0x0409.
        {"Excel 4.0", std::string("\x09\x04\x06\x00\x00\x00\x10\x00\x00\x00", 10)},
        {"Excel 2.1", std::string("\x09\x00\x04\x00\x02\x00\x10\x00", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            (void)Workbook::from_bytes(c.bytes, "old.xls");
            FAIL() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot read the workbook \"old.xls\": it is saved in a format older than "
                      "Excel 97, which is not read here; open it in a spreadsheet program and "
                      "save it as .xlsx");
        }
    }
}

} // namespace
} // namespace platewise::workbook
