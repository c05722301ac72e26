// The change list between two cuts: every status against the shot's handles, the handle
// notations, shots on several events, clip changes, transitions read from an EDL, record-only
// comparison, the summary line and the CSV file read back.
#include "session/change_list.h"

#include "edit/edl_reader.h"
#include "tests/support/files.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

namespace platewise::session {
namespace {

using edit::Clip;
using edit::SourceRead;

// One event of a made-up cut at 25 fps: the shot it is paired with, its record range and, when
// reel is given, its source range.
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

// A cut and its pairing, paired in order with the events' own shots.
struct Cut
{
    SourceRead source;
    Pairing pairing;
};

// Builds a Cut from made-up events at the given rate. Each event becomes a clip whose record range
// is always set and whose source range exists only when the event names a reel. The events' shot
// names go to make_pairing in the same order, so the n-th shot pairs with the n-th clip.
Cut make_cut(const std::vector<Event>& events, double rate = 25.0)
{
    Cut cut;
    // The source is marked as EDL-read and carries the same rate that each clip gets below.
    cut.source.reader = edit::SourceKind::edl;
    cut.source.frame_rate = rate;
    std::vector<std::string> names;
    for (const Event& event : events) {
        Clip clip{event.record_in, event.record_out, rate};
        if (event.reel != nullptr) {
            // emplace() creates the optional source range in place, so a reel-less event leaves
            // clip.source empty and has only record times, as in the record-only cases.
            edit::SourceRange& range = clip.source.emplace();
            range.reel = event.reel;
            range.in_tc = event.source_in;
            range.out_tc = event.source_out;
            // Without a clip name the range keeps its default name, and the notes then show the
            // reel, as in 'different clip (A001 → B002)'.
            if (event.clip_name != nullptr) {
                range.clip_name = event.clip_name;
            }
        }
        cut.source.events.clips.push_back(clip);
        names.emplace_back(event.shot);
    }
    // These empty inputs are function statics, built once and shared by every call; no_handles is
    // declared after no_data because it is built from it. The pairing step sees no handles, flags
    // or data; handles enter only later, through compare.
    static const OrderedMap no_data;
    static const OrderedMapIndex no_handles(no_data);
    static const exporting::MarkerFlags no_flags;
    cut.pairing = make_pairing({cut.source, names, false, no_handles, no_flags, no_data});
    return cut;
}

// Wraps compare_cuts by indexing the handle entries and passing each cut's pairing together with
// its source; the first argument is the earlier cut.
ChangeList compare(const Cut& old_cut, const Cut& new_cut, const OrderedMap& handles)
{
    const OrderedMapIndex index(handles);
    return compare_cuts({old_cut.pairing, old_cut.source}, {new_cut.pairing, new_cut.source},
                        index);
}

// One case of the table-driven test: both cuts, the handle text for a_010, and every value the
// single result row must show. Head and tail are nullopt where the sources cannot be compared, and
// record_move is in frames.
struct ChangeCase
{
    const char* what;
    std::vector<Event> old_events;
    std::vector<Event> new_events;
    const char* handles; // the handle text of shot a_010; nullptr: no entry
    ChangeStatus status;
    std::optional<long long> head;
    std::optional<long long> tail;
    std::optional<long long> record_move;
    std::vector<std::string> notes;
};

// The shot a_010 on one event, record 01:00:00:00 on, source 10:00:10:00 to 10:00:12:00.
Event a010(const char* record_in = "01:00:00:00",
           const char* record_out = "01:00:02:00",
           const char* source_in = "10:00:10:00",
           const char* source_out = "10:00:12:00",
           const char* reel = "A001")
{
    // Leaving clip_name null makes the reel the name that appears in the notes.
    return {"a_010", record_in, record_out, reel, source_in, source_out, nullptr};
}

// Each case compares one-shot cuts, so one row comes back. At 25 fps, going from source
// 10:00:10:00-10:00:12:00 to 10:00:09:20-10:00:12:03 is 5 frames at the head (25-20) and 3 at the
// tail. The record out grows by their sum, from 02:00 to 02:08, which is trimmed under 8+8. An in
// of 10:00:09:16 is 9 frames, one past the head handle, which gives needs_pull with 'head short
// 1'.
TEST(CompareCuts, JudgesEachShotAgainstItsHandles)
{
    // With '4 x 6' the handles are 4 at the head and 6 at the tail, so a 5-frame head and 10-frame
    // tail are short 1 and 4. Shortening to 10:00:10:05-10:00:11:15 gives -5 and -10, which is
    // trimmed even with no handle entry. Another reel or clip name leaves head and tail empty.
    // Without source ranges only record place counts: 01:00:05:00 less 01:00:00:00 is 125 frames.
    const ChangeCase cases[] = {
        {"same range, same place", {a010()}, {a010()}, "8+8", ChangeStatus::unchanged, 0, 0, 0, {}},
        {"same range one second later",
         {a010()},
         {a010("01:00:01:00", "01:00:03:00")},
         "8+8",
         ChangeStatus::moved,
         0,
         0,
         25,
         {}},
        {"extended 5 at the head and 3 at the tail inside 8+8",
         {a010()},
         {a010("01:00:00:00", "01:00:02:08", "10:00:09:20", "10:00:12:03")},
         "8+8",
         ChangeStatus::trimmed,
         5,
         3,
         0,
         {}},
        {"extended exactly by the handles (the limit is inside)",
         {a010()},
         {a010("01:00:00:00", "01:00:02:16", "10:00:09:17", "10:00:12:08")},
         "8+8",
         ChangeStatus::trimmed,
         8,
         8,
         0,
         {}},
        {"one frame past the head handle",
         {a010()},
         {a010("01:00:00:00", "01:00:02:09", "10:00:09:16", "10:00:12:00")},
         "8+8",
         ChangeStatus::needs_pull,
         9,
         0,
         0,
         {"head short 1"}},
        {"both ends past unequal handles (4 x 6)",
         {a010()},
         {a010("01:00:00:00", "01:00:02:15", "10:00:09:20", "10:00:12:10")},
         "4 x 6",
         ChangeStatus::needs_pull,
         5,
         10,
         0,
         {"head short 1", "tail short 4"}},
        {"shortened at both ends needs no handles",
         {a010()},
         {a010("01:00:00:00", "01:00:01:10", "10:00:10:05", "10:00:11:15")},
         nullptr,
         ChangeStatus::trimmed,
         -5,
         -10,
         0,
         {"no handles"}},
        {"extended by one frame without handles ('-')",
         {a010()},
         {a010("01:00:00:00", "01:00:02:01", "10:00:10:00", "10:00:12:01")},
         "-",
         ChangeStatus::needs_pull,
         0,
         1,
         0,
         {"no handles", "tail short 1"}},
        {"slipped later inside the tail handle (head negative, tail positive)",
         {a010()},
         {a010("01:00:00:00", "01:00:02:00", "10:00:10:06", "10:00:12:06")},
         "l2 r8",
         ChangeStatus::trimmed,
         -6,
         6,
         0,
         {}},
        {"another clip",
         {a010()},
         {a010("01:00:00:00", "01:00:02:00", "10:00:10:00", "10:00:12:00", "B002")},
         "8+8",
         ChangeStatus::needs_pull,
         std::nullopt,
         std::nullopt,
         0,
         {"different clip (A001 \u2192 B002)"}},
        {"another take of the same camera roll",
         {{"a_010", "01:00:00:00", "01:00:02:00", "A001", "10:00:10:00", "10:00:12:00", "c3"}},
         {{"a_010", "01:00:00:00", "01:00:02:00", "A001", "10:00:20:00", "10:00:22:00", "c4"}},
         "8+8",
         ChangeStatus::needs_pull,
         std::nullopt,
         std::nullopt,
         0,
         {"different clip (c3 \u2192 c4)"}},
        {"a clip renamed between the cuts: same reel, overlapping range",
         {{"a_010", "01:00:00:00", "01:00:02:00", "A001", "10:00:10:00", "10:00:12:00", "c3"}},
         {{"a_010", "01:00:00:00", "01:00:02:02", "A001", "10:00:09:23", "10:00:12:00", "a_010"}},
         "8+8",
         ChangeStatus::trimmed,
         2,
         0,
         0,
         {}},
        {"a shot on two events of one clip: earliest in to latest out",
         {a010("01:00:00:00", "01:00:01:00", "10:00:10:00", "10:00:11:00"),
          a010("01:00:01:00", "01:00:02:00", "10:00:11:00", "10:00:12:00")},
         {a010("01:00:00:00", "01:00:02:05", "10:00:09:20", "10:00:12:00")},
         "6",
         ChangeStatus::trimmed,
         5,
         0,
         0,
         {}},
        {"a shot on two clips in the new cut: the clip both cuts play is compared",
         {a010()},
         {a010("01:00:00:00", "01:00:01:00", "20:00:00:00", "20:00:01:00", "C003"),
          a010("01:00:01:00", "01:00:03:00", "10:00:10:00", "10:00:12:00")},
         "8+8",
         ChangeStatus::unchanged,
         0,
         0,
         0,
         {"new cut plays 2 clips: compared A001"}},
        {"no source ranges, same length elsewhere",
         {{"a_010", "01:00:00:00", "01:00:02:00"}},
         {{"a_010", "01:00:05:00", "01:00:07:00"}},
         "8+8",
         ChangeStatus::unchanged,
         std::nullopt,
         std::nullopt,
         125,
         {std::string(record_only_note)}},
        {"no source range in the new cut, longer",
         {a010()},
         {{"a_010", "01:00:00:00", "01:00:02:10"}},
         "8+8",
         ChangeStatus::changed,
         std::nullopt,
         std::nullopt,
         0,
         {std::string(record_only_note), "record length 50 \u2192 60"}},
    };
    // SCOPED_TRACE labels each failure with its case text so that failures inside the loop can be
    // told apart.
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A null handle text leaves a_010 out of the map entirely, which is not the same as an
        // entry such as '-'; both give the 'no handles' note above.
        OrderedMap handles;
        if (c.handles != nullptr) {
            handles.emplace_back("a_010", c.handles);
        }
        const ChangeList list = compare(make_cut(c.old_events), make_cut(c.new_events), handles);
        ASSERT_EQ(list.rows.size(), 1u);
        const ChangeRow& row = list.rows[0];
        EXPECT_EQ(row.shot, "a_010");
        // Statuses are compared through their names, so a failure prints words rather than enum
        // values.
        EXPECT_EQ(to_string(row.status), std::string(to_string(c.status)));
        EXPECT_EQ(row.head, c.head);
        EXPECT_EQ(row.tail, c.tail);
        EXPECT_EQ(row.record_move, c.record_move);
        EXPECT_EQ(row.notes, c.notes);
        // The list's tally for the expected status must agree with the single row.
        EXPECT_EQ(list.count(c.status), 1u);
    }
}

// Rows follow the new cut's order, with new shot a_040 where the new cut has it. The omitted a_020
// goes behind a_010, its predecessor in the old cut, and a_010 is now last. a_030 moves from
// 01:00:02:00 to 01:00:00:00, which is -50 frames at 25 fps.
TEST(CompareCuts, ListsNewShotsInNewOrderAndOmittedShotsWhereTheyWere)
{
    const Cut old_cut = make_cut({
        {"a_010", "01:00:00:00", "01:00:01:00", "A001", "10:00:00:00", "10:00:01:00"},
        {"a_020", "01:00:01:00", "01:00:02:00", "A002", "10:00:00:00", "10:00:01:00"},
        {"a_030", "01:00:02:00", "01:00:03:00", "A003", "10:00:00:00", "10:00:01:00"},
    });
    const Cut new_cut = make_cut({
        {"a_030", "01:00:00:00", "01:00:01:00", "A003", "10:00:00:00", "10:00:01:00"},
        {"a_040", "01:00:01:00", "01:00:02:00", "A004", "10:00:00:00", "10:00:01:00"},
        {"a_010", "01:00:02:00", "01:00:03:00", "A001", "10:00:00:00", "10:00:01:00"},
    });
    // Only the new shot has a handle entry, and its row still shows the text, so a new row carries
    // its handles too.
    const ChangeList list = compare(old_cut, new_cut, {{"a_040", "8+8"}});
    std::vector<std::pair<std::string, std::string>> seen;
    for (const ChangeRow& row : list.rows) {
        seen.emplace_back(row.shot, to_string(row.status));
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"a_030", "moved"}, {"a_040", "new"}, {"a_010", "moved"}, {"a_020", "omitted"}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(list.rows[1].handles, "8+8");
    EXPECT_FALSE(list.rows[1].old_side);
    ASSERT_TRUE(list.rows[1].new_side);
    EXPECT_EQ(list.rows[1].new_side->clip, "A004");
    // a_040 is the second event of the new cut, and its events list holds 2.
    EXPECT_EQ(list.rows[1].new_side->events, std::vector<std::size_t>{2});
    // An omitted row has only an old side, whose source range is what the earlier cut played.
    EXPECT_FALSE(list.rows[3].new_side);
    EXPECT_EQ(list.rows[3].old_side->source_in, "10:00:00:00");
    EXPECT_EQ(list.rows[0].record_move, -50);
    // The summary gives the row total, then the new, omitted and moved counts; no shot here is
    // unchanged.
    EXPECT_EQ(change_summary(list), "4 shots \u00b7 1 new \u00b7 1 omitted \u00b7 2 moved");
}

// An omitted shot goes behind the shot the earlier cut had before it, wherever the new cut put
// that one; first when the earlier cut had none that stayed.
TEST(CompareCuts, OmittedShotsKeepTheirPlaceInTheEarlierCut)
{
    // Timecodes of whole seconds 0 to 4. event(shot, s) reads seconds[s] and seconds[s + 1], so s
    // may go up to 3.
    static const char* const seconds[] = {"01:00:00:00", "01:00:01:00", "01:00:02:00",
                                          "01:00:03:00", "01:00:04:00"};
    // One second at `second`, its source a second of a reel named after the shot.
    const auto event = [](const char* shot, int second) {
        // Using the shot name as the reel gives each shot its own reel and the same source in both
        // cuts, so only the row order is in play.
        return Event{shot, seconds[second], seconds[second + 1],
                     shot, "10:00:00:00",   "10:00:01:00"};
    };
    // expected lists the shot names in row order.
    const struct
    {
        const char* what;
        std::vector<Event> old_events;
        std::vector<Event> new_events;
        std::vector<std::string> expected;
    } cases[] = {
        {"in the middle",
         {event("a_010", 0), event("a_020", 1), event("a_030", 2)},
         {event("a_010", 0), event("a_030", 1)},
         {"a_010", "a_020", "a_030"}},
        {"first, before every kept shot",
         {event("a_005", 0), event("a_010", 1)},
         {event("a_010", 0)},
         {"a_005", "a_010"}},
        {"behind a shot the new cut moved",
         {event("a_010", 0), event("a_020", 1), event("a_030", 2), event("a_040", 3)},
         {event("a_030", 0), event("a_010", 1)},
         {"a_030", "a_040", "a_010", "a_020"}},
        {"two in a row keep their order",
         {event("a_010", 0), event("a_020", 1), event("a_030", 2), event("a_040", 3)},
         {event("a_040", 0), event("a_010", 1)},
         {"a_040", "a_010", "a_020", "a_030"}},
    };
    // In 'behind a shot the new cut moved', a_020 follows a_010 and a_040 follows a_030 in the old
    // cut, so each lands behind its predecessor's new place: a_030, a_040, a_010, a_020. In 'two
    // in a row', a_020 and a_030 both follow a_010 and keep their old order behind it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With no handle entries, only the order of rows is checked.
        const ChangeList list = compare(make_cut(c.old_events), make_cut(c.new_events), {});
        std::vector<std::string> seen;
        for (const ChangeRow& row : list.rows) {
            seen.push_back(row.shot);
        }
        EXPECT_EQ(seen, c.expected);
    }
}

