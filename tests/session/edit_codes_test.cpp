// The edit's own codes decide and check the pairing: the automatic choice by what the edit says,
// list order checked against each event's own code, a list the edit does not name at all, what
// an uncoded event is, and a missing shot between its neighbours. Real turnovers with markers
// are paired against master lists made of their own codes and many more names.
#include "edit/source_reader.h"
#include "edit/timecode.h"
#include "session/pairing.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace platewise::session {
namespace {

using edit::Clip;
using edit::CodeKind;
using edit::SourceRead;

// One event a second from 01:00:00:00; each with a marker text (empty: none) and a clip name.
SourceRead marked_source(const std::vector<std::string>& markers,
                         const std::vector<std::string>& clip_names = {})
{
    SourceRead source;
    source.reader = edit::SourceKind::edl;
    source.frame_rate = 25.0;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const auto second = static_cast<long long>(i);
        Clip clip{edit::frames_to_timecode(90000.0 + 25 * second, 25.0),
                  edit::frames_to_timecode(90000.0 + 25 * (second + 1), 25.0), 25.0};
        if (!markers[i].empty()) {
            clip.codes.push_back({CodeKind::loc, markers[i], {}, {}});
        }
        if (i < clip_names.size() && !clip_names[i].empty()) {
            clip.codes.push_back({CodeKind::clip, clip_names[i], {}, {}});
        }
        clip.codes.push_back({CodeKind::reel, "A00" + std::to_string(i % 10), {}, {}});
        source.events.clips.push_back(std::move(clip));
    }
    return source;
}

Pairing pair_as(PairBy mode, const SourceRead& source, const std::vector<std::string>& names)
{
    const OrderedMap no_handles;
    const OrderedMapIndex index(no_handles);
    const exporting::MarkerFlags flags = exporting::compute_marker_flags(1, "Red", 0, 0);
    PairingInputs inputs{source, names, false, index, flags, no_handles};
    inputs.pair_by = mode;
    return make_pairing(inputs);
}

// "x_0001" ... : names no edit here holds.
std::vector<std::string> other_names(std::size_t count)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        names.push_back("x_" + std::to_string(10000 + i));
    }
    return names;
}

TEST(AutoPairing, DecidesByWhatTheEditSays)
{
    struct Case
    {
        const char* what;
        std::size_t events;
        std::size_t coded_events;
        std::size_t list_shots;
        std::size_t found;
        CodeEvidence expected;
    };
    const Case cases[] = {
        {"two coded events of 20: a tenth", 20, 2, 1000, 2, CodeEvidence::events},
        {"two coded events of 21: under a tenth", 21, 2, 1000, 2, CodeEvidence::none},
        {"one coded event of two", 2, 1, 500, 1, CodeEvidence::events},
        {"one coded event of one", 1, 1, 500, 1, CodeEvidence::events},
        // One coded event in a longer edit is a stray word, even naming the whole list.
        {"one coded event of three, a list of one", 3, 1, 1, 1, CodeEvidence::none},
        {"half the selection exactly", 100, 4, 8, 4, CodeEvidence::list_shots},
        {"just under half the selection", 100, 4, 9, 4, CodeEvidence::none},
        {"both clauses: the list's is named", 10, 10, 10, 10, CodeEvidence::list_shots},
        {"a master list of ten times the reel", 195, 186, 1950, 180, CodeEvidence::events},
        {"no codes", 195, 0, 487, 0, CodeEvidence::none},
        {"no events", 0, 0, 10, 0, CodeEvidence::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(auto_code_evidence(c.events, c.coded_events, c.list_shots, c.found), c.expected);
    }
}

TEST(AutoPairing, SummarySaysWhichClauseDecided)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> markers;
        std::vector<std::string> names;
        PairBy paired_by;
        const char* method;
    };
    std::vector<std::string> master = {"a_010", "a_020", "a_030"};
    const std::vector<std::string> more = other_names(27);
    master.insert(master.end(), more.begin(), more.end());
    const Case cases[] = {
        {"a reel against the show's master list",
         {"VFX a_010", "a_020 sky", "", "a_030"},
         master,
         PairBy::code,
         "Paired by shot code (3 of 4 events name a list shot)"},
        {"a reel against its own list",
         {"a_010", "a_020", "", ""},
         {"a_010", "a_020", "a_030"},
         PairBy::code,
         "Paired by shot code (2 of 3 list shots found in the edit)"},
        {"a stray code in a long edit",
         {"a_010", "", "", "", "", "", "", "", "", "", "", ""},
         master,
         PairBy::order,
         "Paired in list order (only 1 of 12 events names a list shot)"},
        {"no marker, no code",
         {"", ""},
         {"a_010"},
         PairBy::order,
         "Paired in list order (no shot codes in the edit)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Pairing pairing = pair_as(PairBy::automatic, marked_source(c.markers), c.names);
        EXPECT_EQ(pairing.paired_by, c.paired_by);
        EXPECT_EQ(pairing_method(pairing), c.method);
        EXPECT_EQ(pairing.wrong_list, false);
    }
}

