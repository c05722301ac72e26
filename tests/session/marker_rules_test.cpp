// Where the pairing puts each marker and how it colours it, checked on the markers it hands to
// the marker file and on that file read back the way an editor's import reads it.
#include "session/marker_rules.h"

#include "edit/timecode.h"
#include "export/marker_edl.h"
#include "session/pairing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace platewise::session {
namespace {

using edit::Clip;
using ::testing::HasSubstr;

// markers_frame_rate looks only at the first clip. Its rate, when it has one, holds for the whole
// marker file. When the first clip has no rate, or there are no clips, the result is 25, whatever
// later clips carry.
TEST(MarkersFrameRate, IsTheFirstClipsRateOr25)
{
    struct Case
    {
        const char* what;
        std::vector<Clip> clips;
        double expected;
    };
    const Case cases[] = {
        {"the first clip's rate holds for the whole file",
         {{"00:00:00:00", "00:00:01:01", 29.97}, {"00:00:00:00", "00:00:01:01", 25.0}},
         29.97},
        {"SubCap cues carry no rate: 25", {{"00:00:00:00", "00:00:01:01", std::nullopt}}, 25.0},
        {"a first clip without a rate means 25 even when later ones have one",
         {{"00:00:00:00", "00:00:01:01", std::nullopt}, {"00:00:00:00", "00:00:01:01", 30.0}},
         25.0},
        {"no clips", {}, 25.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing doubles exactly works because each expected value is written as the same
        // literal the first clip carries, or 25.
        EXPECT_EQ(markers_frame_rate(c.clips), c.expected);
    }
}

// A pairing of one event with the shot "S", single-colour markers on.
Pairing one_marker(const Clip& clip, bool drop)
{
    // Builds a source of just this clip. The source takes the clip's rate, which may be absent,
    // and the drop-frame setting asked for, so each case controls both the labels and how they are
    // counted.
    edit::SourceRead source;
    source.frame_rate = clip.frame_rate;
    source.events.drop_frame = drop;
    source.events.clips = {clip};
    const OrderedMap none;
    // The index is built over an empty map, so no shot finds handle data and the styler has no
    // handle to colour by.
    const OrderedMapIndex handles(none);
    const exporting::MarkerFlags flags = exporting::compute_marker_flags(1, "Red", 0, 0);
    const std::vector<std::string> names = {"S"};
    // The suffix flag is off and pairing is in list order, so the only name, S, goes to the only
    // event.
    return make_pairing(
        {source, names, false, handles, flags, none, nullptr, nullptr, 0, PairBy::order});
}

TEST(MarkerPlacement, SitsOnTheMiddleFrameAtTheEventsRate)
{
    // 00:00:00:00 to 00:00:01:01 has its middle on frame 12 at 24, 13 at 25 and 15 at 30, so
    // each row shows which rate was used.
    struct Case
    {
        const char* what;
        Clip clip;
        bool drop;
        const char* expected;
    };
    // At 29.97 drop frame, 01:02:59:00 is frame 113258 and 01:03:01:00 is frame 113316, because
    // labels 01:03:00:00 and :01 are skipped. The middle is therefore 29 frames in, 01:02:59:29.
    // Counted without drop frame, the span is 60 frames and the middle is 01:03:00:00.
    const Case cases[] = {
        {"25", {"00:00:00:00", "00:00:01:01", 25.0}, false, "00:00:00:13"},
        {"23.976 counts at 24", {"00:00:00:00", "00:00:01:01", 23.976}, false, "00:00:00:12"},
        {"29.97 counts at 30", {"00:00:00:00", "00:00:01:01", 29.97}, false, "00:00:00:15"},
        {"SubCap cues carry no rate: 25",
         {"00:00:00:00", "00:00:01:01", std::nullopt},
         false,
         "00:00:00:13"},
        {"one frame long: the marker sits on it",
         {"01:00:06:00", "01:00:06:01", 25.0},
         false,
         "01:00:06:00"},
        {"drop frame never lands on a skipped label",
         {"01:02:59:00", "01:03:01:00", 29.97},
         true,
         "01:02:59:29"},
        {"the same labels counted without drop frame",
         {"01:02:59:00", "01:03:01:00", 29.97},
         false,
         "01:03:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Pairing pairing = one_marker(c.clip, c.drop);
        // The row's marker timecode and the marker handed to the file must agree. Single-colour
        // Red supplies the colour, an empty note and the shot name.
        EXPECT_EQ(pairing.rows[0].marker_tc, c.expected);
        EXPECT_EQ(pairing_markers(pairing),
                  (std::vector<exporting::Marker>{{c.expected, "Red", "", "S"}}));
    }
}

TEST(MarkerPlacement, AnUnreadableTimecodeFailsWithTheOneMessageNamingTheMarker)
{
    struct Case
    {
        const char* what;
        Clip clip;
        const char* reason_names;
    };
    const Case cases[] = {
        // "Unknown" is what the AAF reader gives when it has no position.
        {"in", {"Unknown", "01:00:06:00", 25.0}, "\"Unknown\""},
        {"out", {"01:00:05:00", "01:00:06:00x", 25.0}, "\"01:00:06:00x\""},
        {"both: the first is named", {"x", "y", 25.0}, "\"x\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Pairing pairing = one_marker(c.clip, false);
        // Making the pairing does not throw: the row simply has no marker timecode, and the error
        // waits until pairing_markers is called.
        EXPECT_EQ(pairing.rows[0].marker_tc, std::nullopt);
        // ADD_FAILURE is non-fatal, so the remaining cases still run when one of them fails to
        // throw.
        try {
            (void)pairing_markers(pairing);
            ADD_FAILURE() << "expected a timecode error";
        } catch (const edit::TimecodeError& error) {
            EXPECT_THAT(error.what(), ::testing::StartsWith("Resolve marker 001 (S): "));
            // The reason quotes the unreadable text. When both in and out are bad, only the in is
            // named.
            EXPECT_THAT(error.what(), HasSubstr(c.reason_names));
        }
    }
}

TEST(MarkerPlacement, TakesTheFramesReadWithTheSource)
{
    // Frames that disagree with the labels show which were used: the labels are read once,
    // with the source, and never again.
    edit::SourceRead source;
    source.frame_rate = 25.0;
    source.events.clips = {{"01:00:00:00", "01:00:01:00", 25.0}};
    // There is one frame entry for the one clip. It spans 10 frames where the labels span 25, so
    // the pairing must use these numbers rather than recount the labels.
    source.frames.resize(1);
    source.frames[0].record_in = 0;
    source.frames[0].record_out = 10;
    const OrderedMap none;
    const OrderedMapIndex handles(none);
    const exporting::MarkerFlags flags = exporting::compute_marker_flags(1, "Red", 0, 0);
    const std::vector<std::string> names = {"S"};
    const Pairing pairing = make_pairing(
        {source, names, false, handles, flags, none, nullptr, nullptr, 0, PairBy::order});
    EXPECT_EQ(pairing.rows[0].frames, 10);
    // The middle of frames 0..10 is (0 + 10) / 2 = 5, labelled from zero at 25 fps; it is not the
    // middle of the 01:00 labels.
    EXPECT_EQ(pairing.rows[0].marker_tc, "00:00:00:05");
    EXPECT_EQ(pairing.rows[0].in_tc, "01:00:00:00"); // the text stays for the SubCap file
}

TEST(EventTimecodeError, NamesTheOutputTheEventAndTheShot)
{
    // The event number is padded to three digits, so 2 becomes 002, while 1000 keeps all four. The
    // shot follows in parentheses, and the reason comes after a colon.
    EXPECT_EQ(event_timecode_error(resolve_marker_words, 2, "ABC_010_0020", "why"),
              "Resolve marker 002 (ABC_010_0020): why");
    EXPECT_EQ(event_timecode_error(avid_marker_words, 1000, "S", "why"),
              "Avid marker 1000 (S): why");
    EXPECT_EQ(event_timecode_error(srt_caption_words, 12, "S", "why"), "SRT caption 012 (S): why");
}

TEST(MarkerStyler, ColoursAndNotesEachShot)
{
    // Group keys are handle texts mapped to colour names. A styler made from a map colours by
    // handle; a styler made from a string gives that string to every shot.
    const OrderedMap groups = {{"10 | 10", "Yellow"}, {"8+8", "Green"}};
    const MarkerStyler grouped(groups);
    const MarkerStyler single("Orange ish");
    const std::string eight = "8+8";
    const std::string padded = " 10 | 10 ";
    const std::string twelve = "12";
    struct Case
    {
        const char* what;
        // Held by reference; both stylers outlive the case table within this test.
        const MarkerStyler& styler;
        const std::string* handle;
        const char* colour;
        const char* note;
    };
    // A grouped hit sets the group colour and a note ending in a space. A miss, or no handle,
    // falls back to Blue with an empty note. A single-colour styler never writes a note.
    const Case cases[] = {
        {"grouped", grouped, &eight, "Green", "Handle Group: 8+8 "},
        {"the handle is trimmed before the lookup and in the note", grouped, &padded, "Yellow",
         "Handle Group: 10 | 10 "},
        {"a handle with no group (filtered out by date)", grouped, &twelve, "Blue", ""},
        {"a shot without handles", grouped, nullptr, "Blue", ""},
        {"one colour for every shot", single, &eight, "Orange ish", ""},
        {"one colour without handles", single, nullptr, "Orange ish", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Storage reused from an earlier marker is overwritten.
        std::string colour = "earlier";
        std::string note = "earlier note";
        // A null handle pointer stands for a shot with no handle data.
        c.styler.style(colour, note, c.handle);
        EXPECT_EQ(colour, c.colour);
        EXPECT_EQ(note, c.note);
    }
}

TEST(HandleSuffix, WrapsTheHandleText)
{
    EXPECT_EQ(handle_suffix("8+8"), " (handles: 8+8)");
    // An empty handle still yields the label and the brackets, with nothing between them.
    EXPECT_EQ(handle_suffix(""), " (handles: )");
}

// --- the marker file of a pairing, read back as an editor's import reads it -----------------

struct ImportedMarker
{
    // Taken from the event line's field 6 (counted from zero), the marker's position.
    std::string record_in;
    // The text between |C:ResolveColor and the space before |M: on the comment line.
    std::string colour;
    std::string name;
};

// An independent reader: event lines split at white space, four equal timecodes; comment
// lines as |C:ResolveColor{colour} |M:{name} |D:1 after an optional note.
std::vector<ImportedMarker> import_markers(const std::string& content, bool expect_drop)
{
    // Expects a three-line header: TITLE, the FCM line matching the drop flag, then a blank line.
    // After that come repeated triples of event line, comment line and blank line until the input
    // ends.
    std::istringstream in(content);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.rfind("TITLE: ", 0), 0u);
    std::getline(in, line);
    EXPECT_EQ(line, expect_drop ? "FCM: DROP FRAME" : "FCM: NON-DROP FRAME");
    std::getline(in, line);
    EXPECT_EQ(line, "");
    std::vector<ImportedMarker> markers;
    std::string event;
    while (std::getline(in, event)) {
        std::istringstream fields(event);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) {
            words.push_back(word);
        }
        EXPECT_EQ(words.size(), 8u) << event;
        // Event numbers count from 001 in file order, zero-padded to three digits; this check
        // covers up to 99 events.
        EXPECT_EQ(words.at(0),
                  (markers.size() + 1 < 10 ? "00" : "0") + std::to_string(markers.size() + 1));
        // Fields 4, 6 and 7 (counted from zero) must carry the same timecode; field 6 is the one
        // kept as the marker's position.
        EXPECT_EQ(words.at(6), words.at(4));
        EXPECT_EQ(words.at(7), words.at(4));
        std::string comment;
        std::getline(in, comment);
        const auto colour_at = comment.find("|C:ResolveColor");
        const auto name_at = comment.find(" |M:");
        EXPECT_NE(colour_at, std::string::npos);
        EXPECT_THAT(comment, ::testing::EndsWith(" |D:1"));
        ImportedMarker marker;
        marker.record_in = words.at(6);
        // 15 is the length of |C:ResolveColor; the colour runs up to the space before |M:.
        marker.colour = comment.substr(colour_at + 15, name_at - colour_at - 15);
        // The name starts 4 characters after the space before |M: and stops before the 5-character
        // ending " |D:1". For "x |C:ResolveColorRed |M:S |D:1" this gives S.
        marker.name = comment.substr(name_at + 4, comment.size() - 5 - name_at - 4);
        markers.push_back(marker);
        // Each comment line is followed by a blank line before the next event.
        std::getline(in, line);
        EXPECT_EQ(line, "");
    }
    return markers;
}

int field(const std::string& tc, int index)
{
    // Fields are two digits at offsets 0, 3, 6 and 9, so the separator characters are never read.
    // Index 3 is the frame field.
    return std::stoi(tc.substr(static_cast<std::size_t>(index) * 3, 2));
}

// Frame number of a label at a whole rate, optionally in drop-frame counting (at 30: labels
// :00 and :01 of every minute not divisible by ten do not exist).
long long frame_of(const std::string& tc, int nominal, bool drop)
{
    // Minutes are counted from zero hours, so the tenth-minute rule runs across hours: 01:02 is
    // minute 62.
    const long long minutes = field(tc, 0) * 60LL + field(tc, 1);
    long long frames = (minutes * 60 + field(tc, 2)) * nominal + field(tc, 3);
    if (drop) {
        // Two labels are skipped in every minute except each tenth. For example, 01:02:59:00 at 30
        // is 3779 * 30 - 2 * (62 - 6) = 113258.
        frames -= 2 * (minutes - minutes / 10);
    }
    return frames;
}

bool is_dropped_label(const std::string& tc)
{
    // 01:03:00:00 and 01:03:00:01 are dropped; 01:10:00:00 and 01:03:00:02 are not.
    return field(tc, 2) == 0 && field(tc, 3) < 2 && field(tc, 1) % 10 != 0;
}

TEST(MarkerImport, EachGroupedMarkerSitsOnItsEventsMiddleFrame)
{
    struct Event
    {
        const char* in_tc;
        const char* out_tc;
        const char* name;
    };
    struct Case
    {
        const char* what;
        double rate;
        int nominal;
        bool drop;
        std::vector<Event> events;
    };
    // Each rate has a one- or two-frame event and one that crosses a minute or hour start. The
    // drop-frame events cross the dropped starts of minutes 1, 3 and 11 and the kept start of
    // minute 10.
    const Case cases[] = {
        {"23.976",
         23.976,
         24,
         false,
         {{"01:00:00:00", "01:00:03:13", "ABC_010_0010"},
          {"01:00:03:13", "01:00:03:14", "ABC_010_0020"}, // one frame
          {"01:00:03:14", "01:00:59:23", "ABC_010_0030"},
          {"01:00:59:23", "01:01:00:01", "ABC_010_0040"}}},
        {"25",
         25.0,
         25,
         false,
         {{"10:00:00:00", "10:00:04:24", "ABC_010_0010"},
          {"10:00:04:24", "10:00:05:00", "ABC_010_0020"},
          {"10:00:05:00", "10:01:00:00", "ABC_010_0030"},
          {"10:59:59:24", "11:00:00:02", "ABC_010_0040"}}},
        {"29.97 drop frame, events across minute starts",
         29.97,
         30,
         true,
         {{"01:00:59:20", "01:01:04:17", "ABC_010_0010"},
          {"01:01:10:00", "01:01:10:01", "ABC_010_0020"},
          {"01:09:59:00", "01:11:00:04", "ABC_010_0030"},
          {"01:02:59:00", "01:03:01:00", "ABC_010_0040"}}},
    };
    // Only the first three names have handle data, so the fourth shot has no handle, hence Blue in
    // expected_colours.
    const OrderedMap handle_data = {
        {"ABC_010_0010", "8+8"}, {"ABC_010_0020", "10+10"}, {"ABC_010_0030", "12+12"}};
    const OrderedMap groups = {{"10+10", "Cyan"}, {"8+8", "Green"}, {"12+12", "Cream"}};
    const OrderedMapIndex handles(handle_data);
    const exporting::MarkerFlags flags = exporting::compute_marker_flags(1, "Red", 1, 0);
    const char* expected_colours[] = {"Green", "Cyan", "Cream", "Blue"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edit::SourceRead source;
        source.reader = edit::SourceKind::edl;
        source.frame_rate = c.rate;
        source.events.drop_frame = c.drop;
        std::vector<std::string> names;
        for (const Event& e : c.events) {
            source.events.clips.push_back({e.in_tc, e.out_tc, c.rate});
            names.push_back(e.name);
        }
        const Pairing pairing = make_pairing(
            {source, names, false, handles, flags, groups, nullptr, nullptr, 0, PairBy::order});
        // The marker text is written with the case's drop flag and parsed back by the independent
        // reader above. The check therefore covers the file's layout as well as where each marker
        // sits.
        const auto markers = import_markers(
            exporting::markers_text("Reel", c.drop, pairing_markers(pairing)), c.drop);
        ASSERT_EQ(markers.size(), c.events.size());
        for (std::size_t i = 0; i < markers.size(); ++i) {
            SCOPED_TRACE(c.events[i].name);
            EXPECT_EQ(markers[i].name, c.events[i].name);
            EXPECT_EQ(markers[i].colour, expected_colours[i]);
            // In drop frame, no marker may land on a label the counting skips.
            EXPECT_FALSE(c.drop && is_dropped_label(markers[i].record_in));
            const long long in = frame_of(c.events[i].in_tc, c.nominal, c.drop);
            const long long out = frame_of(c.events[i].out_tc, c.nominal, c.drop);
            const long long at = frame_of(markers[i].record_in, c.nominal, c.drop);
            // Integer division rounds the middle down, so a one-frame event's marker sits on its
            // in frame and every marker stays within [in, out).
            EXPECT_EQ(at, (in + out) / 2);
            EXPECT_GE(at, in);
            EXPECT_LT(at, out);
        }
    }
}

TEST(MarkerImport, TheNoteNeedsTheExactShotName)
{
    // The comment line carries the name as paired, never a handle suffix from the SubCap cue;
    // a name that differs in case finds no handles.
    edit::SourceRead source;
    source.frame_rate = 25.0;
    source.events.clips = {{"01:00:00:00", "01:00:05:00", 25.0}};
    // The suffix flag is on, yet neither key equals "ABC_010_0010": one differs in case, the other
    // carries a handle suffix.
    const OrderedMap handle_data = {{"abc_010_0010", "8+8"},
                                    {"ABC_010_0010 (handles: 8+8)", "8+8"}};
    const OrderedMap groups = {{"8+8", "Green"}};
    const OrderedMapIndex handles(handle_data);
    const exporting::MarkerFlags flags = exporting::compute_marker_flags(1, "Red", 1, 0);
    const std::vector<std::string> names = {"ABC_010_0010"};
    const Pairing pairing = make_pairing(
        {source, names, true, handles, flags, groups, nullptr, nullptr, 0, PairBy::order});
    // No handle was found, so the marker is Blue without a note. The middle of 125 frames at 25 is
    // frame 62, which is 01:00:02:12.
    EXPECT_EQ(pairing_markers(pairing),
              (std::vector<exporting::Marker>{{"01:00:02:12", "Blue", "", "ABC_010_0010"}}));
    // With no handle found, the cue text gets no suffix even though the suffix flag is on.
    EXPECT_EQ(pairing.rows[0].cue_text, "ABC_010_0010");
}

} // namespace
} // namespace platewise::session
