// The pairing checked against the list's own lengths: which rows the list contradicts, with or
// without handles counted in, a shot on several events, and where list order slipped.
#include "session/length_check.h"

#include "edit/timecode.h"
#include "session/pairing.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace platewise::session {

void PrintTo(const ListSlip& slip, std::ostream* out)
{
    *out << "from event " << slip.event << " by " << slip.places;
}

namespace {

using tracking::ListLength;

// How every pairing here begins its summary: the events carry no shot codes.
const std::string in_list_order = "Paired in list order (no shot codes in the edit) \u00b7 ";

// Back-to-back events of these lengths from 01:00:00:00.
edit::SourceRead cut(const std::vector<long long>& lengths, double rate = 25.0, bool drop = false)
{
    edit::SourceRead source;
    source.reader = edit::SourceKind::edl;
    source.frame_rate = rate;
    source.events.drop_frame = drop;
    const long long start = edit::timecode_to_frames("01:00:00:00", rate, drop);
    long long at = start;
    for (const long long length : lengths) {
        source.events.clips.push_back(
            {edit::frames_to_timecode(static_cast<double>(at), rate, drop),
             edit::frames_to_timecode(static_cast<double>(at + length), rate, drop), rate});
        at += length;
    }
    return source;
}

// A selection: names, each name's length (none where the list gives none) and handle text.
struct Shot
{
    std::string name;
    std::optional<ListLength> length;
    const char* handle = nullptr;
};

ListLength frames(long long n)
{
    return ListLength{n, {}};
}

class Checked
{
public:
    explicit Checked(std::vector<Shot> shots)
        : shots_(std::move(shots))
    {
        for (const Shot& shot : shots_) {
            names_.push_back(shot.name);
            if (shot.handle != nullptr) {
                handle_data_.push_back({shot.name, shot.handle});
            }
        }
        for (const Shot& shot : shots_) {
            lengths_.push_back(shot.length ? &*shot.length : nullptr);
        }
    }

    Pairing pair(const edit::SourceRead& source) const
    {
        const OrderedMapIndex handles(handle_data_);
        const exporting::MarkerFlags flags;
        const OrderedMap groups;
        PairingInputs inputs{source, names_, false, handles, flags, groups};
        inputs.shot_lengths = &lengths_;
        return make_pairing(inputs);
    }

    const std::vector<std::string>& names() const { return names_; }
    const std::vector<const ListLength*>& lengths() const { return lengths_; }
    const OrderedMap& handle_data() const { return handle_data_; }

private:
    std::vector<Shot> shots_;
    std::vector<std::string> names_;
    std::vector<const ListLength*> lengths_;
    OrderedMap handle_data_;
};

// Shots a_101, a_102, ... with these lengths in frames.
Checked list_of(const std::vector<long long>& lengths)
{
    std::vector<Shot> shots;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        shots.push_back({"a_" + std::to_string(101 + i), frames(lengths[i])});
    }
    return Checked(std::move(shots));
}

