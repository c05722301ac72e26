// The Avid marker list and SRT captions made from the pairing, byte for byte through their
// writers, and their options, enabling rules and remembered preferences.
#include "session/edit_system_outputs.h"

#include "core/error.h"
#include "edit/timecode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platewise::session {
namespace {

using edit::Clip;
using edit::SourceRead;
using ::testing::HasSubstr;

// Builds a read source whose events are only record ins and outs. A rate makes it an EDL read at
// that rate; no rate makes it a SubCap source whose clips carry no rate. The drop flag marks the
// labels as drop-frame.
SourceRead source_of(std::vector<std::pair<const char*, const char*>> events,
                     std::optional<double> rate,
                     bool drop = false)
{
    SourceRead source;
    source.reader = rate ? edit::SourceKind::edl : edit::SourceKind::subcap;
    source.frame_rate = rate;
    source.events.drop_frame = drop;
    for (const auto& [in, out] : events) {
        source.events.clips.push_back(Clip{in, out, rate});
    }
    return source;
}

// Holds the source and the handle table together with the pairing built from them, so a test can
// pass all three around as one value.
struct Paired
{
    SourceRead source;
    OrderedMap handle_data;
    Pairing pairing;
};

// The pairing the export makes, with the handle suffix on.
Paired paired(SourceRead source, std::vector<std::string> names, OrderedMap handle_data = {})
{
    // The pairing is made from the members of result, not from the arguments, which have been
    // moved from.
    Paired result{std::move(source), std::move(handle_data), {}};
    const OrderedMapIndex handles(result.handle_data);
    const exporting::MarkerFlags no_markers;
    const OrderedMap no_groups;
    // The true switches the handle suffix on. With no marker flags and no colour groups, the
    // pairing carries only shot names, handle texts and timecodes. Names go to events in order, so
    // events beyond the last name get no shot, as the third event of the first marker case shows.
    result.pairing = make_pairing({result.source, names, true, handles, no_markers, no_groups});
    return result;
}

// Avid flags with user VFX and track V1, the values the preferences also fall back to. The grouped
// flag stands for following the handle groups instead of the single colour.
EditSystemFlags avid(const char* colour, bool grouped = false)
{
    EditSystemFlags flags;
    flags.avid_markers = true;
    flags.avid_grouped = grouped;
    flags.avid_colour = colour;
    flags.avid_user = "VFX";
    flags.avid_track = "V1";
    return flags;
}

// Runs the export's two steps. First, pairing_avid_markers picks each marker's place and colour
// from the pairing, using the handle index and the Avid colours assigned to the groups. Then
// avid_markers_text writes the markers one per line with the user and track.
std::string avid_list(const Paired& p, const EditSystemFlags& flags, const OrderedMap& groups = {})
{
    const OrderedMapIndex handles(p.handle_data);
    return exporting::avid_markers_text(
        pairing_avid_markers(p.pairing, flags, handles, exporting::avid_group_colours(groups)),
        flags.avid_user, flags.avid_track);
}

// Each marker sits on the middle frame of its event. For example, 01:00:00:00 to 01:00:05:00 is
// 125 frames, half of that rounded down is 62 frames or 2 s 12 f, so the marker lands on
// 01:00:02:12.
TEST(PairingAvidMarkers, SitOnTheResolveMarkersFrameWithTheCueText)
{
    struct Case
    {
        const char* what;
        Paired paired;
        EditSystemFlags flags;
        OrderedMap groups;
        const char* expected;
    };
    // A_020's handles carry spaces that stay in the cue text but still match the 10+10 group,
    // while A_030's 12+12 belongs to no group.
    const OrderedMap handles = {
        {"A_010", "8+8"}, {"A_020", " 10+10 "}, {"A_030", "12+12"}, {"A_050", "8+8"}};
    // Groups in order, 10+10 first and 8+8 second, which gives them the Avid names red and green
    // below.
    const OrderedMap groups = {{"10+10", "Blue"}, {"8+8", "Cyan"}};
    // The picked colour is ignored when grouped, as the yellow of the second case shows. A SubCap
    // source has no rate of its own, and counting at 25 puts the middle of 01:00:00:00 to
    // 01:00:01:00 at frame 12.
    const Case cases[] = {
        {"one colour; the third event has no shot and no marker",
         paired(source_of({{"01:00:00:00", "01:00:05:00"},
                           {"01:00:05:00", "01:00:06:00"},
                           {"01:00:06:00", "01:00:06:01"}},
                          25.0),
                {"A_010", "A_040"}, handles),
         avid("magenta"),
         {},
         "VFX\t01:00:02:12\tV1\tmagenta\tA_010 (handles: 8+8)\t1\n"
         "VFX\t01:00:05:12\tV1\tmagenta\tA_040\t1\n"},
        // The i-th group gets the i-th Avid name; a handle outside the groups and a shot
        // without handles get blue, as Resolve gives them Blue.
        {"grouped by handle length",
         paired(source_of({{"01:00:00:00", "01:00:01:00"},
                           {"01:00:01:00", "01:00:02:00"},
                           {"01:00:02:00", "01:00:03:00"},
                           {"01:00:03:00", "01:00:04:00"}},
                          25.0),
                {"A_010", "A_020", "A_030", "A_040"}, handles),
         avid("yellow", true), groups,
         "VFX\t01:00:00:12\tV1\tgreen\tA_010 (handles: 8+8)\t1\n"
         "VFX\t01:00:01:12\tV1\tred\tA_020 (handles:  10+10 )\t1\n"
         "VFX\t01:00:02:12\tV1\tblue\tA_030 (handles: 12+12)\t1\n"
         "VFX\t01:00:03:12\tV1\tblue\tA_040\t1\n"},
        // 00:00:59:28 is frame 1798 and 00:01:00:06 frame 1804 in drop-frame labels: the middle,
        // 1801, is labelled 00:01:00:03 (00:01:00:00 and :01 do not exist), with colons.
        {"drop-frame source",
         paired(source_of({{"00:00:59:28", "00:01:00:06"}}, 29.97, true), {"A_010"}, handles),
         avid("red"),
         {},
         "VFX\t00:01:00:03\tV1\tred\tA_010 (handles: 8+8)\t1\n"},
        {"a SubCap source counts at 25",
         paired(source_of({{"01:00:00:00", "01:00:01:00"}}, std::nullopt), {"A_040"}),
         avid("white"),
         {},
         "VFX\t01:00:00:12\tV1\twhite\tA_040\t1\n"},
        // A comment is the cue text; line breaks and TABs in a name become spaces.
        {"comment clean-up",
         paired(source_of({{"01:00:00:00", "01:00:01:00"}}, 25.0), {"A\t010\nB"}),
         avid("red"),
         {},
         "VFX\t01:00:00:12\tV1\tred\tA 010 B\t1\n"},
    };
    // SCOPED_TRACE adds the case's description to any failure reported inside the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(avid_list(c.paired, c.flags, c.groups), c.expected);
    }
}

