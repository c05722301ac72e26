#include "prefs/preferences_manager.h"

#include <cstdlib>

namespace platewise::prefs {

// TODO(prefs): file reading and writing land with the preferences store; until then the
// defaults are the preferences, which is what a first start sees anyway.

namespace {

std::filesystem::path home_folder()
{
    const char* home = std::getenv("HOME");
    return home != nullptr ? std::filesystem::path(home) : std::filesystem::path(".");
}

} // namespace

PreferencesManager::PreferencesManager(std::string app_name,
                                       std::optional<std::filesystem::path> home)
    : app_name_(std::move(app_name))
{
    prefs_dir_ = home.value_or(home_folder()) / "Library" / "Application Support" / app_name_;
    prefs_file_ = prefs_dir_ / "preferences.json";
    defaults_ = Json::object();
    defaults_[key_auto_prompt_secondary] = false;
    defaults_[key_auto_enable_date_filter] = true;
    defaults_[key_auto_detect_prefix] = true;
    defaults_[key_default_marker_color] = "Blue";
}

Json PreferencesManager::load_preferences() const
{
    return defaults_;
}

bool PreferencesManager::save_preferences(const Json&) const
{
    return false;
}

std::optional<Json> PreferencesManager::get_preference(const std::string& key,
                                                       std::optional<Json> default_value) const
{
    const Json prefs = load_preferences();
    if (prefs.contains(key)) {
        return prefs.at(key);
    }
    return default_value;
}

bool PreferencesManager::set_preference(const std::string& key, const Json& value) const
{
    Json one = Json::object();
    one[key] = value;
    return save_preferences(one);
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
