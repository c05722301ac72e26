// The texts an EDL reader keeps for each event, where a shot code may stand: markers ("* LOC:"
// lines, placed by their timecode), clip names, other comments and reels.
#include "edit/edl_reader.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace platewise::edit {
namespace {

// "loc 01:00:01:00 RED: text", "clip: name", "comment: text", "reel: AX".
std::string described(const CodeText& code)
{
    std::string text = to_string(code.kind);
    if (!code.timecode.empty()) {
        text += " " + code.timecode;
    }
    if (!code.colour.empty()) {
        text += " " + code.colour;
    }
    return text + ": " + code.text;
}

using Texts = std::vector<std::vector<std::string>>;

Texts texts_of(const std::string& edl)
{
    Texts all;
    for (const Clip& clip : extract_edl_clips(edl, "test.edl").clips) {
        std::vector<std::string> texts;
        for (const CodeText& code : clip.codes) {
            texts.push_back(described(code));
        }
        all.push_back(texts);
    }
    return all;
}

// A picture cut of two seconds at 25 fps starting at second `second` of hour one.
std::string cut(int number, int second, const char* reel = "AX", const char* track = "V")
{
    char line[128];
    std::snprintf(line, sizeof line,
                  "%03d  %-8s %-5s C        00:00:00:00 00:00:02:00 01:00:%02d:00 01:00:%02d:00\n",
                  number, reel, track, second, second + 2);
    return line;
}

const std::string header = "TITLE: codes\nFCM: NON-DROP FRAME\n";

TEST(EdlCodeTexts, MarkerLinesInEveryForm)
{
    struct Case
    {
        const char* what;
        std::string body;
        Texts expected;
    };
    const Case cases[] = {
        {"star, space, upper-case colour, text after the code",
         cut(1, 0) + "* LOC: 01:00:01:00 RED     ABC_010_0010 add sky\n",
         {{"loc 01:00:01:00 RED: ABC_010_0010 add sky", "reel: AX"}}},
        {"no space after the star, one-digit hours, colour in any case",
         cut(1, 0) + "*LOC: 1:00:01:00  yellow  DRA_001_0001\n",
         {{"loc 1:00:01:00 yellow: DRA_001_0001", "reel: AX"}}},
        {"no colour word: the text starts at once",
         cut(1, 0) + "*LOC: 01:00:01:00 KTR_K1228_OPN_010 comp\n",
         {{"loc 01:00:01:00: KTR_K1228_OPN_010 comp", "reel: AX"}}},
        {"a colour and no text",
         cut(1, 0) + "* LOC: 01:00:01:13 GREEN\n",
         {{"loc 01:00:01:13 GREEN: ", "reel: AX"}}},
        // A colour word glued to the code is part of the code.
        {"a code that starts like a colour",
         cut(1, 0) + "*LOC: 01:00:01:00 RED_010_0010\n",
         {{"loc 01:00:01:00: RED_010_0010", "reel: AX"}}},
        {"a LOC line without a timecode is a plain comment",
         cut(1, 0) + "* LOC: ABC_010\n",
         {{"comment: LOC: ABC_010", "reel: AX"}}},
        {"two markers on one event keep their order",
         cut(1, 0) + "*LOC: 01:00:01:00 WHITE first\n*LOC: 01:00:00:05 CYAN second\n",
         {{"loc 01:00:01:00 WHITE: first", "loc 01:00:00:05 CYAN: second", "reel: AX"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(texts_of(header + c.body), c.expected);
    }
}

TEST(EdlCodeTexts, MarkersGoToTheEventThatHoldsTheirTimecode)
{
    struct Case
    {
        const char* what;
        std::string body;
        Texts expected;
    };
    const Case cases[] = {
        {"markers gathered at the end of the list, as Media Composer writes them",
         cut(1, 0, "R1") + cut(2, 2, "R2") + cut(3, 4, "R3") +
             "* LOC: 01:00:05:00 RED c\n* LOC: 01:00:00:10 RED a\n* LOC: 01:00:03:00 RED b\n",
         {{"loc 01:00:00:10 RED: a", "reel: R1"},
          {"loc 01:00:03:00 RED: b", "reel: R2"},
          {"loc 01:00:05:00 RED: c", "reel: R3"}}},
        // Out is exclusive: 01:00:02:00 is the second event's first frame.
        {"a marker on the next event's first frame",
         cut(1, 0, "R1") + "* LOC: 01:00:02:00 RED b\n" + cut(2, 2, "R2"),
         {{"reel: R1"}, {"loc 01:00:02:00 RED: b", "reel: R2"}}},
        {"held by no event: stays with the event line above",
         cut(1, 0, "R1") + cut(2, 2, "R2") + "* LOC: 02:00:00:00 RED lost\n",
         {{"reel: R1"}, {"loc 02:00:00:00 RED: lost", "reel: R2"}}},
        {"held by an earlier event only: the first that holds it",
         cut(1, 0, "R1") + cut(2, 0, "R2") + cut(3, 4, "R3") + "* LOC: 01:00:01:00 RED x\n",
         {{"loc 01:00:01:00 RED: x", "reel: R1"}, {"reel: R2"}, {"reel: R3"}}},
        {"before every event line and held by one",
         "* LOC: 01:00:02:05 RED early\n" + cut(1, 0, "R1") + cut(2, 2, "R2"),
         {{"reel: R1"}, {"loc 01:00:02:05 RED: early", "reel: R2"}}},
        {"before every event line and held by none: passed over",
         "* LOC: 03:00:00:00 RED gone\n" + cut(1, 0, "R1"),
         {{"reel: R1"}}},
        {"after a sound-only line: by its timecode alone",
         cut(1, 0, "R1") + cut(2, 2, "S1", "A") + "* LOC: 01:00:00:12 RED x\n" +
             "* LOC: 05:00:00:00 RED nowhere\n* FROM CLIP NAME: sound\n",
         {{"loc 01:00:00:12 RED: x", "reel: R1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(texts_of(header + c.body), c.expected);
    }
}

TEST(EdlCodeTexts, ClipNamesCommentsAndReels)
{
    struct Case
    {
        const char* what;
        std::string body;
        Texts expected;
    };
    const Case cases[] = {
        {"clip names, source files and bare comments in their kinds",
         cut(1, 0) + "* FROM CLIP NAME:  204_QRS_0005_CMP_V0003.MOV\n* SOURCE FILE: A001C003\n"
                     "*079_XY_0010\n* COMMENT: sky replace\n",
         {{"clip: 204_QRS_0005_CMP_V0003.MOV", "comment: SOURCE FILE: A001C003",
           "comment: 079_XY_0010", "comment: COMMENT: sky replace", "reel: AX"}}},
        // A dissolve: the cut line's reel is the outgoing clip, the D line's the incoming one.
        {"a transition: the incoming clip first",
         "001  OUT      V     C        00:00:00:00 00:00:00:00 01:00:00:00 01:00:00:00\n"
         "001  IN       V     D    025 00:00:00:00 00:00:02:00 01:00:00:00 01:00:02:00\n"
         "* FROM CLIP NAME:  ABC_010_0010\n* TO CLIP NAME:  ABC_010_0020\n",
         {{"clip: ABC_010_0020", "clip: ABC_010_0010", "reel: IN", "reel: OUT"}}},
        {"comments after a sound-only line belong to no event",
         cut(1, 0) + "* FROM CLIP NAME: picture\n" + cut(2, 2, "S1", "A") +
             "* FROM CLIP NAME: sound\n*sound note\n",
         {{"clip: picture", "reel: AX"}}},
        // Some lists write their comments without the star; only clip names and markers are
        // recognised there, every other such line is none of the event's texts.
        {"clip names without the star",
         cut(1, 0) + "FROM CLIP NAME: shot1\nM2   AX  050.0\n",
         {{"clip: shot1", "reel: AX"}}},
        {"comments before the first event belong to none",
         "* header note\n" + cut(1, 0),
         {{"reel: AX"}}},
        {"empty clip names and bare stars are passed over",
         cut(1, 0) + "* FROM CLIP NAME:\n*\n",
         {{"reel: AX"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(texts_of(header + c.body), c.expected);
    }
}

// The texts are additions only: the events, their labels and rate stay as they were.
TEST(EdlCodeTexts, LeaveTheEventsAsTheyWere)
{
    const std::string plain = header + cut(1, 0) + cut(2, 2);
    const std::string with_texts = header + cut(1, 0) + "* LOC: 01:00:01:00 RED A_010\n" +
                                   "* FROM CLIP NAME: A_010 (29.97 fps)\n" + cut(2, 2);
    const SourceEvents a = extract_edl_clips(plain, "a.edl");
    const SourceEvents b = extract_edl_clips(with_texts, "b.edl");
    ASSERT_EQ(a.clips.size(), b.clips.size());
    for (std::size_t i = 0; i < a.clips.size(); ++i) {
        EXPECT_EQ(a.clips[i].in_tc, b.clips[i].in_tc);
        EXPECT_EQ(a.clips[i].out_tc, b.clips[i].out_tc);
        EXPECT_EQ(a.clips[i].frame_rate, b.clips[i].frame_rate);
    }
}

// An EDL as Premiere writes it, with accented clip names, a marker and a comment, in the bytes
// of one encoding: `e_grave`, `e_acute` and `a_circumflex` are how it writes those letters.
std::string accented_edl(const char* e_grave, const char* e_acute, const char* a_circumflex)
{
    const std::string scene = std::string("Sc") + e_grave + "ne " + e_acute + "t" + e_acute;
    const std::string chateau = std::string("Ch") + a_circumflex + "teau";
    return "TITLE: R" + std::string(e_acute) + "sum" + e_acute +
           "\n"
           "FCM: NON-DROP FRAME\n"
           "001  AX       V     C        00:00:00:00 00:00:05:00 01:00:00:00 01:00:05:00\n"
           "* FROM CLIP NAME: " +
           scene +
           ".mov\n"
           "* LOC: 01:00:02:12 RED     ab_010_0010 " +
           scene +
           "\n"
           "002  AX       V     C        00:00:10:00 00:00:12:23 01:00:05:00 01:00:07:23\n"
           "* FROM CLIP NAME: " +
           chateau + ".mov\n* NOTE: " + chateau + " " + e_acute + "t" + e_acute + "\n";
}

TEST(EdlText, AnEdlInWindows1252KeepsEveryLetterAsInUtf8)
{
    const std::string utf8 = accented_edl("\xc3\xa8", "\xc3\xa9", "\xc3\xa2");
    const std::string windows_1252 = accented_edl("\xe8", "\xe9", "\xe2");
    const SourceEvents from_utf8 = extract_edl_clips(utf8, "utf8.edl", SourceRanges::read);
    const SourceEvents from_1252 =
        extract_edl_clips(windows_1252, "premiere.edl", SourceRanges::read);
    const Texts expected = {
        {"loc 01:00:02:12 RED: ab_010_0010 Sc\u00e8ne \u00e9t\u00e9",
         "clip: Sc\u00e8ne \u00e9t\u00e9.mov", "reel: AX"},
        {"clip: Ch\u00e2teau.mov", "comment: NOTE: Ch\u00e2teau \u00e9t\u00e9", "reel: AX"},
    };
    EXPECT_EQ(texts_of(utf8), expected);
    EXPECT_EQ(texts_of(windows_1252), expected);
    // Timecodes, rate and source ranges read the same from either.
    EXPECT_EQ(from_1252.clips, from_utf8.clips);
    EXPECT_EQ(from_1252.drop_frame, from_utf8.drop_frame);
    ASSERT_EQ(from_1252.clips.size(), 2u);
    EXPECT_EQ(from_1252.clips[0].source->clip_name, "Sc\u00e8ne \u00e9t\u00e9.mov");
    EXPECT_EQ(from_1252.clips[1].frame_rate, 23.976);
}

TEST(EdlCodeTexts, RealListsWithMarkers)
{
    PW_REQUIRE_TESTDATA();
    // One-digit hours in every marker, each below its own event.
    const SourceEvents cdl = extract_edl_clips(testdata / "edl/pycmx/test_edl_cdl.edl");
    ASSERT_EQ(cdl.clips.size(), 3u);
    EXPECT_EQ(described(cdl.clips[1].codes.front()), "loc 1:00:03:00 YELLOW: DRA_001_0002");
    EXPECT_EQ(described(cdl.clips[1].codes[1]), "clip: dra_001_0002_v0001");

    // "VFX  117_GUD_0030 add Norway landscape" on the event it sits in.
    const SourceEvents turnover = extract_edl_clips(testdata / "edl/pycmx/cdl_example01.edl");
    ASSERT_GE(turnover.clips.size(), 2u);
    EXPECT_EQ(described(turnover.clips[1].codes.front()),
              "loc 02:13:10:04 White: VFX  117_GUD_0030 add Norway landscape");
}

} // namespace
} // namespace platewise::edit