// Paired by shot code, an event in the middle may have no shot: it is passed over, not the end.
TEST(PairingAvidMarkers, AnEventWithoutAShotInTheMiddleIsPassedOver)
{
    Paired p = paired(source_of({{"01:00:00:00", "01:00:01:00"},
                                 {"01:00:01:00", "01:00:02:00"},
                                 {"01:00:02:00", "01:00:03:00"}},
                                25.0),
                      {"A_010", "A_020", "A_030"});
    // Clearing the shot and the cue text of the middle row turns event 2 into an event without a
    // shot, placed between two that have one.
    p.pairing.rows[1].shot.reset();
    p.pairing.rows[1].cue_text.clear();
    EXPECT_EQ(avid_list(p, avid("red")), "VFX\t01:00:00:12\tV1\tred\tA_010\t1\n"
                                         "VFX\t01:00:02:12\tV1\tred\tA_030\t1\n");
    // The SRT captions skip it too and number the remaining cues 1 and 2 without a gap. The empty
    // start asks for the proposed one, here 01:00:00:00.
    EXPECT_EQ(exporting::srt_text(pairing_srt_captions(p.pairing, "").cues),
              "1\n00:00:00,000 --> 00:00:01,000\nA_010\n\n"
              "2\n00:00:02,000 --> 00:00:03,000\nA_030\n\n");
}

