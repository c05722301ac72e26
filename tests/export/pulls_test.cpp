// The pull files: the ALE byte for byte and read back section by section, one file per rate,
// names the ALE cannot hold, the pull EDL read back by the EDL reader with its long reel names
// whole, and the pull sheet.
#include "export/pulls.h"

#include "edit/edl_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace platewise::exporting {
namespace {

// Fills every field from the shot and reel, with 8-frame handles, first frame 1001 and cut in
// 1009, so tests vary only timecodes and rate; "ABC_010" gets the plate "ABC_010_PL01_v001" and
// the clip "<reel>_clip".
Pull make_pull(const std::string& shot,
               const std::string& reel,
               const std::string& in,
               const std::string& out,
               double rate = 23.976,
               bool drop = false)
{
    Pull pull;
    pull.shot = shot;
    pull.plate = shot + "_PL01_v001";
    pull.reel = reel;
    pull.clip = reel + "_clip";
    pull.source_file = reel + ".mov";
    pull.source_in = in;
    pull.source_out = out;
    pull.head = 8;
    pull.tail = 8;
    pull.first_frame = 1001;
    pull.cut_in = 1009;
    pull.frame_rate = rate;
    pull.drop_frame = drop;
    return pull;
}

// An ALE as its three sections: the heading's pairs, the column names, the data rows.
struct AleParts
{
    // A map from key to value, so a repeated heading key keeps its last value.
    std::map<std::string, std::string> heading;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

// Returns one more field than there are separators and keeps empty fields, so "a\t\tb" gives {"a",
// "", "b"} and "" gives {""}.
std::vector<std::string> split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Each separator found ends a field, and the next field starts just past it.
    for (std::size_t at; (at = line.find(separator, start)) != std::string::npos; start = at + 1) {
        fields.push_back(line.substr(start, at - start));
    }
    fields.push_back(line.substr(start));
    return fields;
}

// Walks the text line by line on CR LF, switches section on the bare words Heading, Column and
// Data, and files every other line under the current section.
AleParts read_ale(const std::string& text)
{
    AleParts parts;
    enum class Section
    {
        none,
        heading,
        column,
        data
    } section = Section::none;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        // Every line, the last included, must end in CR LF.
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        const std::string line = text.substr(start, end - start);
        start = end + 2;
        if (line == "Heading") {
            section = Section::heading;
        } else if (line == "Column") {
            section = Section::column;
        } else if (line == "Data") {
            section = Section::data;
        } else if (line.empty()) {
            // Blank lines may separate sections, but none may fall among the data rows.
            EXPECT_NE(section, Section::data) << "no empty line among the rows";
        } else if (section == Section::heading) {
            const std::vector<std::string> pair = split(line, '\t');
            EXPECT_EQ(pair.size(), 2u) << line;
            // A line with a single field makes key and value the same string, so reading goes on
            // after the size check fails.
            parts.heading[pair[0]] = pair.back();
        } else if (section == Section::column) {
            // A later Column line replaces the earlier one; only one is expected.
            parts.columns = split(line, '\t');
        } else if (section == Section::data) {
            parts.rows.push_back(split(line, '\t'));
        } else {
            ADD_FAILURE() << "line outside the sections: " << line;
        }
    }
    return parts;
}

TEST(PullsAle, WritesTheThreeSectionsOfOneRate)
{
    const std::vector<Pull> pulls = {
        make_pull("ABC_010", "A001C003", "10:00:09:16", "10:00:12:08"),
        make_pull("ABC_020", "A002C001", "11:00:00:00", "11:00:01:00"),
    };
    // Both pulls share 23.976, so one file is made and its name carries no rate.
    const std::vector<PullFile> files = pulls_ale_files("reel1", pulls);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "reel1_pulls.ale");
    // Heading pairs, a blank line, column names, a blank line, then the rows, all ending in CR LF;
    // Frame Count Start carries first_frame, and Name carries the plate.
    EXPECT_EQ(files[0].content,
              "Heading\r\nFIELD_DELIM\tTABS\r\nVIDEO_FORMAT\t1080\r\nAUDIO_FORMAT\t48khz\r\n"
              "FPS\t23.976\r\n\r\nColumn\r\n"
              "Name\tTracks\tStart\tEnd\tTape\tSource File\tFrame Count Start\r\n\r\nData\r\n"
              "ABC_010_PL01_v001\tV\t10:00:09:16\t10:00:12:08\tA001C003\tA001C003.mov\t1001\r\n"
              "ABC_020_PL01_v001\tV\t11:00:00:00\t11:00:01:00\tA002C001\tA002C001.mov\t1001\r\n");

    const AleParts parts = read_ale(files[0].content);
    EXPECT_EQ(parts.heading.at("FIELD_DELIM"), "TABS");
    EXPECT_EQ(parts.heading.at("FPS"), "23.976");
    ASSERT_EQ(parts.columns.size(), 7u);
    ASSERT_EQ(parts.rows.size(), 2u);
    // Every data row must have one field per column.
    for (const auto& row : parts.rows) {
        EXPECT_EQ(row.size(), parts.columns.size());
    }
    EXPECT_EQ(parts.rows[1][0], "ABC_020_PL01_v001");
    EXPECT_EQ(parts.rows[1][4], "A002C001");
}

