// The pairing of events with shot names: warnings, summary, cue texts and markers, and the
// timeline rate's effect on lengths, marker timecodes and AAF labels.
#include "session/pairing.h"

#include "edit/subcap_reader.h"
#include "edit/timecode.h"
#include "edit/timeline_rate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

namespace platewise::session {
namespace {

using edit::Clip;
using edit::SourceRead;

SourceRead edl_source(std::vector<std::pair<const char*, const char*>> events,
                      double rate = 25.0,
                      bool drop = false)
{
    // Every clip carries the source's rate, and no clip has codes, so pairing by code finds none
    // and the summaries read "no shot codes in the edit".
    SourceRead source;
    source.reader = edit::SourceKind::edl;
    source.frame_rate = rate;
    source.events.drop_frame = drop;
    for (const auto& [in, out] : events) {
        source.events.clips.push_back(Clip{in, out, rate});
    }
    return source;
}

struct Options
{
    bool suffix = false;
    // Default-constructed flags mean markers are off: rows get no marker colour or timecode, and
    // pairing_markers returns nothing.
    exporting::MarkerFlags flags;
    OrderedMap handle_data;
    OrderedMap groups;
};

Pairing pair(const SourceRead& source,
             const std::vector<std::string>& names,
             const Options& options = {})
{
    const OrderedMapIndex handles(options.handle_data);
    // Inputs not listed keep their defaults, so no handles found by a selection and no name ids
    // are handed in.
    return make_pairing({source, names, options.suffix, handles, options.flags, options.groups});
}

std::vector<std::vector<std::string>> warnings_of(const Pairing& pairing)
{
    std::vector<std::vector<std::string>> all;
    for (const PairingRow& row : pairing.rows) {
        // One list of warning texts per row, in row order, so each case can state which event
        // carries which warning.
        all.push_back(row.warning_texts());
    }
    return all;
}

using Warnings = std::vector<std::vector<std::string>>;

// One scenario: its events, the names to pair, the expected warnings per row, and the summary text
// that follows the method.
struct WarningCase
{
    const char* what;
    std::vector<std::pair<const char*, const char*>> events;
    std::vector<std::string> names;
    Warnings expected;
    const char* summary;
};

const std::vector<WarningCase>& warning_cases()
{
    // Static, so the table is built once and shared by the warning test and the in-place remake
    // test.
    static const std::vector<WarningCase> cases = {
        {"a clean cut",
         {{"01:00:00:00", "01:00:01:00"}, {"01:00:01:00", "01:00:02:00"}},
         {"a_010", "a_020"},
         {{}, {}},
         "2 events \u00b7 2 paired"},
        {"in equals out",
         {{"01:00:00:00", "01:00:00:00"}},
         {"a_010"},
         {{"zero length"}},
         "1 event \u00b7 1 paired \u00b7 1 zero length"},
        // One frame back into the previous event is an overlap; touching is not.
        {"starts before the previous ends",
         {{"01:00:00:00", "01:00:01:00"}, {"01:00:00:24", "01:00:02:00"}},
         {"a_010", "a_020"},
         {{}, {"overlaps previous"}},
         "2 events \u00b7 2 paired \u00b7 1 overlap"},
        {"more events than names",
         {{"01:00:00:00", "01:00:01:00"}, {"01:00:01:00", "01:00:02:00"}},
         {"a_010"},
         {{}, {"no shot"}},
         "2 events \u00b7 1 paired \u00b7 1 without a shot"},
        {"not a timecode",
         {{"Unknown", "01:00:01:00"}, {"01:00:01:00", "01:00:02:00x"}},
         {"a_010", "a_020"},
         {{"unknown timecode"}, {"unknown timecode"}},
         "2 events \u00b7 2 paired \u00b7 2 unknown timecodes"},
        {"one name on two events",
         {{"01:00:00:00", "01:00:01:00"},
          {"01:00:01:00", "01:00:02:00"},
          {"01:00:02:00", "01:00:03:00"}},
         {"a_010", "a_020", "a_010"},
         {{"repeated shot"}, {}, {"repeated shot"}},
         "3 events \u00b7 3 paired \u00b7 2 repeated shots"},
        {"names left over",
         {{"01:00:00:00", "01:00:01:00"}},
         {"a_010", "a_020", "a_030"},
         {{}},
         "1 event \u00b7 1 paired \u00b7 2 shots left over"},
        {"several at once",
         {{"01:00:00:00", "01:00:01:00"}, {"01:00:00:12", "01:00:00:12"}},
         {},
         {{"no shot"}, {"zero length", "overlaps previous", "no shot"}},
         "2 events \u00b7 2 without a shot \u00b7 1 overlap \u00b7 1 zero length"},
        {"no events", {}, {}, {}, "0 events"},
    };
    return cases;
}

TEST(Pairing, WarnsAboutEachEventThatWillGoWrong)
{
    for (const WarningCase& c : warning_cases()) {
        SCOPED_TRACE(c.what);
        // Default options: no markers and no handles, so the cases differ only in warnings and
        // counts.
        const Pairing pairing = pair(edl_source(c.events), c.names);
        EXPECT_EQ(warnings_of(pairing), c.expected);
        // The counts follow what was done (PairsByCodeOrInListOrder checks that part).
        EXPECT_EQ(pairing_summary(pairing), pairing_method(pairing) + " \u00b7 " + c.summary);
    }
}

// A frame field the rate in use cannot hold means that rate is not the edit's: 01:00:06:26 at
// 25 fps would be read as if frame 26 existed.
TEST(Pairing, WarnsAboutFramesBeyondTheRateInUse)
{
    // Each rate counts frames up to its rounded whole number: 23.976 to 24, 29.97 to 30, 59.94 to
    // 60. The last legal frame field is one below that.
    const struct
    {
        const char* what;
        const char* in;
        const char* out;
        double rate;
        bool beyond;
    } cases[] = {
        {"frame 24 at 25: the last one", "01:00:00:00", "01:00:06:24", 25.0, false},
        {"frame 25 at 25", "01:00:00:00", "01:00:06:25", 25.0, true},
        {"frame 29 in the in field at 25", "01:00:00:29", "01:00:07:00", 25.0, true},
        {"frame 29 at 29.97 counts to 30", "01:00:00:00", "01:00:06:29", 29.97, false},
        {"frame 24 at 23.976 counts to 24", "01:00:00:00", "01:00:06:24", 23.976, true},
        {"frame 23 at 23.976", "01:00:00:00", "01:00:06:23", 23.976, false},
        {"drop-frame separator", "01:00:00;00", "01:00:06;29", 25.0, true},
        {"frame 59 at 59.94", "01:00:00:00", "01:00:06:59", 59.94, false},
        {"not a timecode: no frame to judge", "Unknown", "01:00:06:00", 25.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Pairing pairing = pair(edl_source({{c.in, c.out}}, c.rate), {"a_010"});
        ASSERT_EQ(pairing.rows.size(), 1u);
        EXPECT_EQ(pairing.rows[0].has(PairingWarning::frame_beyond_rate), c.beyond);
        // frames_beyond_rate counts flagged events, here 0 or 1.
        EXPECT_EQ(pairing.frames_beyond_rate, c.beyond ? 1u : 0u);
        // In each of these cases a rate note appears exactly when the event is flagged.
        EXPECT_EQ(rate_note(pairing).has_value(), c.beyond);
    }
}

TEST(Pairing, RateNoteSaysHowFarTheFramesReach)
{
    // Both events reach past 24: the first's out frame is 26, and the second runs from 26 to 29.
    // The note gives the highest, 29, and the summary counts 2 events.
    const Pairing at_25 =
        pair(edl_source({{"01:00:00:00", "01:00:06:26"}, {"01:00:06:26", "01:00:07:29"}}, 25.0),
             {"a_010", "a_020"});
    EXPECT_EQ(rate_note(at_25), "frames reach 29: not 25 fps");
    EXPECT_EQ(pairing_summary(at_25), "Paired in list order (no shot codes in the edit) \u00b7 2 "
                                      "events \u00b7 2 paired \u00b7 2 frames beyond the rate");
    // Frame 29 fits drop-frame 29.97, which counts to 30, so there is no note.
    const Pairing at_2997 =
        pair(edl_source({{"01:00:00:00", "01:00:06:29"}}, 29.97, true), {"a_010"});
    EXPECT_EQ(rate_note(at_2997), std::nullopt);
    // At a whole 24 the fields run 0 to 23, so frame 24 already earns a note.
    const Pairing at_24 = pair(edl_source({{"01:00:00:00", "01:00:06:24"}}, 24.0), {"a_010"});
    EXPECT_EQ(rate_note(at_24), "frames reach 24: not 24 fps");

    // One event alone past the detected rate, taken for a typing slip: the note says what
    // decided, and the event keeps its warning. A chosen rate was not detected: no such note.
    SourceRead slipped =
        edl_source({{"01:00:00:00", "01:00:06:23"}, {"01:00:06:23", "01:00:07:26"}}, 23.976);
    // Event index 1 with frame 26; the note numbers the event from one, as event 2.
    slipped.events.rate_slip = edit::RateSlip{1, 26};
    const Pairing with_slip = pair(slipped, {"a_010", "a_020"});
    EXPECT_EQ(rate_note(with_slip), "23.976 \u2014 frame 26 on event 2 alone is beyond it");
    EXPECT_TRUE(with_slip.rows[1].has(PairingWarning::frame_beyond_rate));
    // Applying a chosen rate of 24 gives a rate that was chosen, not detected. The slip wording no
    // longer appears, and the note falls back to the highest frame against 24.
    const SourceRead chosen =
        edit::apply_timeline_rate(slipped, edit::rate_choice_from_argument("24"));
    EXPECT_EQ(rate_note(pair(chosen, {"a_010", "a_020"})), "frames reach 26: not 24 fps");
}

// Ids as the selection hands them in: equal names, equal ids, counted from 0.
std::vector<std::uint32_t> ids_of(const std::vector<std::string>& names, std::size_t& distinct)
{
    std::map<std::string, std::uint32_t> ids;
    std::vector<std::uint32_t> of_name;
    for (const std::string& name : names) {
        // try_emplace keeps the first id for a name seen again, and a new name gets the current
        // map size, so ids follow first appearance. For example, a_010, a_020, a_010 gives 0, 1, 0
        // with distinct 2.
        of_name.push_back(
            ids.try_emplace(name, static_cast<std::uint32_t>(ids.size())).first->second);
    }
    distinct = ids.size();
    return of_name;
}

// The window remakes its pairing in place on every change; whatever the rows held before, and
// whether repeated names come from the selection's ids or are found here, the result is the
// pairing made afresh.
TEST(Pairing, RemadeInPlaceOrFromNameIdsItIsThePairingMadeAfresh)
{
    // The rich pairing carries what the warning cases lack: suffixes, handles, a group colour,
    // markers, a repeated name and a name left over. Any state left behind from it would show in
    // the comparison.
    Options rich;
    rich.suffix = true;
    rich.handle_data = {{"a_010", "8+8"}, {"a_020", "10"}};
    rich.groups = {{"8+8", "Cyan"}};
    rich.flags = exporting::compute_marker_flags(1, "Red", 1, 0);
    const SourceRead rich_source = edl_source({{"01:00:00:00", "01:00:05:00"},
                                               {"01:00:05:00", "01:00:06:00"},
                                               {"01:00:06:00", "01:00:07:00"},
                                               {"01:00:07:00", "01:00:08:00"}});
    const std::vector<std::string> rich_names = {"a_010", "a_020", "a_010", "a_030", "a_040"};
    const Pairing rich_pairing = pair(rich_source, rich_names, rich);

    for (const WarningCase& c : warning_cases()) {
        SCOPED_TRACE(c.what);
        const SourceRead source = edl_source(c.events);
        const Pairing fresh = pair(source, c.names);

        // remade starts as a copy of the rich pairing, and the two-argument make_pairing must
        // overwrite all of it.
        Pairing remade = rich_pairing;
        const OrderedMap no_handles;
        const OrderedMapIndex index(no_handles);
        const exporting::MarkerFlags no_markers;
        std::size_t distinct = 0;
        const std::vector<std::uint32_t> ids = ids_of(c.names, distinct);
        // Repeated names arrive as ids counted from the names rather than being found by the
        // pairing. The handles-found pointer is null, so handles come from the empty index.
        make_pairing(
            {source, c.names, false, index, no_markers, no_handles, nullptr, &ids, distinct},
            remade);
        // Compares the whole Pairing, rows and counts alike, with the one made from scratch.
        EXPECT_EQ(remade, fresh);

        // And back: the rich pairing made into the one this case left.
        const OrderedMapIndex rich_index(rich.handle_data);
        std::size_t rich_distinct = 0;
        const std::vector<std::uint32_t> rich_ids = ids_of(rich_names, rich_distinct);
        // Going from a sparse case back to the rich one checks the other direction: nothing from
        // the smaller pairing may remain.
        make_pairing({rich_source, rich_names, true, rich_index, rich.flags, rich.groups, nullptr,
                      &rich_ids, rich_distinct},
                     remade);
        EXPECT_EQ(remade, rich_pairing);
    }
}

TEST(Pairing, RowsCarryWhatTheFilesWillHold)
{
    Options options;
    options.suffix = true;
    options.handle_data = {{"a_010", "8+8"}, {"a_020", "10+10"}};
    options.groups = {{"8+8", "Cyan"}};
    options.flags = exporting::compute_marker_flags(1, "Red", 1, 0);
    const SourceRead source = edl_source({{"01:00:00:00", "01:00:05:00"},
                                          {"01:00:05:00", "01:00:05:01"},
                                          {"01:00:05:01", "01:00:06:00"}});
    const Pairing pairing = pair(source, {"a_010", "a_020"}, options);
    ASSERT_EQ(pairing.rows.size(), 3u);

    const PairingRow& first = pairing.rows[0];
    EXPECT_EQ(first.number, 1u);
    // 01:00:00:00 to 01:00:05:00 is 5 s at 25 fps, 125 frames; the marker sits on frame 62, which
    // is 01:00:02:12.
    EXPECT_EQ(first.frames, 125);
    EXPECT_EQ(first.shot, "a_010");
    // The suffix flag appends handle_suffix of the shot's handle to the cue text.
    EXPECT_EQ(first.cue_text, "a_010 (handles: 8+8)");
    // 8+8 is grouped as Cyan, and the note carries the handle text followed by a space.
    EXPECT_EQ(first.marker_color, "Cyan");
    EXPECT_EQ(first.marker_note, "Handle Group: 8+8 ");
    EXPECT_EQ(first.marker_tc, "01:00:02:12");

    // Grouped, a handle without a group is Blue without a note.
    EXPECT_EQ(pairing.rows[1].marker_color, "Blue");
    EXPECT_EQ(pairing.rows[1].marker_note, "");
    // A one-frame event, whose marker lands on its in frame, 01:00:05:00, as the marker list below
    // shows.
    EXPECT_EQ(pairing.rows[1].frames, 1);

    // No shot: an empty cue and no marker.
    EXPECT_EQ(pairing.rows[2].shot, std::nullopt);
    // An event without a shot still gets a cue with empty text, so the SubCap file keeps one cue
    // per event.
    EXPECT_EQ(pairing.rows[2].cue_text, "");
    EXPECT_EQ(pairing.rows[2].marker_color, std::nullopt);
    EXPECT_EQ(pairing.rows[2].marker_tc, std::nullopt);

    // The files are made from these rows.
    EXPECT_EQ(subcap_cues(pairing),
              (std::vector<exporting::Cue>{{"01:00:00:00", "01:00:05:00", "a_010 (handles: 8+8)"},
                                           {"01:00:05:00", "01:00:05:01", "a_020 (handles: 10+10)"},
                                           {"01:00:05:01", "01:00:06:00", ""}}));
    EXPECT_EQ(pairing_markers(pairing), (std::vector<exporting::Marker>{
                                            {"01:00:02:12", "Cyan", "Handle Group: 8+8 ", "a_010"},
                                            {"01:00:05:00", "Blue", "", "a_020"}}));

    // Handles handed in as the selection found them, one per name, give the same rows.
    const OrderedMapIndex index(options.handle_data);
    const std::vector<std::string> names = {"a_010", "a_020"};
    // found holds index.find results in name order, standing for handles the selection already
    // looked up.
    const std::vector<const std::string*> found = {index.find("a_010"), index.find("a_020")};
    const Pairing handed =
        make_pairing({source, names, true, index, options.flags, options.groups, &found});
    ASSERT_EQ(handed.rows.size(), pairing.rows.size());
    for (std::size_t i = 0; i < handed.rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(handed.rows[i].cue_text, pairing.rows[i].cue_text);
        EXPECT_EQ(handed.rows[i].marker_color, pairing.rows[i].marker_color);
        EXPECT_EQ(handed.rows[i].marker_note, pairing.rows[i].marker_note);
        EXPECT_EQ(handed.rows[i].marker_tc, pairing.rows[i].marker_tc);
    }

    // Markers off: no marker column, and no markers for the file.
    const Pairing plain = pair(source, {"a_010", "a_020"});
    EXPECT_EQ(plain.rows[0].marker_color, std::nullopt);
    EXPECT_EQ(plain.rows[0].marker_tc, std::nullopt);
    // With markers off, rows have no colour or timecode, and the marker list is empty rather than
    // an error.
    EXPECT_TRUE(pairing_markers(plain).empty());

    // Single colour: the drop-down's text for every marker.
    options.flags = exporting::compute_marker_flags(1, "Red", 0, 0);
    // Only the flags change; handles and groups stay in the options but no longer colour the
    // marker.
    EXPECT_EQ(pair(source, {"a_010"}, options).rows[0].marker_color, "Red");
}

TEST(Pairing, AnUnreadableMarkerTimecodeFailsTheMarkerFileAsTheWriterWould)
{
    Options options;
    options.flags = exporting::compute_marker_flags(1, "Blue", 0, 0);
    // An unreadable out timecode means the event's middle cannot be computed.
    const SourceRead source = edl_source({{"01:00:00:00", "Unknown"}});
    const Pairing pairing = pair(source, {"a_010"}, options);
    EXPECT_EQ(pairing.rows[0].marker_tc, std::nullopt);
    // The row only warns; the error is deferred to pairing_markers and named by output, event
    // number and shot.
    EXPECT_TRUE(pairing.rows[0].has(PairingWarning::unknown_timecode));
    try {
        pairing_markers(pairing);
        // FAIL returns from the test, so the catch block is the only path that passes.
        FAIL() << "no exception";
    } catch (const edit::TimecodeError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Resolve marker 001 (a_010): ", 0), 0u)
            << error.what();
    }
}

// Events with their code texts: each a clip name (empty: none).
SourceRead coded_source(const std::vector<std::string>& clip_names)
{
    SourceRead source;
    source.reader = edit::SourceKind::edl;
    source.frame_rate = 25.0;
    long long second = 0;
    for (const std::string& name : clip_names) {
        // Each clip is one second long, starting at frame 90000 (01:00:00:00 at 25), so the events
        // touch end to end.
        Clip clip{edit::frames_to_timecode(90000.0 + 25 * second, 25.0),
                  edit::frames_to_timecode(90000.0 + 25 * (second + 1), 25.0), 25.0};
        // Only a non-empty name becomes a clip code. Every clip also gets reel code AX, which the
        // rows below show as the event name when there is no code.
        if (!name.empty()) {
            clip.codes.push_back({edit::CodeKind::clip, name, {}, {}});
        }
        clip.codes.push_back({edit::CodeKind::reel, "AX", {}, {}});
        source.events.clips.push_back(clip);
        ++second;
    }
    return source;
}

Pairing pair_by(PairBy mode, const SourceRead& source, const std::vector<std::string>& names)
{
    const OrderedMap no_handles;
    const OrderedMapIndex index(no_handles);
    // Single-colour markers are on, so each row with a shot gets a marker and the test below can
    // count them.
    const exporting::MarkerFlags flags = exporting::compute_marker_flags(1, "Red", 0, 0);
    // The leading members are given in the same order as make_pairing's other callers; pair_by is
    // then set by name.
    PairingInputs inputs{source, names, false, index, flags, no_handles};
    inputs.pair_by = mode;
    return make_pairing(inputs);
}

std::vector<std::string> shots_of(const Pairing& pairing)
{
    std::vector<std::string> shots;
    for (const PairingRow& row : pairing.rows) {
        // "-" stands for a row with no shot, so a case can list shots and gaps in one vector.
        shots.push_back(row.shot.value_or("-"));
    }
    return shots;
}

// Auto used code pairing when two of four names were found, and list order when only one of three
// events was coded. A mode chosen outright is kept whatever the codes say.
TEST(Pairing, PairsByCodeOrInListOrder)
{
    struct Case
    {
        const char* what;
        PairBy mode;
        std::vector<std::string> clip_names;
        std::vector<std::string> names;
        std::vector<std::string> shots;
        Warnings warnings;
        std::vector<std::string> unpaired;
        const char* summary;
    };
    // Code matching ignores case and surrounding text in clip names: A_010.mov yields a_010,
    // a_020_v001.mov yields a_020, and "a_030 comp" yields a_030.
    const Case cases[] = {
        {"auto: every name found, the edit's order differs from the list's",
         PairBy::automatic,
         {"a_020_v001.mov", "A_010.mov", "a_030 comp"},
         {"a_010", "a_020", "a_030"},
         {"a_020", "a_010", "a_030"},
         {{}, {}, {}},
         {},
         "Paired by shot code (3 of 3 list shots found in the edit) \u00b7 3 events \u00b7 "
         "3 paired"},
        // Exactly half of four names is enough.
        {"auto: half of the names found",
         PairBy::automatic,
         {"a_030", "", "a_010"},
         {"a_010", "a_020", "a_030", "a_040"},
         {"a_030", "-", "a_010"},
         {{}, {"no shot code"}, {}},
         {"a_020", "a_040"},
         "Paired by shot code (2 of 4 list shots found in the edit) \u00b7 3 events \u00b7 "
         "2 paired \u00b7 1 without a shot code \u00b7 2 not in the edit"},
        // One coded event of three is too little, whatever share of the list it names; list
        // order is then checked against it.
        {"auto: one coded event of three",
         PairBy::automatic,
         {"a_030", "", ""},
         {"a_010", "a_020", "a_030"},
         {"a_010", "a_020", "a_030"},
         {{"code names another shot"}, {}, {}},
         {},
         "Paired in list order (only 1 of 3 events names a list shot) \u00b7 3 events \u00b7 "
         "3 paired \u00b7 1 event names another shot"},
        {"auto: no codes at all",
         PairBy::automatic,
         {"", ""},
         {"a_010", "a_020", "a_030"},
         {"a_010", "a_020"},
         {{}, {}},
         {"a_030"},
         "Paired in list order (no shot codes in the edit) \u00b7 2 events \u00b7 2 paired "
         "\u00b7 1 shot left over"},
        {"order chosen although every name is found",
         PairBy::order,
         {"a_020", "a_010"},
         {"a_010", "a_020"},
         {"a_010", "a_020"},
         {{"code names another shot"}, {"code names another shot"}},
         {},
         "Paired in list order \u00b7 2 events \u00b7 2 paired \u00b7 2 events name another "
         "shot"},
        {"code chosen although no name is found",
         PairBy::code,
         {"x_1", ""},
         {"a_010"},
         {"-", "-"},
         {{"no shot code"}, {"no shot code"}},
         {"a_010"},
         "Paired by shot code (0 of 1 list shot found in the edit) \u00b7 2 events \u00b7 "
         "2 without a shot code \u00b7 1 not in the edit"},
        // One shot cut into two events, or a shot that returns: both get it, no warning.
        {"a shot on two events",
         PairBy::code,
         {"a_010", "a_020", "a_010"},
         {"a_010", "a_020"},
         {"a_010", "a_020", "a_010"},
         {{}, {}, {}},
         {},
         "Paired by shot code (2 of 2 list shots found in the edit) \u00b7 3 events \u00b7 "
         "3 paired"},
        {"two codes in one clip name",
         PairBy::code,
         {"a_020 over a_010"},
         {"a_010", "a_020"},
         {"a_020"},
         {{"two shot codes"}},
         {"a_010"},
         "Paired by shot code (1 of 2 list shots found in the edit) \u00b7 1 event \u00b7 "
         "1 paired \u00b7 1 with two shot codes \u00b7 1 not in the edit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SourceRead source = coded_source(c.clip_names);
        const Pairing pairing = pair_by(c.mode, source, c.names);
        EXPECT_EQ(shots_of(pairing), c.shots);
        EXPECT_EQ(warnings_of(pairing), c.warnings);
        // unpaired_shots lists the list names no event received, in list order, whether not found
        // by code or left over in list order.
        EXPECT_EQ(pairing.unpaired_shots, c.unpaired);
        EXPECT_EQ(pairing_summary(pairing), c.summary);
        // The pairing keeps the mode asked for; automatic stays automatic even when it fell back
        // to list order.
        EXPECT_EQ(pairing.pair_by, c.mode);
        // Markers only for events with a shot, wherever those are.
        std::size_t with_shot = 0;
        for (const PairingRow& row : pairing.rows) {
            with_shot += row.shot ? 1 : 0;
            // A row has a marker timecode exactly when it has a shot, whether the shot came by
            // code or by order.
            EXPECT_EQ(row.marker_tc.has_value(), row.shot.has_value());
        }
        EXPECT_EQ(pairing_markers(pairing).size(), with_shot);
    }
}

TEST(Pairing, RowsSayWhereTheirCodeWasFound)
{
    SourceRead source = coded_source({"A_010_comp_v003.exr", "a_020 over a_030", ""});
    // A LOC code placed before the clip code wins. The row records LOC as its source and the whole
    // LOC text, not just the matched code.
    source.events.clips[0].codes.insert(
        source.events.clips[0].codes.begin(),
        {edit::CodeKind::loc, "VFX a_010 sky", "1:00:00:12", "RED"});
    const Pairing pairing = pair_by(PairBy::code, source, {"a_010", "a_020", "a_030"});
    const PairingRow& marker = pairing.rows[0];
    EXPECT_EQ(marker.code_source, edit::CodeKind::loc);
    EXPECT_EQ(marker.code_text, "VFX a_010 sky");
    EXPECT_EQ(code_source_label(edit::CodeKind::loc, edit::SourceKind::edl), std::string("LOC"));
    EXPECT_EQ(code_source_label(edit::CodeKind::loc, edit::SourceKind::aaf), std::string("marker"));

    const PairingRow& two = pairing.rows[1];
    EXPECT_EQ(two.code_source, edit::CodeKind::clip);
    // The clip name's second code is kept in other_code and listed with the first in the notes,
    // while the warning itself stays short.
    EXPECT_EQ(two.other_code, "a_030");
    EXPECT_EQ(two.notes(), "two shot codes (a_020, a_030)");
    EXPECT_EQ(two.warning_texts(), (std::vector<std::string>{"two shot codes"}));

    // An event with no code has no code source, no code text and no edit code.
    EXPECT_EQ(pairing.rows[2].code_source, std::nullopt);
    EXPECT_EQ(pairing.rows[2].code_text, std::nullopt);
    EXPECT_EQ(pairing.rows[2].edit_code, std::nullopt);
    EXPECT_EQ(pairing.rows[2].event_name, "AX"); // what the event is: its reel

    // In list order every event keeps its own code and where it was found.
    const Pairing ordered = pair_by(PairBy::order, source, {"a_010", "a_020", "a_030"});
    // In list order, rows still record each event's own code and where it was found, though the
    // code does not decide the pairing.
    EXPECT_EQ(ordered.rows[0].edit_code, "a_010");
    EXPECT_EQ(ordered.rows[0].code_source, edit::CodeKind::loc);
    EXPECT_EQ(ordered.rows[1].edit_code, "a_020");
    EXPECT_EQ(ordered.rows[1].code_text, "a_020 over a_030");
    EXPECT_EQ(ordered.rows[2].edit_code, std::nullopt);
    // Three list names, two of them counted as found in the edit.
    EXPECT_EQ(ordered.list_shots, 3u);
    EXPECT_EQ(ordered.list_shots_found, 2u);
}

TEST(Pairing, ModesByTheirCommandLineWords)
{
    for (const PairBy mode : pair_by_modes) {
        // Each mode's word parses back to the same mode.
        EXPECT_EQ(pair_by_from_argument(to_string(mode)), mode);
    }
    EXPECT_EQ(std::string(to_string(PairBy::automatic)), "auto");
    // Parsing is exact: a different case, a plural, a synonym or the empty string gives nullopt.
    for (const char* wrong : {"", "Auto", "codes", "list", "automatic"}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(pair_by_from_argument(wrong), std::nullopt);
    }
}

// Export in list order, read the written SubCap file back as the source, pair by code: each
// event gets the same shot again, the handle suffix notwithstanding.
TEST(Pairing, ASubCapFileWrittenInListOrderPairsBackByCode)
{
    Options options;
    options.suffix = true;
    // abc_010_0030 has no handle data, so its cue carries no suffix; the fourth event has no name
    // at all.
    options.handle_data = {{"abc_010_0010", "8"}, {"abc_010_0020", "8+8"}};
    const SourceRead cut = edl_source({{"01:00:00:00", "01:00:01:00"},
                                       {"01:00:01:00", "01:00:02:00"},
                                       {"01:00:02:00", "01:00:03:00"},
                                       {"01:00:03:00", "01:00:04:00"}});
    const std::vector<std::string> names = {"abc_010_0010", "abc_010_0020", "abc_010_0030"};
    const Pairing written = pair(cut, names, options);

    SourceRead subcap;
    subcap.reader = edit::SourceKind::subcap;
    // The written SubCap text is parsed back into clips, and each cue text becomes a code of kind
    // cue.
    subcap.events.clips =
        edit::parse_subcap_text(exporting::subcap_text(subcap_cues(written)), "cut_SubCap.txt");
    const Pairing read_back = pair_by(PairBy::code, subcap, names);
    // Shots match event for event, including "-" for the fourth, so the suffix does not stop the
    // code from being found.
    EXPECT_EQ(shots_of(read_back), shots_of(written));
    EXPECT_EQ(read_back.rows[1].code_source, edit::CodeKind::cue);
    // The code text keeps the suffix; only the code inside it decides the shot.
    EXPECT_EQ(read_back.rows[1].code_text, "abc_010_0020 (handles: 8+8)");
    // The fourth cue is empty: no code, as it had no shot.
    EXPECT_TRUE(read_back.rows[3].has(PairingWarning::no_shot_code));
}

TEST(TimelineRate, AChosenRateReplacesTheDetectedOneEverywhere)
{
    Options options;
    options.flags = exporting::compute_marker_flags(1, "Blue", 0, 0);
    // Read as 25 fps; the edit is really 30 fps, where frame fields up to 29 are legal.
    const SourceRead read = edl_source({{"01:00:00:00", "01:00:02:00"}});

    const Pairing detected = pair(read, {"a_010"}, options);
    // At the detected 25 fps the event is 50 frames long, and its middle, frame 25, is labelled
    // 01:00:01:00.
    EXPECT_EQ(detected.rows[0].frames, 50);
    EXPECT_EQ(detected.rows[0].marker_tc, "01:00:01:00");

    struct Case
    {
        const char* argument;
        long long frames;
        const char* marker_tc;
        const char* fcm;
    };
    // An EDL keeps its labels, so only the frame count changes with the rate. The middle is one
    // second in each time: 60 / 2 at 30 and 48 / 2 at 24.
    const Case cases[] = {
        {"30", 60, "01:00:01:00", "FCM: NON-DROP FRAME"},
        {"24", 48, "01:00:01:00", "FCM: NON-DROP FRAME"},
        // Drop-frame labels: 01:00:00:00 to 01:00:02:00 is 60 frames in the same minute.
        {"29.97df", 60, "01:00:01:00", "FCM: DROP FRAME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const edit::RateChoice choice = edit::rate_choice_from_argument(c.argument);
        const SourceRead chosen = edit::apply_timeline_rate(read, choice);
        // The chosen rate is written onto the clip as well as the source.
        EXPECT_EQ(chosen.events.clips[0].frame_rate, choice->frame_rate);
        const Pairing pairing = pair(chosen, {"a_010"}, options);
        EXPECT_EQ(pairing.rows[0].frames, c.frames);
        EXPECT_EQ(pairing.rows[0].marker_tc, c.marker_tc);
        const std::string file =
            exporting::markers_text("R", pairing.drop_frame, pairing_markers(pairing));
        EXPECT_NE(file.find(std::string(c.fcm) + "\n"), std::string::npos) << file;
    }

    // An odd-length event at 29.97 drop-frame: the middle lands on a label drop-frame counting
    // keeps (01:03:00:00 and :01 do not exist).
    const SourceRead across = edit::apply_timeline_rate(
        edl_source({{"01:02:59:00", "01:03:01:00"}}), edit::rate_choice_from_argument("29.97df"));
    // Minute 63 drops two labels, leaving 58 frames, and 29 frames past 01:02:59:00 is
    // 01:02:59:29.
    EXPECT_EQ(pair(across, {"a"}, options).rows[0].marker_tc, "01:02:59:29");
    EXPECT_EQ(pair(across, {"a"}, options).rows[0].frames, 58);
}

TEST(TimelineRate, RelabelsAafEventsFromTheirCompositionPositions)
{
    SourceRead aaf;
    aaf.reader = edit::SourceKind::aaf;
    aaf.frame_rate = 25.0;
    aaf.events.clips = {Clip{"01:00:00:00", "01:00:04:00", 25.0}};
    aaf.positions = {{86400 + 3600, 86400 + 3700}}; // frames 90000..90100 at 25 fps

    const SourceRead at24 = edit::apply_timeline_rate(aaf, edit::rate_choice_from_argument("24"));
    // 90000 frames at 24 fps is 3750 s, which is 01:02:30:00; 90100 is 3754 s and 4 frames, which
    // is 01:02:34:04.
    EXPECT_EQ(at24.events.clips[0].in_tc, "01:02:30:00");
    EXPECT_EQ(at24.events.clips[0].out_tc, "01:02:34:04");
    EXPECT_EQ(at24.frame_rate, 24.0);

    const SourceRead df =
        edit::apply_timeline_rate(aaf, edit::rate_choice_from_argument("29.97df"));
    EXPECT_TRUE(df.events.drop_frame);
    // In drop-frame counting, five ten-minute blocks of 17982 frames use 89910 of the 90000
    // frames. The remaining 90 fall in an undropped first minute, giving 00:50:03:00.
    EXPECT_EQ(df.events.clips[0].in_tc, "00:50:03:00");

    // Auto leaves the reading alone; an EDL has no positions and keeps its labels.
    EXPECT_EQ(edit::apply_timeline_rate(aaf, std::nullopt).events.clips, aaf.events.clips);
    const SourceRead edl = edit::apply_timeline_rate(edl_source({{"01:00:00:00", "01:00:01:00"}}),
                                                     edit::rate_choice_from_argument("30"));
    EXPECT_EQ(edl.events.clips[0].in_tc, "01:00:00:00");
}

// The window relabels its copy in place on every pick of the drop-down: whatever was picked
// before, the result is the source under the new choice made afresh.
TEST(TimelineRate, ReappliedInPlaceItIsTheChoiceMadeAfresh)
{
    SourceRead aaf;
    aaf.reader = edit::SourceKind::aaf;
    aaf.frame_rate = 25.0;
    aaf.events.clips = {Clip{"01:00:00:00", "01:00:04:00", 25.0}};
    // A clip code on the AAF event, so relabelling must carry codes along with the timecodes; the
    // clips are compared whole.
    aaf.events.clips[0].codes.push_back({edit::CodeKind::clip, "A_010.mov", {}, {}});
    aaf.positions = {{90000, 90100}};
    const SourceRead edl = edl_source({{"01:00:00:00", "01:00:01:00"}});
    // Auto sits between chosen rates, so a reapply must undo an earlier choice as well as replace
    // it.
    const edit::RateChoice choices[] = {edit::rate_choice_from_argument("24"),
                                        edit::rate_choice_from_argument("29.97df"), std::nullopt,
                                        edit::rate_choice_from_argument("30")};
    const SourceRead* sources[] = {&aaf, &edl};
    for (const SourceRead* source : sources) {
        // rated starts already relabelled to 24, so the first reapply lays the same choice over
        // itself.
        SourceRead rated = edit::apply_timeline_rate(*source, choices[0]);
        for (const edit::RateChoice& choice : choices) {
            SCOPED_TRACE(choice ? choice->label : "Auto");
            edit::reapply_timeline_rate(rated, *source, choice);
            const SourceRead fresh = edit::apply_timeline_rate(*source, choice);
            EXPECT_EQ(rated.events.clips, fresh.events.clips);
            EXPECT_EQ(rated.frame_rate, fresh.frame_rate);
            EXPECT_EQ(rated.events.drop_frame, fresh.events.drop_frame);
        }
    }
}

TEST(TimelineRate, ChoicesLabelsAndArguments)
{
    EXPECT_EQ(edit::auto_rate_label_for(nullptr), "Auto");
    SourceRead subcap;
    // A source with no rate set reports the 25 fallback and says the file did not state it.
    EXPECT_EQ(edit::auto_rate_label_for(&subcap), "Auto (25, not stated in the file)");
    subcap.frame_rate = 23.976;
    EXPECT_EQ(edit::auto_rate_label_for(&subcap), "Auto (23.976)");
    subcap.frame_rate = 29.97;
    subcap.events.drop_frame = true;
    // Drop frame adds DF after the rate.
    EXPECT_EQ(edit::auto_rate_label_for(&subcap), "Auto (29.97 DF)");

    std::vector<std::string> labels;
    for (const edit::TimelineRate& rate : edit::timeline_rates) {
        labels.emplace_back(rate.label);
        // Each rate's command-line argument parses back to the same label.
        EXPECT_EQ(edit::rate_choice_from_argument(rate.argument)->label, rate.label);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"23.976", "24", "25", "29.97", "29.97 DF", "30",
                                                "50", "59.94", "59.94 DF", "60"}));
    // "auto" is accepted and yields no choice, which is Auto.
    EXPECT_EQ(edit::rate_choice_from_argument("auto"), std::nullopt);
    for (const char* wrong : {"", "25.0", "29.97DF", "29.97 DF", "Auto", "23.98", "48"}) {
        SCOPED_TRACE(wrong);
        // Arguments must match exactly: a trailing .0, an upper-case or spaced DF, a capital Auto,
        // 23.98 and unlisted rates all throw Error.
        EXPECT_THROW(edit::rate_choice_from_argument(wrong), Error);
    }
}

} // namespace
} // namespace platewise::session
