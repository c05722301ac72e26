/*
 * Checks that read_marker_text and read_marker_file take raw bytes plus a file name and report the
 * layout, the drop-frame flag, the encoding and every marker field, across tab lists, XML, EDL and
 * tabbed lists with a header. The Expected table and expect_markers compare markers in file order,
 * so a reader that drops, adds or reorders a marker fails on the count or on the traced marker
 * number. Further tests pin the error text for damaged input, which must start with the given name
 * and contain a telling phrase. They also cover the strict timecode field reader, sound-track
 * detection and the order of texts marker_texts gives for each layout.
 */
#include "edit/marker_file.h"

#include "tests/support/files.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platewise::edit {
namespace {

// What one marker should read as: place, track, colour, name, comment.
struct Expected
{
    // Compared as the label the reader settles on: semicolon separators in the input come back as
    // colons, and an XML marker placed by frame count has an empty label.
    const char* timecode;
    const char* track;
    // The lowercased colour word the reader settles on; empty where the layout carries none.
    const char* colour;
    const char* name;
    const char* comment;
};

void expect_markers(const MarkerFile& file, const std::vector<Expected>& expected)
{
    // ASSERT stops the helper at a count mismatch, so the loop never indexes past file.markers; in
    // gtest a fatal failure inside a helper only returns from the helper.
    ASSERT_EQ(file.markers.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Numbered from 1 so that a failure names the marker's place in the file.
        SCOPED_TRACE("marker " + std::to_string(i + 1));
        const FileMarker& marker = file.markers[i];
        EXPECT_EQ(marker.timecode, expected[i].timecode);
        EXPECT_EQ(marker.track, expected[i].track);
        EXPECT_EQ(marker.colour, expected[i].colour);
        EXPECT_EQ(marker.name, expected[i].name);
        EXPECT_EQ(marker.comment, expected[i].comment);
    }
}

// Two attribute lists: the first carries colour, user, a comment with an escaped ampersand, a
// timecode, a track, an int-typed length and an empty ListElem; the second has no colour or user
// and gives its place as the bare string 250.
const std::string avid_xml_list =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
    "<!DOCTYPE Avid:StreamItems SYSTEM \"AvidSettingsFile.dtd\">\n"
    "<Avid:StreamItems xmlns:Avid=\"http://www.avid.com\">\n"
    "<Avid:XMLFileData>\n"
    "<AvProp name=\"DomainMagic\" type=\"string\">Domain</AvProp>\n"
    "<AvClass id=\"ATTR\">\n"
    " <AvProp id=\"ATTR\" name=\"__OMFI:ATTR:NumItems\" type=\"int32\">5</AvProp>\n"
    " <List id=\"OMFI:ATTR:AttrRefs\">\n"
    "  <ListElem><AvProp id=\"ATTR\" name=\"OMFI:ATTB:Kind\" type=\"int32\">2</AvProp>\n"
    "   <AvProp id=\"ATTR\" name=\"OMFI:ATTB:Name\" type=\"string\">_ATN_CRM_COLOR</AvProp>\n"
    "   <AvProp id=\"ATTR\" name=\"OMFI:ATTB:StringAttribute\" "
    "type=\"string\">Yellow</AvProp></ListElem>\n"
    "  <ListElem><AvProp id=\"ATTR\" name=\"OMFI:ATTB:Name\" "
    "type=\"string\">_ATN_CRM_USER</AvProp>\n"
    "   <AvProp id=\"ATTR\" name=\"OMFI:ATTB:StringAttribute\" "
    "type=\"string\">ann</AvProp></ListElem>\n"
    "  <ListElem><AvProp id=\"ATTR\" name=\"OMFI:ATTB:Name\" "
    "type=\"string\">_ATN_CRM_COM</AvProp>\n"
    "   <AvProp id=\"ATTR\" name=\"OMFI:ATTB:StringAttribute\" type=\"string\">ABC_010_0010 "
    "&amp; sky</AvProp></ListElem>\n"
    "  <ListElem><AvProp id=\"ATTR\" name=\"OMFI:ATTB:Name\" type=\"string\">_ATN_CRM_TC</AvProp>\n"
    "   <AvProp id=\"ATTR\" name=\"OMFI:ATTB:StringAttribute\" "
    "type=\"string\">01:00:10:05</AvProp></ListElem>\n"
    "  <ListElem><AvProp id=\"ATTR\" name=\"OMFI:ATTB:Name\" "
    "type=\"string\">_ATN_CRM_TRK</AvProp>\n"
    "   <AvProp id=\"ATTR\" name=\"OMFI:ATTB:StringAttribute\" "
    "type=\"string\">V1</AvProp></ListElem>\n"
    "  <ListElem><AvProp id=\"ATTR\" name=\"OMFI:ATTB:Name\" "
    "type=\"string\">_ATN_CRM_LENGTH</AvProp>\n"
    "   <AvProp id=\"ATTR\" name=\"OMFI:ATTB:IntAttribute\" type=\"int32\">1</AvProp></ListElem>\n"
    "  <ListElem/>\n"
    " </List>\n"
    "</AvClass>\n"
    "<AvClass id=\"ATTR\">\n"
    " <List id=\"OMFI:ATTR:AttrRefs\">\n"
    "  <ListElem><AvProp id=\"ATTR\" name=\"OMFI:ATTB:Name\" "
    "type=\"string\">_ATN_CRM_COM</AvProp>\n"
    "   <AvProp id=\"ATTR\" name=\"OMFI:ATTB:StringAttribute\" "
    "type=\"string\">ABC_010_0020</AvProp></ListElem>\n"
    "  <ListElem><AvProp id=\"ATTR\" name=\"OMFI:ATTB:Name\" type=\"string\">_ATN_CRM_TC</AvProp>\n"
    "   <AvProp id=\"ATTR\" name=\"OMFI:ATTB:StringAttribute\" "
    "type=\"string\">250</AvProp></ListElem>\n"
    "  <ListElem><AvProp id=\"ATTR\" name=\"OMFI:ATTB:Name\" "
    "type=\"string\">_ATN_CRM_TRK</AvProp>\n"
    "   <AvProp id=\"ATTR\" name=\"OMFI:ATTB:StringAttribute\" "
    "type=\"string\">A2</AvProp></ListElem>\n"
    " </List>\n"
    "</AvClass>\n"
    "</Avid:XMLFileData></Avid:StreamItems>\n";

TEST(MarkerFile, ReadsEveryRealLayout)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        MarkerFileFormat format;
        // True only for the cases whose timecodes use semicolons: the eight-field list and the
        // list with a header.
        bool drop_frame;
        // Empty strings stand for fields a layout lacks, such as the track in the EDL and header
        // cases; in the EDL the |M: text becomes the name and the note before |C: the comment, so
        // an empty note gives an empty comment.
        std::vector<Expected> markers;
    };
    // In the eight-field case a colour word in the last field wins over the fourth field (red
    // becomes forest), and an empty last field keeps the fourth (magenta); on the nine-field line,
    // roto, which sits between the comment and the number 25, is joined to the comment with a
    // space.
    const Case cases[] = {
        {"Avid, five fields, no final line end",
         "ann\t01:00:10:05\tV1\tred\tABC_010_0010\nann\t01:00:20:00\tV2\tblue\tABC_010_0020",
         MarkerFileFormat::avid_text,
         false,
         {{"01:00:10:05", "V1", "red", "ann", "ABC_010_0010"},
          {"01:00:20:00", "V2", "blue", "ann", "ABC_010_0020"}}},
        {"Avid, six fields, CRLF",
         "Isabel GT\t01:01:07:21\tV1\tgreen\tVFX - ABC_010_0010 fade in\t1\r\n"
         "Isabel GT\t01:01:27:09\tA1\tcyan\tmusic cue starts\t1\r\n",
         MarkerFileFormat::avid_text,
         false,
         {{"01:01:07:21", "V1", "green", "Isabel GT", "VFX - ABC_010_0010 fade in"},
          {"01:01:27:09", "A1", "cyan", "Isabel GT", "music cue starts"}}},
        // A line break typed into a comment is a bare CR; another export has a TAB there.
        // Neither cuts the marker or shifts the duration.
        {"Avid, CR and TAB inside comments",
         "ann\t01:00:10:05\tV1\tred\tABC_010_0010\rsky replace\t1\n"
         "ann\t01:00:20:00\tV1\tred\tABC_010_0020\tsky replace\t1\n"
         "ann\t01:00:30:00\tV1\tred\tABC_010_0030\tnote\n",
         MarkerFileFormat::avid_text,
         false,
         {{"01:00:10:05", "V1", "red", "ann", "ABC_010_0010\nsky replace"},
          {"01:00:20:00", "V1", "red", "ann", "ABC_010_0020 sky replace"},
          // five fields: the last piece is no duration, so it belongs to the comment
          {"01:00:30:00", "V1", "red", "ann", "ABC_010_0030 note"}}},
        // Media Composer 2024: legacy colour, comment, duration, user and the new colour word.
        {"Avid 2024, eight fields, new colours, drop frame",
         "ann\t01:00:10;05\tV1\tred\tABC_010_0010\t1\tann\tforest\n"
         "ann\t01:00:20;00\tTC1\tblue\tABC_010_0020\troto\t25\tann\tdenim\n"
         "ann\t01:00:30;00\tV9\tmagenta\tABC_010_0030\t1\t\t\n",
         MarkerFileFormat::avid_text,
         true,
         {{"01:00:10:05", "V1", "forest", "ann", "ABC_010_0010"},
          {"01:00:20:00", "TC1", "denim", "ann", "ABC_010_0020 roto"},
          {"01:00:30:00", "V9", "magenta", "ann", "ABC_010_0030"}}},
        {"Avid XML, a timecode and a frame count",
         avid_xml_list,
         MarkerFileFormat::avid_xml,
         false,
         {{"01:00:10:05", "V1", "yellow", "ann", "ABC_010_0010 & sky"},
          {"", "A2", "", "", "ABC_010_0020"}}},
        // A note over two lines (a bare LF inside a CRLF file) whose last line carries the
        // |C: part; an empty note; Platewise's own layout with |C: at the line start.
        {"Resolve marker EDL",
         "TITLE: Reel 1\r\nFCM: NON-DROP FRAME\r\n\r\n"
         "001  001      V     C        01:00:10:05 01:00:10:06 01:00:10:05 01:00:10:06  \r\n"
         "check the sky\nthen the roto |C:ResolveColorPurple |M:review |D:1\r\n\r\n"
         "002  001      V     C        01:00:20:00 01:00:20:01 01:00:20:00 01:00:20:01  \r\n"
         " |C:ResolveColorBlue |M:ABC_010_0020 |D:1\r\n\r\n"
         "003  001      V     C        01:00:30:00 01:00:30:01 01:00:30:00 01:00:30:01\n"
         "Handle Group: 8+8 |C:ResolveColorGreen |M:ABC_010_0030 |D:1\n\n"
         "004  001      V     C        01:00:40:00 01:00:40:01 01:00:40:00 01:00:40:01\n"
         "|C:ResolveColorSky |M:ABC_010_0040 (handles: 8) |D:1\n",
         MarkerFileFormat::resolve_edl,
         false,
         {{"01:00:10:05", "", "purple", "review", "check the sky\nthen the roto"},
          {"01:00:20:00", "", "blue", "ABC_010_0020", ""},
          {"01:00:30:00", "", "green", "ABC_010_0030", "Handle Group: 8+8"},
          {"01:00:40:00", "", "sky", "ABC_010_0040 (handles: 8)", ""}}},
        {"Premiere, drop-frame labels, trailing TABs",
         "Marker Name\tDescription\tIn\tOut\tDuration\tMarker Type\t\n"
         "ABC_010_0010\tsky\treplace\t01;00;10;05\t01;00;10;05\t00;00;00;00\tComment\t\n"
         "\t\t01;00;20;00\t01;00;21;00\t00;00;01;00\tChapter\t\n",
         MarkerFileFormat::premiere_text,
         true,
         {{"01:00:10:05", "", "", "ABC_010_0010", "sky replace"}, {"01:00:20:00", "", "", "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case is read under the one name markers.txt, so the layout, XML included, must be
        // told from the bytes and not from the extension.
        const MarkerFile file = read_marker_text(c.bytes, "markers.txt");
        EXPECT_EQ(file.format, c.format);
        EXPECT_EQ(file.drop_frame, c.drop_frame);
        // Plain UTF-8 reports no encoding; a name appears only when the text had to be converted,
        // as the encoding test shows.
        EXPECT_FALSE(file.encoding);
        expect_markers(file, c.markers);
    }
    // Read again because frame is not part of Expected: the second XML marker's 250 lands in frame
    // while its timecode stays empty.
    const MarkerFile xml = read_marker_text(avid_xml_list, "markers.xml");
    ASSERT_EQ(xml.markers.size(), 2U);
    EXPECT_EQ(xml.markers[1].frame, 250); // counted from the start of the timeline
}

TEST(MarkerFile, DecodesTheTextAndSaysWhichEncoding)
{
    // The reference list, in UTF-8: every other case below must decode to exactly this comment.
    const std::string avid = "ann\t01:00:10:05\tV1\tred\tABC_010_0010 caf\xC3\xA9\t1\n";
    // Little-endian UTF-16 built by hand: the byte-order mark, then each ASCII character followed
    // by a zero byte.
    std::string utf16 = "\xFF\xFE";
    for (const char c : std::string("ann\t01:00:10:05\tV1\tred\tABC_010_0010 caf")) {
        utf16.push_back(c);
        utf16.push_back('\0');
    }
    // The explicit length 8 is needed because the literal holds zero bytes, which would end a
    // plain C-string append early; these four two-byte units end the comment, then give the TAB,
    // the duration 1 and the LF.
    utf16.append("\xE9\0\t\0"
                 "1\0\n\0",
                 8);
    struct Case
    {
        const char* what;
        std::string bytes;
        // nullopt stands for UTF-8 with or without a byte-order mark; "*" stands for any name at
        // all.
        std::optional<std::string> encoding;
    };
    const Case cases[] = {
        {"UTF-8", avid, std::nullopt},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + avid, std::nullopt},
        {"UTF-16 with a byte-order mark", utf16, "UTF-16LE"},
        // Not UTF-8: the detector's name for it (a single-byte Latin encoding) is said.
        {"Latin", "ann\t01:00:10:05\tV1\tred\tABC_010_0010 caf\xE9\t1\n", "*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MarkerFile file = read_marker_text(c.bytes, "markers.txt");
        // The single-byte detector's exact name is not pinned, only that some name is reported.
        if (c.encoding == "*") {
            EXPECT_TRUE(file.encoding.has_value());
        } else {
            EXPECT_EQ(file.encoding, c.encoding);
        }
        ASSERT_EQ(file.markers.size(), 1U);
        // All four inputs must yield the same UTF-8 comment, whatever encoding their bytes came
        // in.
        EXPECT_EQ(file.markers[0].comment, "ABC_010_0010 caf\xC3\xA9");
    }
}

TEST(MarkerFile, RefusesDamagedFilesNamingThem)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* says;
    };
    // The ten-million-TAB cases expect a single overlong line to be refused by its size, and a
    // file of nothing but separators to be refused as no marker file; the last case demands only
    // the file name in the message.
    const Case cases[] = {
        {"Avid list cut short", "ann\t01:00:10:05\tV1\tred\tABC\t1\nann\t01:00:2", "line 2"},
        {"Avid timecode with letters",
         "ann\t01:00:10:05\tV1\tred\tA\t1\nann\t01:0A:20:00\tV1\tred\tB\t1\n",
         "\"01:0A:20:00\" is not a timecode"},
        {"ten million TABs",
         std::string("ann\t01:00:10:05\tV1\tred\t") + std::string(10'000'000, '\t'),
         "longer than 64 KiB"},
        {"nothing but TABs", std::string(10'000'000, '\t'), "is no marker file"},
        {"Resolve timecode with letters",
         "TITLE: x\n001  001  V  C  01:00:10:05 01:00:1O:06 01:00:10:05 01:00:10:06\n |M:a |D:1\n",
         "line 2: the timecode \"01:00:1O:06\""},
        {"an EDL without markers",
         "TITLE: x\n001  AX  V  C  01:00:10:05 01:00:10:06 01:00:10:05 01:00:10:06\n",
         "EDL without markers"},
        {"Premiere In with letters",
         "Marker Name\tDescription\tIn\tOut\tDuration\tMarker Type\nA\t\t00:0x:01:00\t00:00:01:00\t"
         "00:00:00:00\tComment\n",
         "line 2"},
        {"XML cut short", avid_xml_list.substr(0, avid_xml_list.size() / 2), "cut short"},
        {"XML of another kind", "<xmeml version=\"4\"></xmeml>", "root is <xmeml>"},
        {"XML declaring entities",
         "<!DOCTYPE Avid:StreamItems [<!ENTITY a \"aaaa\">]><Avid:StreamItems/>", "entities"},
        {"XML timecode with letters",
         "<Avid:StreamItems><AvClass id=\"ATTR\"><List><ListElem>"
         "<AvProp name=\"OMFI:ATTB:Name\">_ATN_CRM_TC</AvProp>"
         "<AvProp name=\"OMFI:ATTB:StringAttribute\">01:00:xx:00</AvProp>"
         "</ListElem></List></AvClass></Avid:StreamItems>",
         "\"01:00:xx:00\" is neither a timecode"},
        {"a SubCap file", "00:00:00:00 00:00:05:00\nABC_010_0010\n", "is no marker file"},
        {"not UTF-16 after its mark", "\xFF\xFE\x00\xD8", "markers.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            (void)read_marker_text(c.bytes, "markers.txt");
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            const std::string message = e.what();
            // Every message must begin with the name passed in, even though these bytes never came
            // from a file.
            EXPECT_TRUE(message.starts_with("markers.txt")) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
        }
    }
}