// Builds rows and counts by hand, without compare, so that only the wording of change_summary is
// tested.
TEST(CompareCuts, SummaryNamesEachStatusOnce)
{
    ChangeList list;
    const std::pair<ChangeStatus, int> made[] = {{ChangeStatus::new_shot, 3},
                                                 {ChangeStatus::omitted, 1},
                                                 {ChangeStatus::unchanged, 49},
                                                 {ChangeStatus::trimmed, 4},
                                                 {ChangeStatus::needs_pull, 2}};
    for (const auto& [status, count] : made) {
        for (int i = 0; i < count; ++i) {
            ChangeRow& row = list.rows.emplace_back();
            row.status = status;
            // counts is indexed by the status's enum value; here it is kept in step with rows by
            // hand.
            ++list.counts[static_cast<std::size_t>(status)];
        }
    }
    // 3 + 1 + 49 + 4 + 2 makes the 59 shots. The 49 unchanged shots get no part of their own,
    // while the other four statuses each appear once with their count.
    EXPECT_EQ(change_summary(list), "59 shots \u00b7 3 new \u00b7 1 omitted \u00b7 4 trimmed "
                                    "within handles \u00b7 2 need a pull");
    // Only the tally changes while two needs_pull rows stay, so the singular 'needs' follows the
    // count, not the rows.
    list.counts[static_cast<std::size_t>(ChangeStatus::needs_pull)] = 1;
    EXPECT_NE(change_summary(list).find("1 needs a pull"), std::string::npos);
}

