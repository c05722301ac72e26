// platewise-cli pair end to end, and --rate on events, pair and export: a real workbook and
// sources written here.
#include "cli/cli.h"
#include "fixtures/workbook_writer.h"
#include "tests/cli/cli_run.h"
#include "tests/support/files.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <iterator>

namespace platewise::cli {
namespace {

using platewise::testing::read_all;
using platewise::testing::TempDir;
using platewise::testing::write_all;
using Json = nlohmann::ordered_json;

// Three events at 25 fps by their frame fields; the second overlaps the first by 12 frames.
const char* const edl = "TITLE: reel\n"
                        "FCM: NON-DROP FRAME\n\n"
                        "001  AX       V     C        00:00:00:00 00:00:05:00 01:00:00:00 "
                        "01:00:05:00\n"
                        "002  AX       V     C        00:00:05:00 00:00:06:24 01:00:04:12 "
                        "01:00:06:24\n"
                        "003  AX       V     C        00:00:06:24 00:00:08:00 01:00:06:24 "
                        "01:00:08:00\n";

// Fixture shared by the pair tests: a temporary directory with a five-row workbook, the
// overlapping cut and an empty out directory. Some tests replace the workbook or the cut before
// running.
class PairCommand : public ::testing::Test
{
protected:
    PairCommand()
    {
        using fixtures::cell;
        // The abc prefix drops xyz_010_0010 and leaves abc_010_0010, abc_010_0020, abc_010_0010
        // again and abc_010_0040. Paired in order, three events take the first three, so events 1
        // and 3 carry repeated shot and 0040 is left over.
        fixtures::write_workbook(tracking(), {{"Sheet1",
                                               {{cell("Shot Name"), cell("Pull Date")},
                                                {cell("abc_010_0010"), cell("12-01-2024")},
                                                {cell("abc_010_0020"), cell("12-01-2024")},
                                                {cell("xyz_010_0010"), cell("12-01-2024")},
                                                {cell("abc_010_0010"), cell("12-01-2024")},
                                                {cell("abc_010_0040"), cell("12-01-2024")}}}});
        write_all(source(), edl);
        // pair must write nothing, and this empty directory is what PrintsThePairingAsJson checks
        // for that.
        std::filesystem::create_directory(out_dir());
    }

    std::filesystem::path tracking() const { return dir.path() / "tracking.xlsx"; }
    std::filesystem::path source() const { return dir.path() / "reel.edl"; }
    std::filesystem::path out_dir() const { return dir.path() / "out"; }

    // Builds the shared command line, with extras appended after the fixed flags so each test adds
    // only what it checks.
    std::vector<std::string> args(const char* command, std::vector<std::string> extra) const
    {
        std::vector<std::string> all = {command,
                                        "--tracking",
                                        tracking().string(),
                                        "--source",
                                        source().string(),
                                        "--no-detect-prefix",
                                        "--prefix",
                                        "abc",
                                        "--date",
                                        "all"};
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    }

