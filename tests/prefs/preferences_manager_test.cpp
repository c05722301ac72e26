/*
 * Tests the preferences store, which keeps a JSON object in a file under the home folder given to
 * it, along with its free functions format_preferences and is_truthy. Each fixture test builds the
 * store over a fresh temporary home, so construction has already made the folder but not the file.
 * Loading puts the file's members over four defaults and writes the defaults only when there is no
 * file. Saving merges a change object into the file's current members and writes them in a fixed
 * two-space layout. A file that cannot be parsed, or that is not a regular file, gives the
 * defaults and blocks every write, so the user's text is never replaced.
 */
#include "prefs/preferences_manager.h"

#include "tests/support/files.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

namespace platewise::prefs {
namespace {

namespace fs = std::filesystem;
using platewise::testing::read_all;
using platewise::testing::write_all;

// The exact bytes the first load writes: two-space indent, one member per line, no trailing
// newline, keys in the order defaults() keeps them.
constexpr const char* defaults_file = "{\n"
                                      "  \"auto_prompt_secondary\": false,\n"
                                      "  \"auto_enable_date_filter\": true,\n"
                                      "  \"auto_detect_prefix\": true,\n"
                                      "  \"default_marker_color\": \"Blue\"\n"
                                      "}";

// A store whose home folder is a fresh temporary folder.
class PreferencesStore : public ::testing::Test
{
protected:
    // Declared before the store: members are built in declaration order, so the folder exists when
    // the store's constructor runs under it, and it is removed only after the store is destroyed.
    testing::TempDir home;
    PreferencesManager store{default_app_name, home.path()};

