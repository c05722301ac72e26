#include "cli/model_session.h"

namespace platewise::cli {

edit::RateChoice parse_rate_argument(const std::string& text)
{
    try {
        return edit::rate_choice_from_argument(text);
    } catch (const Error& e) {
        throw UsageError(e.what());
    }
}

ModelledArgs parse_modelled_args(const std::vector<std::string>& args,
                                 const std::string& command,
                                 bool with_output)
{
    ModelledArgs parsed;
    std::optional<std::string> tracking;
    std::optional<std::string> source;
    std::optional<std::string> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) {
                throw UsageError(arg + " needs a value");
            }
            return args[++i];
        };
        if (arg == "--tracking") {
            tracking = value();
        } else if (arg == "--source") {
            source = value();
        } else if (with_output && arg == "--out") {
            out = value();
        } else if (arg == "--prefix") {
            parsed.prefix = value();
        } else if (arg == "--no-detect-prefix") {
            parsed.detect_prefix = false;
        } else if (arg == "--no-auto-date-filter") {
            parsed.auto_date_filter = false;
        } else if (arg == "--date") {
            const std::string date = value();
            if (date != "all" && !is_dmy_argument(date)) {
                throw UsageError("--date takes DD-MM-YYYY or all, not " + date);
            }
            parsed.date = date;
        } else if (arg == "--handle-suffix" || arg == "--no-handle-suffix") {
            if (parsed.handle_suffix) {
                throw UsageError("give only one of --handle-suffix and --no-handle-suffix");
            }
            parsed.handle_suffix = arg == "--handle-suffix";
        } else if (with_output && arg == "--force") {
            parsed.force = true;
        } else if (arg == "--json") {
            parsed.json = true;
        } else if (arg == "--markers") {
            parsed.markers = value();
        } else if (arg == "--no-group") {
            parsed.no_group = true;
        } else if (with_output && arg == "--log") {
            parsed.log = true;
        } else if (arg == "--rate") {
            parsed.rate_argument = value();
            parsed.rate = parse_rate_argument(parsed.rate_argument);
        } else {
            throw UsageError("unknown argument for " + command + ": " + arg);
        }
    }
    if (with_output) {
        if (!tracking || !source || !out) {
            throw UsageError(command + " needs --tracking, --source and --out");
        }
        std::error_code ec;
        if (!std::filesystem::is_directory(*out, ec)) {
            throw UsageError("--out must name an existing folder: " + *out);
        }
        parsed.out = *out;
    } else if (!tracking || !source) {
        throw UsageError(command + " needs --tracking and --source");
    }
    parsed.tracking = *tracking;
    parsed.source = *source;
    return parsed;
}

void apply_modelled_actions(session::AppModel& model, const ModelledArgs& args)
{
    const session::AppState& state = model.state();
    model.source_file_chosen(args.source);
    if (args.rate) {
        model.choose_timeline_rate(args.rate);
    }
    model.excel_file_chosen(args.tracking);
    apply_prefix_and_date(model, args.prefix, args.date);
    if (args.handle_suffix && state.enabled.handle_suffix_check) {
        model.handle_suffix_clicked(*args.handle_suffix);
    }
    // The marker options as the window's clicks: ticking the marker box runs the enabling
    // rules, which decide whether grouping is on; the group and log boxes count only when
    // those rules left them enabled.
    if (args.markers) {
        model.marker_color_picked(*args.markers);
        model.resolve_markers_clicked(true);
    }
    if (args.no_group && state.enabled.group_handles_check) {
        model.group_handles_clicked(false);
    }
    if (args.log && state.enabled.generate_log_check) {
        model.generate_log_clicked(true);
    }
}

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