// A list sorted by name against an edit in cut order: each event whose own code names another
// shot than the one list order gives it is warned about and says which.
TEST(ListOrderCheck, EventsWhoseOwnCodeNamesAnotherShot)
{
    const SourceRead source = marked_source({"c_030", "A_010", "b_020", "", "d_040"});
    const std::vector<std::string> names = {"a_010", "b_020", "c_030", "d_040"};
    const Pairing pairing = pair_as(PairBy::order, source, names);
    ASSERT_EQ(pairing.rows.size(), 5u);
    const char* const other = "code names another shot";
    const std::vector<std::vector<std::string>> warnings = {
        {other}, {other}, {other}, {}, {"no shot", other}};
    for (std::size_t i = 0; i < pairing.rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pairing.rows[i].warning_texts(), warnings[i]);
    }
    EXPECT_EQ(pairing.rows[0].shot, "a_010");
    EXPECT_EQ(pairing.rows[0].edit_code, "c_030");
    EXPECT_EQ(pairing.rows[0].notes(), "code names another shot (edit names c_030)");
    // The event past the list's end names a list shot of its own.
    EXPECT_EQ(pairing.rows[4].notes(), "no shot, code names another shot (edit names d_040)");
    EXPECT_EQ(pairing.other_shot, 4u);
    EXPECT_EQ(pairing_summary(pairing),
              "Paired in list order \u00b7 5 events \u00b7 4 paired \u00b7 1 without a shot "
              "\u00b7 4 events name another shot");

    // Letter case is no difference, and an event that names its own shot is quiet.
    const Pairing matching =
        pair_as(PairBy::order, marked_source({"A_010", "b_020"}), {"a_010", "B_020"});
    EXPECT_EQ(matching.other_shot, 0u);
    EXPECT_EQ(matching.rows[1].edit_code, "B_020");

    // By code the same edit pairs each event with its own shot, without that warning.
    const Pairing by_code = pair_as(PairBy::code, source, names);
    EXPECT_EQ(by_code.other_shot, 0u);
    EXPECT_EQ(by_code.rows[0].shot, "c_030");
}