TEST(LengthCheck, TheListConfirmsOrContradictsEachEvent)
{
    struct Case
    {
        const char* what;
        ListLength length;
        const char* handle;
        long long event;
        double rate;
        bool drop;
        std::optional<long long> list_frames;
        const char* note; // empty: the lengths agree
    };
    const auto duration = [](const char* text) { return ListLength{0, text}; };
    const Case cases[] = {
        {"equal", frames(49), nullptr, 49, 25.0, false, 49, ""},
        {"one frame short", frames(51), nullptr, 49, 25.0, false, 51, "list 51, edit 49"},
        {"handles counted in", frames(65), "8+8", 49, 25.0, false, 65, ""},
        {"one count is each end's", frames(65), "8", 49, 25.0, false, 65, ""},
        {"sides counted in", frames(61), "l8 r4", 49, 25.0, false, 61, ""},
        {"one end only is no match", frames(57), "8+8", 49, 25.0, false, 57, "list 57, edit 49"},
        {"handles the list left out", frames(49), "8+8", 49, 25.0, false, 49, ""},
        {"no handles to count in", frames(65), "none", 49, 25.0, false, 65, "list 65, edit 49"},
        {"duration at 25", duration("00:00:02:03"), nullptr, 53, 25.0, false, 53, ""},
        {"duration at 24", duration("00:00:02:03"), nullptr, 51, 24.0, false, 51, ""},
        {"duration differs at 24", duration("00:00:02:03"), nullptr, 53, 24.0, false, 51,
         "list 51, edit 53"},
        // Drop-frame durations count as the edit's labels do: a minute and two labels is 1800.
        {"duration at 29.97 DF", duration("00:01:00:02"), nullptr, 1800, 29.97, true, 1800, ""},
        {"the same at 29.97 NDF", duration("00:01:00:02"), nullptr, 1800, 29.97, false, 1802,
         "list 1802, edit 1800"},
        {"ten minutes at 29.97 DF", duration("00:10:00:00"), nullptr, 17982, 29.97, true, 17982,
         ""},
        {"frame field the rate has not", duration("00:00:02:24"), nullptr, 72, 24.0, false,
         std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Checked list({{"a_010", c.length, c.handle}});
        const Pairing pairing = list.pair(cut({c.event}, c.rate, c.drop));
        ASSERT_EQ(pairing.rows.size(), 1u);
        const PairingRow& row = pairing.rows[0];
        EXPECT_EQ(row.list_frames, c.list_frames);
        EXPECT_EQ(row.has(PairingWarning::length_differs), *c.note != '\0');
        EXPECT_EQ(row.length_note(), c.note);
        EXPECT_EQ(pairing.length_differs, *c.note != '\0' ? 1u : 0u);
    }
}

TEST(LengthCheck, NotesSummaryAndSentences)
{
    const Checked list = list_of({51, 30, 40});
    const Pairing pairing = list.pair(cut({49, 30, 41, 25}));
    ASSERT_EQ(pairing.rows.size(), 4u);
    EXPECT_EQ(pairing.rows[0].notes(), "length differs (list 51, edit 49)");
    EXPECT_EQ(pairing.rows[1].notes(), "");
    EXPECT_EQ(pairing.rows[3].notes(), "no shot");
    EXPECT_EQ(pairing.rows[0].warning_texts(), std::vector<std::string>{"length differs"});
    EXPECT_EQ(pairing_summary(pairing),
              in_list_order +
                  "4 events \u00b7 3 paired \u00b7 1 without a shot \u00b7 2 lengths differ");
    EXPECT_EQ(pairing_summary(list.pair(cut({49, 30, 40}))),
              in_list_order + "3 events \u00b7 3 paired \u00b7 1 length differs");

    EXPECT_EQ(slip_sentence({58, 1}), "From event 58 the lengths match the list shifted by one: "
                                      "an event may be extra (or missing) just before it.");
    EXPECT_EQ(slip_sentence({7, 2}), "From event 7 the lengths match the list shifted by two: an "
                                     "event may be extra (or missing) just before it.");
    EXPECT_EQ(slip_event_words({58, 1}), "event 58");
}

// One shot cut into two events: the list gives the whole shot's length.
TEST(LengthCheck, AShotOnSeveralEventsComparesTheirSum)
{
    struct Case
    {
        const char* what;
        std::vector<Shot> shots;
        std::vector<long long> events;
        std::vector<const char*> notes;
    };
    const Case cases[] = {
        {"the list's length is the sum",
         {{"a_010", frames(100)}, {"a_020", frames(30)}, {"a_010", frames(100)}},
         {60, 30, 40},
         {"", "", ""}},
        {"each row its own event's length",
         {{"a_010", frames(60)}, {"a_020", frames(30)}, {"a_010", frames(40)}},
         {60, 30, 40},
         {"", "", ""}},
        {"the sum with handles counted in",
         {{"a_010", frames(116), "8+8"}, {"a_020", frames(30)}, {"a_010", frames(116), "8+8"}},
         {60, 30, 40},
         {"", "", ""}},
        {"the sum falls short",
         {{"a_010", frames(100)}, {"a_020", frames(30)}, {"a_010", frames(100)}},
         {60, 30, 30},
         {"list 100, edit 90 over 2 events", "", "list 100, edit 90 over 2 events"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Checked list(c.shots);
        const Pairing pairing = list.pair(cut(c.events));
        ASSERT_EQ(pairing.rows.size(), c.notes.size());
        for (std::size_t i = 0; i < c.notes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(pairing.rows[i].length_note(), c.notes[i]);
            EXPECT_EQ(pairing.rows[i].has(PairingWarning::length_differs), *c.notes[i] != '\0');
        }
    }
}

// However a row got its shot: rows whose shots were chosen by code are judged by their shot's
// length in the list, and a shot on two events by the sum.
TEST(LengthCheck, RowsPairedByCodeAreJudgedByTheirShot)
{
    const Checked list = list_of({48, 100, 25});
    const Pairing by_order = list.pair(cut({100, 60, 40, 30}));
    Pairing pairing = by_order;
    const char* shots[] = {"a_102", "a_103", "a_103", "a_101"};
    for (std::size_t i = 0; i < pairing.rows.size(); ++i) {
        pairing.rows[i].shot = shots[i];
        pairing.rows[i].warnings = 0;
    }
    const OrderedMapIndex handles(list.handle_data());
    check_list_lengths(
        {list.names(), list.lengths(), nullptr, nullptr, handles, 25.0, false, false}, pairing);
    EXPECT_EQ(pairing.rows[0].list_frames, 100);
    EXPECT_EQ(pairing.rows[0].length_note(), "");
    EXPECT_EQ(pairing.rows[1].list_frames, 25);
    EXPECT_EQ(pairing.rows[1].length_note(), "list 25, edit 100 over 2 events");
    EXPECT_EQ(pairing.rows[3].length_note(), "list 48, edit 30");
    EXPECT_EQ(pairing.length_differs, 3u);
    // Not in list order: the order cannot have slipped, whatever the lengths say.
    EXPECT_EQ(pairing.slip, std::nullopt);
}

// Paired by code: each event's clip name names its shot. One shot cut into two events matches
// by the sum, and lengths that fit the list one place away are no slip: the order is not used.
TEST(LengthCheck, RunsOnThePairingByCode)
{
    const Checked list = list_of({48, 100, 25, 91, 60});
    edit::SourceRead source = cut({100, 60, 40, 91, 25});
    const char* codes[] = {"A_101", "a_102_comp_v003", "A_102", "a_104", "a_103"};
    for (std::size_t i = 0; i < source.events.clips.size(); ++i) {
        source.events.clips[i].codes.push_back({edit::CodeKind::clip, codes[i], {}, {}});
    }
    const OrderedMapIndex handles(list.handle_data());
    const exporting::MarkerFlags flags;
    const OrderedMap groups;
    PairingInputs inputs{source, list.names(), false, handles, flags, groups};
    inputs.shot_lengths = &list.lengths();
    inputs.pair_by = PairBy::code;
    const Pairing pairing = make_pairing(inputs);
    ASSERT_EQ(pairing.paired_by, PairBy::code);
    ASSERT_EQ(pairing.rows.size(), 5u);
    EXPECT_EQ(pairing.rows[0].length_note(), "list 48, edit 100");
    EXPECT_EQ(pairing.rows[1].list_frames, 100);
    EXPECT_FALSE(pairing.rows[1].has(PairingWarning::length_differs)); // 60 + 40
    EXPECT_FALSE(pairing.rows[2].has(PairingWarning::length_differs));
    EXPECT_FALSE(pairing.rows[3].has(PairingWarning::length_differs));
    EXPECT_FALSE(pairing.rows[4].has(PairingWarning::length_differs));
    EXPECT_EQ(pairing.length_differs, 1u);
    EXPECT_EQ(pairing.slip, std::nullopt);

    // The same events in list order: only the fourth is its list shot's length.
    inputs.pair_by = PairBy::order;
    const Pairing in_order = make_pairing(inputs);
    EXPECT_EQ(in_order.length_differs, 4u);
}

// Twelve shots of distinct lengths, and edits made from them with events added or taken out.
const std::vector<long long> shot_lengths = {48, 73, 25, 91, 60, 37, 84, 52, 66, 29, 77, 41};

std::vector<long long> edited(std::vector<long long> lengths,
                              std::size_t at,
                              std::vector<long long> insert,
                              std::size_t remove)
{
    lengths.erase(lengths.begin() + static_cast<std::ptrdiff_t>(at),
                  lengths.begin() + static_cast<std::ptrdiff_t>(at + remove));
    lengths.insert(lengths.begin() + static_cast<std::ptrdiff_t>(at), insert.begin(), insert.end());
    return lengths;
}

TEST(LengthCheck, SaysWhereListOrderSlipped)
{
    struct Case
    {
        const char* what;
        std::vector<long long> events;
        std::optional<ListSlip> slip;
    };
    const Case cases[] = {
        {"in order", shot_lengths, std::nullopt},
        // Event 6 is extra: from event 7 each event holds the shot before its own.
        {"one event extra", edited(shot_lengths, 5, {100}, 0), ListSlip{7, 1}},
        // Shot 6 is not in the edit: from event 6 each event holds the shot after its own.
        {"one event missing", edited(shot_lengths, 5, {}, 1), ListSlip{6, 1}},
        {"two events missing", edited(shot_lengths, 5, {}, 2), ListSlip{6, 2}},
        {"two events extra", edited(shot_lengths, 3, {100, 101}, 0), ListSlip{6, 2}},
        // Found even where it leaves at least three events for the check.
        {"missing near the end", edited(shot_lengths, 8, {}, 1), ListSlip{9, 1}},
        // An extra event and, further on, a missing one: only the shots between them slipped.
        {"slipped and back", edited(edited(shot_lengths, 8, {}, 1), 2, {100}, 0), ListSlip{4, 1}},
        // An event that replaced a shot: one event wrong, nothing slipped.
        {"one shot replaced", edited(shot_lengths, 5, {100}, 1), std::nullopt},
        // Lengths wrong here and there, two of them by chance a neighbour's length.
        {"scattered mismatches", {48, 25, 25, 91, 61, 37, 84, 66, 66, 30, 77, 41}, std::nullopt},
        // The slip at the last two events: too few to say.
        {"two events are too few", edited(shot_lengths, 10, {}, 1), std::nullopt},
    };
    const Checked list = list_of(shot_lengths);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(list.pair(cut(c.events)).slip, c.slip);
    }
}

TEST(LengthCheck, FindsTheSlipWithHandlesCountedIn)
{
    std::vector<Shot> shots;
    for (std::size_t i = 0; i < shot_lengths.size(); ++i) {
        shots.push_back({"a_" + std::to_string(100 + i), frames(shot_lengths[i] + 16), "8+8"});
    }
    const Checked list(std::move(shots));
    const Pairing pairing = list.pair(cut(edited(shot_lengths, 5, {200}, 0)));
    EXPECT_EQ(pairing.slip, (ListSlip{7, 1}));
    EXPECT_EQ(pairing.length_differs, 7u); // the extra event and the six after it
}

TEST(LengthCheck, AListWithoutLengthsChangesNothing)
{
    const edit::SourceRead source = cut({49, 30, 41});
    std::vector<Shot> shots = {
        {"a_010", std::nullopt}, {"a_020", std::nullopt}, {"a_030", std::nullopt}};
    const Checked no_values(shots);
    const OrderedMap no_handle_data;
    const OrderedMapIndex handles(no_handle_data);
    const exporting::MarkerFlags flags;
    const std::vector<std::string> names = {"a_010", "a_020", "a_030"};
    const Pairing without_column = make_pairing({source, names, false, handles, flags, {}});

    const Pairing pairing = no_values.pair(source);
    EXPECT_EQ(pairing, without_column);
    for (const PairingRow& row : pairing.rows) {
        EXPECT_EQ(row.list_frames, std::nullopt);
        EXPECT_EQ(row.warnings, 0);
    }
    EXPECT_EQ(pairing_summary(pairing), in_list_order + "3 events \u00b7 3 paired");

    // A pairing remade in place without lengths keeps nothing of the check before.
    Pairing remade = list_of({51, 30, 40}).pair(source);
    make_pairing({source, names, false, handles, flags, {}}, remade);
    EXPECT_EQ(remade, without_column);
}

} // namespace
} // namespace platewise::session
