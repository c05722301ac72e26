// The reader's rules on small compositions made for the purpose, and its pure helpers.
#include "edit/aaf/aaf_reader.h"

#include "edit/timeline_rate.h"
#include "tests/edit/aaf/aaf_fixture.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

namespace platewise::edit {
namespace {

using namespace aaf::testing;
namespace class_ids = aaf::class_ids;
namespace pids = aaf::pids;
namespace forms = aaf::forms;

// Each Fixture owns a temporary directory, and read always writes the same fixture.aaf in it, so a
// second read on one Fixture replaces the first file. The tests make a fresh Fixture for each
// case.
struct Fixture
{
    platewise::testing::TempDir dir;

    // Round trip: libgsf serialises the tree, the bytes go to disk, and read_aaf_events parses
    // them. ranges defaults to skip, so source ranges are followed only when a test asks for them.
    AafReadResult read(const Node& root,
                       unsigned sector_size = 4096,
                       SourceRanges ranges = SourceRanges::skip)
    {
        const auto path = dir.path() / "fixture.aaf";
        write_file(path, write_compound_file(root, sector_size));
        return read_aaf_events(path, ranges);
    }
};

// Flattens the result to (in, out) label pairs in the reader's clip order, which is what most
// expectations compare.
std::vector<std::pair<std::string, std::string>> timecodes(const AafReadResult& result)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const Clip& clip : result.events.clips) {
        out.emplace_back(clip.in_tc, clip.out_tc);
    }
    return out;
}

using Spans = std::vector<std::pair<std::string, std::string>>;

// One picture track: a Sequence tagged with the picture definition, inside a timeline slot of 25/1
// unless another rate is given.
Node picture_slot(std::uint32_t id, std::vector<Node> components, aaf::Rational rate = {25, 1})
{
    return timeline_slot(id, rate, sequence(picture_def(), std::move(components)));
}

// The slot's edit rate is fps/1, matching the Timecode's own fps.
Node timecode_slot(std::uint32_t id, std::int64_t start, std::uint16_t fps = 25, bool drop = false)
{
    return timeline_slot(id, {fps, 1}, timecode(start, fps, drop));
}

TEST(AafReader, PlacesPictureClipsOnTheStartTimecode)
{
    // Both sector sizes run the same composition, so the reader is checked on small- and
    // large-sector files alike.
    for (const unsigned sector_size : {512u, 4096u}) {
        SCOPED_TRACE(sector_size);
        std::vector<Node> slots;
        slots.push_back(picture_slot(1, [] {
            std::vector<Node> c;
            c.push_back(filler(100));
            c.push_back(source_clip(50));
            c.push_back(filler(25));
            c.push_back(source_clip(75));
            return c;
        }()));
        // Start 90000 at 25 fps is 3600 s, 01:00:00:00. The first clip starts after the 100-frame
        // filler, at 4 s, and ends at frame 150, 6 s. The second starts at 150 + 25 = 175, 7 s,
        // and ends at 250, 10 s.
        slots.push_back(timecode_slot(2, 90000));
        std::vector<Node> mobs;
        mobs.push_back(composition(1, std::move(slots)));
        Fixture f;
        const AafReadResult result = f.read(aaf_file(std::move(mobs)), sector_size);
        EXPECT_EQ(timecodes(result),
                  (Spans{{"01:00:04:00", "01:00:06:00"}, {"01:00:07:00", "01:00:10:00"}}));
        EXPECT_EQ(result.frame_rate, 25.0);
        // The timecode slot was written non-drop, and no other mob carries a flag.
        EXPECT_FALSE(result.events.drop_frame);
        for (const Clip& clip : result.events.clips) {
            EXPECT_EQ(clip.frame_rate, 25.0);
        }
    }
}