// A record in that cannot be read throws, and the message names the marker by its three-digit
// event number and its shot.
TEST(PairingAvidMarkers, AnUnreadableTimecodeNamesTheMarker)
{
    const Paired p =
        paired(source_of({{"01:00:00:00", "01:00:01:00"}, {"Unknown", "01:00:02:00"}}, 25.0),
               {"A_010", "A_020"});
    try {
        avid_list(p, avid("red"));
        FAIL() << "no error";
    } catch (const edit::TimecodeError& e) {
        EXPECT_THAT(e.what(), HasSubstr("Avid marker 002 (A_020)"));
    }
}

// Caption times are the number of frames from the start multiplied by the exact length of a frame
// at the source's rate.
TEST(PairingSrtCaptions, TimesCountFromTheTimelineStartAtTheExactRate)
{
    struct Case
    {
        const char* what;
        Paired paired;
        const char* start;
        const char* expected_start;
        const char* expected;
    };
    // At 23.976 a frame lasts 1001/24000 s, so 24 frames give 1.001 s and 144 frames give 6.006 s.
    // An hour less a frame, 86399 frames, gives 3603.558 s. The drop-frame start 01:00:00;00 is
    // read with its semicolon and reported with colons, and its 30 frames of labels last 1.001 s.
    const Case cases[] = {
        {"25, automatic start: the first event's hour",
         paired(source_of({{"01:00:12:04", "01:00:14:00"}, {"01:00:14:00", "01:00:15:01"}}, 25.0),
                {"A_010", "A_020"}),
         "", "01:00:00:00",
         "1\n00:00:12,160 --> 00:00:14,000\nA_010\n\n"
         "2\n00:00:14,000 --> 00:00:15,040\nA_020\n\n"},
        {"25, a start of its own",
         paired(source_of({{"01:00:12:04", "01:00:14:00"}}, 25.0), {"A_010"}), "01:00:10:00",
         "01:00:10:00", "1\n00:00:02,160 --> 00:00:04,000\nA_010\n\n"},
        // 24 frames of 23.976 last 1.001 s.
        {"23.976, a start of its own",
         paired(source_of({{"01:00:00:00", "01:00:05:00"}}, 23.976), {"A_010"}), "00:59:59:00",
         "00:59:59:00", "1\n00:00:01,001 --> 00:00:06,006\nA_010\n\n"},
        // 86400 frames of labels are 3603.6 s of clock time: a cue an hour in is 3.6 s late
        // against the labels, which is where the picture is.
        {"23.976, a start of its own an hour before",
         paired(source_of({{"00:59:59:23", "01:00:00:00"}}, 23.976), {"A_010"}), "00:00:00:00",
         "00:00:00:00", "1\n01:00:03,558 --> 01:00:03,600\nA_010\n\n"},
        {"23.976, automatic start at a leader",
         paired(source_of({{"00:59:59:23", "01:00:00:00"}}, 23.976), {"A_010"}), "", "00:59:59:23",
         "1\n00:00:00,000 --> 00:00:00,042\nA_010\n\n"},
        // Drop-frame labels: 00:01:00:02 is frame 1800, 60.06 s; 00:10:00:00 is frame 17982,
        // 599.9994 s: drop-frame labels keep to the clock within a millisecond.
        {"29.97 DF, automatic start",
         paired(source_of({{"00:01:00:02", "00:10:00:00"}}, 29.97, true), {"A_010"}), "",
         "00:00:00:00", "1\n00:01:00,060 --> 00:09:59,999\nA_010\n\n"},
        {"29.97 DF, a start of its own with a drop-frame separator",
         paired(source_of({{"01:00:01:00", "01:00:02:00"}}, 29.97, true), {"A_010"}), "01:00:00;00",
         "01:00:00:00", "1\n00:00:01,001 --> 00:00:02,002\nA_010\n\n"},
        {"events without a shot give no cue",
         paired(source_of({{"01:00:00:00", "01:00:01:00"},
                           {"01:00:01:00", "01:00:02:00"},
                           {"01:00:02:00", "01:00:03:00"}},
                          25.0),
                {"A_010"}),
         "", "01:00:00:00", "1\n00:00:00,000 --> 00:00:01,000\nA_010\n\n"},
        {"the handle suffix is part of the text",
         paired(source_of({{"01:00:00:00", "01:00:01:00"}}, 25.0), {"A_010"}, {{"A_010", "8+8"}}),
         "", "01:00:00:00", "1\n00:00:00,000 --> 00:00:01,000\nA_010 (handles: 8+8)\n\n"},
        {"a SubCap source counts at 25",
         paired(source_of({{"10:00:00:01", "10:00:00:02"}}, std::nullopt), {"A_010"}), "",
         "10:00:00:00", "1\n00:00:00,040 --> 00:00:00,080\nA_010\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty start asks for the proposal, and start_tc reports whichever start was used.
        const SrtCaptions captions = pairing_srt_captions(c.paired.pairing, c.start);
        EXPECT_EQ(captions.start_tc, c.expected_start);
        EXPECT_EQ(exporting::srt_text(captions.cues), c.expected);
        // No case has an event before its start, so nothing is listed as early.
        EXPECT_TRUE(captions.before_start.empty());
    }
}

// The hour at or before the first event, unless that event is a leader in the last five minutes
// before the next hour: then the leader itself, so no caption lands an hour late.
TEST(ProposedSrtStart, TheHourOrTheLeader)
{
    // Exactly five minutes before the hour, 00:55:00:00, still counts as a leader, while the frame
    // before it, 00:54:59:24 at 25 frames a second, falls back to the hour.
    const struct
    {
        const char* what;
        std::vector<std::pair<const char*, const char*>> events;
        double rate;
        bool drop;
        const char* start;
        const char* reason;
    } cases[] = {
        {"a reel at its hour",
         {{"01:00:12:04", "01:00:14:00"}},
         25.0,
         false,
         "01:00:00:00",
         "the hour of event 1's record in"},
        {"a leader before the hour",
         {{"00:59:20:00", "00:59:28:00"}},
         25.0,
         false,
         "00:59:20:00",
         "from event 1's record in"},
        {"exactly five minutes before: a leader",
         {{"00:55:00:00", "00:55:08:00"}},
         25.0,
         false,
         "00:55:00:00",
         "from event 1's record in"},
        {"a frame earlier: that hour",
         {{"00:54:59:24", "00:55:08:00"}},
         25.0,
         false,
         "00:00:00:00",
         "the hour of event 1's record in"},
        {"well into an hour",
         {{"10:30:00:00", "10:30:01:00"}},
         25.0,
         false,
         "10:00:00:00",
         "the hour of event 1's record in"},
        {"a drop-frame leader keeps its label",
         {{"00:59:30:02", "01:00:00:00"}},
         29.97,
         true,
         "00:59:30:02",
         "from event 1's record in"},
        {"an unreadable first event: the second's",
         {{"Unknown", "x"}, {"00:58:00:00", "00:58:01:00"}},
         25.0,
         false,
         "00:58:00:00",
         "from event 2's record in"},
        {"no readable event",
         {{"Unknown", "x"}},
         25.0,
         false,
         "00:00:00:00",
         "no event with a record in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No names are given, so only the events' record ins reach the proposal. An unreadable
        // record in is passed over in favour of the next event, whose number the reason then
        // names.
        const Paired p = paired(source_of(c.events, c.rate, c.drop), {});
        const SrtStartProposal proposal = proposed_srt_start(p.pairing);
        EXPECT_EQ(proposal.start_tc, c.start);
        EXPECT_EQ(proposal.reason, c.reason);
    }
}

// Events 1 and 4 start before 01:00:00:00, and event 3 has the same in and out, so only event 2
// gets a cue. The skipped events are kept as one-based event numbers, listed separately by reason.
TEST(PairingSrtCaptions, EventsBeforeTheStartOrWithoutLengthAreListedNotWritten)
{
    const Paired p = paired(source_of({{"00:59:50:00", "01:00:01:00"},
                                       {"01:00:01:00", "01:00:02:00"},
                                       {"01:00:02:00", "01:00:02:00"},
                                       {"00:59:59:24", "01:00:03:00"}},
                                      25.0),
                            {"A_010", "A_020", "A_030", "A_040"});
    const SrtCaptions captions = pairing_srt_captions(p.pairing, "01:00:00:00");
    EXPECT_EQ(exporting::srt_text(captions.cues), "1\n00:00:01,000 --> 00:00:02,000\nA_020\n\n");
    EXPECT_EQ(captions.before_start, (std::vector<std::size_t>{1, 4}));
    EXPECT_EQ(captions.without_length, (std::vector<std::size_t>{3}));
    // Each warning gives the count with singular or plural wording and lists the event numbers,
    // one paragraph per reason. Each paragraph starts with two line breaks so it can be appended
    // to the closing text.
    EXPECT_EQ(srt_skipped_warning(captions),
              "\n\nSRT captions: 2 events start before the timeline start 01:00:00:00 and got no "
              "caption (events 1, 4)."
              "\n\nSRT captions: 1 event has no length and got no caption (event 3).");

    // The automatic start is the first event's hour: 00:00:00:00 here, so nothing is early.
    EXPECT_TRUE(pairing_srt_captions(p.pairing, "").before_start.empty());
}

TEST(PairingSrtCaptions, ALongListOfSkippedEventsIsCut)
{
    // Twelve one-second events, all an hour before the start used below.
    std::vector<std::pair<const char*, const char*>> events(12, {"00:00:01:00", "00:00:02:00"});
    std::vector<std::string> names(12, "A_010");
    const SrtCaptions captions =
        pairing_srt_captions(paired(source_of(events, 25.0), names).pairing, "01:00:00:00");
    // Only the first ten numbers are listed, and the rest are given as a count.
    EXPECT_EQ(srt_skipped_warning(captions),
              "\n\nSRT captions: 12 events start before the timeline start 01:00:00:00 and got "
              "no caption (events 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 2 more).");
}

// A start that does not read as a timecode, or whose frame the rate lacks, throws an Error whose
// text says which problem it is.
TEST(PairingSrtCaptions, RefusesStartsAndTimecodesItCannotRead)
{
    const Paired clean = paired(source_of({{"01:00:00:00", "01:00:01:00"}}, 25.0), {"A_010"});
    struct Case
    {
        const char* start;
        const char* message_part;
    };
    // A one-digit hour, a missing field and a minute of 60 each fail the text check. Frame 25
    // passes that check but fails against the rate of 25.
    const Case cases[] = {
        {"1:00:00:00", "must be a timecode"},
        {"01:00:00", "must be a timecode"},
        {"01:60:00:00", "must be a timecode"},
        {"01:00:00:25", "has frame 25, which a timeline of 25 frames a second does not have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        try {
            pairing_srt_captions(clean.pairing, c.start);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message_part));
        }
    }

    // An unreadable first event leaves the hour to the next one; a captioned one fails.
    const Paired unknown =
        paired(source_of({{"Unknown", "01:00:01:00"}, {"02:00:01:00", "02:00:02:00"}}, 25.0),
               {"A_010", "A_020"});
    // The first event has shot A_010 and an unreadable record in, so making its caption throws a
    // TimecodeError naming caption 001.
    try {
        pairing_srt_captions(unknown.pairing, "");
        ADD_FAILURE() << "no error";
    } catch (const edit::TimecodeError& e) {
        EXPECT_THAT(e.what(), HasSubstr("SRT caption 001 (A_010)"));
    }
    // With no names, the first event has no shot and its record in is not needed. The proposal
    // moves on to event 2 at 02:00:01:00 and takes its hour, 02:00:00:00.
    const Paired unnamed =
        paired(source_of({{"Unknown", "01:00:01:00"}, {"02:00:01:00", "02:00:02:00"}}, 25.0), {});
    EXPECT_EQ(pairing_srt_captions(unnamed.pairing, "").start_tc, "02:00:00:00");
}

