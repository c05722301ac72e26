// Markers of a marker file beside the edit placed on its events: which event each lands on,
// which are passed over and why, the whole-hour offset, a marker file against the edit's own
// LOC, and Platewise's own marker outputs read back as marker files.
#include "session/marker_placing.h"

#include "edit/timecode.h"
#include "export/avid_markers.h"
#include "export/marker_edl.h"
#include "session/pairing.h"

#include <gtest/gtest.h>

namespace platewise::session {
namespace {

using edit::Clip;
using edit::CodeKind;
using edit::SourceRead;

// Events of the given lengths in frames at 25, laid end to end from `start` (a frame count);
// each event may carry a LOC text (empty: none) and always a clip name.
SourceRead edit_of(const std::vector<long long>& lengths,
                   long long start = 90000,
                   const std::vector<std::string>& locs = {})
{
    SourceRead source;
    source.reader = edit::SourceKind::edl;
    source.frame_rate = 25.0;
    // Start 90000 frames at 25 is 01:00:00:00, so with the default the first event begins on the
    // hour, which is what the marker timecodes in these tests are written against.
    long long at = start;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        // An event's out is its in plus its length, so a length of 0 gives an event whose in
        // equals its out, and the next event starts on that same frame.
        Clip clip{edit::frames_to_timecode(static_cast<double>(at), 25.0),
                  edit::frames_to_timecode(static_cast<double>(at + lengths[i]), 25.0), 25.0};
        // An empty text, or an event past the end of locs, gets no LOC code, so locs may be
        // shorter than lengths.
        if (i < locs.size() && !locs[i].empty()) {
            clip.codes.push_back({CodeKind::loc, locs[i], "", ""});
        }
        // The clip name always comes after any LOC; placing inserts marker codes between the two,
        // the order the placed-texts test checks.
        clip.codes.push_back({CodeKind::clip, "A001C00" + std::to_string(i) + ".mov", "", ""});
        source.events.clips.push_back(std::move(clip));
        at += lengths[i];
    }
    edit::read_event_frames(source);
    return source;
}

edit::FileMarker marker_at(const std::string& timecode,
                           const std::string& comment,
                           const std::string& track = "V1")
{
    // Colour and name are fixed; the name "ann" comes back as its own marker_file code beside the
    // comment, as the placed-texts test shows.
    edit::FileMarker marker;
    marker.timecode = timecode;
    marker.track = track;
    marker.colour = "red";
    marker.name = "ann";
    marker.comment = comment;
    return marker;
}

edit::MarkerFile avid_list(std::vector<edit::FileMarker> markers)
{
    edit::MarkerFile file;
    file.format = edit::MarkerFileFormat::avid_text;
    file.markers = std::move(markers);
    return file;
}

// The event each marker landed on (from 1), 0 for outside, -1 for a sound track.
std::vector<int> fates(const MarkerPlacing& placing)
{
    std::vector<int> out;
    for (const PlacedMarker& placed : placing.placed) {
        // Each of the three fates pushes one value; a fate outside these cases would push nothing
        // and leave the result shorter than placing.placed.
        switch (placed.fate) {
        case PlacedMarker::Fate::placed:
            // placed.event counts from 0, so adding 1 keeps 0 free for a marker outside every
            // event.
            out.push_back(static_cast<int>(placed.event) + 1);
            break;
        case PlacedMarker::Fate::outside:
            out.push_back(0);
            break;
        case PlacedMarker::Fate::sound_track:
            out.push_back(-1);
            break;
        }
    }
    return out;
}

TEST(MarkerPlacing, PlacesEachMarkerOnTheFirstEventHoldingIt)
{
    // Events 1 (01:00:00:00-01:00:04:00), 2 (to 01:00:06:00), 3 empty, 4 (to 01:00:10:00).
    struct Case
    {
        const char* what;
        const char* timecode;
        const char* track;
        int expected;
    };
    // Worked from the events built below: 100 frames from 01:00:00:00 end at 01:00:04:00, and that
    // out already belongs to event 2. The empty event 3 at 01:00:06:00 holds no frame, so a marker
    // there lands on event 4. V9, TC1 and no track all count as picture; A1 does not.
    const Case cases[] = {
        {"on the first frame", "01:00:00:00", "V1", 1},
        {"on the last frame of event 1", "01:00:03:24", "V1", 1},
        {"the out is the next event's", "01:00:04:00", "V1", 2},
        {"where an empty event sits", "01:00:06:00", "V9", 4},
        {"the timecode track is picture", "01:00:07:00", "TC1", 4},
        {"a format without tracks", "01:00:07:00", "", 4},
        {"the edit's out: outside", "01:00:10:00", "V1", 0},
        {"before the edit", "00:59:59:24", "V1", 0},
        {"a sound track", "01:00:01:00", "A1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built afresh for each case, because placing writes its codes into the source's clips.
        SourceRead source = edit_of({100, 50, 0, 100});
        const MarkerPlacing placing = place_markers(
            source, avid_list({marker_at(c.timecode, "ABC_010", c.track)}), "m.txt", {});
        EXPECT_EQ(fates(placing), std::vector<int>{c.expected});
    }
}

TEST(MarkerPlacing, GivesPlacedTextsAfterTheLocAndCountsWhatWasPassedOver)
{
    // Event 1 runs 01:00:00:00 to 01:00:04:00 and already names ABC_010_0010 by LOC; event 2 runs
    // on to 01:00:08:00.
    SourceRead source = edit_of({100, 100}, 90000, {"ABC_010_0010"});
    const MarkerPlacing placing =
        place_markers(source,
                      avid_list({marker_at("01:00:01:00", "ABC_010_0020 roto"),
                                 marker_at("01:00:05:00", "ABC_010_0030"),
                                 marker_at("01:00:06:00", "music cue starts"), // names no shot
                                 marker_at("01:00:07:00", "ABC_010_0030", "A2"),
                                 marker_at("02:00:00:00", "ABC_010_0040")}),
                      "m.txt", {});
    const std::vector<edit::CodeText>& first = source.events.clips[0].codes;
    // Four codes on event 1: its LOC, the placed marker's comment and name, then the clip name.
    ASSERT_EQ(first.size(), 4U);
    EXPECT_EQ(first[0].kind, CodeKind::loc);
    EXPECT_EQ(first[1],
              (edit::CodeText{CodeKind::marker_file, "ABC_010_0020 roto", "01:00:01:00", "red"}));
    EXPECT_EQ(first[2], (edit::CodeText{CodeKind::marker_file, "ann", "01:00:01:00", "red"}));
    EXPECT_EQ(first[3].kind, CodeKind::clip);

    const ShotNameIndex names({"ABC_010_0010", "ABC_010_0020", "ABC_010_0030", "ABC_010_0040"});
    // Of five markers two are placed. The three passed over are the one naming no shot, the one on
    // sound track A2 and the one at 02:00:00:00, past the edit's out. No whole-hour offset fits
    // them, so the last field is nullopt.
    const MarkerFileCounts counts = count_markers(placing, source, names);
    EXPECT_EQ(counts, (MarkerFileCounts{5, 2, 3, std::nullopt}));
    EXPECT_EQ(marker_file_summary(counts), "marker file: 5 markers, 2 placed, 3 passed over");

    // The edit's LOC wins over the marker file's other shot, and the event says both.
    const ShotCodes codes = match_shot_codes(source.events.clips, names);
    // Indices into names: event 1 keeps its LOC's ABC_010_0010 (0) and records the marker's
    // ABC_010_0020 (1) as other; event 2 gets ABC_010_0030 (2) from its marker alone.
    EXPECT_EQ(codes.events[0].name, 0U);
    EXPECT_EQ(codes.events[0].other, 1U);
    EXPECT_EQ(codes.events[1].name, 2U);
    EXPECT_EQ(codes.events[1].other, no_shot_name);

    const OrderedMap no_handles;
    const OrderedMapIndex index(no_handles);
    const exporting::MarkerFlags flags = exporting::compute_marker_flags(0, "Red", 0, 0);
    const std::vector<std::string> list = {"ABC_010_0010", "ABC_010_0020", "ABC_010_0030"};
    PairingInputs inputs{source, list, false, index, flags, no_handles};
    // Pairs by the shot codes matched above rather than leaving the choice to make_pairing.
    inputs.pair_by = PairBy::code;
    const Pairing pairing = make_pairing(inputs);
    EXPECT_EQ(pairing.rows[0].shot, "ABC_010_0010");
    EXPECT_EQ(pairing.rows[0].notes(), "two shot codes (ABC_010_0010, ABC_010_0020)");
    EXPECT_EQ(pairing.rows[1].code_source, CodeKind::marker_file);
    EXPECT_EQ(pairing.rows[1].code_text, "ABC_010_0030");

    // Placing again (another shift, another file) replaces what the last placing gave.
    (void)place_markers(source, avid_list({}), "m.txt", {});
    EXPECT_EQ(source.events.clips[0].codes.size(), 2U);
}

TEST(MarkerPlacing, FindsAWholeHourOffsetAndShiftsWhenTold)
{
    struct Case
    {
        const char* what;
        long long edit_start; // frames at 25
        std::vector<const char*> timecodes;
        std::optional<int> offset;
    };
    // The edit covers 01:00:00:00 to 01:00:08:00. A positive offset means the markers lie that
    // many hours before it: 00:00:01:00 plus one hour is 01:00:01:00. No offset is given when a
    // shifted marker would still miss (00:00:30:00 becomes 01:00:30:00, past the out), when the
    // markers land already, or when the gap is not whole hours.
    const Case cases[] = {
        {"an hour before", 90000, {"00:00:01:00", "00:00:05:00"}, 1},
        {"two hours after", 90000, {"03:00:01:00", "03:00:05:00"}, -2},
        {"one would land, one not", 90000, {"00:00:01:00", "00:00:30:00"}, std::nullopt},
        {"they land already", 90000, {"01:00:01:00", "01:00:05:00"}, std::nullopt},
        {"off by minutes", 90000, {"00:10:01:00", "00:10:05:00"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SourceRead source = edit_of({100, 100}, c.edit_start);
        std::vector<edit::FileMarker> markers;
        for (const char* timecode : c.timecodes) {
            markers.push_back(marker_at(timecode, "ABC_010_0010"));
        }
        const MarkerPlacing placing = place_markers(source, avid_list(markers), "m.txt", {});
        const MarkerFileCounts counts =
            count_markers(placing, source, ShotNameIndex({"ABC_010_0010"}));
        EXPECT_EQ(counts.hour_offset, c.offset);
        if (c.offset) {
            const MarkerPlacing shifted =
                place_markers(source, avid_list(markers), "m.txt", hour_shift(*c.offset));
            EXPECT_EQ(count_markers(shifted, source, ShotNameIndex({"ABC_010_0010"})).placed,
                      c.timecodes.size());
        }
    }
    EXPECT_EQ(hour_offset_question(1), "the markers lie 1 hour before the edit: shift them?");
    EXPECT_EQ(hour_offset_question(-2), "the markers lie 2 hours after the edit: shift them?");
    // The window's one-click answer says which way it moves them.
    EXPECT_EQ(hour_shift_label(1), "Shift markers by 1 hour");
    EXPECT_EQ(hour_shift_label(-2), "Shift markers back by 2 hours");
}

TEST(MarkerPlacing, ReadsShiftsExactly)
{
    struct Case
    {
        const char* text;
        std::optional<MarkerShift> expected;
    };
    // A shift is an optional single sign then four two-digit fields; a leading minus sets the
    // first field, and no sign reads the same as a plus.
    const Case cases[] = {
        {"+01:00:00:00", MarkerShift{false, "01:00:00:00"}},
        {"-00:00:10:05", MarkerShift{true, "00:00:10:05"}},
        {"01:00:00:00", MarkerShift{false, "01:00:00:00"}},
        {"+1:00:00:00", std::nullopt},
        {"+01:00:00", std::nullopt},
        {"++01:00:00:00", std::nullopt},
        {"+01:00:0a:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(marker_shift_from_text(c.text), c.expected);
    }
    EXPECT_EQ(to_string(MarkerShift{true, "00:00:10:05"}), "-00:00:10:05");
    // A shift of ten frames back puts a marker ten frames early.
    SourceRead source = edit_of({100, 100});
    // 01:00:04:05 is frame 90105, inside event 2 (90100 to 90200); ten frames back is 90095,
    // inside event 1 (90000 to 90100).
    const MarkerPlacing placing = place_markers(source, avid_list({marker_at("01:00:04:05", "x")}),
                                                "m.txt", MarkerShift{true, "00:00:00:10"});
    EXPECT_EQ(fates(placing), std::vector<int>{1});
}

// Platewise's own marker outputs, read back as a marker file beside the same edit without its
// locators, pair it as the edit with them does.
TEST(MarkerPlacing, OwnMarkerOutputsReadBackGiveTheSamePairing)
{
    const std::vector<std::string> names = {"ABC_010_0010", "ABC_010_0020", "ABC_010_0030",
                                            "ABC_010_0040"};
    const std::vector<long long> lengths = {50, 75, 40, 60, 30};
    // The edit's own locators name three shots, out of list order; event 4 has none.
    const std::vector<std::string> locs = {"ABC_010_0030", "ABC_010_0010", "ABC_010_0040", "",
                                           "ABC_010_0020"};
    // Same default start of 90000 as the bare edits below, so the written timecodes fall on the
    // same events.
    const SourceRead located = edit_of(lengths, 90000, locs);
    const OrderedMap no_handles;
    const OrderedMapIndex index(no_handles);
    const exporting::MarkerFlags flags = exporting::compute_marker_flags(1, "Red", 0, 0);
    const auto pair = [&](const SourceRead& source) {
        PairingInputs inputs{source, names, false, index, flags, no_handles};
        return make_pairing(inputs);
    };
    const Pairing expected = pair(located);
    ASSERT_EQ(expected.paired_by, PairBy::code);
    // The markers Platewise writes for this pairing; both writers below are fed from them, so both
    // files describe the same placements.
    const std::vector<exporting::Marker> markers = pairing_markers(expected);

    struct Writer
    {
        const char* what;
        std::string text;
        edit::MarkerFileFormat format;
    };
    std::vector<exporting::AvidMarker> avid;
    for (const exporting::Marker& marker : markers) {
        // Each Avid marker takes the exported timecode and name, with the colour fixed to red.
        avid.push_back({marker.timecode, "red", marker.name});
    }
    const Writer writers[] = {
        {"Avid marker list", exporting::avid_markers_text(avid, "VFX", "V1"),
         edit::MarkerFileFormat::avid_text},
        {"Resolve marker EDL", exporting::markers_text("cut", false, markers),
         edit::MarkerFileFormat::resolve_edl},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.what);
        // The same lengths with no LOC, so every shot code here can only come from the placed
        // markers.
        SourceRead bare = edit_of(lengths);
        // read_marker_text is given only the text and a name, so it has to tell the two formats
        // apart from the text itself; the next check confirms which it chose.
        const edit::MarkerFile file = edit::read_marker_text(writer.text, "markers");
        EXPECT_EQ(file.format, writer.format);
        (void)place_markers(bare, file, "markers", {});
        const Pairing paired = pair(bare);
        EXPECT_EQ(paired.paired_by, expected.paired_by);
        ASSERT_EQ(paired.rows.size(), expected.rows.size());
        for (std::size_t i = 0; i < paired.rows.size(); ++i) {
            SCOPED_TRACE("event " + std::to_string(i + 1));
            EXPECT_EQ(paired.rows[i].shot, expected.rows[i].shot);
            EXPECT_EQ(paired.rows[i].cue_text, expected.rows[i].cue_text);
            EXPECT_EQ(paired.rows[i].marker_tc, expected.rows[i].marker_tc);
            EXPECT_EQ(paired.rows[i].warnings, expected.rows[i].warnings);
            // A row that had a code from a LOC must now have one from the marker file, and a row
            // without one, such as event 4, must still have none.
            EXPECT_EQ(paired.rows[i].code_source.has_value(),
                      expected.rows[i].code_source.has_value());
            if (paired.rows[i].code_source) {
                EXPECT_EQ(*paired.rows[i].code_source, CodeKind::marker_file);
            }
        }
        // Shots left unpaired must match too, so a marker that went astray would show here even if
        // every row agreed.
        EXPECT_EQ(paired.unpaired_shots, expected.unpaired_shots);
    }
}

} // namespace
} // namespace platewise::session
