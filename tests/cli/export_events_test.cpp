#include "cli/cli.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace platewise::cli {
namespace {

using platewise::testing::TempDir;
using Json = nlohmann::ordered_json;

struct CliRun
{
    int status;
    std::string out;
    std::string err;

    std::string last_err_line() const
    {
        std::string trimmed = err;
        if (!trimmed.empty() && trimmed.back() == '\n') {
            trimmed.pop_back();
        }
        return trimmed.substr(trimmed.rfind('\n') == std::string::npos ? 0
                                                                       : trimmed.rfind('\n') + 1);
    }
};

CliRun run(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = run_cli(args, out, err);
    return {status, out.str(), err.str()};
}

void write_all(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

TEST(EventsCommandSubcap, ReadsSubcapSources)
{
    TempDir dir;
    const auto subcap = dir.path() / "cut.txt";
    write_all(subcap, "@ header\n\n<begin subtitles>\n01:00:00:00 01:00:01:00\nabc\n\n"
                      "01:00:01:00 01:00:02:12\n\n<end subtitles>\n");
    const CliRun json = run({"events", subcap.string(), "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const Json document = Json::parse(json.out);
    EXPECT_EQ(document.dump(),
              R"({"reader":"subcap","drop_frame":false,"frame_rate":null,)"
              R"("encoding":"ASCII","clips":[)"
              R"({"in_tc":"01:00:00:00","out_tc":"01:00:01:00","frame_rate":null},)"
              R"({"in_tc":"01:00:01:00","out_tc":"01:00:02:12","frame_rate":null}]})");

    const CliRun people = run({"events", subcap.string()});
    EXPECT_EQ(people.status, 0);
    EXPECT_NE(people.out.find("Reader:      subcap"), std::string::npos) << people.out;
    EXPECT_NE(people.out.find("01:00:01:00  01:00:02:12"), std::string::npos) << people.out;

    // An unknown extension falls through to the SubCap reader; an empty file has no encoding.
    const auto empty = dir.path() / "notes";
    write_all(empty, "");
    const CliRun fallback = run({"events", empty.string(), "--json"});
    ASSERT_EQ(fallback.status, 0) << fallback.err;
    EXPECT_EQ(Json::parse(fallback.out)["encoding"], nullptr);
    EXPECT_EQ(Json::parse(fallback.out)["reader"], "subcap");
}

TEST(EventsCommandSubcap, FailuresAndWrongArguments)
{
    TempDir dir;
    const auto bad = dir.path() / "bad.txt";
    write_all(bad, "01:00:00:00 01:00:01:00 third\n");
    const CliRun failed = run({"events", bad.string(), "--json"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.out.empty());
    EXPECT_EQ(failed.last_err_line().rfind("An error occurred: ", 0), 0u) << failed.err;

    for (const std::vector<std::string>& args : {std::vector<std::string>{"events"},
                                                 {"events", "a.txt", "b.txt"},
                                                 {"events", "a.txt", "--csv"}}) {
        EXPECT_EQ(run(args).status, 2);
    }
}

TEST(ExportCommand, WrongArgumentsExitTwo)
{
    TempDir dir;
    const std::string out = dir.path().string();
    const std::vector<std::vector<std::string>> cases = {
        {"export", "--tracking", "t.xlsx", "--source", "s.edl"}, // no --out
        {"export", "--tracking", "t.xlsx", "--source", "s.edl", "--out",
         (dir.path() / "missing").string()}, // not a folder
        {"export", "--tracking", "t.xlsx", "--source", "s.edl", "--out", out, "--date",
         "5-1-2024"}, // not two digits
        {"export", "--tracking", "t.xlsx", "--source", "s.edl", "--out", out, "--handle-suffix",
         "--no-handle-suffix"},
        {"export", "--tracking", "t.xlsx", "--source", "s.edl", "--out", out, "--prefix"},
        {"export", "--tracking", "t.xlsx", "--source", "s.edl", "--out", out, "--bogus"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        const CliRun result = run(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("usage: platewise-cli"), std::string::npos);
    }
}

TEST(ExportCommand, UnreadableWorkbookReportsTheWindowsError)
{
    TempDir dir;
    const auto workbook = dir.path() / "tracking.xlsx";
    write_all(workbook, "this is not a workbook");
    const auto source = dir.path() / "cut.txt";
    write_all(source, "01:00:00:00 01:00:01:00\n");
    const CliRun result =
        run({"export", "--tracking", workbook.string(), "--source", source.string(), "--out",
             dir.path().string(), "--prefix", "abc", "--json"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.last_err_line().rfind("An error occurred: ", 0), 0u) << result.err;
    const Json document = Json::parse(result.out);
    EXPECT_EQ(document["status"], "Error");
    EXPECT_EQ(document["messages"].back()["kind"], "error");
    EXPECT_EQ(document["messages"].back()["title"], "Error");
    EXPECT_EQ(document["written"], Json::array());
    EXPECT_EQ(document["vfx_shotnames"], Json::array());
    EXPECT_EQ(document["flags"].dump(), R"({"generate_markers":0,"marker_color":"Blue",)"
                                        R"("group_handles":0,"generate_log":0,)"
                                        R"("add_handle_suffix":0})");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "cut_SubCap.txt"));
}

TEST(ExportCommand, FailedInputCheckKeepsTheStatus)
{
    TempDir dir;
    const CliRun result = run({"export", "--tracking", (dir.path() / "t.xlsx").string(), "--source",
                               (dir.path() / "s.txt").string(), "--out", dir.path().string(),
                               "--no-detect-prefix", "--json"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.last_err_line(), "Please enter a VFX prefix");
    const Json document = Json::parse(result.out);
    EXPECT_EQ(document["status"], "Ready");
    EXPECT_EQ(document["messages"].size(), 1u);
}

} // namespace
} // namespace platewise::cli