// The third field of Handles is false only for an absent or blank-like entry: none, '', '-',
// 'None' or 'n/a'. The fourth is false only when text is present but yields no usable head and
// tail, and then both lengths are 0.
TEST(ParseHandles, ReadsEveryNotation)
{
    struct Case
    {
        const char* text; // nullptr: no entry
        Handles expected;
    };
    // The separators '+', ' x ', 'X' and '/' all mean head then tail. 'l' and 'r', in either case,
    // name head and tail in any order. A single number sets both ends, ignoring surrounding
    // spaces, 'f' or 'frames'.
    const Case cases[] = {
        {"8+8", {8, 8, true, true}},
        {"8+12", {8, 12, true, true}},
        {"8 x 12", {8, 12, true, true}},
        {"8X12", {8, 12, true, true}},
        {"8/12", {8, 12, true, true}},
        {"l8 r12", {8, 12, true, true}},
        {"R12 L8", {8, 12, true, true}}, // tail named first
        // One side named is that end only: a tail that grew needs a pull.
        {"l12", {12, 0, true, true}},
        {"R8", {0, 8, true, true}},
        {"10", {10, 10, true, true}},
        {"10 frames", {10, 10, true, true}},
        {" 16f ", {16, 16, true, true}},
        {nullptr, {0, 0, false, true}},
        {"", {0, 0, false, true}},
        {"-", {0, 0, false, true}},
        {"None", {0, 0, false, true}},
        {"n/a", {0, 0, false, true}},
        {"ask vendor", {0, 0, true, false}},           // no length in it
        {"8+8+8", {0, 0, true, false}},                // three numbers: not a head and a tail
        {"99999999999999999999", {0, 0, true, false}}, // no overflow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text == nullptr ? "(no entry)" : c.text);
        // parse_handles takes a pointer, so text is kept alive for the call; the no-entry case
        // passes nullptr instead of a pointer to an empty string.
        const std::string text = c.text == nullptr ? "" : c.text;
        EXPECT_EQ(parse_handles(c.text == nullptr ? nullptr : &text), c.expected);
    }
}

