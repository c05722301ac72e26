/*
 * Checks that read_source_events picks a reader for an edit file and returns a SourceRead holding
 * the reader kind, frame rate, events, per-event frames and any text encoding. read_event_frames
 * turns a clip's record and source labels into frame numbers at the clip's rate. frames_of_event,
 * apply_timeline_rate and reapply_timeline_rate reread the stored frames or restore them.
 * rate_slip_note words an event whose frame lies beyond the rate.
 */
#include "edit/source_reader.h"

#include "edit/timeline_rate.h"
#include "tests/support/testdata.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

namespace platewise::edit {
namespace {

using platewise::testing::TempDir;

// The shared sample is linked, not copied, under names that steer the reader choice.
TEST(ReadSourceEvents, ChoosesTheAafReaderByExtensionAndThroughTheChain)
{
    PW_REQUIRE_TESTDATA();
    const auto sample = testdata / "aaf" / "30fps.aaf";
    std::ifstream expected_file(testdata / "aaf" / "expected" / "30fps.json");
    const auto expected = nlohmann::json::parse(expected_file);

    TempDir dir;
    // An upper-case extension, the unrelated .bin and no extension at all must each end at the AAF
    // reader, the last two through the chain of readers.
    for (const char* name : {"cut.AAF", "cut.bin", "cut"}) {
        SCOPED_TRACE(name);
        // Each name is a symlink to the same sample; the names are distinct, so create_symlink
        // never meets one that exists.
        std::filesystem::create_symlink(sample, dir.path() / name);
        const SourceRead read = read_source_events(dir.path() / name);
        EXPECT_EQ(read.reader, SourceKind::aaf);
        // Compared exactly against the stored JSON value, not within a tolerance.
        EXPECT_EQ(read.frame_rate, expected["frame_rate"].get<double>());
        EXPECT_EQ(read.events.drop_frame, expected["drop_frame"].get<bool>());
        ASSERT_EQ(read.events.clips.size(), expected["clips"].size());
        EXPECT_EQ(read.events.clips.front().in_tc, expected["clips"][0]["in_tc"]);
        EXPECT_EQ(read.encoding, std::nullopt);
    }
}

// An EDL decoded from another encoding than UTF-8 names none: only SubCap sources say which
// encoding their text had.
TEST(ReadSourceEvents, AnEdlInWindows1252NamesNoEncoding)
{
    TempDir dir;
    const auto path = dir.path() / "premiere.edl";
    std::ofstream(path, std::ios::binary)
        << "TITLE: Sc\xe8ne\n001  AX  V  C  00:00:00:00 00:00:05:00 01:00:00:00 01:00:05:00\n"
           "* FROM CLIP NAME: Sc\xe8ne \xe9t\xe9\n";
    // With SourceRanges::read the clip carries a source whose clip name can be checked below.
    const SourceRead read = read_source_events(path, SourceRanges::read);
    EXPECT_EQ(read.reader, SourceKind::edl);
    EXPECT_EQ(read.encoding, std::nullopt);
    ASSERT_EQ(read.events.clips.size(), 1u);
    // The single-byte name comes back as UTF-8 even though no encoding is reported.
    EXPECT_EQ(read.events.clips[0].source->clip_name, "Sc\u00e8ne \u00e9t\u00e9");
}

TEST(ReadSourceEvents, ReaderChosenByExtensionKeepsItsOwnFailure)
{
    TempDir dir;
    const auto path = dir.path() / "cut.aaf";
    std::ofstream(path) << "01:00:00:00 01:00:01:00\n"; // SubCap text, but named .aaf
    // An extension that names a reader keeps that reader's failure instead of passing the file to
    // another reader.
    EXPECT_THROW(read_source_events(path), Error);

    // The same text under an unknown extension ends with the SubCap reader.
    const auto other = dir.path() / "cut.xml";
    std::ofstream(other) << "01:00:00:00 01:00:01:00\n";
    const SourceRead read = read_source_events(other);
    EXPECT_EQ(read.reader, SourceKind::subcap);
    EXPECT_EQ(read.events.clips.size(), 1u);
    EXPECT_FALSE(read.events.drop_frame);
    // This reader reports neither a frame rate nor drop frame.
    EXPECT_EQ(read.frame_rate, std::nullopt);
}

// An EDL-like event: record and source labels, no source positions.
Clip event(const char* in_tc, const char* out_tc, std::optional<double> rate)
{
    // The source range gets fixed labels and no frame positions, so source_in is always read from
    // those labels.
    Clip clip{in_tc, out_tc, rate};
    SourceRange& range = clip.source.emplace();
    range.in_tc = "10:00:00:00";
    range.out_tc = "10:00:01:00";
    return clip;
}

TEST(ReadEventFrames, ReadsTheLabelsAtTheEventsRateOnce)
{
    struct Case
    {
        const char* what;
        Clip clip;
        bool drop;
        std::optional<long long> in;
        std::optional<long long> out;
        std::optional<long long> source_in;
    };
    // At 25, 01:00:00:00 is 3600*25 = 90000 and 10:00:00:00 is 900000; 23.976 counts at 24, giving
    // 86400; no rate counts at 25; drop frame skips frames 0 and 1 of minute one, so 00:01:00:02
    // is 1800, and 10:00:00:00 is 1080000 - 2*540 = 1078920.
    const Case cases[] = {
        {"25", event("01:00:00:00", "01:00:01:00", 25.0), false, 90000, 90025, 900000},
        {"23.976 counts at 24", event("01:00:00:00", "01:00:01:00", 23.976), false, 86400, 86424,
         864000},
        {"no rate (SubCap): 25", event("00:00:01:00", "00:00:02:00", std::nullopt), false, 25, 50,
         900000},
        {"drop frame at 29.97", event("00:01:00:02", "00:01:00:03", 29.97), true, 1800, 1801,
         1078920},
        {"an unreadable out keeps the in", event("01:00:00:00", "01:00:01:00x", 25.0), false, 90000,
         std::nullopt, 900000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EventFrames frames = read_event_frames(c.clip, c.drop);
        EXPECT_EQ(frames.record_in, c.in);
        EXPECT_EQ(frames.record_out, c.out);
        EXPECT_EQ(frames.source_in, c.source_in);
        // The error is present exactly when either record label failed.
        EXPECT_EQ(frames.record_error.has_value(), !c.in || !c.out);
    }
}

TEST(ReadEventFrames, KeepsWhyTheFirstUnreadableLabelFailed)
{
    // With both labels unreadable, the error quotes the in label, the first one read.
    const EventFrames both = read_event_frames(Clip{"x", "y", 25.0}, false);
    ASSERT_TRUE(both.record_error);
    EXPECT_THAT(*both.record_error, ::testing::HasSubstr("\"x\""));
    const EventFrames out = read_event_frames(Clip{"01:00:00:00", "Unknown", 25.0}, false);
    ASSERT_TRUE(out.record_error);
    EXPECT_THAT(*out.record_error, ::testing::HasSubstr("\"Unknown\""));

    // A range with its positions (AAF) is not read from its labels.
    Clip aaf{"01:00:00:00", "01:00:01:00", 25.0};
    // With frame positions set, the labels are not read and source_in stays empty.
    aaf.source.emplace().frames = FramePositions{10, 20};
    EXPECT_EQ(read_event_frames(aaf, false).source_in, std::nullopt);
}

TEST(ReadSourceEvents, ReadsEveryEventsFramesAndARateChoiceReadsThemAgain)
{
    TempDir dir;
    const auto path = dir.path() / "cut.edl";
    std::ofstream(path) << "TITLE: T\nFCM: NON-DROP FRAME\n\n"
                           "001  A001 V C 10:00:00:00 10:00:01:00 01:00:00:00 01:00:01:00\n"
                           "002  A002 V C 10:00:00:00 10:00:01:00 01:00:01:00 01:00:02:00\n";
    const SourceRead read = read_source_events(path);
    ASSERT_EQ(read.frames.size(), 2u);
    // Falls back to default_frame_rate when the EDL gives none; event 2 starts 3601 seconds in.
    const double rate = read.frame_rate.value_or(default_frame_rate);
    EXPECT_EQ(read.frames[1].record_in, 3601 * std::lround(rate));
    EXPECT_EQ(frames_of_event(read, 1), read.frames[1]);

    // A chosen rate reads the labels at that rate; Auto gives back the frames as read.
    SourceRead rated = apply_timeline_rate(read, rate_choice_from_argument("30"));
    // Reread at 30: 01:00:01:00 is 3600*30 + 30 = 108030.
    EXPECT_EQ(rated.frames[1].record_in, 3600 * 30 + 30);
    // nullopt is Auto: rated goes back to the frames as first read.
    reapply_timeline_rate(rated, read, std::nullopt);
    EXPECT_EQ(rated.frames, read.frames);

    // Events put together without their frames have them read when asked for.
    SourceRead by_hand;
    by_hand.events.clips = {Clip{"00:00:01:00", "00:00:02:00", 24.0}};
    // No frames were stored, so the labels are read on demand: one second at 24 is 24.
    EXPECT_EQ(frames_of_event(by_hand, 0).record_in, 24);
}

} // namespace
} // namespace platewise::edit

namespace platewise::edit {
namespace {

TEST(RateSlipNote, SaysWhichEventsFrameAloneIsBeyondTheRate)
{
    SourceRead read;
    read.reader = SourceKind::edl;
    read.frame_rate = 23.976;
    EXPECT_EQ(rate_slip_note(read), std::nullopt); // no slip, nothing to say

    // The event index is zero-based and worded one-based, so 9 becomes event 10.
    read.events.rate_slip = RateSlip{9, 26};
    EXPECT_EQ(rate_slip_note(read), "23.976 \u2014 frame 26 on event 10 alone is beyond it");

    read.frame_rate = 29.97;
    // Drop frame adds DF after the rate in the note.
    read.events.drop_frame = true;
    read.events.rate_slip = RateSlip{0, 41};
    EXPECT_EQ(rate_slip_note(read), "29.97 DF \u2014 frame 41 on event 1 alone is beyond it");

    read.frame_rate.reset(); // a source without a rate has nothing to word
    EXPECT_EQ(rate_slip_note(read), std::nullopt);
}

} // namespace
} // namespace platewise::edit