TEST(MarkerFile, ReadsAFileAndNamesOneItCannotRead)
{
    const testing::TempDir dir;
    const std::filesystem::path list = dir.path() / "reel1_markers.txt";
    testing::write_all(list, "ann\t01:00:10:05\tV1\tred\tABC_010_0010\t1\n");
    // A readable file gives its one marker.
    EXPECT_EQ(read_marker_file(list).markers.size(), 1U);
    // A path that does not exist and a directory must both fail with an Error whose message holds
    // the full path.
    for (const std::filesystem::path& path : {dir.path() / "missing.txt", dir.path()}) {
        SCOPED_TRACE(path.string());
        try {
            (void)read_marker_file(path);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        }
    }
}

TEST(MarkerFile, ReadsTimecodeFieldsStrictly)
{
    struct Case
    {
        const char* field;
        const char* label; // nullptr: not a timecode
        bool drop_frame;
    };
    // One-digit hours are accepted and padded to two; minutes and seconds must be exactly two
    // digits; three frame digits are kept as written; surrounding spaces are trimmed; a sign, a
    // letter or a wrong field count gives no value.
    const Case cases[] = {
        {"01:00:10:05", "01:00:10:05", false},
        {"1:00:10:05", "01:00:10:05", false},    // one-digit hours
        {"01:00:10;05", "01:00:10:05", true},    // Avid drop frame
        {"01;00;10;05", "01:00:10:05", true},    // Premiere drop frame
        {"01:00:10.05", "01:00:10:05", false},   // a full stop before the frames
        {"01:00:10:105", "01:00:10:105", false}, // 120 fps frames
        {" 01:00:10:05 ", "01:00:10:05", false},
        {"01:00:10", nullptr, false},
        {"01:00:10:05:00", nullptr, false},
        {"-01:00:10:05", nullptr, false},
        {"01:0A:10:05", nullptr, false},
        {"01:000:10:05", nullptr, false},
        {"", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const std::optional<MarkerTimecode> read = read_marker_timecode(c.field);
        // ASSERT, so an unexpected missing value never reaches the dereference below.
        ASSERT_EQ(read.has_value(), c.label != nullptr);
        if (read) {
            EXPECT_EQ(read->label, c.label);
            // Set by a semicolon separator in either position; a full stop before the frames still
            // reads as non-drop.
            EXPECT_EQ(read->drop_frame, c.drop_frame);
        }
    }
}

TEST(MarkerFile, TellsSoundTracksAndPutsTheTellingTextFirst)
{
    EXPECT_TRUE(is_sound_track("A1"));
    EXPECT_TRUE(is_sound_track("A12"));
    EXPECT_FALSE(is_sound_track("V1"));
    EXPECT_FALSE(is_sound_track("TC1"));
    EXPECT_FALSE(is_sound_track(""));
    // A lone A with no number is no sound track, and neither is an empty name.
    EXPECT_FALSE(is_sound_track("A"));
    FileMarker marker;
    marker.name = "ann";
    marker.comment = "ABC_010_0010";
    // avid_text gives the comment first and then the name; resolve_edl gives the name first.
    EXPECT_EQ(marker_texts(marker, MarkerFileFormat::avid_text),
              (std::vector<std::string>{"ABC_010_0010", "ann"}));
    EXPECT_EQ(marker_texts(marker, MarkerFileFormat::resolve_edl),
              (std::vector<std::string>{"ann", "ABC_010_0010"}));
    // An empty comment is left out rather than given as an empty string, so only the name remains.
    marker.comment.clear();
    EXPECT_EQ(marker_texts(marker, MarkerFileFormat::premiere_text),
              (std::vector<std::string>{"ann"}));
}

} // namespace
} // namespace platewise::edit
