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

class PreferencesManager
{
public:
    // Creates the preferences folder with its parents (an existing folder is fine; a failure
    // to create it is not reported here: loading then gives the defaults and saving fails).
    // `home` replaces the user's home folder (tests point it at a temporary folder).
    explicit PreferencesManager(std::string app_name = "Platewise",
                                std::optional<std::filesystem::path> home = std::nullopt);

    const std::string& app_name() const { return app_name_; }
    const std::filesystem::path& prefs_dir() const { return prefs_dir_; }
    const std::filesystem::path& prefs_file() const { return prefs_file_; }
    const Json& defaults() const { return defaults_; }

    // The defaults overlaid with the file's members. Never throws.
    Json load_preferences() const;

    // Merges `preferences` into the file; false on any failure. Never throws.
    bool save_preferences(const Json& preferences) const;

    std::optional<Json> get_preference(const std::string& key,
                                       std::optional<Json> default_value = std::nullopt) const;
    bool set_preference(const std::string& key, const Json& value) const;

private:
    std::string app_name_;
    std::filesystem::path prefs_dir_;
    std::filesystem::path prefs_file_;
    Json defaults_;
};

// A stored value counts as on unless it is false, zero, an empty text, list or map, or null.
bool is_truthy(const Json& value);

} // namespace platewise::prefs
