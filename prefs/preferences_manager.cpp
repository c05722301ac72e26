// The preferences file is one JSON object, for example:
//
//   {
//     "auto_prompt_secondary": false,    <- the four keys come first in a new file
//     "auto_enable_date_filter": true,
//     "auto_detect_prefix": true,
//     "default_marker_color": "Blue",
//     "window_note": "caf\u00e9"         <- members of other names are kept, in their place
//   }
//
// Values may be anything JSON allows: the four keys are read with is_truthy, other members
// are only carried through.
#include "prefs/preferences_manager.h"

#include "core/atomic_file.h"
#include "core/error.h"
#include "core/home_folder.h"

#include <fstream>

namespace platewise::prefs {

namespace {

// A preferences file is a few hundred bytes. The caps keep a damaged or hostile file from
// taking the memory (size) or the stack (nesting: copying and writing JSON values recurse)
// of the program; such a file counts as invalid, like any other unreadable one.
constexpr std::size_t max_file_size = 16 * 1024 * 1024;
constexpr int max_nesting = 1000;

std::string read_text(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw Error("Cannot open " + file.string());
    }
    std::string text;
    char buffer[8192];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > max_file_size) {
            throw Error(file.string() + " is larger than a preferences file can be");
        }
    }
    if (in.bad()) {
        throw Error("Cannot read " + file.string());
    }
    return text;
}

// Brackets outside strings, counted before parsing so that no later step recurses deeper
// than max_nesting.
void check_nesting(const std::string& text, const std::filesystem::path& file)
{
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_nesting) {
                throw Error(file.string() + " is nested too deeply");
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

// The file's object. Throws on a file that cannot be read, is not JSON, or whose top-level
// value is not an object (there would be no members to overlay or to merge into).
Json read_preferences_file(const std::filesystem::path& file)
{
    const std::string text = read_text(file);
    check_nesting(text, file);
    Json value = Json::parse(text);
    if (!value.is_object()) {
        throw Error(file.string() + " does not hold a JSON object");
    }
    return value;
}

bool file_exists(const std::filesystem::path& file)
{
    std::error_code error; // a path that cannot even be examined counts as absent
    return std::filesystem::exists(file, error);
}

} // namespace

PreferencesManager::PreferencesManager(std::string app_name,
                                       std::optional<std::filesystem::path> home)
    : app_name_(std::move(app_name))
{
    prefs_dir_ = home.value_or(home_folder()) / "Library" / "Application Support" / app_name_;
    prefs_file_ = prefs_dir_ / preferences_file_name;
    defaults_ = Json::object();
    defaults_[key_auto_prompt_secondary] = false;
    defaults_[key_auto_enable_date_filter] = true;
    defaults_[key_auto_detect_prefix] = true;
    defaults_[key_default_marker_color] = "Blue";

    // Best effort by design: a folder that cannot be made shows up later as defaults on
    // loading and as a failed save, which is all the program does about it.
    std::error_code ignored;
    std::filesystem::create_directories(prefs_dir_, ignored);
}

Json PreferencesManager::load_preferences() const
{
    if (!file_exists(prefs_file_)) {
        save_preferences(defaults_); // a first start writes the defaults; failure changes nothing
        return defaults_;
    }
    // Loading never fails: an unreadable or invalid file gives the defaults and stays as it
    // is, so the user can still repair it by hand.
    try {
        const Json stored = read_preferences_file(prefs_file_);
        Json preferences = defaults_;
        for (const auto& [key, value] : stored.items()) {
            preferences[key] = value; // known keys keep their place, others follow
        }
        return preferences;
    } catch (const std::exception&) {
        return defaults_;
    }
}

bool PreferencesManager::save_preferences(const Json& preferences) const
{
    if (!preferences.is_object()) {
        return false;
    }
    // Saving reports failure only through its result; the caller decides what to show.
    try {
        // An existing file that cannot be read must not be overwritten: it may hold members
        // the user wants back once it is repaired.
        Json merged =
            file_exists(prefs_file_) ? read_preferences_file(prefs_file_) : Json::object();
        for (const auto& [key, value] : preferences.items()) {
            merged[key] = value;
        }
        write_file_atomically(prefs_file_, format_preferences(merged));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<Json> PreferencesManager::get_preference(const std::string& key,
                                                       std::optional<Json> default_value) const
{
    const Json preferences = load_preferences();
    if (const auto found = preferences.find(key); found != preferences.end()) {
        return *found;
    }
    return default_value;
}

bool PreferencesManager::set_preference(const std::string& key, const Json& value) const
{
    load_preferences(); // writes the defaults first when there is no file yet
    Json one = Json::object();
    one[key] = value;
    return save_preferences(one);
}

std::string format_preferences(const Json& preferences)
{
    // nlohmann's indented form is exactly the layout: "key": value, a comma at the line end,
    // "[]" and "{}" for empty containers, lower-case \u escapes with surrogate pairs, and no
    // final line break. Numbers keep their kind: 1.0 stays "1.0" and 10 stays "10".
    return preferences.dump(2, ' ', /*ensure_ascii=*/true);
}

bool is_truthy(const Json& value)
{
    if (value.is_null()) {
        return false;
    }
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_number()) {
        return value.get<double>() != 0.0;
    }
    if (value.is_string()) {
        return !value.get_ref<const std::string&>().empty();
    }
    if (value.is_array() || value.is_object()) {
        return !value.empty();
    }
    return true;
}

} // namespace platewise::prefs
