/*
 * Checks the "table" subcommand end to end. write_list builds a two-sheet workbook, and
 * run_captured returns the command's exit status with its captured standard output and error,
 * which each test checks. JSON output is compared as a whole document, and text output by lines
 * found anywhere in it. A workbook that can't be read gives exit_failure and one error line;
 * malformed arguments give exit_usage and the usage text; both leave standard output empty.
 */
#include "cli/cli.h"
#include "fixtures/workbook_writer.h"
#include "tests/cli/cli_run.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace platewise::cli {
namespace {

// Header in row 2 under a title row; a date cell, a placeholder name and a date text.
void write_list(const std::filesystem::path& path)
{
    using fixtures::cell;
    // The empty "Notes" sheet comes first. The expected "sheet": "Pulls" and "header_row": 2
    // therefore show that the empty sheet is passed over and that the title row above the header
    // is skipped.
    fixtures::write_workbook(path, {{"Notes", {}},
                                    {"Pulls",
                                     {{cell("Show: Example")},
                                      {cell("Shot"), cell("Pull Date"), cell("Handles")},
                                      {cell("ab_010"), fixtures::DateCell{2024, 3, 5}, cell(8)},
                                      {cell(" N/A ")},
                                      {cell("ab_020 "), cell("06-03-2024")}}}});
}

TEST(TableCommand, PrintsTheLoadedTableAsJson)
{
    testing::TempDir dir;
    const auto path = dir.path() / "list.xlsx";
    write_list(path);
    // "--json" follows the workbook path, so options are accepted after the operand.
    const CliRun result = run_captured({"table", path.string(), "--json"});
    ASSERT_EQ(result.status, exit_success) << result.err;
    EXPECT_TRUE(result.err.empty());
    const auto doc = nlohmann::ordered_json::parse(result.out);
    // Traced from write_list: the DateCell becomes "2024-03-05", and "06-03-2024" is read day
    // first as "2024-03-06". " N/A " gives a null name and, with no date cell, a null date.
    // "ab_020 " loses its trailing space, and the Handles cell never reaches rows.
    const auto expected = nlohmann::ordered_json::parse(R"({
        "sheet": "Pulls",
        "header_row": 2,
        "columns": ["Shot", "Pull Date", "Handles"],
        "shot_column": "Shot",
        "date_column": "Pull Date",
        "rows": [{"name": "ab_010", "date": "2024-03-05"},
                 {"name": null, "date": null},
                 {"name": "ab_020", "date": "2024-03-06"}]})");
    EXPECT_EQ(doc, expected);
    // The key order of the printed object is checked on its own, from the order in which
    // ordered_json keeps the parsed keys.
    std::vector<std::string> keys;
    for (const auto& [key, value] : doc.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"sheet", "header_row", "columns", "shot_column",
                                              "date_column", "rows"}));
}

TEST(TableCommand, HonoursThePrefixColumnAndPrintsForPeople)
{
    testing::TempDir dir;
    const auto path = dir.path() / "list.xlsx";
    write_list(path);
    // "--prefix-column 2" picks the third column, Handles, so the count starts at zero. Its
    // numeric cell 8 comes back as the text "8".
    const CliRun json = run_captured({"table", "--prefix-column", "2", path.string(), "--json"});
    ASSERT_EQ(json.status, exit_success) << json.err;
    const auto doc = nlohmann::ordered_json::parse(json.out);
    EXPECT_EQ(doc["shot_column"], "Handles");
    EXPECT_EQ(doc["rows"][0]["name"], "8");

    // In text form a null value prints as "-", padded to the width of the names, and rows are
    // numbered from 1.
    const CliRun text = run_captured({"table", path.string()});
    ASSERT_EQ(text.status, exit_success) << text.err;
    EXPECT_NE(text.out.find("Sheet:       Pulls\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Header row:  2\n"), std::string::npos);
    EXPECT_NE(text.out.find("1  ab_010  2024-03-05\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("2  -       -\n"), std::string::npos) << text.out;
}

TEST(TableCommand, ReportsAnUnreadableWorkbookOnOneLine)
{
    testing::TempDir dir;
    const auto path = dir.path() / "missing.xlsx";
    // The expected message names only "missing.xlsx", not the temporary folder around it.
    const CliRun result = run_captured({"table", path.string(), "--json"});
    EXPECT_EQ(result.status, exit_failure);
    EXPECT_TRUE(result.out.empty());
    EXPECT_EQ(result.err,
              "An error occurred: Cannot read the workbook \"missing.xlsx\": the file does not "
              "exist\n");
}

TEST(TableCommand, RefusesWrongArguments)
{
    // a.xlsx does not exist, so getting exit_usage rather than exit_failure shows that these
    // arguments are refused before any workbook is read.
    const std::vector<std::vector<std::string>> cases = {
        {"table"},
        {"table", "a.xlsx", "b.xlsx"},
        {"table", "a.xlsx", "--prefix-column"},
        {"table", "a.xlsx", "--prefix-column", "x"},
        {"table", "a.xlsx", "--prefix-column", "-1"},
        {"table", "a.xlsx", "--prefix-column", "1.5"},
        {"table", "a.xlsx", "--sheet", "2"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.size() > 2 ? args[2] : "no workbook");
        const CliRun result = run_captured(args);
        EXPECT_EQ(result.status, exit_usage);
        EXPECT_NE(result.err.find("usage: platewise-cli"), std::string::npos);
        EXPECT_TRUE(result.out.empty());
    }
}

} // namespace
} // namespace platewise::cli