// The dissolve puts the incoming B002 line at 20:00:09:15, 10 frames before the old 20:00:10:00,
// while its out stays 20:00:12:00. That is head 10 and tail 0, trimmed under 12+12. The record out
// moves from 01:00:04:00 to 01:00:04:10 by the same 10 frames.
TEST(CompareCuts, AShotEnteringByADissolveIsJudgedByItsIncomingClip)
{
    // Old: a_020 is a plain cut. New: it comes in by a 10-frame dissolve, so its incoming line
    // starts 10 frames earlier in the source; the clip names come from the comments. (Frame 24
    // of the record side makes the lists 25 fps.)
    const std::string old_edl = "TITLE: OLD\n"
                                "FCM: NON-DROP FRAME\n"
                                "001  A001 V     C        10:00:00:00 10:00:02:00 "
                                "01:00:00:00 01:00:01:24\n"
                                "* FROM CLIP NAME:  A001C001\n"
                                "002  B002 V     C        20:00:10:00 20:00:12:00 "
                                "01:00:01:24 01:00:04:00\n"
                                "* FROM CLIP NAME:  B002C004\n";
    const std::string new_edl = "TITLE: NEW\n"
                                "FCM: NON-DROP FRAME\n"
                                "001  A001 V     C        10:00:00:00 10:00:02:00 "
                                "01:00:00:00 01:00:01:24\n"
                                "* FROM CLIP NAME:  A001C001\n"
                                "002  A001 V     C        10:00:02:00 10:00:02:00 "
                                "01:00:01:24 01:00:01:24\n"
                                "002  B002 V     D    010 20:00:09:15 20:00:12:00 "
                                "01:00:01:24 01:00:04:10\n"
                                "* FROM CLIP NAME:  A001C001\n"
                                "* TO CLIP NAME:  B002C004\n";
    // Reads an EDL into a Cut and pairs the two shot names with its clips in order. The rate comes
    // from the first clip read, so the text must yield at least one clip.
    const auto read = [](const std::string& text) {
        Cut cut;
        cut.source.reader = edit::SourceKind::edl;
        cut.source.events = edit::extract_edl_clips(text, "cut.edl", edit::SourceRanges::read);
        cut.source.frame_rate = cut.source.events.clips.front().frame_rate;
        static const OrderedMap no_data;
        static const OrderedMapIndex no_handles(no_data);
        static const exporting::MarkerFlags no_flags;
        // The names are fixed, so each EDL read here must yield its clips in a_010, a_020 order.
        static const std::vector<std::string> names = {"a_010", "a_020"};
        cut.pairing = make_pairing({cut.source, names, false, no_handles, no_flags, no_data});
        return cut;
    };
    const Cut new_cut = read(new_edl);
    // The zero-length A001 line and the dissolve line share event number 002 yet give one clip, so
    // the new cut has two clips like the old one.
    ASSERT_EQ(new_cut.source.events.clips.size(), 2u);
    const edit::Clip& dissolve = new_cut.source.events.clips[1];
    ASSERT_TRUE(dissolve.source);
    EXPECT_EQ(dissolve.source->reel, "B002");
    // Of the two name comments after the dissolve, the clip takes the TO name, which is the
    // incoming side's.
    EXPECT_EQ(dissolve.source->clip_name, "B002C004");
    EXPECT_EQ(dissolve.source->in_tc, "20:00:09:15");

    const ChangeList list = compare(read(old_edl), new_cut, {{"a_020", "12+12"}});
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[0].status, ChangeStatus::unchanged);
    const ChangeRow& row = list.rows[1];
    EXPECT_EQ(row.status, ChangeStatus::trimmed);
    EXPECT_EQ(row.head, 10);
    EXPECT_EQ(row.tail, 0);
    // change_cell takes a column index matching the CSV header: 5 is Old source, 6 is New source
    // and 2 is Head, which shows a positive value with a plus sign.
    EXPECT_EQ(change_cell(row, 5), "B002C004 20:00:10:00-20:00:12:00");
    EXPECT_EQ(change_cell(row, 6), "B002C004 20:00:09:15-20:00:12:00");
    EXPECT_EQ(change_cell(row, 2), "+10");
}