TEST(PullsAle, WritesOneFilePerRateWithDropFrameLabels)
{
    // Only the video format is overridden; the other heading fields keep their defaults.
    AleHeading heading;
    heading.video_format = "CUSTOM";
    const std::vector<Pull> pulls = {
        make_pull("A_010", "A001", "10:00:00;00", "10:00:01;00", 29.97, true),
        make_pull("B_010", "B001", "10:00:00:00", "10:00:01:00", 25.0),
        make_pull("A_020", "A002", "10:00:59;22", "10:01:00;08", 29.97, true),
    };
    // Two rates give two files, each named with its rate; the 29.97 file is expected first here.
    const std::vector<PullFile> files = pulls_ale_files("film", pulls, heading);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "film_pulls_29.97.ale");
    EXPECT_EQ(files[1].name, "film_pulls_25.ale");
    const AleParts drop = read_ale(files[0].content);
    EXPECT_EQ(drop.heading.at("VIDEO_FORMAT"), "CUSTOM");
    EXPECT_EQ(drop.heading.at("FPS"), "29.97");
    ASSERT_EQ(drop.rows.size(), 2u);
    // Drop-frame labels keep their semicolons in the ALE.
    EXPECT_EQ(drop.rows[1][2], "10:00:59;22");
    EXPECT_EQ(drop.rows[1][3], "10:01:00;08");
    EXPECT_EQ(read_ale(files[1].content).rows.size(), 1u);
}

TEST(PullsAle, LeavesOutWhatItCannotHoldAndSaysSo)
{
    std::vector<Pull> pulls = {
        make_pull("ABC_010", "A001", "10:00:00:00", "10:00:01:00"),
        make_pull("ABC_020", "A001", "10:00:02:00", "10:00:03:00"),
        make_pull("ABC_030", "A001", "10:00:04:00", "10:00:05:00"),
    };
    // Exactly 32 characters is kept; at 33 the pull is dropped rather than truncated.
    pulls[0].plate = std::string(32, 'n');       // the limit itself is held
    pulls[1].plate = std::string(32, 'n') + "3"; // 33 characters: never cut short
    // With both ends reset the pull has no source range, so it goes into neither the ALE nor the
    // pull EDL.
    pulls[2].source_in.reset();
    pulls[2].source_out.reset();
    const std::vector<PullFile> files = pulls_ale_files("reel1", pulls);
    ASSERT_EQ(files.size(), 1u);
    const AleParts parts = read_ale(files[0].content);
    ASSERT_EQ(parts.rows.size(), 1u);
    EXPECT_EQ(parts.rows[0][0], std::string(32, 'n'));
    // The no-range message comes before the over-length one, even though its pull comes later in
    // the list.
    EXPECT_EQ(pulls_left_out(pulls),
              (std::vector<std::string>{
                  "Left out of the ALE and the pull EDL (no source range the rate can hold): "
                  "ABC_030_PL01_v001",
                  "Left out of the ALE (name over 32 characters): " + std::string(32, 'n') + "3"}));
    // Nothing to write: no file.
    EXPECT_TRUE(pulls_ale_files("reel1", {pulls[2]}).empty());
}

