// Inputs that are not files, and names that are not UTF-8: every command fails at once with
// one clear line, and every document it prints is valid UTF-8.
#include "cli/cli.h"
#include "core/text.h"
#include "fixtures/workbook_writer.h"
#include "tests/cli/cli_run.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace platewise::cli {
namespace {

using fixtures::cell;

TEST(HostileInput, SourcesThatAreNotFilesFailAtOnce)
{
    testing::TempDir dir;
    struct Case
    {
        std::vector<std::string> args;
        const char* expected;
    };
    std::vector<Case> cases;
    // One pipe per reader: each would block a reader that opens it for reading.
    for (const char* name : {"cut.edl", "cut.sub", "cut.aaf", "list.xlsx"}) {
        const auto fifo = dir.path() / name;
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const bool workbook = std::string(name).ends_with(".xlsx");
        cases.push_back({{workbook ? "table" : "events", fifo.string()},
                         workbook ? "it is a named pipe, not a file" : "named pipe"});
    }
    cases.push_back({{"events", "/dev/zero"}, "it is a device, not a file"});
    cases.push_back({{"table", dir.path().string()}, "it is a folder, not a file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const CliRun outcome = run_captured(c.args);
        EXPECT_EQ(outcome.status, exit_failure);
        EXPECT_NE(outcome.err.find(c.expected), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line only";
    }
}

TEST(HostileInput, NamesThatAreNotUtf8PrintValidUtf8)
{
    testing::TempDir dir;
    const std::string bad_name = "list\xff\xfe.xlsx";
    const auto workbook = dir.path() / bad_name;
    fixtures::write_workbook(
        workbook,
        {{"Pulls", {{cell("Shot Name"), cell("Pull Date")}, {cell("abc_010_0010"), cell("x")}}}});

    const CliRun analysed = run_captured({"analyse", workbook.string(), "--json"});
    ASSERT_EQ(analysed.status, exit_success) << analysed.err;
    EXPECT_TRUE(text::is_valid_utf8(analysed.out));
    EXPECT_TRUE(nlohmann::json::parse(analysed.out).is_object());

    // A failure naming the file: the message replaces the bad bytes instead of printing them.
    const CliRun failed = run_captured({"events", (dir.path() / "cut\xff.edl").string()});
    EXPECT_EQ(failed.status, exit_failure);
    EXPECT_TRUE(text::is_valid_utf8(failed.err)) << failed.err;
    EXPECT_NE(failed.err.find("cut\xEF\xBF\xBD.edl"), std::string::npos) << failed.err;
}

} // namespace
} // namespace platewise::cli