// Pairing by code finds each name wherever it stands, in the clip name in the old cut and on a LOC
// marker in the new one, so both shots are matched across the swap.
TEST(CompareCuts, FollowsAShotWhoseCodeMovedFromTheClipNameToAMarker)
{
    // The earlier cut names its shots by clip name; in the later one the clips have their camera
    // names back, the codes stand on markers, and the two shots swapped places. By shot code
    // each shot is still found; a_010 was extended by 5 frames at the head.
    const std::string old_edl = "TITLE: OLD\n"
                                "001  A001 V     C        10:00:10:00 10:00:12:00 "
                                "01:00:00:00 01:00:02:00\n"
                                "* FROM CLIP NAME:  abc_010_0010\n"
                                "002  B002 V     C        20:00:00:00 20:00:01:24 "
                                "01:00:02:00 01:00:03:24\n"
                                "* FROM CLIP NAME:  abc_010_0020\n";
    const std::string new_edl = "TITLE: NEW\n"
                                "001  B002 V     C        20:00:00:00 20:00:01:24 "
                                "01:00:00:00 01:00:01:24\n"
                                "* FROM CLIP NAME:  B002C004\n"
                                "* LOC: 01:00:01:00 RED     abc_010_0020\n"
                                "002  A001 V     C        10:00:09:20 10:00:12:00 "
                                "01:00:01:24 01:00:04:04\n"
                                "* FROM CLIP NAME:  A001C003\n"
                                "* LOC: 01:00:03:00 RED     abc_010_0010\n";
    // A static local can be used inside the capture-less lambda below, which is why the names are
    // declared static.
    static const std::vector<std::string> names = {"abc_010_0010", "abc_010_0020"};
    const auto read = [](const std::string& text) {
        Cut cut;
        cut.source.reader = edit::SourceKind::edl;
        cut.source.events = edit::extract_edl_clips(text, "cut.edl", edit::SourceRanges::read);
        cut.source.frame_rate = cut.source.events.clips.front().frame_rate;
        static const OrderedMap no_data;
        static const OrderedMapIndex no_handles(no_data);
        static const exporting::MarkerFlags no_flags;
        PairingInputs inputs{cut.source, names, false, no_handles, no_flags, no_data};
        // These shots are paired by code rather than by the default that make_cut and the dissolve
        // test use.
        inputs.pair_by = PairBy::code;
        cut.pairing = make_pairing(inputs);
        return cut;
    };
    const Cut old_cut = read(old_edl);
    const Cut new_cut = read(new_edl);
    const ChangeList list = compare(old_cut, new_cut, {{"abc_010_0010", "8+8"}});
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[0].shot, "abc_010_0020");
    EXPECT_EQ(list.rows[0].status, ChangeStatus::moved);
    // abc_010_0020 starts at 01:00:02:00 in the old cut and at 01:00:00:00 in the new one, a move
    // of -50 frames at 25 fps.
    EXPECT_EQ(list.rows[0].record_move, -50);
    EXPECT_EQ(list.rows[1].shot, "abc_010_0010");
    EXPECT_EQ(list.rows[1].status, ChangeStatus::trimmed);
    // The A001 source in goes from 10:00:10:00 to 10:00:09:20, which is 5 frames and within the
    // 8-frame head handle; the out stays 10:00:12:00.
    EXPECT_EQ(list.rows[1].head, 5);
    EXPECT_EQ(list.rows[1].new_side->clip, "A001C003");
    // Each side shows the clip name its own cut gave, so the old side keeps the code that stood in
    // the clip name.
    EXPECT_EQ(list.rows[1].old_side->clip, "abc_010_0010");
}