TEST(ListOrderCheck, AWrongListIsNamed)
{
    const std::vector<std::string> names = {"pnk_010", "pnk_020", "pnk_030"};
    struct Case
    {
        const char* what;
        std::vector<std::string> markers;
        bool wrong_list;
        const char* method;
    };
    const Case cases[] = {
        {"every event marked with another episode's codes",
         {"PNK_K1230_OPN_005", "PNK_K1230_OPN_010", "PNK_K1230_OPN_020"},
         true,
         "Paired in list order (the edit's codes name none of this list's shots: is this the "
         "right list?)"},
        {"half of the events marked, rounded up",
         {"opn_005", "opn_010", "", ""},
         true,
         "Paired in list order (the edit's codes name none of this list's shots: is this the "
         "right list?)"},
        {"fewer than half marked",
         {"opn_005", "", ""},
         false,
         "Paired in list order (no shot codes in the edit)"},
        {"one marker names a list shot",
         {"opn_005", "opn_010", "pnk_020"},
         false,
         "Paired in list order (only 1 of 3 events names a list shot)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Pairing pairing = pair_as(PairBy::automatic, marked_source(c.markers), names);
        EXPECT_EQ(pairing.wrong_list, c.wrong_list);
        EXPECT_EQ(pairing_method(pairing), c.method);
    }
    // Whatever the mode.
    const Pairing chosen =
        pair_as(PairBy::code, marked_source({"opn_005", "opn_010"}), {"pnk_010", "pnk_020"});
    EXPECT_TRUE(chosen.wrong_list);
    EXPECT_EQ(pairing_method(chosen), "Paired by shot code (the edit's codes name none of this "
                                      "list's shots: is this the right list?)");
}

TEST(UncodedEvents, ShowWhatTheyAreAndWhichShotTheyMayBe)
{
    const SourceRead source = marked_source({"aar_070", "", "aar_090", "", "aar_100"},
                                            {"", "A003C012_210101", "", "", ""});
    const std::vector<std::string> names = {"aar_070", "aar_080", "aar_090",
                                            "aar_095", "aar_100", "aar_110"};
    const Pairing pairing = pair_as(PairBy::code, source, names);
    ASSERT_EQ(pairing.rows.size(), 5u);
    // Clip name and reel where the edit gives both; the reel alone otherwise.
    EXPECT_EQ(pairing.rows[1].event_name, "A003C012_210101 (A001)");
    EXPECT_EQ(pairing.rows[3].event_name, "A003");
    EXPECT_EQ(pairing.rows[0].event_name, "");
    EXPECT_EQ(pairing.rows[1].notes(),
              "no shot code (aar_080 is not in the edit; its neighbours are events 1 and 3)");
    EXPECT_EQ(pairing.rows[3].notes(),
              "no shot code (aar_095 is not in the edit; its neighbours are events 3 and 5)");
    // aar_110 is last in the list: it has one neighbour only, and no uncoded event follows.
    EXPECT_EQ(pairing.unpaired_shots, (std::vector<std::string>{"aar_080", "aar_095", "aar_110"}));

    // Neighbours that are not one uncoded event apart say nothing.
    const Pairing apart = pair_as(PairBy::code, marked_source({"aar_070", "", "", "aar_090"}),
                                  {"aar_070", "aar_080", "aar_090"});
    EXPECT_EQ(apart.rows[1].neighbours_note, "");
    EXPECT_EQ(apart.rows[2].neighbours_note, "");
}

// The words of each marker text that look like shot codes: letters or digits joined by "_".
std::vector<std::string> codes_in(const std::string& text)
{
    std::vector<std::string> codes;
    std::string word;
    auto flush = [&] {
        if (word.find('_') != std::string::npos && word.front() != '_' && word.back() != '_' &&
            std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            codes.push_back(word);
        }
        word.clear();
    };
    for (const char c : text + " ") {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            word += c;
        } else {
            flush();
        }
    }
    return codes;
}

// Real turnovers whose markers (or clip names) carry shot codes, against a master list of their own
// codes and ten times as many other names, in another order than the cut's.
TEST(AutoPairing, RealTurnoversAgainstAMasterList)
{
    PW_REQUIRE_TESTDATA();
    const char* const samples[] = {
        "edl/pycmx/cdl_example01.edl",
        "edl/pycmx/test_edl_cdl.edl",
        "aaf/multiple-markers-over-transitions.aaf",
    };
    for (const char* sample : samples) {
        SCOPED_TRACE(sample);
        const SourceRead source = edit::read_source_events(testdata / sample);
        std::vector<std::string> own;
        std::set<std::string> seen;
        std::size_t marked = 0;
        for (const Clip& clip : source.events.clips) {
            // The markers' codes; where an edit's markers carry none (numbered review markers),
            // its clip names'.
            bool has = false;
            for (const CodeKind kind : {CodeKind::loc, CodeKind::clip}) {
                for (const edit::CodeText& text : clip.codes) {
                    if (text.kind != kind) {
                        continue;
                    }
                    for (const std::string& code : codes_in(text.text)) {
                        has = true;
                        if (seen.insert(code).second) {
                            own.push_back(code);
                        }
                    }
                }
                if (has) {
                    break;
                }
            }
            marked += has ? 1 : 0;
        }
        ASSERT_GE(own.size(), 2u);
        std::vector<std::string> master = other_names(own.size() * 10);
        std::reverse(own.begin(), own.end());
        master.insert(master.begin() + static_cast<std::ptrdiff_t>(master.size() / 2), own.begin(),
                      own.end());

        const Pairing pairing = pair_as(PairBy::automatic, source, master);
        EXPECT_EQ(pairing.paired_by, PairBy::code);
        EXPECT_EQ(pairing.evidence, CodeEvidence::events);
        for (const PairingRow& row : pairing.rows) {
            EXPECT_EQ(row.shot, row.edit_code) << "event " << row.number;
        }
        EXPECT_GE(pairing.coded_events, marked);

        // Forced into list order, every coded event is checked and most contradict it.
        const Pairing ordered = pair_as(PairBy::order, source, master);
        EXPECT_GT(ordered.other_shot, 0u);
    }
}

} // namespace
} // namespace platewise::session
