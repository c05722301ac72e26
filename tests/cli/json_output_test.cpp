// The --json documents written element by element must be the very text nlohmann's dump(2)
// gives for the same document built whole: scripts compare them byte for byte.
#include "cli/json_output.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace platewise::cli {
namespace {

using Json = nlohmann::ordered_json;

// Writes `texts` through the printer in the shapes the commands use (a string, an object with a
// null and an array, an array of two) and compares with the document built whole.
TEST(JsonOutput, WritesWhatDumpWrites)
{
    const std::vector<std::vector<std::string>> cases = {
        {},                                                             // every array empty
        {"abc_010_0010"},                                               // one plain name
        {"abc_010", "8+8", "handle_blue"},                              // several
        {"quote \" and back\\slash", "tab\there", "new\nline", "\x01"}, // escaped characters
        {"Caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8e\xac", "bad \xff byte", "cut \xe2\x80"}, // UTF-8
    };
    for (const auto& texts : cases) {
        SCOPED_TRACE(texts.empty() ? "empty" : texts.front());
        Json whole;
        whole["first"] = "before";
        Json strings = Json::array();
        Json objects = Json::array();
        Json pairs = Json::array();
        for (const std::string& text : texts) {
            strings.push_back(text);
            objects.push_back({{"name", text}, {"date", nullptr}, {"tags", texts}});
            pairs.push_back(Json::array({text, text}));
        }
        whole["strings"] = strings;
        whole["objects"] = objects;
        whole["empty_objects"] = Json::array({Json::object()});
        whole["pairs"] = pairs;
        whole["last"] = Json::array({1, 2});
        const std::string expected =
            whole.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";

        std::ostringstream written;
        JsonObjectWriter out(written);
        out.member("first", "before");
        out.array_member("strings", texts.size(),
                         [&](std::size_t i, JsonPrinter& json) { json.string(texts[i]); });
        out.array_member("objects", texts.size(), [&](std::size_t i, JsonPrinter& json) {
            json.begin_object();
            json.key("name");
            json.string(texts[i]);
            json.key("date");
            json.null();
            json.key("tags");
            json.begin_array();
            for (const std::string& text : texts) {
                json.string(text);
            }
            json.end_array();
            json.end_object();
        });
        out.array_member("empty_objects", 1, [](std::size_t, JsonPrinter& json) {
            json.begin_object();
            json.end_object();
        });
        out.array_member("pairs", texts.size(), [&](std::size_t i, JsonPrinter& json) {
            json.begin_array();
            json.string(texts[i]);
            json.string(texts[i]);
            json.end_array();
        });
        out.member("last", Json::array({1, 2}));
        out.finish();
        EXPECT_EQ(written.str(), expected);
    }
}

} // namespace
} // namespace platewise::cli
