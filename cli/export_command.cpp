#include "cli/cli.h"
#include "cli/model_session.h"
#include "session/app_model.h"
#include "session/export_steps.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>

namespace platewise::cli {

namespace {

using Json = nlohmann::ordered_json;

struct ExportArgs
{
    std::string tracking;
    std::string source;
    std::filesystem::path out;
    std::optional<std::string> prefix;
    bool detect_prefix = true;
    bool auto_date_filter = true;
    std::optional<std::string> date; // "all" or DD-MM-YYYY
    std::optional<bool> handle_suffix;
    std::optional<std::string> markers; // the colour drop-down's text, any text
    bool no_group = false;
    bool log = false;
    bool force = false;
    bool json = false;
};

ExportArgs parse_export_args(const std::vector<std::string>& args)
{
    ExportArgs parsed;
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
        } else if (arg == "--out") {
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
        } else if (arg == "--force") {
            parsed.force = true;
        } else if (arg == "--json") {
            parsed.json = true;
        } else if (arg == "--markers") {
            parsed.markers = value();
        } else if (arg == "--no-group") {
            parsed.no_group = true;
        } else if (arg == "--log") {
            parsed.log = true;
        } else {
            throw UsageError("unknown argument for export: " + arg);
        }
    }
    if (!tracking || !source || !out) {
        throw UsageError("export needs --tracking, --source and --out");
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(*out, ec)) {
        throw UsageError("--out must name an existing folder: " + *out);
    }
    parsed.tracking = *tracking;
    parsed.source = *source;
    parsed.out = *out;
    return parsed;
}

// Answers every question as the command line's rules say and keeps every message in order.
// Messages go to standard error as one line each when they are shown, so a failure's message
// is the last line there. The file chooser is never answered (the files are given on the
// command line); the folder chooser answers with --out.
class AnsweringPrompts : public CollectingPrompts
{
public:
    AnsweringPrompts(std::filesystem::path out, bool force, std::ostream& err)
        : force_(force)
        , err_(err)
    {
        folder_answer = std::move(out);
    }

    void show_info(const std::string& title, const std::string& text) override
    {
        CollectingPrompts::show_info(title, text);
        if (title == "Success") {
            success_text = text;
        } else {
            print_failure(err_, text);
        }
    }
    void show_warning(const std::string& title, const std::string& text) override
    {
        CollectingPrompts::show_warning(title, text);
        print_failure(err_, text);
    }
    void show_error(const std::string& title, const std::string& text) override
    {
        CollectingPrompts::show_error(title, text);
        print_failure(err_, text);
    }
    bool ask_yes_no(const std::string& title, const std::string& text) override
    {
        CollectingPrompts::ask_yes_no(title, text);
        print_failure(err_, text);
        return true;
    }
    bool ask_ok_cancel(const std::string& title, const std::string& text) override
    {
        CollectingPrompts::ask_ok_cancel(title, text);
        const bool overwrite = text.starts_with(session::overwrite_question_start);
        if (overwrite && force_) {
            return true;
        }
        print_failure(err_, text);
        return !overwrite;
    }

    std::optional<std::string> success_text;

private:
    bool force_;
    std::ostream& err_;
};

// No event loop: delayed calls never come (the second-import prompt is off with the default
// preferences, and nobody types into the prefix field).
class BatchHost : public session::AppHost
{
public:
    explicit BatchHost(std::ostream& err)
        : err_(err)
    {}
    void process_pending_events() override {}
    void schedule(std::chrono::milliseconds, std::function<void()>) override {}
    void focus_main_window() override {}
    void state_changed() override {}
    void write_console_line(const std::string& line) override { err_ << line << '\n'; }

private:
    std::ostream& err_;
};

} // namespace

int run_export(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const ExportArgs parsed = parse_export_args(args);

    AnsweringPrompts prompts(parsed.out, parsed.force, err);
    BatchHost host(err);
    session::AppModel model(prompts, host,
                            session_preferences(parsed.detect_prefix, parsed.auto_date_filter));
    const session::AppState& state = model.state();

    // The window actions, in the order a user would take them.
    model.source_file_chosen(parsed.source);
    model.excel_file_chosen(parsed.tracking);
    apply_prefix_and_date(model, parsed.prefix, parsed.date);
    if (parsed.handle_suffix && state.enabled.handle_suffix_check) {
        model.handle_suffix_clicked(*parsed.handle_suffix);
    }
    // The marker options as the window's clicks: ticking the marker box runs the enabling
    // rules, which decide whether grouping is on; the group and log boxes count only when
    // those rules left them enabled.
    if (parsed.markers) {
        model.marker_color_picked(*parsed.markers);
        model.resolve_markers_clicked(true);
    }
    if (parsed.no_group && state.enabled.group_handles_check) {
        model.group_handles_clicked(false);
    }
    if (parsed.log && state.enabled.generate_log_check) {
        model.generate_log_clicked(true);
    }

    const session::ExportOutcome outcome = model.process_source();

    if (parsed.json) {
        const session::ExportFlags flags = session::compute_export_flags(state);
        Json written = Json::array();
        for (const std::string& name : model.last_export().written) {
            written.push_back(name);
        }
        const Json document = {
            {"status", state.status_var},
            {"messages", messages_json(prompts.messages())},
            {"written", written},
            {"vfx_shotnames", model.last_export().vfx_shotnames},
            {"filtered_handle_groups", pairs_json(state.filtered_handle_groups)},
            {"flags",
             {{"generate_markers", json_flag(flags.generate_markers)},
              {"marker_color", flags.marker_color},
              {"group_handles", json_flag(flags.group_handles)},
              {"generate_log", json_flag(flags.generate_log)},
              {"add_handle_suffix", json_flag(state.add_handle_suffix)}}},
        };
        out << document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
            << '\n';
    } else if (outcome == session::ExportOutcome::succeeded && prompts.success_text) {
        out << *prompts.success_text << '\n';
    }
    return outcome == session::ExportOutcome::succeeded ? exit_success : exit_failure;
}

} // namespace platewise::cli
