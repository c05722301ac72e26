/*
 * Runs the "analyse" command of platewise-cli end to end against a small workbook of pulls written
 * into a temporary directory before each test. run_json puts the command and workbook path in
 * front of the test's own options, adds --json, runs run_cli into string streams and parses
 * standard output as an ordered JSON document, so key order can be checked as well as values. The
 * tests cover the default run (prefix detection, handle colours and the automatic filter to the
 * newest pull), the prefix, date and search options, an unreadable workbook reported inside the
 * result, refused arguments and the plain-text table.
 */
#include "cli/cli.h"
#include "fixtures/workbook_writer.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace platewise::cli {
namespace {

using fixtures::cell;
using fixtures::DateCell;
using fixtures::WorkbookRow;
using Json = nlohmann::ordered_json; // keeps the printed key order

class AnalyseCommand : public ::testing::Test
{
protected:
    // Two pulls: 12 Jan (handles 8 and 12) and 5 Jan (8 and 10), one row of another prefix.
    void SetUp() override
    {
        // The header sits on the second row under a title row, and the last abc handle is the text
        // "10" rather than a number; the expected handle lengths 8, 12, 10 show that text handles
        // are read too.
        const DateCell jan12{2024, 1, 12};
        const DateCell jan05{2024, 1, 5};
        std::vector<WorkbookRow> rows = {
            {cell("Show: Example"), {}, {}},
            {cell("Shot Name"), cell("Pull Date"), cell("Handles")},
            {cell("abc_010_0010"), jan12, cell(8)},
            {cell("abc_010_0020"), jan12, cell(12)},
            {cell("abc_020_0010"), jan05, cell(8)},
            {cell("abc_020_0020"), jan05, cell("10")},
            {cell("xyz_010_0010"), jan05, cell(8)},
        };
        // The sheet is named "Pulls" here; the tests never name it, so the command finds the data
        // without being told the sheet.
        fixtures::write_workbook(workbook, {{"Pulls", rows}});
    }

    Json run_json(std::vector<std::string> args)
    {
        // Inserting at the front keeps the caller's options after the operand, and --json goes
        // last so every call gets the JSON document.
        args.insert(args.begin(), {"analyse", workbook.string()});
        args.push_back("--json");
        std::ostringstream out;
        std::ostringstream err;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void;
        // on failure the error stream is printed.
        EXPECT_EQ(run_cli(args, out, err), exit_success) << err.str();
        // Json::parse throws if the output is not JSON, which fails the test.
        return Json::parse(out.str());
    }