// A minimal RFC 4180 reader: enough to read back what change_list_csv writes.
std::vector<std::vector<std::string>> read_csv(std::string_view text)
{
    // Starts with one open row; each CRLF closes it and opens the next, so text ending in CRLF
    // leaves an empty last row.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    // quoted is true between an opening quote and its closing quote. field_started records whether
    // the current field has taken a character, because a quote opens quoting only as a field's
    // first character.
    bool quoted = false;
    bool field_started = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one quote character and both are consumed;
            // a single quote ends the quoted part.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && !field_started) {
            quoted = true;
            field_started = true;
        } else if (c == ',') {
            rows.back().push_back(field);
            field.clear();
            field_started = false;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            rows.back().push_back(field);
            field.clear();
            field_started = false;
            rows.emplace_back();
            ++i;
        } else {
            field += c;
            field_started = true;
        }
    }
    // Drops the empty row opened by the final CRLF; empty input gives no rows at all.
    if (rows.back().empty() && field.empty()) {
        rows.pop_back();
    }
    return rows;
}

// The old a_010 source 10:00:10:00-10:00:12:00 becomes 10:00:09:20-10:00:12:09. That is a head of
// 5, within 8, and a tail of 9, one past 8, so the row reads needs pull with 'tail short 1'. The
// clip name holds a comma and quotes, and the second old shot's name starts with '='.
TEST(ChangeListCsv, ReadsBackWithNamesIntact)
{
    const Cut old_cut = make_cut({
        {"a_010", "01:00:00:00", "01:00:02:00", "A001", "10:00:10:00", "10:00:12:00",
         "Zoë, \"take 2\""},
        {"=cmd|'/c calc'!A0", "01:00:02:00", "01:00:03:00"},
    });
    const Cut new_cut = make_cut({
        {"a_010", "01:00:00:00", "01:00:02:14", "A001", "10:00:09:20", "10:00:12:09",
         "Zoë, \"take 2\""},
    });
    const ChangeList list = compare(old_cut, new_cut, {{"a_010", "8+8"}});
    testing::TempDir folder;
    const auto path = folder.path() / "changes.csv";
    // Writes the file, then reads its raw bytes back unchanged.
    write_change_list_csv(path, list);
    const std::string bytes = testing::read_all(path);
    // The file must open with these three bytes, which are stripped before parsing, and must end
    // in CRLF.
    ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    // There are three rows: the header, a_010, and the second old shot, which the new cut lacks.
    const auto rows = read_csv(std::string_view(bytes).substr(3));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"Shot", "Status", "Head", "Tail", "Handles", "Old source",
                                        "New source", "Record move", "Notes"}));
    // Head and Tail are plain numbers here, unlike change_cell's '+10'. The record move is 0
    // because a_010 starts at 01:00:00:00 in both cuts.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"a_010", "needs pull", "5", "9", "8+8",
                                                 "Zoë, \"take 2\" 10:00:10:00-10:00:12:00",
                                                 "Zoë, \"take 2\" 10:00:09:20-10:00:12:09", "0",
                                                 "tail short 1"}));
    // A name that a spreadsheet would run as a formula is kept as text.
    EXPECT_EQ(rows[2][0], "'=cmd|'/c calc'!A0");
    // The shot with the formula-like name has no match in the new cut, so it is listed as omitted.
    EXPECT_EQ(rows[2][1], "omitted");
}

// The parent folder 'missing' is never made, so writing must throw Error and leave no file at the
// path.
TEST(ChangeListCsv, AFolderThatCannotBeWrittenLeavesNothingBehind)
{
    testing::TempDir folder;
    const auto path = folder.path() / "missing" / "changes.csv";
    EXPECT_THROW(write_change_list_csv(path, ChangeList{}), Error);
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace platewise::session
