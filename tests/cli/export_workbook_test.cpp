// platewise-cli export end to end: a real workbook (written here with libxlsxwriter) and a
// SubCap source, as a pipeline script would run it.
#include "cli/cli.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <xlsxwriter.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace platewise::cli {
namespace {

using platewise::testing::TempDir;
using Json = nlohmann::ordered_json;

std::string read_all(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_all(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string cues(int count)
{
    std::string text = "@ source\n\n<begin subtitles>\n";
    for (int i = 0; i < count; ++i) {
        text += "01:00:0" + std::to_string(i) + ":00 01:00:0" + std::to_string(i) + ":10\n\n\n";
    }
    return text + "<end subtitles>\n";
}

class ExportWorkbook : public ::testing::Test
{
protected:
    ExportWorkbook()
    {
        lxw_workbook* workbook = workbook_new(tracking().string().c_str());
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        worksheet_write_string(sheet, 0, 0, "Shot Name", nullptr);
        worksheet_write_string(sheet, 0, 1, "Pull Date", nullptr);
        const char* rows[][2] = {{"abc_010_0010", "12-01-2024"},
                                 {"abc_010_0020", "05-01-2024"},
                                 {"xyz_010_0010", "12-01-2024"},
                                 {"abc_010_0030", "12-01-2024"}};
        for (int i = 0; i < 4; ++i) {
            worksheet_write_string(sheet, i + 1, 0, rows[i][0], nullptr);
            worksheet_write_string(sheet, i + 1, 1, rows[i][1], nullptr);
        }
        EXPECT_EQ(workbook_close(workbook), LXW_NO_ERROR);
        std::filesystem::create_directory(out_dir());
    }

    std::filesystem::path tracking() const { return dir.path() / "tracking.xlsx"; }
    std::filesystem::path out_dir() const { return dir.path() / "out"; }

    struct Result
    {
        int status;
        std::string out;
        std::string err;
    };

    Result export_with(const std::string& source_name,
                       int cue_count,
                       std::vector<std::string> extra = {})
    {
        const auto source = dir.path() / source_name;
        write_all(source, cues(cue_count));
        std::vector<std::string> args = {"export",
                                         "--tracking",
                                         tracking().string(),
                                         "--source",
                                         source.string(),
                                         "--out",
                                         out_dir().string(),
                                         "--no-detect-prefix",
                                         "--prefix",
                                         "abc",
                                         "--date",
                                         "all"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::ostringstream out;
        std::ostringstream err;
        const int status = run_cli(args, out, err);
        return {status, out.str(), err.str()};
    }

    TempDir dir;
};

std::string last_line(const std::string& text)
{
    std::string trimmed = text;
    if (!trimmed.empty() && trimmed.back() == '\n') {
        trimmed.pop_back();
    }
    const std::size_t newline = trimmed.rfind('\n');
    return newline == std::string::npos ? trimmed : trimmed.substr(newline + 1);
}

TEST_F(ExportWorkbook, WritesTheSubcapFileAndRefusesToOverwriteWithoutForce)
{
    const Result first = export_with("cut.txt", 3);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "Export completed!\n\n- SubCap\n");
    EXPECT_EQ(read_all(out_dir() / "cut_SubCap.txt"),
              "@ This file is written with Platewise\n\n<begin subtitles>\n"
              "01:00:00:00 01:00:00:10\nabc_010_0010\n\n"
              "01:00:01:00 01:00:01:10\nabc_010_0020\n\n"
              "01:00:02:00 01:00:02:10\nabc_010_0030\n\n"
              "<end subtitles>\n");

    const Result again = export_with("cut.txt", 3);
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.out.empty());
    EXPECT_EQ(last_line(again.err), "The following files already exist and will be overwritten:  "
                                    "\xE2\x80\xA2 cut_SubCap.txt  Do you want to continue?");

    const Result forced = export_with("cut.txt", 2, {"--force", "--json"});
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(forced.err.find("already exist"), std::string::npos);
    const Json document = Json::parse(forced.out);
    EXPECT_EQ(document["status"], "Ready");
    EXPECT_EQ(document["written"], Json::array({"cut_SubCap.txt"}));
    EXPECT_EQ(document["vfx_shotnames"],
              Json::array({"abc_010_0010", "abc_010_0020", "abc_010_0030"}));
    // The count question and the overwrite question are both recorded, answered OK.
    ASSERT_EQ(document["messages"].size(), 3u);
    EXPECT_EQ(document["messages"][0]["kind"], "question");
    EXPECT_EQ(document["messages"][0]["text"],
              "More VFX entries (3) than source clips (2).\n\nExtra VFX entries will be "
              "ignored.\n\nDo you want to continue?");
    EXPECT_EQ(document["messages"][2]["title"], "Success");
}

TEST_F(ExportWorkbook, CountQuestionIsPrintedAndAnsweredOk)
{
    const Result result = export_with("five.txt", 5);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("Fewer VFX entries (3) than source clips (5).  Extra source clips "
                              "will have empty names.  Do you want to continue?\n"),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(std::filesystem::exists(out_dir() / "five_SubCap.txt"));
}

TEST_F(ExportWorkbook, NoMatchingEntriesExitsOne)
{
    const Result result = export_with("cut.txt", 3, {"--prefix", "zzz"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(last_line(result.err), "No matching VFX entries found");
    EXPECT_FALSE(std::filesystem::exists(out_dir() / "cut_SubCap.txt"));
}

} // namespace
} // namespace platewise::cli