TEST(AafReader, WalksComponentsByTheirRules)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<std::int64_t>> tracks; // >0 clip, <0 filler, 0 zero-length clip
        Spans expected;
    };
    // In the first case, track 1's clips span frames 0-10 and 10-30 (30 frames is 1 s 5 f). Track
    // 2's clip spans 10-15 after a 10-frame filler and sorts after track 1's clip of the same
    // start. With no timecode track, labels count from 00:00:00:00. In the second case the
    // zero-length clip at frame 25 is kept with equal in and out labels.
    const Case cases[] = {
        // clips of a later track that start on the same frame come after the earlier track's
        {"two tracks merge by start",
         {{10, 20}, {-10, 5}},
         {{"00:00:00:00", "00:00:00:10"},
          {"00:00:00:10", "00:00:01:05"},
          {"00:00:00:10", "00:00:00:15"}}},
        {"zero-length clip",
         {{-25, 0, 25}},
         {{"00:00:01:00", "00:00:01:00"}, {"00:00:01:00", "00:00:02:00"}}},
        {"fillers only", {{-25, -50}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Node> slots;
        std::uint32_t id = 1;
        for (const auto& track : c.tracks) {
            std::vector<Node> components;
            for (const std::int64_t n : track) {
                // Negative n makes a filler of -n frames. Zero and positive n make source clips,
                // so 0 gives a zero-length clip.
                components.push_back(n < 0 ? filler(-n) : source_clip(n));
            }
            // Each track becomes its own picture slot, with ids counting up from 1.
            slots.push_back(picture_slot(id++, std::move(components)));
        }
        std::vector<Node> mobs;
        mobs.push_back(composition(1, std::move(slots)));
        Fixture f;
        EXPECT_EQ(timecodes(f.read(aaf_file(std::move(mobs)))), c.expected);
    }
}

TEST(AafReader, TransitionsOverlapTheirNeighbours)
{
    struct Part
    {
        char kind; // 'C' clip, 'F' filler, 'T' transition
        std::int64_t length;
    };
    struct Case
    {
        const char* what;
        std::vector<Part> track;
        Spans expected;
    };
    // Worked third case: the first clip spans 0-100. The 10-frame transition pulls the next clip
    // back to 90-140 (3 s 15 f to 5 s 15 f). The 20-frame transition pulls the third to 120-150 (4
    // s 20 f to 6 s). The filler then advances to 160, so the last clip spans 160-165. In the fade
    // case the filler ends at 50 and the clip is pulled back to 40, 1 s 15 f, while the filler
    // itself yields no entry.
    const Case cases[] = {
        // The clip after a 10-frame dissolve starts 10 frames before the first one ends.
        {"a dissolve between two clips",
         {{'C', 100}, {'T', 10}, {'C', 50}},
         {{"00:00:00:00", "00:00:04:00"}, {"00:00:03:15", "00:00:05:15"}}},
        {"a fade in from a filler",
         {{'F', 50}, {'T', 10}, {'C', 50}},
         {{"00:00:01:15", "00:00:03:15"}}},
        {"every later clip moves back by each transition",
         {{'C', 100}, {'T', 10}, {'C', 50}, {'T', 20}, {'C', 30}, {'F', 10}, {'C', 5}},
         {{"00:00:00:00", "00:00:04:00"},
          {"00:00:03:15", "00:00:05:15"},
          {"00:00:04:20", "00:00:06:00"},
          {"00:00:06:10", "00:00:06:15"}}},
        {"a zero-length transition moves nothing",
         {{'C', 100}, {'T', 0}, {'C', 50}},
         {{"00:00:00:00", "00:00:04:00"}, {"00:00:04:00", "00:00:06:00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Node> components;
        for (const Part& part : c.track) {
            // 'C' and 'F' map to clip and filler; any other kind letter makes a transition.
            components.push_back(part.kind == 'C'   ? source_clip(part.length)
                                 : part.kind == 'F' ? filler(part.length)
                                                    : transition(part.length));
        }
        std::vector<Node> slots;
        slots.push_back(picture_slot(1, std::move(components)));
        std::vector<Node> mobs;
        mobs.push_back(composition(1, std::move(slots)));
        Fixture f;
        EXPECT_EQ(timecodes(f.read(aaf_file(std::move(mobs)))), c.expected);
    }
}

TEST(AafReader, SkipsWhatIsNotAPictureSequence)
{
    std::vector<Node> slots;
    // A lone source clip is no Sequence: no clips.
    slots.push_back(timeline_slot(1, {25, 1}, source_clip(50)));
    // Sound gives no clips and no rate.
    std::vector<Node> sound;
    sound.push_back(source_clip(50, sound_def()));
    // The sound slot runs at 48000/1 with a sound-tagged Sequence, so neither its clip nor its
    // rate may show up in the result.
    slots.push_back(timeline_slot(2, {48000, 1}, sequence(sound_def(), std::move(sound))));
    std::vector<Node> mobs;
    mobs.push_back(composition(1, std::move(slots)));
    Fixture f;
    const AafReadResult result = f.read(aaf_file(std::move(mobs)));
    EXPECT_TRUE(result.events.clips.empty());
    EXPECT_EQ(result.frame_rate, 25.0);
}

TEST(AafReader, UsesTheFirstTopLevelCompositionOnly)
{
    std::vector<Node> mobs;
    std::vector<Node> lower;
    lower.push_back(picture_slot(1, [] {
        std::vector<Node> c;
        c.push_back(source_clip(10));
        return c;
    }()));
    // Mob 1 holds a 10-frame clip but is not top-level, so it is passed over although listed
    // first. Mobs 2 and 3 are both top-level.
    mobs.push_back(composition(1, std::move(lower), /*top_level=*/false));
    for (std::uint8_t id : {2, 3}) {
        std::vector<Node> slots;
        slots.push_back(picture_slot(1, [&] {
            std::vector<Node> c;
            // id * 10 gives 20 and 30 frames, so the expected 00:00:00:20 identifies mob 2 as the
            // chosen composition.
            c.push_back(source_clip(id * 10));
            return c;
        }()));
        mobs.push_back(composition(id, std::move(slots)));
    }
    Fixture f;
    // The fixture's Mobs index lists mobs in the order given while their local keys run
    // backwards, so this also shows that index order decides.
    EXPECT_EQ(timecodes(f.read(aaf_file(std::move(mobs)))),
              (Spans{{"00:00:00:00", "00:00:00:20"}}));
}

TEST(AafReader, NoTopLevelCompositionGivesNoRateAndNoClips)
{
    std::vector<Node> slots;
    slots.push_back(timecode_slot(1, 0, 30, true));
    std::vector<Node> mobs;
    mobs.push_back(composition(1, std::move(slots), /*top_level=*/false));
    Fixture f;
    const AafReadResult result = f.read(aaf_file(std::move(mobs)));
    // An empty optional here, whereas vote_frame_rate over no values gives 25: without a top-level
    // composition no rate is produced at all.
    EXPECT_FALSE(result.frame_rate.has_value());
    EXPECT_TRUE(result.events.clips.empty());
    EXPECT_TRUE(result.events.drop_frame); // the scan covers every mob
}

TEST(AafReader, TheCompositionsOwnTimecodeGivesTheDropFrameFlagAndTheLabels)
{
    // A 29.97 composition starting at 01:00:00:00 in drop-frame labels (frame 107892), with one
    // clip a minute long, followed by a source mob whose timecode says the opposite.
    const auto read = [](bool composition_drop, bool nested, bool other_drop) {
        std::vector<Node> slots;
        slots.push_back(picture_slot(1,
                                     [] {
                                         std::vector<Node> c;
                                         c.push_back(source_clip(1800));
                                         return c;
                                     }(),
                                     {30000, 1001}));
        // In non-drop labels 107892 frames at 30 is 3596.4 s, 00:59:56:12, the second case's in
        // label. The 1800-frame clip ends 60 s later in non-drop, at 01:00:56:12, but at
        // 01:01:00:02 in drop-frame, since minute 01 skips labels 00 and 01.
        Node tc = timecode(107892, 30, composition_drop);
        // Wrapping the Timecode in a timecode-tagged Sequence checks that the composition's start
        // is found one level down too.
        if (nested) {
            std::vector<Node> inner;
            inner.push_back(std::move(tc));
            tc = sequence(timecode_def(), std::move(inner));
        }
        slots.push_back(timeline_slot(2, {30000, 1001}, std::move(tc)));
        std::vector<Node> mobs;
        mobs.push_back(composition(1, std::move(slots)));
        std::vector<Node> source;
        source.push_back(timecode_slot(1, 0, 30, other_drop));
        // Mob 2 is not top-level and comes after the composition; its opposite flag must not
        // override the composition's own.
        mobs.push_back(composition(2, std::move(source), /*top_level=*/false));
        Fixture f;
        return f.read(aaf_file(std::move(mobs)));
    };
    struct Case
    {
        const char* what;
        bool composition_drop;
        bool nested;
        bool other_drop;
        bool expected_drop;
        Spans expected;
    };
    const Case cases[] = {
        {"drop-frame composition, non-drop source mob listed later",
         true,
         false,
         false,
         true,
         {{"01:00:00:00", "01:01:00:02"}}},
        {"non-drop composition, drop-frame source mob listed later",
         false,
         false,
         true,
         false,
         {{"00:59:56:12", "01:00:56:12"}}},
        {"the composition's Timecode inside a Sequence counts",
         true,
         true,
         false,
         true,
         {{"01:00:00:00", "01:01:00:02"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AafReadResult result = read(c.composition_drop, c.nested, c.other_drop);
        EXPECT_EQ(result.events.drop_frame, c.expected_drop);
        // Every case uses 30000/1001 on the picture slot, hence 29.97.
        EXPECT_EQ(result.frame_rate, 29.97);
        EXPECT_EQ(timecodes(result), c.expected);
    }
}

TEST(AafReader, ACompositionWithoutTimecodeTakesTheFlagOfTheLastMob)
{
    std::vector<Node> slots;
    slots.push_back(picture_slot(1,
                                 [] {
                                     std::vector<Node> c;
                                     c.push_back(source_clip(1800));
                                     return c;
                                 }(),
                                 {30000, 1001}));
    std::vector<Node> mobs;
    mobs.push_back(composition(1, std::move(slots)));
    for (std::uint8_t id : {2, 3}) {
        std::vector<Node> source;
        // Mob 2 is non-drop and mob 3 drop-frame. With no timecode in the composition, the last
        // mob carrying a flag, mob 3, decides. The 1800-frame clip from 00:00:00:00 then ends on
        // the drop-frame label 00:01:00:02.
        source.push_back(timecode_slot(1, 0, 30, /*drop=*/id == 3));
        mobs.push_back(composition(id, std::move(source), /*top_level=*/false));
    }
    Fixture f;
    const AafReadResult result = f.read(aaf_file(std::move(mobs)));
    EXPECT_TRUE(result.events.drop_frame);
    EXPECT_EQ(timecodes(result), (Spans{{"00:00:00:00", "00:01:00:02"}}));
}

TEST(AafReader, ACompositionTimecodeThatCannotBeReadLeavesTheFlagToTheScan)
{
    // A Drop flag two bytes long cannot be read. The scan then decides: the source mob listed
    // first says drop-frame, and the scan stops at the composition's broken flag.
    std::vector<Node> source;
    source.push_back(timecode_slot(1, 0, 30, true));
    std::vector<Node> mobs;
    mobs.push_back(composition(2, std::move(source), /*top_level=*/false));
    std::vector<Node> slots;
    slots.push_back(picture_slot(1,
                                 [] {
                                     std::vector<Node> c;
                                     c.push_back(source_clip(30));
                                     return c;
                                 }(),
                                 {30000, 1001}));
    // The Drop value is two bytes where timecode() writes one. The other properties match
    // timecode(107892, 30, ...).
    slots.push_back(timeline_slot(2, {30000, 1001},
                                  object("", class_ids::timecode,
                                         {{pids::data_definition, forms::weak_ref, timecode_def()},
                                          {pids::length, forms::data, le64(1000)},
                                          {pids::timecode_start, forms::data, le64(107892)},
                                          {pids::timecode_fps, forms::data, le16(30)},
                                          {pids::timecode_drop, forms::data, Bytes{1, 1}}})));
    mobs.push_back(composition(1, std::move(slots)));
    Fixture f;
    const AafReadResult result = f.read(aaf_file(std::move(mobs)));
    EXPECT_TRUE(result.events.drop_frame);
    // The start 107892 still places the clip, labelled in drop-frame from the scan's flag: 30
    // frames from 01:00:00:00 end at 01:00:01:00.
    EXPECT_EQ(timecodes(result), (Spans{{"01:00:00:00", "01:00:01:00"}}));
}

TEST(AafReader, DropFrameFlagComesFromTheLastMobThatCarriesOne)
{
    std::vector<Node> mobs;
    std::vector<Node> first;
    first.push_back(timecode_slot(1, 0, 30, true));
    mobs.push_back(composition(1, std::move(first), false));
    std::vector<Node> second;
    second.push_back(timecode_slot(1, 0, 30, false));
    mobs.push_back(composition(2, std::move(second), false));
    // A Timecode inside a Sequence does not count.
    std::vector<Node> third;
    std::vector<Node> inner;
    inner.push_back(timecode(0, 30, true));
    third.push_back(timeline_slot(1, {30, 1}, sequence(timecode_def(), std::move(inner))));
    mobs.push_back(composition(3, std::move(third), false));
    Fixture f;
    // Mob 1 is drop-frame and mob 2 non-drop, both as direct slot segments. Mob 3's drop-frame
    // Timecode sits inside a Sequence and is ignored, so mob 2's false is the last that counts.
    EXPECT_FALSE(f.read(aaf_file(std::move(mobs))).events.drop_frame);
}

TEST(AafReader, FindsTheStartInsideSequencesUpToTheNestingBound)
{
    // A composition whose timecode track holds a Timecode at the bottom of `depth` nested
    // Sequences, beside a picture track of one clip.
    const auto read_nested = [](int depth) {
        Node node = timecode(90000, 25, false);
        for (int i = 0; i < depth; ++i) {
            std::vector<Node> inner;
            inner.push_back(std::move(node));
            node = sequence(timecode_def(), std::move(inner));
        }
        std::vector<Node> slots;
        slots.push_back(picture_slot(1, [] {
            std::vector<Node> v;
            v.push_back(source_clip(25));
            return v;
        }()));
        slots.push_back(timeline_slot(2, {25, 1}, std::move(node)));
        std::vector<Node> mobs;
        mobs.push_back(composition(1, std::move(slots)));
        Fixture f;
        // 512-byte sectors: for trees this large libgsf's writer (the fixtures' tool, not the
        // reader under test) names a FAT sector past the end of a 4096-byte-sector file.
        return f.read(aaf_file(std::move(mobs)), 512);
    };
    // At depth 1 and 900 the Timecode's start of 90000 at 25 fps must still be found, giving
    // 01:00:00:00.
    for (const int depth : {1, 900}) {
        SCOPED_TRACE(depth);
        const AafReadResult result = read_nested(depth);
        ASSERT_EQ(result.events.clips.size(), 1u);
        EXPECT_EQ(result.events.clips[0].in_tc, "01:00:00:00");
    }
    // Deeper than any real file: a broken file, not a search that quietly finds nothing.
    try {
        // 1500 levels must throw Error carrying the nesting message. A read that returns records a
        // failure, and any other exception type escapes and fails the test.
        read_nested(1500);
        ADD_FAILURE() << "no failure";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("nest deeper than 1000 levels"), std::string::npos)
            << e.what();
    }
}

TEST(AafReader, DetectsTheRateFromPictureSlotsAndTheirClips)
{
    struct Case
    {
        const char* what;
        std::vector<aaf::Rational> picture_rates;
        double expected;
        std::uint16_t component_fps = 0; // a Timecode component of that FPS in each picture slot
    };
    // Worked: 30000/1001 = 29.97003 gives 29.97, 24000/1001 gives 23.976, and 60000/1001 gives
    // 59.94. {25, 0} is skipped for its zero denominator and 48000/1 for being out of range,
    // leaving the next slot's 24. In the last two cases no picture slot has a usable rate: empty
    // sequences give the vote nothing, hence 25, and a 30-fps Timecode component gives 30.
    const Case cases[] = {
        {"29.97 from 30000/1001", {{30000, 1001}}, 29.97},
        {"23.976 from 24000/1001", {{24000, 1001}}, 23.976},
        {"59.94 from 60000/1001", {{60000, 1001}}, 59.94},
        {"48 is no standard rate", {{48, 1}}, 48.0},
        {"119.88 from 11988/100 stays", {{11988, 100}}, 119.88},
        {"a zero denominator is no edit rate", {{25, 0}, {24, 1}}, 24.0},
        {"out of range is passed over", {{48000, 1}, {24, 1}}, 24.0},
        {"the first picture slot with a rate decides", {{25, 1}, {24, 1}, {24, 1}}, 25.0},
        // No picture slot has an edit rate: the vote over the clips' values decides.
        {"a zero denominator alone leaves the vote", {{25, 0}}, 25.0},
        {"the vote counts a component's rate", {{25, 0}}, 30.0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Node> slots;
        std::uint32_t id = 1;
        for (const aaf::Rational rate : c.picture_rates) {
            std::vector<Node> components;
            // component_fps of 0 leaves the picture sequence empty.
            if (c.component_fps != 0) {
                components.push_back(timecode(0, c.component_fps, false));
            }
            slots.push_back(picture_slot(id++, std::move(components), rate));
        }
        // A sound slot before the picture: its rate never counts.
        slots.insert(slots.begin(), timeline_slot(9, {48000, 1}, sequence(sound_def(), {})));
        std::vector<Node> mobs;
        mobs.push_back(composition(1, std::move(slots)));
        Fixture f;
        EXPECT_EQ(f.read(aaf_file(std::move(mobs))).frame_rate, c.expected);
    }
}

TEST(AafRateVote, ChoosesAndSnaps)
{
    struct Case
    {
        const char* what;
        std::vector<double> values;
        double expected;
    };
    // In "23.976 beats 25", 23.976024 rounds to 23.976, which is 0.024 from 24 against 1 for 25.
    // In "three places", 23.9761 and 23.9764 both round to 23.976, so two votes beat one for 25.
    // 29.98 is 0.01 from 29.97 and snaps, while 24.021 is 0.021 from 24 and stays.
    const Case cases[] = {
        {"none", {}, 25.0},
        {"most frequent", {25, 30, 30}, 30.0},
        {"tie: closest to 24", {25, 24}, 24.0},
        {"tie: 23.976 beats 25", {25, 23.976024}, 23.976},
        {"tie at equal distance: first", {25, 23}, 25.0},
        {"snaps within 0.02", {29.98}, 29.97},
        {"no snap beyond 0.02", {24.021}, 24.021},
        {"three places before counting", {23.9761, 23.9764, 25}, 23.976},
        {"119.88 stays", {119.88}, 119.88},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vote_frame_rate(c.values), c.expected);
    }
}

TEST(AafRateVote, RoundsTheExactBinaryValueHalfToEven)
{
    struct Case
    {
        double x;
        int places;
        double expected;
    };
    // 30000/1001 is 29.970029970..., so six places give 29.970030. 24000/1001 is 23.976023976...,
    // giving 23.976024.
    const Case cases[] = {
        {30000.0 / 1001.0, 6, 29.970030},
        {24000.0 / 1001.0, 6, 23.976024},
        {0.0625, 3, 0.062}, // an exact tie in binary: to even
        {0.1875, 3, 0.188}, // an exact tie: to even
        {2.0005, 3, 2.001}, // 2.0005 is stored just above the tie
        {1.0005, 3, 1.0},   // 1.0005 is stored just below the tie
        {24.0, 3, 24.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(round_decimal(c.x, c.places), c.expected);
    }
}

TEST(AafPictureKind, AcceptsExactlyThePictureNames)
{
    // Six cases pin the accepted set: two spellings and one longer name are accepted, while all
    // capitals, a longer prefix and the empty string are rejected.
    EXPECT_TRUE(is_picture_kind("Picture"));
    EXPECT_TRUE(is_picture_kind("picture"));
    EXPECT_TRUE(is_picture_kind("PictureEssence"));
    EXPECT_FALSE(is_picture_kind("PICTURE"));
    EXPECT_FALSE(is_picture_kind("LegacyPicture"));
    EXPECT_FALSE(is_picture_kind(""));
}

namespace source_ranges {

// A source clip pointing into slot `slot` of mob `mob` (0: the end of a chain), `start` frames in.
Node clip_into(std::int64_t length, std::uint8_t mob, std::uint32_t slot, std::int64_t start)
{
    const aaf::MobId id = mob == 0 ? aaf::MobId{} : mob_id(mob);
    return object("", class_ids::source_clip,
                  {{pids::data_definition, forms::weak_ref, picture_def()},
                   {pids::length, forms::data, le64(length)},
                   {pids::source_id, forms::data, Bytes(id.begin(), id.end())},
                   {pids::source_mob_slot_id, forms::data, le32(slot)},
                   {pids::start_time, forms::data, le64(start)}});
}

// A master or source mob named `name`.
Node named_mob(const aaf::Auid& class_id,
               std::uint8_t id,
               const std::string& name,
               std::vector<Node> slots)
{
    // MobID comes first so that aaf_file can read the set key. No usage code is written, so these
    // mobs are never top-level.
    const aaf::MobId mob = mob_id(id);
    std::vector<Node> children;
    std::vector<Prop> props = {{pids::mob_id, forms::data, Bytes(mob.begin(), mob.end())},
                               {pids::mob_name, forms::data, utf16z(name)}};
    props.push_back(vector_of(pids::mob_slots, "Slots-4403", std::move(slots), children));
    return object("", class_id, props, std::move(children));
}

struct Chain
{
    const char* what;
    // The master mob's slot 1 points into the tape mob this many frames in; the tape mob holds
    // a timecode starting at `tape_start` unless it is negative.
    std::int64_t master_offset;
    std::int64_t tape_start;
    bool master_points_at_itself;                                // a chain that runs in a circle
    std::optional<std::pair<std::string, std::string>> expected; // source in and out
};

// The source frame is tape_start + master_offset + the composition clip's 100: 900000 + 200 + 100
// = 900300 in the main case.
AafReadResult read_chain(const Chain& chain, SourceRanges ranges = SourceRanges::read)
{
    // The composition: 25 fps, starting 01:00:00:00, one clip of 50 frames 100 frames into
    // slot 1 of master mob 2 ("A001C003"), which points into tape mob 3 ("A001").
    std::vector<Node> slots;
    slots.push_back(picture_slot(1, [] {
        std::vector<Node> c;
        c.push_back(clip_into(50, 2, 1, 100));
        return c;
    }()));
    slots.push_back(timecode_slot(2, 90000));
    std::vector<Node> mobs;
    mobs.push_back(composition(1, std::move(slots)));

    std::vector<Node> master_slots;
    master_slots.push_back(picture_slot(1, [&] {
        std::vector<Node> c;
        // master_points_at_itself makes the master's clip point into mob 2 slot 1, that is into
        // itself, so following it never reaches the tape.
        c.push_back(clip_into(1000, chain.master_points_at_itself ? 2 : 3, 1, chain.master_offset));
        return c;
    }()));
    mobs.push_back(named_mob(class_ids::master_mob, 2, "A001C003", std::move(master_slots)));

    std::vector<Node> tape_slots;
    tape_slots.push_back(picture_slot(1, [] {
        std::vector<Node> c;
        // The tape's own picture clip, with mob 0 and slot 0, is the end of the chain.
        c.push_back(clip_into(100000, 0, 0, 0));
        return c;
    }()));
    // Without this slot the tape has no start timecode, and the expected source is empty.
    if (chain.tape_start >= 0) {
        tape_slots.push_back(timecode_slot(2, chain.tape_start));
    }
    mobs.push_back(named_mob(class_ids::source_mob, 3, "A001", std::move(tape_slots)));
    Fixture f;
    return f.read(aaf_file(std::move(mobs)), 4096, ranges);
}

TEST(AafReader, FollowsEachClipToTheTimecodeOfItsSource)
{
    const Chain chains[] = {
        // 10:00:00:00 + 200 + 100 frames, 50 frames long.
        {"master into tape", 200, 900000, false, {{"10:00:12:00", "10:00:14:00"}}},
        {"tape without a timecode", 200, -1, false, std::nullopt},
        {"a chain in a circle ends", 200, 900000, true, std::nullopt},
    };
    for (const Chain& chain : chains) {
        SCOPED_TRACE(chain.what);
        // With SourceRanges::skip, source stays empty even for a chain that would resolve.
        EXPECT_FALSE(read_chain(chain, SourceRanges::skip).events.clips.at(0).source);
        const AafReadResult result = read_chain(chain);
        ASSERT_EQ(result.events.clips.size(), 1u);
        const Clip& clip = result.events.clips[0];
        EXPECT_EQ(clip.in_tc, "01:00:00:00"); // the record side is untouched
        if (!chain.expected) {
            EXPECT_FALSE(clip.source);
            continue;
        }
        ASSERT_TRUE(clip.source);
        EXPECT_EQ(clip.source->reel, "A001");
        EXPECT_EQ(clip.source->clip_name, "A001C003");
        EXPECT_EQ(clip.source->in_tc, chain.expected->first);
        EXPECT_EQ(clip.source->out_tc, chain.expected->second);
        // frames holds tape frame positions: 900300 and 900350 are 300 and 350 frames, 12 s and 14
        // s at 25 fps, past 10:00:00:00.
        EXPECT_EQ(clip.source->frames, (FramePositions{900300, 900350}));
    }
}

TEST(AafReader, AChosenRateRelabelsTheSourceRange)
{
    SourceRead source;
    source.reader = SourceKind::aaf;
    // The expected field is unused here; only the read result feeds the SourceRead.
    AafReadResult read = read_chain({"master into tape", 200, 900000, false, std::nullopt});
    source.events = read.events;
    source.positions = read.positions;
    source.frame_rate = read.frame_rate;
    const SourceRead chosen = apply_timeline_rate(source, timeline_rates[1]); // 24
    ASSERT_TRUE(chosen.events.clips[0].source);
    // Frame 900300 counted at 24 frames a second.
    EXPECT_EQ(chosen.events.clips[0].source->in_tc, "10:25:12:12");
    EXPECT_EQ(chosen.events.clips[0].source->frames, (FramePositions{900300, 900350}));
}

} // namespace source_ranges
} // namespace
} // namespace platewise::edit