    TempDir dir;
};

TEST_F(PairCommand, PrintsThePairingAsJson)
{
    // Without --rate the rate is reported as auto, and the values read from the cut are 25 fps
    // non-drop.
    const CliRun run = run_captured(args("pair", {"--markers", "Red", "--json"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const Json document = Json::parse(run.out);
    EXPECT_EQ(document["rate"], "auto");
    EXPECT_EQ(document["frame_rate"], 25.0);
    EXPECT_EQ(document["drop_frame"], false);
    EXPECT_EQ(document["paired_by"], "order");
    EXPECT_EQ(document["summary"],
              "Paired in list order (no shot codes in the edit) \u00b7 3 events \u00b7 3 paired "
              "\u00b7 1 overlap \u00b7 2 repeated shots \u00b7 1 shot left over");
    // dump() compares the whole event, key order included, because ordered_json keeps insertion
    // order. Event 1 spans 125 frames, and its Red marker at 01:00:02:12 sits 62 frames in, half
    // of 125 rounded down. list_frames is null here, while the lengths test, whose workbook has a
    // Cut Length column, gets values.
    EXPECT_EQ(document["events"][0].dump(),
              R"({"number":1,"in_tc":"01:00:00:00","out_tc":"01:00:05:00","frames":125,)"
              R"("list_frames":null,)"
              R"("shot":"abc_010_0010","code_source":null,"code_text":null,)"
              R"("cue_text":"abc_010_0010","marker_color":"Red",)"
              R"("marker_tc":"01:00:02:12","edit_code":null,"warnings":["repeated shot"]})");
    EXPECT_EQ(document["events"][1]["warnings"], Json::parse(R"(["overlaps previous"])"));
    // Event 2 runs from 01:00:04:12 to 01:00:06:24, frames 112 to 174 at 25 fps, so 62 frames. It
    // starts before event 1's out at frame 125, hence overlaps previous.
    EXPECT_EQ(document["events"][1]["frames"], 62);
    // Only abc_010_0040 remains of the four filtered rows once the three events have taken the
    // first three.
    EXPECT_EQ(document["unpaired_shots"], Json::parse(R"(["abc_010_0040"])"));
    EXPECT_TRUE(document["messages"].is_array());
    // Nothing is written.
    EXPECT_TRUE(std::filesystem::is_empty(out_dir()));
}

TEST_F(PairCommand, PrintsAlignedLinesForPeople)
{
    // Without --json the same summary is followed by a blank line and a table in fixed-width
    // columns. The Marker column stays blank here, where no --markers colour was given.
    const CliRun run = run_captured(args("pair", {}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Paired in list order (no shot codes in the edit) \u00b7 3 events \u00b7 "
                       "3 paired \u00b7 1 overlap \u00b7 2 repeated shots \u00b7 1 shot left over\n"
                       "\n"
                       "#  In           Out          Frames  Cue           Marker  Notes\n"
                       "1  01:00:00:00  01:00:05:00  125     abc_010_0010          repeated shot\n"
                       "2  01:00:04:12  01:00:06:24  62      abc_010_0020          overlaps "
                       "previous\n"
                       "3  01:00:06:24  01:00:08:00  26      abc_010_0010          repeated shot\n"
                       "\n"
                       "Shot names left over:\n"
                       "  abc_010_0040\n");
}

// A list that gives each shot's length, and an edit with one event too many after the second.
TEST_F(PairCommand, ChecksTheListsLengthsAndSaysWhereTheOrderSlipped)
{
    using fixtures::cell;
    // Cut lengths in frames for abc_010_0010 to abc_010_0060 in list order, each shot with 8+8
    // handles.
    const int lengths[] = {48, 73, 25, 91, 60, 37};
    std::vector<fixtures::WorkbookRow> rows = {
        {cell("Shot Name"), cell("Pull Date"), cell("Handles"), cell("Cut Length")}};
    for (int i = 0; i < 6; ++i) {
        // i + 1 from 1 to 6 builds the names abc_010_0010 through abc_010_0060.
        rows.push_back({cell(("abc_010_00" + std::to_string(i + 1) + "0").c_str()),
                        cell("12-01-2024"), cell("8+8"), cell(lengths[i])});
    }
    fixtures::write_workbook(tracking(), {{"Sheet1", rows}});
    // 25 fps: 48, 73, then an extra event of 100, then 25, 91, 60 and 37 (the last without a
    // shot).
    write_all(source(), "TITLE: reel\n\n"
                        "001  AX V C 00:00:00:00 00:00:01:23 01:00:00:00 01:00:01:23\n"
                        "002  AX V C 00:00:01:23 00:00:04:21 01:00:01:23 01:00:04:21\n"
                        "003  AX V C 00:00:04:21 00:00:08:21 01:00:04:21 01:00:08:21\n"
                        "004  AX V C 00:00:08:21 00:00:09:21 01:00:08:21 01:00:09:21\n"
                        "005  AX V C 00:00:09:21 00:00:13:12 01:00:09:21 01:00:13:12\n"
                        "006  AX V C 00:00:13:12 00:00:15:22 01:00:13:12 01:00:15:22\n"
                        "007  AX V C 00:00:15:22 00:00:17:09 01:00:15:22 01:00:17:09\n");
    // At 25 fps the seven events span 48, 73, 100, 25, 91, 60 and 37 frames. Events 1 and 2 match
    // the list's 48 and 73. Events 3 to 6 hold 100, 25, 91 and 60 against 25, 91, 60 and 37, so
    // four lengths differ, and event 7 gets no shot. Events 4 to 7 equal list entries 3 to 6,
    // which is the shift by one the sentence names.
    const std::string sentence = "From event 4 the lengths match the list shifted by one: an "
                                 "event may be extra (or missing) just before it.";

    // --rate 25 fixes the rate for this cut, which carries no FCM line.
    const CliRun json = run_captured(args("pair", {"--rate", "25", "--json"}));
    ASSERT_EQ(json.status, 0) << json.err;
    const Json document = Json::parse(json.out);
    EXPECT_EQ(document["summary"], "Paired in list order (no shot codes in the edit) \u00b7 7 "
                                   "events \u00b7 6 paired \u00b7 1 without a shot \u00b7 4 "
                                   "lengths differ");
    const Json& events = document["events"];
    EXPECT_EQ(events[1]["list_frames"], 73);
    EXPECT_EQ(events[2]["frames"], 100);
    EXPECT_EQ(events[2]["list_frames"], 25);
    EXPECT_EQ(events[2]["warnings"], Json::parse(R"(["length differs"])"));
    // Event 7 has no list shot left, so it has no list length to compare.
    EXPECT_EQ(events[6]["list_frames"], nullptr);
    ASSERT_FALSE(document["messages"].empty());
    // The slip sentence arrives as the last message, a warning titled Pairing.
    EXPECT_EQ(document["messages"].back().dump(),
              R"({"kind":"warning","title":"Pairing","text":")" + sentence + R"("})");

    const CliRun text = run_captured(args("pair", {"--rate", "25"}));
    ASSERT_EQ(text.status, 0) << text.err;
    const std::string summary = "Paired in list order (no shot codes in the edit) \u00b7 7 events "
                                "\u00b7 6 paired \u00b7 1 without a shot \u00b7 4 lengths differ\n";
    // In text output the slip sentence follows the summary line directly, before the table.
    EXPECT_EQ(text.out.substr(0, summary.size() + sentence.size() + 1), summary + sentence + "\n");
    // Event 3's row gives both lengths, list 25 against edit 100, beside its shot abc_010_0030.
    EXPECT_NE(text.out.find("100     abc_010_0030          length differs (list 25, edit 100)\n"),
              std::string::npos)
        << text.out;
}

TEST_F(PairCommand, ARateReplacesTheDetectedOneInEveryCommand)
{
    // At 30 fps event 1's five seconds are 150 frames, and the Blue marker lands at 01:00:02:15,
    // frame 75, again half the length.
    const CliRun pair = run_captured(args("pair", {"--markers", "Blue", "--rate", "30", "--json"}));
    ASSERT_EQ(pair.status, 0) << pair.err;
    const Json document = Json::parse(pair.out);
    EXPECT_EQ(document["rate"], "30");
    EXPECT_EQ(document["frame_rate"], 30.0);
    EXPECT_EQ(document["events"][0]["frames"], 150);
    EXPECT_EQ(document["events"][0]["marker_tc"], "01:00:02:15");

    // events reads the cut alone, with no workbook. 29.97df turns on drop frame, reported for the
    // whole list and for each clip.
    const CliRun events =
        run_captured({"events", source().string(), "--rate", "29.97df", "--json"});
    ASSERT_EQ(events.status, 0) << events.err;
    const Json read = Json::parse(events.out);
    EXPECT_EQ(read["frame_rate"], 29.97);
    EXPECT_EQ(read["drop_frame"], true);
    EXPECT_EQ(read["clips"][0]["frame_rate"], 29.97);

    // The export writes what pair showed: markers at 29.97 drop-frame.
    const CliRun exported = run_captured(
        args("export", {"--out", out_dir().string(), "--markers", "Blue", "--rate", "29.97df"}));
    ASSERT_EQ(exported.status, 0) << exported.err;
    // The marker file's name carries the colour, and its header reads DROP FRAME from the 29.97df
    // rate. The first 36 characters cover the two header lines, the blank line and the start of
    // event 1's timecode.
    const std::string markers = read_all(out_dir() / "reel_ResolveMarkersBlue.edl");
    EXPECT_EQ(markers.substr(0, 36), "TITLE: reel\nFCM: DROP FRAME\n\n001  00");
    // pair runs with the same rate and colour to read the timecode it shows for event 1. The
    // export must have written a marker whose in and out both equal that timecode.
    const CliRun shown =
        run_captured(args("pair", {"--markers", "Blue", "--rate", "29.97df", "--json"}));
    const std::string first_tc = Json::parse(shown.out)["events"][0]["marker_tc"];
    EXPECT_NE(markers.find("C        " + first_tc + " " + first_tc), std::string::npos) << markers;
}

// The same three events with their shot codes in markers and clip names, out of list order.
const char* const coded_edl = "TITLE: reel\n"
                              "FCM: NON-DROP FRAME\n\n"
                              "001  AX       V     C        00:00:00:00 00:00:05:00 01:00:00:00 "
                              "01:00:05:00\n"
                              "* FROM CLIP NAME:  ABC_010_0020_v002.mov\n"
                              "002  AX       V     C        00:00:05:00 00:00:06:24 01:00:05:00 "
                              "01:00:06:24\n"
                              "* FROM CLIP NAME:  A012C003\n"
                              "003  AX       V     C        00:00:06:24 00:00:08:00 01:00:06:24 "
                              "01:00:08:00\n"
                              "* LOC: 01:00:01:00 RED     VFX abc_010_0040 sky\n"
                              "* LOC: 01:00:07:00 RED     VFX abc_010_0010 sky\n";

TEST_F(PairCommand, PairsByShotCodeWhenTheEditNamesTheShots)
{
    // Here event 1 spans frames 0–125, event 2 125–174 and event 3 174–200. Both locators are
    // written under event 3, but 01:00:01:00 is frame 25, inside event 1, and 01:00:07:00 is frame
    // 175, inside event 3.
    write_all(source(), coded_edl);
    const CliRun run = run_captured(args("pair", {"--json"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const Json document = Json::parse(run.out);
    std::vector<std::string> keys;
    // Collects the top-level keys in output order, which ordered_json keeps, so the layout is
    // checked as well as the contents.
    for (const auto& [key, value] : document.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys,
              (std::vector<std::string>{"rate", "frame_rate", "drop_frame", "paired_by", "summary",
                                        "events", "unpaired_shots", "marker_file", "messages"}));
    EXPECT_TRUE(document["marker_file"].is_null()); // no marker file given
    EXPECT_EQ(document["paired_by"], "code");
    // Three distinct shots remain after the prefix filter. The edit names abc_010_0040 and
    // abc_010_0010, hence 2 of 3, while event 2's clip name A012C003 holds no code.
    EXPECT_EQ(document["summary"],
              "Paired by shot code (2 of 3 list shots found in the edit) \u00b7 3 events \u00b7 "
              "2 paired \u00b7 1 without a shot code \u00b7 1 not in the edit");
    // Both markers sit below the third event; the first lies in the first event, and a marker
    // outranks the clip name there.
    EXPECT_EQ(document["events"][0]["shot"], "abc_010_0040");
    EXPECT_EQ(document["events"][0]["code_source"], "loc");
    EXPECT_EQ(document["events"][0]["code_text"], "VFX abc_010_0040 sky");
    EXPECT_EQ(document["events"][1]["shot"], nullptr);
    EXPECT_EQ(document["events"][1]["code_source"], nullptr);
    EXPECT_EQ(document["events"][1]["warnings"], Json::parse(R"(["no shot code"])"));
    EXPECT_EQ(document["events"][2]["shot"], "abc_010_0010");
    // abc_010_0020 appears only in event 1's clip name, which the marker outranked, so it counts
    // as not in the edit.
    EXPECT_EQ(document["unpaired_shots"], Json::parse(R"(["abc_010_0020"])"));

    // --pair-by order forces list order even where the codes would pair.
    const CliRun ordered = run_captured(args("pair", {"--pair-by", "order", "--json"}));
    ASSERT_EQ(ordered.status, 0) << ordered.err;
    EXPECT_EQ(Json::parse(ordered.out)["paired_by"], "order");
    // In list order no code paired anything; the event's own code is edit_code, and it
    // contradicts the shot list order gave it.
    const Json first = Json::parse(ordered.out)["events"][0];
    EXPECT_EQ(first["code_source"], nullptr);
    EXPECT_EQ(first["code_text"], nullptr);
    EXPECT_EQ(first["edit_code"], "abc_010_0040");
    // In order event 1 receives abc_010_0010, the first list row, while its marker names
    // abc_010_0040. It therefore carries both repeated shot and code names another shot.
    EXPECT_EQ(first["warnings"], Json::parse(R"(["repeated shot", "code names another shot"])"));
    // edit_code holds the event's own code in either mode: abc_010_0040 for event 1 and null for
    // event 2, which names none.
    EXPECT_EQ(document["events"][0]["edit_code"], "abc_010_0040");
    EXPECT_EQ(document["events"][1]["edit_code"], nullptr);

    // The export pairs as pair showed, asks its own question (answered OK) and says so.
    const CliRun exported = run_captured(args("export", {"--out", out_dir().string(), "--json"}));
    ASSERT_EQ(exported.status, 0) << exported.err;
    const Json result = Json::parse(exported.out);
    EXPECT_EQ(result.begin().key(), "status");
    EXPECT_EQ(std::next(result.begin()).key(), "paired_by");
    EXPECT_EQ(result["paired_by"], "code");
    EXPECT_EQ(result["messages"][0]["title"], "Check Before Export");
    EXPECT_EQ(result["messages"][0]["text"],
              "Some events have warnings:\n\n\u2022 1 event names no shot code (event 2): they "
              "receive no shot, so their captions are written empty and no marker is written for "
              "them\n\u2022 1 list shot is not in the edit (abc_010_0020): no caption and no "
              "marker are written for them\n\nThe Pairing tab shows these rows tinted, with their "
              "notes.\n\nExport anyway?");
    // Event 1's caption spans its record in and out and names the shot its marker gave.
    const std::string subcap = read_all(out_dir() / "reel_SubCap.txt");
    EXPECT_NE(subcap.find("01:00:00:00 01:00:05:00\nabc_010_0040\n"), std::string::npos) << subcap;
}

// Another episode's list: the edit's markers name shots, none of them this list's.
TEST_F(PairCommand, NamesAListTheEditsCodesDoNotName)
{
    // Both locators name pnk shots that match no row of the abc list. So no code pairs, and order
    // pairing gives the two events the first two list rows, leaving two over.
    write_all(source(), "TITLE: reel\nFCM: NON-DROP FRAME\n\n"
                        "001  AX       V     C        00:00:00:00 00:00:05:00 01:00:00:00 "
                        "01:00:05:00\n"
                        "* LOC: 01:00:01:00 RED     VFX pnk_k1230_opn_005 sky\n"
                        "002  AX       V     C        00:00:05:00 00:00:06:24 01:00:05:00 "
                        "01:00:06:24\n"
                        "* LOC: 01:00:06:00 RED     VFX pnk_k1230_opn_010 sky\n");
    const CliRun run = run_captured(args("pair", {"--json"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const Json document = Json::parse(run.out);
    EXPECT_EQ(document["summary"],
              "Paired in list order (the edit's codes name none of this list's shots: is this the "
              "right list?) \u00b7 2 events \u00b7 2 paired \u00b7 2 shots left over");
    EXPECT_EQ(document["messages"].back().dump(),
              R"({"kind":"warning","title":"Pairing","text":"The edit's codes name none of this )"
              R"(list's shots: is this the right list?"})");

    // Text output prints the same warning on a line of its own.
    const CliRun text = run_captured(args("pair", {}));
    EXPECT_NE(text.out.find("\nThe edit's codes name none of this list's shots: is this the right "
                            "list?\n"),
              std::string::npos)
        << text.out;
}

TEST_F(PairCommand, FailuresAndWrongArguments)
{
    // A source that cannot be read: the export's message as the last line, no output.
    write_all(dir.path() / "empty.edl", "TITLE: none\n");
    // empty.edl holds only a title line, so no clip is found. The error is the last stderr line,
    // with status 1 and nothing on stdout.
    const CliRun unreadable = run_captured({"pair", "--tracking", tracking().string(), "--source",
                                            (dir.path() / "empty.edl").string()});
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_TRUE(unreadable.out.empty());
    EXPECT_EQ(unreadable.last_err_line(),
              "An error occurred: Error parsing EDL file: No valid clips found in EDL file");

    // Each entry must be refused with status 2 and the usage text. The entries cover: a source or
    // workbook left out; --out and --force given to pair; a rate in capitals or with no value; 48
    // for events; auto25 for export; and pair-by values codes, Code, automatic or none.
    const std::vector<std::vector<std::string>> wrong = {
        {"pair"},
        {"pair", "--source", source().string()},
        {"pair", "--tracking", tracking().string()},
        args("pair", {"--out", out_dir().string()}), // pair writes nothing
        args("pair", {"--force"}),
        args("pair", {"--rate", "29.97DF"}),
        args("pair", {"--rate"}),
        {"events", source().string(), "--rate", "48"},
        {"events", source().string(), "--rate"},
        args("export", {"--out", out_dir().string(), "--rate", "auto25"}),
        args("pair", {"--pair-by", "codes"}),
        args("pair", {"--pair-by", "Code"}),
        args("pair", {"--pair-by"}),
        args("export", {"--out", out_dir().string(), "--pair-by", "automatic"}),
    };
    for (const auto& arguments : wrong) {
        SCOPED_TRACE(arguments.back());
        const CliRun run = run_captured(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("usage: platewise-cli"), std::string::npos);
    }
}

} // namespace
} // namespace platewise::cli