// The text check takes four two-digit fields joined by colons, allows a semicolon only before the
// frames, limits minutes and seconds to 59, and does no trimming, as the trailing-space case
// shows.
TEST(SrtStartText, TakesHoursMinutesSecondsFrames)
{
    struct Case
    {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"01:00:00:00", true},
        {"00:59:59:29", true},
        {"23:00:00;12", true},
        {"99:59:59:99", true}, // the frame is checked against the rate at export
        {"", false},
        {"1:00:00:00", false},
        {"01:00:00", false},
        {"01:60:00:00", false},
        {"01:00:60:00", false},
        {"01.00.00.00", false},
        {"01:00:00:00 ", false},
        {"aa:bb:cc:dd", false},
        {"01;00:00:00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_srt_start_text(c.text), c.valid);
    }
}

// The Avid list is grouped when its colour is "group", or when the Resolve markers and the group
// check box are both on. Otherwise the picked colour is used.
TEST(EditSystemFlags, AvidGroupingFollowsTheResolveGroupingOrItsOwnChoice)
{
    struct Case
    {
        const char* what;
        bool resolve;
        bool group;
        bool avid;
        const char* colour;
        bool grouped;
        const char* shown;
    };
    const Case cases[] = {
        {"one colour", false, false, true, "cyan", false, "cyan"},
        {"chosen grouping", false, false, true, "group", true, "group"},
        {"follows the group check box", true, true, true, "cyan", true, "group"},
        // A ticked group box counts only with the Resolve markers on, as for the Resolve file.
        {"group box without Resolve markers", false, true, true, "cyan", false, "cyan"},
        {"Resolve markers, not grouped", true, false, true, "cyan", false, "cyan"},
        {"Avid list off", true, true, false, "cyan", false, "group"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppState state;
        state.generate_resolve_markers = c.resolve;
        state.group_handle_colors = c.group;
        state.generate_avid_markers = c.avid;
        state.avid_marker_color = c.colour;
        const EditSystemFlags flags = compute_edit_system_flags(state);
        EXPECT_EQ(flags.avid_markers, c.avid);
        EXPECT_EQ(flags.avid_grouped, c.grouped);
        // shown_avid_colour reports "group" whenever the Resolve markers and grouping are both on,
        // even with the Avid list off and avid_grouped false.
        EXPECT_EQ(shown_avid_colour(state), c.shown);
    }

    // The SRT start is trimmed of surrounding spaces, while the user and track are passed on as
    // they stand.
    AppState state;
    state.generate_srt = true;
    state.srt_start_entry = "  01:00:00:00 ";
    state.avid_marker_user = "Ed";
    state.avid_marker_track = "TC1";
    const EditSystemFlags flags = compute_edit_system_flags(state);
    EXPECT_EQ(flags.srt_start, "01:00:00:00");
    EXPECT_EQ(flags.avid_user, "Ed");
    EXPECT_EQ(flags.avid_track, "TC1");
    // Output names come from the base name given, with the Avid list before the captions, and only
    // for the outputs switched on.
    EXPECT_EQ(edit_system_output_names("reel1", flags), std::vector<std::string>{"reel1.srt"});
    state.generate_avid_markers = true;
    EXPECT_EQ(edit_system_output_names("reel1", compute_edit_system_flags(state)),
              (std::vector<std::string>{"reel1_AvidMarkers.txt", "reel1.srt"}));
}

// The two check boxes are enabled exactly when the Resolve marker check box is. The colour list
// also needs the Avid list on and not following the groups, and the start field needs the captions
// on.
TEST(EditSystemFlags, EnablingRulesFollowTheMarkerCheckBoxStyle)
{
    struct Case
    {
        const char* what;
        bool list_chosen; // the marker check box is enabled
        bool resolve;
        bool group;
        bool avid;
        bool srt;
        ControlStates expected; // only the four fields below are compared
    };
    auto states = [](bool avid_check, bool avid_dropdown, bool srt_check, bool srt_field) {
        ControlStates s;
        s.avid_check = avid_check;
        s.avid_color_dropdown = avid_dropdown;
        s.srt_check = srt_check;
        s.srt_start_field = srt_field;
        return s;
    };
    // Before a tracking list everything is disabled, even though both options are on.
    const Case cases[] = {
        {"before a tracking list", false, false, false, true, true,
         states(false, false, false, false)},
        {"all off", true, false, false, false, false, states(true, false, true, false)},
        {"Avid on, one colour", true, false, false, true, false, states(true, true, true, false)},
        {"Avid on, following the groups", true, true, true, true, false,
         states(true, false, true, false)},
        {"SRT on", true, false, false, false, true, states(true, false, true, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppState state;
        state.enabled.resolve_check = c.list_chosen;
        state.generate_resolve_markers = c.resolve;
        state.group_handle_colors = c.group;
        state.generate_avid_markers = c.avid;
        state.generate_srt = c.srt;
        toggle_edit_system_options(state);
        EXPECT_EQ(state.enabled.avid_check, c.expected.avid_check);
        EXPECT_EQ(state.enabled.avid_color_dropdown, c.expected.avid_color_dropdown);
        EXPECT_EQ(state.enabled.srt_check, c.expected.srt_check);
        EXPECT_EQ(state.enabled.srt_start_field, c.expected.srt_start_field);
    }
}

TEST(EditSystemFlags, PreferencesRememberTheOptionsAndRefuseStrangeValues)
{
    // An empty object gives the defaults.
    const StartupPreferences defaults = startup_preferences(prefs::Json::object());
    EXPECT_FALSE(defaults.generate_avid_markers);
    EXPECT_EQ(defaults.avid_marker_color, "red");
    EXPECT_FALSE(defaults.generate_srt);
    EXPECT_EQ(defaults.avid_marker_user, "VFX");
    EXPECT_EQ(defaults.avid_marker_track, "V1");

    // A number 1 counts as true for export_srt, "group" is kept as a colour, and a TAB in the user
    // becomes a space.
    const StartupPreferences stored = startup_preferences(prefs::Json::parse(
        R"({"export_avid_markers": true, "avid_marker_color": "group", "export_srt": 1,
            "avid_marker_user": "Assist\tant", "avid_marker_track": "TC1"})"));
    EXPECT_TRUE(stored.generate_avid_markers);
    EXPECT_EQ(stored.avid_marker_color, "group");
    EXPECT_TRUE(stored.generate_srt);
    EXPECT_EQ(stored.avid_marker_user, "Assist ant");
    EXPECT_EQ(stored.avid_marker_track, "TC1");

    // A colour outside the Avid names (here Resolve's capitalised Blue), a user that is not a
    // string, and the track A1 each fall back to their default.
    const StartupPreferences strange = startup_preferences(prefs::Json::parse(
        R"({"avid_marker_color": "Blue", "avid_marker_user": 7, "avid_marker_track": "A1"})"));
    EXPECT_EQ(strange.avid_marker_color, "red");
    EXPECT_EQ(strange.avid_marker_user, "VFX");
    EXPECT_EQ(strange.avid_marker_track, "V1");

    AppState state;
    state.generate_avid_markers = true;
    state.avid_marker_color = "cyan";
    // Only the three options are remembered, under the keys startup_preferences reads; the user
    // and track are not written here.
    EXPECT_EQ(remembered_edit_system_options(state).dump(),
              R"({"export_avid_markers":true,"avid_marker_color":"cyan","export_srt":false})");
}

} // namespace
} // namespace platewise::session