    // dir is declared before workbook, so it is built first and its path exists when workbook is
    // initialised from it.
    testing::TempDir dir;
    std::filesystem::path workbook = dir.path() / "list.xlsx";
};

TEST_F(AnalyseCommand, RunsTheTrackingListSequence)
{
    // With no options, prefix detection and the automatic date filter both run.
    const Json result = run_json({});
    // abc wins over xyz with four rows against one; column 0 is the Shot Name column.
    EXPECT_EQ(result["prefix"], "abc");
    EXPECT_EQ(result["prefix_column"], 0);
    EXPECT_TRUE(result["messages"].empty());
    EXPECT_TRUE(result["console"].empty());
    // Lengths are listed in order of first appearance across all rows (8, 12, then 10 from the
    // text cell), not just the filtered date.
    EXPECT_EQ(result["handle_info"],
              "Multiple handle lengths detected: 8, 12, 10\nHandles from column C 'Handles'");
    EXPECT_EQ(result["detected_handle_spec"], nullptr);
    EXPECT_EQ(result["add_handle_suffix"], 1);
    EXPECT_EQ(result["handle_suffix_enabled"], true);
    EXPECT_EQ(result["handle_data"].size(), 5u);
    // Pull dates come out newest first as dd-mm-yyyy, and the filter takes the newest.
    EXPECT_EQ(result["pull_dates"], Json::array({"12-01-2024", "05-01-2024"}));
    EXPECT_EQ(result["date_filter"], 1);
    EXPECT_EQ(result["date_filter_enabled"], true);
    EXPECT_EQ(result["filter_date"], "12-01-2024");
    // Groups are ordered as strings, so "12" sorts before "8"; colours follow that order: Blue,
    // then Cyan.
    EXPECT_EQ(result["filtered_handle_groups"], Json::parse(R"([["12", "Blue"], ["8", "Cyan"]])"));
    // Only the four abc rows are listed; the xyz row and the title and header rows are not.
    ASSERT_EQ(result["rows"].size(), 4u);
    EXPECT_EQ(result["rows"][0],
              Json::parse(R"({"plate_id": "abc_010_0010", "pull_date": "12-01-2024",
                              "handles": "8", "tags": ["handle_cyan"]})"));
    // Row 2 is abc_020_0010 from 5 Jan, outside the 12 Jan filter, so it carries filtered_out
    // instead of a colour.
    EXPECT_EQ(result["rows"][2]["tags"], Json::array({"filtered_out"}));
    EXPECT_EQ(result["info"], "Date filter: 2 active, 2 filtered");

    // The keys come in the documented order.
    std::vector<std::string> keys;
    // ordered_json keeps insertion order, so items() gives the keys in the order they were
    // written.
    for (const auto& item : result.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys,
              (std::vector<std::string>{
                  "prefix", "prefix_column", "messages", "console", "handle_info",
                  "detected_handle_spec", "add_handle_suffix", "handle_suffix_enabled",
                  "handle_data", "handle_groups", "filtered_handle_groups", "pull_dates",
                  "date_filter", "date_filter_enabled", "filter_date", "rows", "shown", "info"}));
}

TEST_F(AnalyseCommand, ModelsPrefixDateAndSearchActions)
{
    // With every date active, all three lengths get colours, and the search keeps only plate ids
    // containing "0020".
    const Json all = run_json({"--date", "all", "--search", "0020"});
    EXPECT_EQ(all["date_filter"], 0);
    EXPECT_EQ(all["filter_date"], nullptr);
    EXPECT_EQ(all["filtered_handle_groups"],
              Json::parse(R"([["10", "Blue"], ["12", "Cyan"], ["8", "Green"]])"));
    EXPECT_EQ(all["shown"], Json::array({"abc_010_0020", "abc_020_0020"}));
    EXPECT_EQ(all["info"], "Search: 2 of 4 shown");

    // Auto filtering is turned off, so the explicit older date holds; row 0 is from 12 Jan and is
    // filtered out.
    const Json older = run_json({"--no-auto-date-filter", "--date", "05-01-2024"});
    EXPECT_EQ(older["date_filter"], 1);
    EXPECT_EQ(older["filter_date"], "05-01-2024");
    EXPECT_EQ(older["rows"][0]["tags"], Json::array({"filtered_out"}));

    // An explicit prefix overrides the detected abc.
    const Json other = run_json({"--prefix", "xyz", "--date", "all"});
    EXPECT_EQ(other["prefix"], "xyz");
    EXPECT_EQ(other["shown"], Json::array({"xyz_010_0010"}));
    // One visible length: no colours.
    EXPECT_EQ(other["rows"][0]["tags"], Json::array());
    EXPECT_EQ(other["info"], "Total plates: 1");

    // Without detection and without --prefix, the prefix is empty and no column is reported.
    const Json manual = run_json({"--no-detect-prefix"});
    EXPECT_EQ(manual["prefix"], "");
    EXPECT_EQ(manual["prefix_column"], nullptr);
    EXPECT_EQ(manual["rows"].size(), 5u); // an empty prefix lists every named row
}

TEST_F(AnalyseCommand, UnreadableWorkbookShowsInTheResult)
{
    const std::filesystem::path missing = dir.path() / "missing.xlsx";
    std::ostringstream out;
    std::ostringstream err;
    // An unreadable workbook still exits with success; the failure is carried inside the JSON
    // document.
    ASSERT_EQ(run_cli({"analyse", missing.string(), "--json"}, out, err), exit_success);
    const Json result = Json::parse(out.str());
    // One message that names the file and the cause, not the prefix question.
    ASSERT_EQ(result["messages"].size(), 1u);
    EXPECT_EQ(result["messages"][0]["kind"], "error");
    EXPECT_EQ(result["messages"][0]["title"], "Tracking List");
    EXPECT_EQ(result["messages"][0]["text"],
              "Platewise cannot read the tracking list \"missing.xlsx\": the file is not there any "
              "more (moved, renamed or deleted).");
    // rfind with position 0 is a starts-with test: it returns 0 only when the text begins with the
    // prefix.
    EXPECT_EQ(result["handle_info"].get<std::string>().rfind("Error detecting handles: ", 0), 0u);
    ASSERT_EQ(result["console"].size(), 1u); // no handle data, so no colour recompute
    EXPECT_EQ(result["console"][0].get<std::string>().rfind("Error populating analysis tree: ", 0),
              0u);
    EXPECT_EQ(result["info"], "No data loaded");
}

TEST_F(AnalyseCommand, RefusesWrongArguments)
{
    // Cases: no workbook, two workbooks, a day and month without leading zeros, a year-first date,
    // --date and --prefix with no value, and an unknown option.
    const std::vector<std::vector<std::string>> cases = {
        {"analyse"},
        {"analyse", "a.xlsx", "b.xlsx"},
        {"analyse", "a.xlsx", "--date", "5-1-2024"},
        {"analyse", "a.xlsx", "--date", "2024-01-05"},
        {"analyse", "a.xlsx", "--date"},
        {"analyse", "a.xlsx", "--prefix"},
        {"analyse", "a.xlsx", "--frobnicate"},
    };
    for (const auto& args : cases) {
        // The last word labels the failing case in the trace.
        SCOPED_TRACE(args.back());
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(run_cli(args, out, err), exit_usage);
        // A usage error writes nothing to standard output.
        EXPECT_TRUE(out.str().empty());
    }
}

TEST_F(AnalyseCommand, PrintsATableForPeople)
{
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(run_cli({"analyse", workbook.string(), "--date", "all"}, out, err), exit_success);
    const std::string text = out.str();
    EXPECT_NE(text.find("Plate ID"), std::string::npos);
    // Columns are padded with spaces; under all dates, "10" sorts first among the lengths and so
    // takes Blue.
    EXPECT_NE(text.find("abc_020_0020  05-01-2024  10        handle_blue"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Total plates: 4"), std::string::npos);
}

} // namespace
} // namespace platewise::cli
