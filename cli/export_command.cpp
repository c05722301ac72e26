/*
 * Runs the export command the way the window would. It parses the shared modelled arguments plus
 * the export-only ones, then builds an AppModel with prompts that answer as the command line's
 * options say and a host that sends console lines to standard error. It replays the window actions
 * and exports through process_source. Without --json, standard output gets only the success
 * message. With --json it gets a document of the status, the messages, the files written, the shot
 * names, the grouped handles and the export flags. The exit status depends only on whether the
 * export succeeded.
 */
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

// Answers every question as the command line's rules say and keeps every message in order.
// Messages go to standard error as one line each when they are shown, so a failure's message
// is the last line there. The file chooser is never answered (the files are given on the
// command line); the folder chooser answers with --out.
class AnsweringPrompts : public CollectingPrompts
{
public:
    // The folder chooser answers with --out. The file chooser keeps its empty answer, which
    // cancels.
    AnsweringPrompts(std::filesystem::path out, bool force, std::ostream& err)
        : force_(force)
        , err_(err)
    {
        folder_answer = std::move(out);
    }

    void show_info(const std::string& title, const std::string& text) override
    {
        CollectingPrompts::show_info(title, text);
        // An info titled "Success" is held back for standard output; every other info goes to
        // standard error.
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
    // Yes/no questions are always answered yes, with their text written to standard error.
    bool ask_yes_no(const std::string& title, const std::string& text) override
    {
        CollectingPrompts::ask_yes_no(title, text);
        print_failure(err_, text);
        return true;
    }
    bool ask_ok_cancel(const std::string& title, const std::string& text) override
    {
        CollectingPrompts::ask_ok_cancel(title, text);
        // The overwrite question is recognised by how its text starts. With --force it is answered
        // OK without a line. Without --force its text is printed and the answer is cancel. Other
        // OK/cancel questions are printed and answered OK.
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

} // namespace

int run_export(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // The true argument adds --out, --log, --force, --avid-markers, --srt and --srt-start to the
    // accepted options.
    const ModelledArgs parsed = parse_modelled_args(args, "export", true);

    AnsweringPrompts prompts(parsed.out, parsed.force, err);
    BatchHost host(err);
    session::AppModel model(prompts, host,
                            session_preferences(parsed.detect_prefix, parsed.auto_date_filter));
    // A reference to the model's state, so reading it after process_source sees the state the
    // export left.
    const session::AppState& state = model.state();
    apply_modelled_actions(model, parsed);

    const session::ExportOutcome outcome = model.process_source();

    if (parsed.json) {
        // Flags are computed from the final state, after every replayed click and the export.
        const session::ExportFlags flags = session::compute_export_flags(state);
        Json written = Json::array();
        for (const std::string& name : model.last_export().written) {
            written.push_back(name);
        }
        const std::optional<session::PairBy>& paired_by = model.last_export().paired_by;
        const Json document = {
            {"status", state.status_var},
            {"paired_by", paired_by ? Json(session::to_string(*paired_by)) : Json()},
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