    fs::path file() const { return store.prefs_file(); }
};

TEST_F(PreferencesStore, ConstructionCreatesTheFolderWithItsParents)
{
    // The folder is built under the given home, never under the real one, from the application
    // name and two fixed levels.
    const fs::path expected = home.path() / "Library" / "Application Support" / "Platewise";
    EXPECT_EQ(store.prefs_dir(), expected);
    EXPECT_EQ(store.prefs_file(), expected / "preferences.json");
    EXPECT_TRUE(fs::is_directory(expected));
    // Construction alone creates the folder; tests that write the file directly rely on the folder
    // already being there.
    EXPECT_FALSE(fs::exists(store.prefs_file())) << "only loading writes the file";

    // A second store over the existing folder, under another application name.
    const PreferencesManager other("Other", home.path());
    // The application name alone picks the last folder, so two names give sibling folders under
    // the same parent.
    EXPECT_EQ(other.prefs_dir(), home.path() / "Library" / "Application Support" / "Other");
    EXPECT_TRUE(fs::is_directory(other.prefs_dir()));
    // Building a store over a folder that already exists must not fail or remove it.
    const PreferencesManager again(default_app_name, home.path());
    EXPECT_TRUE(fs::is_directory(again.prefs_dir()));
}

TEST_F(PreferencesStore, FirstLoadWritesTheSixLinesOfTheDefaults)
{
    // dump() shows the keys in insertion order, not sorted (auto_prompt_secondary comes before
    // auto_enable_date_filter), so the comparison also checks the order of the defaults.
    const Json loaded = store.load_preferences();
    EXPECT_EQ(loaded.dump(), R"({"auto_prompt_secondary":false,"auto_enable_date_filter":true,)"
                             R"("auto_detect_prefix":true,"default_marker_color":"Blue"})");
    EXPECT_EQ(read_all(file()), defaults_file);
}

TEST_F(PreferencesStore, OneMemberFileKeepsItsFirstPlace)
{
    const std::string original = "{\"auto_detect_prefix\": false}";
    write_all(file(), original);

    // The loaded object lists the defaults first, in their own order, and the file's value
    // replaces only auto_detect_prefix, which stays in third place.
    const Json loaded = store.load_preferences();
    EXPECT_EQ(loaded.dump(), R"({"auto_prompt_secondary":false,"auto_enable_date_filter":true,)"
                             R"("auto_detect_prefix":false,"default_marker_color":"Blue"})");
    EXPECT_EQ(read_all(file()), original) << "loading an existing file never rewrites it";

    // Saving merges into the file's members: the file's one key keeps first place and the three
    // keys the file lacked follow it in the order of the saved object.
    ASSERT_TRUE(store.save_preferences(loaded));
    EXPECT_EQ(read_all(file()), "{\n"
                                "  \"auto_detect_prefix\": false,\n"
                                "  \"auto_prompt_secondary\": false,\n"
                                "  \"auto_enable_date_filter\": true,\n"
                                "  \"default_marker_color\": \"Blue\"\n"
                                "}");
}

TEST_F(PreferencesStore, UnknownMembersKeepTheirValueAndPlace)
{
    // Unknown members, a nested object with empty containers, a float written as 2.0, and a
    // two-byte UTF-8 text, so the round trip covers every kind of value.
    write_all(file(), "{\"auto_prompt_secondary\": true, \"note\": \"caf\xc3\xa9\","
                      " \"layout\": {\"sizes\": [1, 2.0], \"empty\": {}, \"none\": []},"
                      " \"default_marker_color\": \"Red\"}");

    // Known keys come first in default order, taking the file's values; unknown members follow in
    // the order the file gave them, with 2.0 still a float.
    const Json loaded = store.load_preferences();
    EXPECT_EQ(loaded.dump(), R"({"auto_prompt_secondary":true,"auto_enable_date_filter":true,)"
                             R"("auto_detect_prefix":true,"default_marker_color":"Red",)"
                             R"("note":"café","layout":{"sizes":[1,2.0],"empty":{},"none":[]}})");

    // The change holds one existing key and one new key whose value is null.
    Json change = Json::object();
    change[key_default_marker_color] = "Green";
    change["added"] = nullptr;
    // The merge starts from the file's members, not from the defaults: auto_enable_date_filter and
    // auto_detect_prefix were never in the file and are not written.
    ASSERT_TRUE(store.save_preferences(change));
    EXPECT_EQ(read_all(file()), "{\n"
                                "  \"auto_prompt_secondary\": true,\n"
                                "  \"note\": \"caf\\u00e9\",\n"
                                "  \"layout\": {\n"
                                "    \"sizes\": [\n"
                                "      1,\n"
                                "      2.0\n"
                                "    ],\n"
                                "    \"empty\": {},\n"
                                "    \"none\": []\n"
                                "  },\n"
                                "  \"default_marker_color\": \"Green\",\n"
                                "  \"added\": null\n"
                                "}");
}

TEST_F(PreferencesStore, InvalidFileGivesDefaultsAndIsNeverWritten)
{
    struct Case
    {
        const char* name;
        std::string text;
    };
    // Parse errors, a top level that is not an object, invalid UTF-8, a number that overflows a
    // double, and nesting too deep all count as an invalid file.
    const Case cases[] = {
        {"not JSON", "auto_detect_prefix = false"},
        {"empty file", ""},
        {"truncated object", "{\"auto_detect_prefix\": false"},
        {"trailing comma", "{\"auto_detect_prefix\": false,}"},
        {"top-level array", "[{\"auto_detect_prefix\": false}]"},
        {"top-level text", "\"auto_detect_prefix\""},
        {"top-level null", "null"},
        {"invalid UTF-8 in a text", "{\"default_marker_color\": \"Bl\xff\"}"},
        {"number out of range", "{\"auto_detect_prefix\": 1e999}"},
        // deeper than any preferences file: refused before anything recurses over it
        {"deep nesting", "{\"deep\": " + std::string(100000, '[') + std::string(100000, ']') + "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path is overwritten for each case, so no case sees a file left by the one
        // before it.
        write_all(file(), c.text);

        EXPECT_EQ(store.load_preferences(), store.defaults());
        // Saving is refused while the file is invalid, so the user's hand-edited text is never
        // replaced by the defaults.
        EXPECT_FALSE(store.save_preferences(store.defaults()));
        EXPECT_FALSE(store.set_preference(key_auto_detect_prefix, false));
        // The lookup falls back on the default, true, even though the file's text says false.
        EXPECT_EQ(store.get_preference(key_auto_detect_prefix), Json(true));
        EXPECT_EQ(read_all(file()), c.text);
    }
}

// A pipe in the file's place would block a reader that opens it for reading (nobody writes to
// it), and a folder cannot be read: both give the defaults at once and are never replaced.
TEST_F(PreferencesStore, SomethingOtherThanAFileGivesDefaultsAtOnce)
{
    struct Case
    {
        const char* name;
        void (*make)(const fs::path&);
    };
    const Case cases[] = {
        {"named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes whatever the previous case left (a pipe or a folder); mkfifo fails on a path
        // that already exists, so without this the second case could not start.
        fs::remove_all(file());
        c.make(file());

        // Returning here at all shows that loading does not open the pipe for reading, which would
        // block with no writer.
        EXPECT_EQ(store.load_preferences(), store.defaults());
        EXPECT_FALSE(store.save_preferences(store.defaults()));
        // symlink_status reports the entry itself: the pipe or folder is still in place, so a
        // failed save did not replace it.
        EXPECT_EQ(fs::symlink_status(file()).type(),
                  std::string(c.name) == "folder" ? fs::file_type::directory : fs::file_type::fifo);
    }
}

// 500 levels of arrays are under the depth limit that the invalid-file cases reach with 100000.
TEST_F(PreferencesStore, NestingWithinTheLimitIsKept)
{
    // Brackets inside texts do not count as nesting.
    const std::string deep = std::string(500, '[') + std::string(500, ']');
    // The 5000 '[' sit inside a string value, so the depth check must skip string contents and
    // count only structural brackets.
    write_all(file(), "{\"deep\": " + deep + ", \"text\": \"" + std::string(5000, '[') + "\"}");
    const Json loaded = store.load_preferences();
    ASSERT_TRUE(loaded.contains("deep"));
    // dump() gives back the 1000 brackets exactly, so the nested empty arrays were kept level for
    // level.
    EXPECT_EQ(loaded["deep"].dump(), deep);
    EXPECT_EQ(loaded["text"].get<std::string>().size(), 5000U);
}

TEST_F(PreferencesStore, UnwritablePlacesMakeSavingFail)
{
    // The preferences file is a folder: it can be neither read nor replaced.
    fs::create_directory(file());
    EXPECT_EQ(store.load_preferences(), store.defaults());
    EXPECT_FALSE(store.save_preferences(store.defaults()));
    // Removes the folder standing in the file's place so that the next part starts from a missing
    // file.
    fs::remove(file());

    // The folder went away after construction: loading still answers, saving fails.
    fs::remove_all(store.prefs_dir());
    EXPECT_EQ(store.load_preferences(), store.defaults());
    EXPECT_FALSE(store.save_preferences(store.defaults()));
    // A failed save does not recreate the folder that was removed.
    EXPECT_FALSE(fs::exists(store.prefs_dir()));

    // The change must be a JSON object; an array is refused before anything is read or written.
    EXPECT_FALSE(store.save_preferences(Json::array({1, 2}))) << "only an object can be merged";
}

// The store checks no colour against the palette: any text round-trips through load and save.
TEST_F(PreferencesStore, ColourOutsideThePaletteRoundTrips)
{
    write_all(file(), "{\"default_marker_color\": \"Magenta\"}");
    const Json loaded = store.load_preferences();
    EXPECT_EQ(loaded[key_default_marker_color], "Magenta");

    ASSERT_TRUE(store.save_preferences(loaded));
    EXPECT_EQ(store.load_preferences()[key_default_marker_color], "Magenta");
    // The search text includes the space after the colon that the written layout puts there.
    EXPECT_NE(read_all(file()).find("\"default_marker_color\": \"Magenta\""), std::string::npos);
}

TEST_F(PreferencesStore, GetAndSetPreference)
{
    // With no fallback, a key that is neither in the file nor in the defaults gives nullopt.
    EXPECT_EQ(store.get_preference("missing"), std::nullopt);
    EXPECT_EQ(store.get_preference("missing", Json(7)), Json(7));
    // A key the defaults hold answers with its value ("Blue"), and the given fallback is not used.
    EXPECT_EQ(store.get_preference(key_default_marker_color, Json("Red")), Json("Blue"));
    // Removing the file, whatever the reads above left there, brings back the no-file case for
    // set_preference.
    fs::remove(file());

    // With no file yet, the defaults are written first and the new key follows them.
    ASSERT_TRUE(store.set_preference("window_width", 650));
    EXPECT_EQ(read_all(file()), "{\n"
                                "  \"auto_prompt_secondary\": false,\n"
                                "  \"auto_enable_date_filter\": true,\n"
                                "  \"auto_detect_prefix\": true,\n"
                                "  \"default_marker_color\": \"Blue\",\n"
                                "  \"window_width\": 650\n"
                                "}");
    // Setting a key already in the file changes its value in place and keeps the other members,
    // window_width among them.
    ASSERT_TRUE(store.set_preference(key_auto_prompt_secondary, true));
    EXPECT_EQ(store.get_preference(key_auto_prompt_secondary), Json(true));
    EXPECT_EQ(store.get_preference("window_width"), Json(650));
}

TEST_F(PreferencesStore, EveryLoadReadsTheFileAgain)
{
    // The first load writes the defaults file; the direct write that follows must be seen by the
    // next load, so nothing is cached between loads.
    store.load_preferences();
    write_all(file(), "{\"auto_enable_date_filter\": false}");
    EXPECT_EQ(store.load_preferences()[key_auto_enable_date_filter], false);
}

TEST(FormatPreferences, WritesTheFileLayout)
{
    struct Case
    {
        const char* name;
        Json value;
        const char* expected;
    };
    // Each case fixes one rule of the layout: numbers keep their written kind (1.0 stays a float,
    // 10 an integer), empty containers stay as "[]" or "{}", each nesting level adds two spaces,
    // and non-ASCII text is escaped, as a surrogate pair above the basic plane.
    const Case cases[] = {
        {"empty object", Json::object(), "{}"},
        {"scalars keep their kind", Json::parse(R"({"a": 1.0, "b": 10, "c": -0.5, "d": null})"),
         "{\n  \"a\": 1.0,\n  \"b\": 10,\n  \"c\": -0.5,\n  \"d\": null\n}"},
        {"empty containers are their two brackets", Json::parse(R"({"a": [], "b": {}})"),
         "{\n  \"a\": [],\n  \"b\": {}\n}"},
        {"nesting indents by two more", Json::parse(R"({"a": [{"b": [true]}]})"),
         "{\n  \"a\": [\n    {\n      \"b\": [\n        true\n      ]\n    }\n  ]\n}"},
        {"text outside ASCII is escaped", Json::parse("{\"caf\xc3\xa9\": \"\xe2\x82\xac\"}"),
         "{\n  \"caf\\u00e9\": \"\\u20ac\"\n}"},
        // beyond the basic plane: a UTF-16 surrogate pair
        {"astral character", Json::parse("{\"a\": \"\xf0\x9f\x98\x80\"}"),
         "{\n  \"a\": \"\\ud83d\\ude00\"\n}"},
        {"standard escapes", Json::parse(R"({"a": "q\" b\\ n\n t\t u\u0001 d\u007f /"})"),
         "{\n  \"a\": \"q\\\" b\\\\ n\\n t\\t u\\u0001 d\\u007f /\"\n}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(format_preferences(c.value), c.expected);
    }
}

TEST(IsTruthy, FollowsTheHandEditedValueRule)
{
    struct Case
    {
        const char* json;
        bool expected;
    };
    // The rule: false, null, every zero number, the empty text, and empty arrays and objects are
    // off; every other value is on.
    const Case cases[] = {
        {"true", true},
        {"false", false},
        {"null", false},
        {"0", false},
        {"0.0", false},
        {"-0.0", false},
        {"1", true},
        {"-3", true},
        {"0.5", true},
        {"\"\"", false},
        // any non-empty text is on, whatever it says
        {"\"false\"", true},
        {"\"0\"", true},
        {"\"off\"", true},
        {"[]", false},
        {"[false]", true},
        {"{}", false},
        {"{\"a\": 0}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(is_truthy(Json::parse(c.json)), c.expected);
    }
}

} // namespace
} // namespace platewise::prefs
