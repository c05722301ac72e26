// The pulls of a pairing: source ranges widened by each shot's handles at every rate, drop-frame
// labels across minute boundaries, shots on several events and on two clips, shots without a
// source range, plate names, and the re-pull of what outgrew its handles.
#include "session/pulls.h"

#include <gtest/gtest.h>

namespace platewise::session {
namespace {

using exporting::Pull;

// One event of a made-up cut: its shot, record range and (when reel is given) source range.
struct Event
{
    const char* shot;
    const char* record_in;
    const char* record_out;
    const char* reel = nullptr; // none: the event has no source range
    const char* source_in = "";
    const char* source_out = "";
    const char* clip_name = nullptr;
};

struct Cut
{
    edit::SourceRead source;
    Pairing pairing;
};

// The events in a source at this rate, paired in order with their own shots.
Cut make_cut(const std::vector<Event>& events, double rate = 25.0, bool drop = false)
{
    Cut cut;
    cut.source.reader = edit::SourceKind::edl;
    cut.source.frame_rate = rate;
    cut.source.events.drop_frame = drop;
    std::vector<std::string> names;
    for (const Event& event : events) {
        edit::Clip clip{event.record_in, event.record_out, rate};
        if (event.reel != nullptr) {
            edit::SourceRange& range = clip.source.emplace();
            range.reel = event.reel;
            range.in_tc = event.source_in;
            range.out_tc = event.source_out;
            if (event.clip_name != nullptr) {
                range.clip_name = event.clip_name;
            }
        }
        cut.source.events.clips.push_back(clip);
        names.emplace_back(event.shot);
    }
    static const OrderedMap no_data;
    static const OrderedMapIndex no_handles(no_data);
    static const exporting::MarkerFlags no_flags;
    cut.pairing = make_pairing({cut.source, names, false, no_handles, no_flags, no_data});
    return cut;
}

std::vector<Pull> pulls_of(const Cut& cut, const OrderedMap& handles, PullOptions options = {})
{
    const OrderedMapIndex index(handles);
    return make_pulls(cut.pairing, cut.source, index, options);
}

TEST(MakePulls, WidensEachShotByItsOwnHandlesAtEveryRate)
{
    // The shot plays 10:00:10:00 to 10:00:12:00 (exclusive) at each rate; the labels of the
    // range widened by 0, 8 and 12 frames at the head and at the tail.
    struct Rate
    {
        double rate;
        bool drop;
        long long length;
        const char* start[3]; // head 0, 8, 12
        const char* end[3];   // tail 0, 8, 12
    };
    const Rate rates[] = {
        {23.976,
         false,
         48,
         {"10:00:10:00", "10:00:09:16", "10:00:09:12"},
         {"10:00:12:00", "10:00:12:08", "10:00:12:12"}},
        {24,
         false,
         48,
         {"10:00:10:00", "10:00:09:16", "10:00:09:12"},
         {"10:00:12:00", "10:00:12:08", "10:00:12:12"}},
        {25,
         false,
         50,
         {"10:00:10:00", "10:00:09:17", "10:00:09:13"},
         {"10:00:12:00", "10:00:12:08", "10:00:12:12"}},
        // A tenth minute keeps every label; ";" marks the counting.
        {29.97,
         true,
         60,
         {"10:00:10;00", "10:00:09;22", "10:00:09;18"},
         {"10:00:12;00", "10:00:12;08", "10:00:12;12"}},
        {59.94,
         true,
         120,
         {"10:00:10;00", "10:00:09;52", "10:00:09;48"},
         {"10:00:12;00", "10:00:12;08", "10:00:12;12"}},
    };
    // One shot per handle text, each with its own handles, in one cut.
    struct Handle
    {
        const char* shot;
        const char* text; // nullptr: the list gives none
        int head;         // index into start/end: 0, 8, 12 frames
        int tail;
        bool noted;
    };
    const Handle handle_cases[] = {
        {"s_none", nullptr, 0, 0, true}, // no entry: no handles, said in the notes
        {"s_0", "0", 0, 0, false},       {"s_8", "8", 1, 1, false},
        {"s_12", "12+12", 2, 2, false},  {"s_uneven", "l8 r12", 1, 2, false},
    };
    constexpr long long frames_of[] = {0, 8, 12};
    for (const Rate& rate : rates) {
        SCOPED_TRACE(rate.rate);
        std::vector<Event> events;
        OrderedMap handles;
        const char* record[] = {"01:00:00:00", "01:00:02:00", "01:00:04:00",
                                "01:00:06:00", "01:00:08:00", "01:00:10:00"};
        for (std::size_t i = 0; i < std::size(handle_cases); ++i) {
            const Handle& handle = handle_cases[i];
            events.push_back(
                {handle.shot, record[i], record[i + 1], "A001", "10:00:10:00", "10:00:12:00"});
            if (handle.text != nullptr) {
                handles.emplace_back(handle.shot, handle.text);
            }
        }
        const std::vector<Pull> pulls = pulls_of(make_cut(events, rate.rate, rate.drop), handles);
        ASSERT_EQ(pulls.size(), std::size(handle_cases));
        for (std::size_t i = 0; i < pulls.size(); ++i) {
            const Handle& handle = handle_cases[i];
            const Pull& pull = pulls[i];
            SCOPED_TRACE(handle.shot);
            const long long head = frames_of[handle.head];
            const long long tail = frames_of[handle.tail];
            EXPECT_EQ(pull.source_in, rate.start[handle.head]);
            EXPECT_EQ(pull.source_out, rate.end[handle.tail]);
            EXPECT_EQ(pull.head, head);
            EXPECT_EQ(pull.tail, tail);
            EXPECT_EQ(pull.first_frame, 1001);
            EXPECT_EQ(pull.cut_in, 1001 + head);
            EXPECT_EQ(pull.cut_out, 1001 + head + rate.length - 1);
            EXPECT_EQ(pull.last_frame, 1001 + head + rate.length - 1 + tail);
            EXPECT_EQ(pull.drop_frame, rate.drop);
            EXPECT_EQ(pull.plate, std::string(handle.shot) + "_PL01_v001");
            EXPECT_EQ(pull.reel, "A001");
            const bool noted = std::find(pull.notes.begin(), pull.notes.end(),
                                         pull_no_handles_note) != pull.notes.end();
            EXPECT_EQ(noted, handle.noted);
        }
    }
}

TEST(MakePulls, DropFrameRangesSkipTheLabelsThatDoNotExist)
{
    struct Case
    {
        const char* what;
        double rate;
        const char* handles;
        const char* source_in;
        const char* source_out;
        const char* start;
        const char* end;
        long long length;
    };
    const Case cases[] = {
        // 10:01:00;00 and ;01 do not exist: eight frames before ;02 is 10:00:59;22.
        {"head across a minute", 29.97, "8", "10:01:00:02", "10:01:01:00", "10:00:59;22",
         "10:01:01;08", 28},
        // Twelve after 10:00:59;28 passes over the two missing labels.
        {"tail across a minute", 29.97, "12", "10:00:59:00", "10:00:59:28", "10:00:58;18",
         "10:01:00;12", 28},
        // A tenth minute keeps ;00 and ;01.
        {"across ten minutes", 29.97, "8", "10:09:59:20", "10:10:00:04", "10:09:59;12",
         "10:10:00;12", 14},
        // The range itself crosses a minute: 10:00:59;29 to 10:01:00;02 is one frame.
        {"range across a minute", 29.97, "0", "10:00:59:28", "10:01:00:04", "10:00:59;28",
         "10:01:00;04", 4},
        // At 59.94 four labels go: 10:01:00;00 to ;03.
        {"59.94 head across a minute", 59.94, "8", "10:01:00:04", "10:01:00:10", "10:00:59;52",
         "10:01:00;18", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Cut cut =
            make_cut({{"a_010", "01:00:00:00", "01:00:01:00", "A001", c.source_in, c.source_out}},
                     c.rate, true);
        const std::vector<Pull> pulls = pulls_of(cut, {{"a_010", c.handles}});
        ASSERT_EQ(pulls.size(), 1u);
        EXPECT_EQ(pulls[0].source_in, c.start);
        EXPECT_EQ(pulls[0].source_out, c.end);
        EXPECT_EQ(pulls[0].cut_out - pulls[0].cut_in + 1, c.length);
    }
}

TEST(MakePulls, OneClipSpansItsEventsAndTwoClipsMakeTwoPlates)
{
    // Two events of one clip, the later one earlier in the source: earliest in to latest out.
    const Cut one_clip = make_cut({
        {"a_010", "01:00:00:00", "01:00:01:00", "A001", "10:00:11:10", "10:00:12:10", "A001C003"},
        {"b_020", "01:00:01:00", "01:00:02:00", "B001", "20:00:00:00", "20:00:01:00"},
        {"a_010", "01:00:02:00", "01:00:03:00", "A001", "10:00:10:00", "10:00:11:00", "A001C003"},
    });
    std::vector<Pull> pulls = pulls_of(one_clip, {{"a_010", "8"}});
    ASSERT_EQ(pulls.size(), 2u);
    EXPECT_EQ(pulls[0].shot, "a_010");
    EXPECT_EQ(pulls[0].clip, "A001C003");
    EXPECT_EQ(pulls[0].source_in, "10:00:09:17");
    EXPECT_EQ(pulls[0].source_out, "10:00:12:18");
    EXPECT_EQ(pulls[0].cut_out, 1001 + 8 + 60 - 1);
    EXPECT_EQ(pulls[1].shot, "b_020");

    // The same shot on two clips: one plate per clip in cut order, each numbered from 1001.
    const Cut two_clips = make_cut({
        {"a_010", "01:00:00:00", "01:00:01:00", "A002", "11:00:00:00", "11:00:01:00", "A002C001"},
        {"a_010", "01:00:01:00", "01:00:02:00", "A001", "10:00:10:00", "10:00:12:00", "A001C003"},
    });
    pulls = pulls_of(two_clips, {{"a_010", "8"}});
    ASSERT_EQ(pulls.size(), 2u);
    EXPECT_EQ(pulls[0].plate, "a_010_PL01_v001");
    EXPECT_EQ(pulls[0].clip, "A002C001");
    EXPECT_EQ(pulls[0].source_in, "10:59:59:17");
    EXPECT_EQ(pulls[1].plate, "a_010_PL02_v001");
    EXPECT_EQ(pulls[1].clip, "A001C003");
    EXPECT_EQ(pulls[1].source_in, "10:00:09:17");
    EXPECT_EQ(pulls[1].first_frame, 1001);
    EXPECT_EQ(pulls[1].last_frame, 1001 + 8 + 50 + 8 - 1);
    EXPECT_EQ(pulls[0].notes, std::vector<std::string>{"shot plays 2 clips: plate 1 of 2"});
    EXPECT_EQ(pulls[1].notes, std::vector<std::string>{"shot plays 2 clips: plate 2 of 2"});
}

TEST(MakePulls, ShotsWithoutARangeTheLabelsCanHoldAreNotedNotCut)
{
    const Cut cut = make_cut({
        {"a_010", "01:00:00:00", "01:00:02:00"}, // no source range
        {"b_020", "01:00:02:00", "01:00:03:00", "B001", "00:00:00:04", "00:00:01:00"},
        {"c_030", "01:00:03:00", "01:00:04:00", "C001", "23:59:59:00", "23:59:59:20"},
    });
    const std::vector<Pull> pulls =
        pulls_of(cut, {{"a_010", "8"}, {"b_020", "8"}, {"c_030", "8"}}, {2001, "{shot}-{plate}"});
    ASSERT_EQ(pulls.size(), 3u);
    EXPECT_EQ(pulls[0].source_in, std::nullopt);
    EXPECT_EQ(pulls[0].reel, std::nullopt);
    EXPECT_EQ(pulls[0].notes, std::vector<std::string>{"no source range"});
    // The frame numbers follow the cut's length all the same.
    EXPECT_EQ(pulls[0].cut_in, 2009);
    EXPECT_EQ(pulls[0].cut_out, 2009 + 50 - 1);
    EXPECT_EQ(pulls[0].plate, "a_010-01");
    // Eight frames before 00:00:00:04 and past 23:59:59:24 are not labels of the day.
    for (const Pull* pull : {&pulls[1], &pulls[2]}) {
        SCOPED_TRACE(pull->shot);
        EXPECT_EQ(pull->source_in, std::nullopt);
        ASSERT_EQ(pull->notes.size(), 1u);
        EXPECT_TRUE(pull->notes[0].starts_with("source range with handles beyond"));
    }
    EXPECT_EQ(pulls[2].source_out, std::nullopt);
}

TEST(SelectRepulls, KeepsWhatNeedsAPullWithItsReasonAndNextVersion)
{
    const Cut old_cut = make_cut({
        {"a_010", "01:00:00:00", "01:00:02:00", "A001", "10:00:10:00", "10:00:12:00", "A001C003"},
        {"b_020", "01:00:02:00", "01:00:04:00", "B001", "20:00:10:00", "20:00:12:00", "B001C001"},
        {"c_030", "01:00:04:00", "01:00:06:00", "C001", "05:00:10:00", "05:00:12:00", "C001C001"},
        {"d_040", "01:00:06:00", "01:00:08:00", "D001", "06:00:10:00", "06:00:12:00", "D001C001"},
    });
    const Cut new_cut = make_cut({
        // 20 frames more at the head, 8 of them inside the handles.
        {"a_010", "01:00:00:00", "01:00:02:20", "A001", "10:00:09:05", "10:00:12:00", "A001C003"},
        // Another take.
        {"b_020", "01:00:02:20", "01:00:04:20", "B002", "21:00:10:00", "21:00:12:00", "B002C004"},
        // Trimmed inside its handles: not pulled again.
        {"c_030", "01:00:04:20", "01:00:06:16", "C001", "05:00:10:00", "05:00:11:21", "C001C001"},
        // Three frames past the tail handle, and the list says v003 was the last.
        {"d_040", "01:00:06:16", "01:00:08:24", "D001", "06:00:10:00", "06:00:12:08", "D001C001"},
        {"e_050", "01:00:08:24", "01:00:09:24", "E001", "07:00:00:00", "07:00:01:00", "E001C001"},
    });
    const OrderedMap handles = {
        {"a_010", "8"}, {"b_020", "8"}, {"c_030", "8"}, {"d_040", "l8 r5"}, {"e_050", "8"}};
    const OrderedMapIndex index(handles);
    const ChangeList changes =
        compare_cuts({old_cut.pairing, old_cut.source}, {new_cut.pairing, new_cut.source}, index);
    const OrderedMap versions = {{"d_040", "v003"}};
    const OrderedMapIndex version_index(versions);
    const std::vector<Pull> pulls = select_repulls(
        make_pulls(new_cut.pairing, new_cut.source, index), changes, {}, &version_index);
    struct Expected
    {
        const char* plate;
        const char* reason;
        const char* source_in;
    };
    const Expected expected[] = {
        {"a_010_PL01_v002", "head short 12", "10:00:08:22"}, // the whole new range
        {"b_020_PL01_v002", "other clip", "21:00:09:17"},
        {"d_040_PL01_v004", "tail short 3", "06:00:09:17"},
        {"e_050_PL01_v001", "new", "06:59:59:17"},
    };
    ASSERT_EQ(pulls.size(), std::size(expected));
    for (std::size_t i = 0; i < pulls.size(); ++i) {
        SCOPED_TRACE(expected[i].plate);
        EXPECT_EQ(pulls[i].plate, expected[i].plate);
        EXPECT_EQ(pulls[i].reason, expected[i].reason);
        EXPECT_EQ(pulls[i].source_in, expected[i].source_in);
    }
}

TEST(PlateName, FillsItsPlaceholders)
{
    EXPECT_EQ(plate_name(default_plate_pattern, "ABC_010", 2, 3), "ABC_010_PL02_v003");
    EXPECT_EQ(plate_name("{shot}.{version}.{other}", "A", 1, 12), "A.012.{other}");
    EXPECT_EQ(plate_name("{shot", "A", 1, 1), "{shot");
}

} // namespace
} // namespace platewise::session
