// The texts the AAF reader keeps for each picture event, where a shot code may stand: the
// comments of the composition's markers, placed by their position, and the clip names.
#include "edit/aaf/aaf_reader.h"
#include "tests/edit/aaf/aaf_fixture.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

namespace platewise::edit {
namespace {

using namespace aaf::testing;
namespace class_ids = aaf::class_ids;
namespace pids = aaf::pids;
namespace forms = aaf::forms;

// "loc 01:00:04:20: text" or "clip: name".
std::vector<std::vector<std::string>> texts_of(const AafReadResult& result)
{
    std::vector<std::vector<std::string>> all;
    for (const Clip& clip : result.events.clips) {
        std::vector<std::string> texts;
        for (const CodeText& code : clip.codes) {
            std::string text = to_string(code.kind);
            if (!code.timecode.empty()) {
                text += " " + code.timecode;
            }
            texts.push_back(text + ": " + code.text);
        }
        all.push_back(texts);
    }
    return all;
}

Node master_mob(std::uint8_t id, const std::string& name)
{
    const aaf::MobId mob = mob_id(id);
    std::vector<Node> children;
    std::vector<Prop> props = {{pids::mob_id, forms::data, Bytes(mob.begin(), mob.end())},
                               {pids::mob_name, forms::data, utf16z(name)}};
    props.push_back(vector_of(pids::mob_slots, "Slots-4403", {}, children));
    return object("", class_ids::master_mob, props, std::move(children));
}

// A picture clip whose media is the master mob `mob` (0: none).
Node clip_of(std::int64_t length, std::uint8_t mob)
{
    const aaf::MobId id = mob == 0 ? aaf::MobId{} : mob_id(mob);
    return object("", class_ids::source_clip,
                  {{pids::data_definition, forms::weak_ref, picture_def()},
                   {pids::length, forms::data, le64(length)},
                   {pids::source_id, forms::data, Bytes(id.begin(), id.end())},
                   {0x1102, forms::data, le32(1)}});
}

// A marker; an empty comment writes none. `position_bytes` other than 8 make it unreadable.
Node marker(std::int64_t position, const std::string& comment, std::size_t position_bytes = 8)
{
    Bytes at = le64(position);
    at.resize(position_bytes);
    std::vector<Prop> props = {{pids::data_definition, forms::weak_ref, timecode_def()},
                               {pids::event_position, forms::data, at}};
    if (!comment.empty()) {
        props.push_back({pids::event_comment, forms::data, utf16z(comment)});
    }
    return object("", class_ids::descriptive_marker, props);
}

Node event_slot(std::uint32_t slot_id, aaf::Rational rate, std::vector<Node> markers)
{
    Node segment = sequence(timecode_def(), std::move(markers));
    segment.name = "Segment-4803";
    std::vector<Node> children;
    children.push_back(std::move(segment));
    return object("", class_ids::event_mob_slot,
                  {{pids::event_edit_rate, forms::data, rational(rate.numerator, rate.denominator)},
                   strong_ref(pids::slot_segment, "Segment-4803"),
                   {pids::slot_id, forms::data, le32(slot_id)}},
                  std::move(children));
}

TEST(AafCodeTexts, MarkersByPositionAndClipNames)
{
    std::vector<Node> picture;
    picture.push_back(filler(100));
    picture.push_back(clip_of(50, 2)); // 01:00:04:00 to 01:00:06:00
    picture.push_back(filler(25));
    picture.push_back(clip_of(75, 0)); // 01:00:07:00 to 01:00:10:00, no master mob
    std::vector<Node> markers;
    markers.push_back(marker(120, "  ABC_010_0020 comp "));
    markers.push_back(marker(10, "before every clip: passed over"));
    markers.push_back(marker(180, "second clip"));
    markers.push_back(marker(130, "")); // no comment
    markers.push_back(marker(130, "unreadable", 4));
    std::vector<Node> doubled;
    doubled.push_back(marker(400, "at 50 fps: frame 200")); // counted at the picture's rate
    std::vector<Node> slots;
    slots.push_back(timeline_slot(1, {25, 1}, sequence(picture_def(), std::move(picture))));
    slots.push_back(timeline_slot(2, {25, 1}, timecode(90000, 25, false)));
    slots.push_back(event_slot(3, {25, 1}, std::move(markers)));
    slots.push_back(event_slot(4, {50, 1}, std::move(doubled)));
    std::vector<Node> mobs;
    mobs.push_back(composition(1, std::move(slots)));
    mobs.push_back(master_mob(2, "ABC_010_0010_v003.mov"));

    platewise::testing::TempDir dir;
    write_file(dir.path() / "codes.aaf", write_compound_file(aaf_file(std::move(mobs))));
    const AafReadResult result = read_aaf_events(dir.path() / "codes.aaf");
    const std::vector<std::vector<std::string>> expected = {
        {"loc 01:00:04:20: ABC_010_0020 comp", "clip: ABC_010_0010_v003.mov"},
        {"loc 01:00:07:05: second clip", "loc 01:00:08:00: at 50 fps: frame 200"},
    };
    EXPECT_EQ(texts_of(result), expected);
}

// What the shared samples with markers hold, read by this reader.
TEST(AafCodeTexts, SamplesWithMarkers)
{
    PW_REQUIRE_TESTDATA();
    const std::filesystem::path aaf = testdata / "aaf";

    // One clip of Media Composer's test media with one marker on it.
    const AafReadResult bad_track = read_aaf_events(aaf / "bad_marker_track_from_avid.aaf");
    ASSERT_EQ(bad_track.events.clips.size(), 1u);
    const std::vector<CodeText>& one = bad_track.events.clips[0].codes;
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].kind, CodeKind::loc);
    EXPECT_TRUE(one[0].text.starts_with("Marker on Track 3!"));
    EXPECT_EQ(one[1].kind, CodeKind::clip);
    EXPECT_EQ(one[1].text, "earth720");

    // Markers numbered by their frame in the clip they were set on; transitions make the clips
    // overlap, and a marker goes to the first clip in order that holds it. Markers in the
    // fillers between clips (the one at the very start among them) belong to no clip.
    const AafReadResult transitions =
        read_aaf_events(aaf / "multiple-markers-over-transitions.aaf");
    ASSERT_GE(transitions.events.clips.size(), 2u);
    const auto texts = texts_of(transitions);
    ASSERT_FALSE(texts[0].empty());
    EXPECT_EQ(texts[0].front(), "loc 01:00:00:06: 0");
    EXPECT_EQ(texts[0].back(), "clip: mk020_0240.mov");
    EXPECT_EQ(texts[1].back(), "clip: mk020_0260.mov");
    std::size_t placed = 0;
    for (const auto& clip : texts) {
        for (const std::string& text : clip) {
            placed += text.starts_with("loc ") ? 1 : 0;
        }
    }
    EXPECT_EQ(placed, 42u); // of 59 markers: 17 sit in fillers

    // No top-level composition: no events, so nothing for its marker to belong to.
    EXPECT_TRUE(read_aaf_events(aaf / "marker-over-audio.aaf").events.clips.empty());
}

} // namespace
} // namespace platewise::edit
