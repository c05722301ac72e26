#include "cli/model_session.h"

namespace platewise::cli {

bool is_dmy_argument(const std::string& text)
{
    if (text.size() != 10 || text[2] != '-' || text[5] != '-') {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i != 2 && i != 5 && (text[i] < '0' || text[i] > '9')) {
            return false;
        }
    }
    return true;
}

session::StartupPreferences session_preferences(bool detect_prefix, bool auto_date_filter)
{
    session::StartupPreferences preferences;
    preferences.auto_detect_prefix = detect_prefix;
    preferences.auto_enable_date_filter = auto_date_filter;
    return preferences;
}

void apply_prefix_and_date(session::AppModel& model,
                           const std::optional<std::string>& prefix,
                           const std::optional<std::string>& date)
{
    const session::AppState& state = model.state();
    if (prefix && *prefix != state.prefix_entry) {
        model.prefix_entered(*prefix);
    }
    if (date == "all") {
        if (state.date_filter_var) {
            model.date_filter_clicked(false);
        }
    } else if (date) {
        if (!state.date_filter_var) {
            model.date_filter_clicked(true);
        }
        model.date_picked(*date);
    }
}

nlohmann::ordered_json messages_json(const std::vector<CollectedMessage>& messages)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const CollectedMessage& message : messages) {
        out.push_back({{"kind", message.kind}, {"title", message.title}, {"text", message.text}});
    }
    return out;
}

nlohmann::ordered_json pairs_json(const OrderedMap& map)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& [key, value] : map) {
        out.push_back(nlohmann::ordered_json::array({key, value}));
    }
    return out;
}

} // namespace platewise::cli
