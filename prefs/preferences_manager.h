// prefs/preferences_manager.h: the four user preferences in
// ~/Library/Application Support/Platewise/preferences.json (the same relative path on every
// platform). Members the program does not know survive every save, in their order.
#pragma once
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace platewise::prefs {

using Json = nlohmann::ordered_json;

inline constexpr const char* key_auto_prompt_secondary = "auto_prompt_secondary";
inline constexpr const char* key_auto_enable_date_filter = "auto_enable_date_filter";
inline constexpr const char* key_auto_detect_prefix = "auto_detect_prefix";
inline constexpr const char* key_default_marker_color = "default_marker_color";
// Remembered outside the four defaults: a file without them reads as their defaults, and a new
// file keeps its six lines.
inline constexpr const char* key_export_avid_markers = "export_avid_markers";
inline constexpr const char* key_avid_marker_color = "avid_marker_color";
inline constexpr const char* key_export_srt = "export_srt";
inline constexpr const char* key_avid_marker_user = "avid_marker_user";
inline constexpr const char* key_avid_marker_track = "avid_marker_track";

inline constexpr const char* default_app_name = "Platewise";
inline constexpr const char* preferences_file_name = "preferences.json";

class PreferencesManager
{
public:
    // Creates the preferences folder with its parents (an existing folder is fine; a failure
    // to create it is not reported here: loading then gives the defaults and saving fails).
    // `home` replaces the user's home folder (tests point it at a temporary folder).
    explicit PreferencesManager(std::string app_name = default_app_name,
                                std::optional<std::filesystem::path> home = std::nullopt);

    const std::string& app_name() const { return app_name_; }
    const std::filesystem::path& prefs_dir() const { return prefs_dir_; }
    const std::filesystem::path& prefs_file() const { return prefs_file_; }
    const Json& defaults() const { return defaults_; }

    // The defaults overlaid with the file's members (other members follow the four keys).
    // A missing file is first written with the defaults. A file that cannot be read, is not
    // JSON or does not hold an object gives the defaults and is left untouched. Never throws.
    Json load_preferences() const;

    // Merges `preferences` (an object) into the file: members already there keep their place,
    // new ones are appended in the given order. The file is replaced in one step. False on
    // any failure, among them an existing file that is not a valid preferences object (which
    // is then never overwritten). Never throws, never shows anything.
    bool save_preferences(const Json& preferences) const;

    // The loaded value of `key`, or `default_value` when the key is missing.
    std::optional<Json> get_preference(const std::string& key,
                                       std::optional<Json> default_value = std::nullopt) const;
    // Loads (writing the defaults when there is no file), then saves the one member.
    bool set_preference(const std::string& key, const Json& value) const;

private:
    std::string app_name_;
    std::filesystem::path prefs_dir_;
    std::filesystem::path prefs_file_;
    Json defaults_;
};

// The file's text for `preferences`: two-space indentation, ": " after keys, a comma at the end
// of every member line but the last, every character outside ASCII as a \u escape (surrogate
// pairs beyond the basic plane), empty objects and arrays as their two brackets, and no line
// break after the closing brace. Throws nlohmann::json::type_error on text that is not UTF-8.
std::string format_preferences(const Json& preferences);

// A stored value counts as on unless it is false, zero, an empty text, list or map, or null.
bool is_truthy(const Json& value);

} // namespace platewise::prefs
