// Finding the selection's shot names in the texts of an edit's events: word boundaries, letter
// case, overlaps, and which kind of text decides an event's code.
#include "session/shot_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platewise::session {
namespace {

using edit::CodeKind;

// The names found in `text`, as the selection spells them.
std::vector<std::string> found_in(const std::vector<std::string>& names, const std::string& text)
{
    const ShotNameIndex index(names);
    ShotNameScan scan(index);
    std::vector<std::string> found;
    for (const NameOccurrence& occurrence : scan.find(text)) {
        found.push_back(names[occurrence.name]);
    }
    return found;
}

TEST(ShotNames, OccurOnlyBetweenCharactersThatAreNotLettersOrDigits)
{
    struct Case
    {
        const char* text;
        bool occurs;
    };
    const Case cases[] = {
        {"ABC_010_0010", true},
        {"ABC_010_0010_comp_v003.exr", true},
        {"abc_010_0010 - sky replace", true}, // letter case does not matter
        {"VFX  ABC_010_0010 add", true},
        {"S:\\plates\\ABC_010_0010.take_1.0001.exr", true},
        {"(ABC_010_0010)", true},
        {"_ABC_010_0010", true}, // an underscore is neither letter nor digit
        {"ABC_010_00100", false},
        {"XABC_010_0010", false},
        {"1ABC_010_0010", false},
        {"\u00e9ABC_010_0010", false},      // é is a letter
        {"ABC_010_0010\u00c5", false},      // so is Å
        {"\u00a0ABC_010_0010\u00a0", true}, // a no-break space is not
        {"\u0661ABC_010_0010", false},      // an Arabic-Indic digit is a digit
        {"ABC_010_001", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<std::string> found = found_in({"ABC_010_0010"}, c.text);
        EXPECT_EQ(found.size(), c.occurs ? 1u : 0u);
    }
}

TEST(ShotNames, TheLongestOfOverlappingNamesWins)
{
    const std::vector<std::string> names = {"ABC_010", "ABC_010_001", "ABC_010_0010"};
    struct Case
    {
        const char* text;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"ABC_010_0010_v003", {"ABC_010_0010"}},
        // ABC_010_001 ends before a digit here, so it does not occur at all.
        {"abc_010_0010", {"ABC_010_0010"}},
        {"ABC_010_001 comp", {"ABC_010_001"}},
        {"ABC_010 then ABC_010_0010", {"ABC_010", "ABC_010_0010"}},
        {"ABC_010_0020", {"ABC_010"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(found_in(names, c.text), c.found);
    }
}

TEST(ShotNames, EqualNamesWithoutRegardToCaseAreOneName)
{
    const ShotNameIndex index({"abc_010", "", "ABC_010", "abc_020", "abc_010"});
    EXPECT_EQ(index.distinct_names(), 2u);
    EXPECT_EQ(index.first_of_name(), (std::vector<std::uint32_t>{0, no_shot_name, 0, 3, 0}));
}

edit::Clip event(std::vector<std::pair<CodeKind, std::string>> texts)
{
    edit::Clip clip{"01:00:00:00", "01:00:01:00", 25.0};
    for (auto& [kind, text] : texts) {
        clip.codes.push_back({kind, std::move(text), {}, {}});
    }
    return clip;
}

TEST(ShotCodes, TheFirstKindThatNamesAShotDecides)
{
    const std::vector<std::string> names = {"abc_010", "abc_020", "abc_030"};
    struct Case
    {
        const char* what;
        edit::Clip clip;
        EventCode expected;
    };
    const Case cases[] = {
        {"a marker before a clip name, whatever their order in the list",
         event({{CodeKind::clip, "abc_020_v001.mov"}, {CodeKind::loc, "VFX abc_010 sky"}}),
         {0, no_shot_name, 1}},
        {"a clip name before a comment",
         event({{CodeKind::comment, "ABC_030"}, {CodeKind::clip, "ABC_020.mov"}}),
         {1, no_shot_name, 1}},
        {"the reel when nothing else names one",
         event({{CodeKind::loc, "fix the sky"}, {CodeKind::reel, "ABC_030"}}),
         {2, no_shot_name, 1}},
        {"two names in one kind: the first in text order, the other kept",
         event({{CodeKind::clip, "abc_030.mov"}, {CodeKind::clip, "abc_010.mov"}}),
         {2, 0, 0}},
        {"two names in one text",
         event({{CodeKind::comment, "abc_020 replaces abc_010"}}),
         {1, 0, 0}},
        {"the same name twice is one code",
         event({{CodeKind::loc, "abc_010"}, {CodeKind::loc, "ABC_010 again"}}),
         {0, no_shot_name, 0}},
        {"a second name in a later kind is not looked at",
         event({{CodeKind::loc, "abc_010"}, {CodeKind::clip, "abc_020"}}),
         {0, no_shot_name, 0}},
        {"no name anywhere", event({{CodeKind::comment, "abc_040"}, {CodeKind::reel, "AX"}}), {}},
        {"no texts", event({}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShotCodes codes = match_shot_codes({c.clip}, names);
        ASSERT_EQ(codes.events.size(), 1u);
        EXPECT_EQ(codes.events[0], c.expected);
    }
}

TEST(ShotCodes, CountsTheListShotsFoundAndTheRest)
{
    const std::vector<std::string> names = {"abc_010", "abc_020", "ABC_010", "abc_030", ""};
    const std::vector<edit::Clip> clips = {
        event({{CodeKind::clip, "abc_010"}}),
        event({{CodeKind::clip, "abc_010"}}), // one shot on two events
        event({{CodeKind::reel, "abc_030"}}),
        event({{CodeKind::reel, "AX"}}),
    };
    const ShotCodes codes = match_shot_codes(clips, names);
    EXPECT_EQ(codes.list_shots, 3u);
    EXPECT_EQ(codes.list_shots_found, 2u);
    EXPECT_EQ(codes.not_in_edit, (std::vector<std::uint32_t>{1}));
}

// The costs must not grow with events times names: a text full of places where a name could
// start is looked at once per place and name length, however many names there are.
TEST(ShotCodes, ManyNamesAndALongTextStayCheap)
{
    std::vector<std::string> names;
    for (int i = 0; i < 20000; ++i) {
        names.push_back("abc_" + std::to_string(1000 + i));
    }
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        text += "abc_" + std::to_string(100000 + i) + " ";
    }
    text += "abc_20999";
    EXPECT_EQ(found_in(names, text), (std::vector<std::string>{"abc_20999"}));
}

} // namespace
} // namespace platewise::session