TEST(PullsEdl, ReadsBackWithTheSameSourceRangesAndWholeReels)
{
    struct Case
    {
        const char* what;
        double rate;
        bool drop;
        std::vector<Pull> pulls;
        std::vector<const char*> records; // in, out of each event as the reader gives them
    };
    const std::string long_reel = "A001C003_220101_R1AB_LONGREELNAME_012345"; // 40 characters
    const Case cases[] = {
        {"23.976 with a reel of 40 characters",
         23.976,
         false,
         {make_pull("ABC_010", long_reel, "10:00:09:16", "10:00:12:08"),
          make_pull("ABC_020", "B1", "11:00:00:00", "11:00:01:00")},
         {"01:00:00:00", "01:00:02:16", "01:00:02:16", "01:00:03:16"}},
        {"29.97 drop frame across a minute",
         29.97,
         true,
         {make_pull("A_010", "A001", "10:00:59;22", "10:01:00;08", 29.97, true),
          make_pull("A_020", "A002", "10:00:00;00", "10:00:59;20", 29.97, true)},
         // 14 frames, then 1790: past 01:00:59;29 the labels go on at 01:01:00;02.
         {"01:00:00:00", "01:00:00:14", "01:00:00:14", "01:01:00:06"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The text is parsed by the project's EDL reader with source ranges read, so the test
        // checks the writer against an independent parse.
        const std::string text = pulls_edl_text("reel1 PULLS", c.pulls);
        EXPECT_NE(text.find(c.drop ? "FCM: DROP FRAME\n" : "FCM: NON-DROP FRAME\n"),
                  std::string::npos);
        const edit::SourceEvents events =
            edit::extract_edl_clips(text, "reel1_pulls.edl", edit::SourceRanges::read);
        EXPECT_EQ(events.drop_frame, c.drop);
        ASSERT_EQ(events.clips.size(), c.pulls.size());
        for (std::size_t i = 0; i < c.pulls.size(); ++i) {
            const Pull& pull = c.pulls[i];
            const edit::Clip& clip = events.clips[i];
            ASSERT_TRUE(clip.source);
            EXPECT_EQ(clip.source->reel, *pull.reel);
            EXPECT_EQ(clip.source->clip_name, pull.clip);
            // The reader gives every label in the colon form.
            std::string in = *pull.source_in;
            std::string out = *pull.source_out;
            std::replace(in.begin(), in.end(), ';', ':');
            std::replace(out.begin(), out.end(), ';', ':');
            EXPECT_EQ(clip.source->in_tc, in);
            EXPECT_EQ(clip.source->out_tc, out);
            EXPECT_EQ(clip.in_tc, c.records[2 * i]);
            EXPECT_EQ(clip.out_tc, c.records[2 * i + 1]);
            // The shot code in a LOC line at the cut in, and the source file.
            bool loc = false;
            bool source_file = false;
            for (const edit::CodeText& code : clip.codes) {
                // The LOC code must carry exactly the shot, and any code may carry the source file
                // line.
                loc = loc || (code.kind == edit::CodeKind::loc && code.text == pull.shot);
                source_file = source_file || code.text == "SOURCE FILE: " + *pull.source_file;
            }
            EXPECT_TRUE(loc);
            EXPECT_TRUE(source_file);
        }
    }
}

TEST(PullsEdl, WritesTheEventLayout)
{
    std::vector<Pull> pulls = {make_pull("ABC_010", "A001", "10:00:09:16", "10:00:12:08")};
    // A copy of the first pull with only source_in reset: a missing in point alone is enough to
    // keep it out of the EDL.
    pulls.push_back(pulls[0]);
    pulls[1].source_in.reset(); // no source range: not an event
    // The event's record side starts at 01:00:00:00, and the LOC sits 8 frames in, the gap between
    // first_frame 1001 and cut_in 1009.
    EXPECT_EQ(pulls_edl_text("reel1 PULLS", pulls),
              "TITLE: reel1 PULLS\n"
              "FCM: NON-DROP FRAME\n"
              "\n"
              "001  A001     V     C        10:00:09:16 10:00:12:08 01:00:00:00 01:00:02:16\n"
              "* FROM CLIP NAME: A001_clip\n"
              "* SOURCE FILE: A001.mov\n"
              "* LOC: 01:00:00:08 YELLOW  ABC_010\n"
              "* PLATE: ABC_010_PL01_v001 1001-1001\n"
              "\n");
}

TEST(PullsCsv, HoldsEveryFieldWithItsNotes)
{
    // A drop-frame pull with every optional field set, so each CSV column has a value.
    Pull pull = make_pull("ABC_010", "A001", "10:00:09;16", "10:00:12;08", 29.97, true);
    pull.version = 2;
    pull.cut_out = 1068;
    pull.last_frame = 1076;
    pull.reason = "head short 14";
    pull.notes = {"no handles", "shot plays 2 clips: plate 1 of 2"};
    // bare sets only its shot, plate and notes; the row shows the defaults of the rest: version 1,
    // empty reel, clip and timecodes, zero handles and frames of 1001.
    Pull bare;
    // A shot that starts with "=" is written with a leading apostrophe, so a spreadsheet will not
    // read it as a formula.
    bare.shot = "=ABC_020";
    bare.plate = "ABC_020_PL01_v001";
    bare.notes = {"no source range"};
    // Rows end in CR LF, and the notes are joined with "; " into one field.
    EXPECT_EQ(pulls_csv_text({pull, bare}),
              "\xEF\xBB\xBF"
              "shot,plate,version,reel,clip,source_in,source_out,head,tail,first_frame,cut_in,"
              "cut_out,last_frame,reason,notes\r\n"
              "ABC_010,ABC_010_PL01_v001,2,A001,A001_clip,10:00:09;16,10:00:12;08,8,8,1001,1009,"
              "1068,1076,head short 14,no handles; shot plays 2 clips: plate 1 of 2\r\n"
              "'=ABC_020,ABC_020_PL01_v001,1,,,,,0,0,1001,1001,1001,1001,,no source range\r\n");
}

} // namespace
} // namespace platewise::exporting
