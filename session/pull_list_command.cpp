/*
 * Runs the pull list command through the Prompts. It refuses a request for no files, builds the
 * list before asking anything, and asks for the output folder starting beside the source file. It
 * asks before overwriting, writes the files one at a time while recording each name in written_,
 * and then shows the Success box. Failures while building or writing go through one handler, which
 * shows the error and sets the error status.
 */
#include "session/pull_list_command.h"

#include "core/home_folder.h"
#include "session/export_command.h"
#include "session/export_steps.h"

#include <exception>
#include <system_error>

namespace platewise::session {

namespace {

constexpr const char* warning_title = "Warning";

} // namespace

std::string pull_list_success_text(const std::vector<std::string>& written,
                                   const std::vector<std::string>& messages)
{
    // Example: written {"A.ale", "A_pulls.edl"} with one message gives "Pull list written:\n\n-
    // A.ale\n- A_pulls.edl\n\n" followed by the message.
    std::string text = pull_list_done_text;
    text += "\n";
    for (const std::string& name : written) {
        text += "\n- " + name;
    }
    for (const std::string& message : messages) {
        text += "\n\n" + message;
    }
    return text;
}

PullListOutcome PullListCommand::run(AppState& state, const PullListRequest& request)
{
    // Cleared at the start so that written() reflects only this run.
    written_.clear();
    if (!request.ale && !request.edl && !request.sheet) {
        prompts_.show_error(pull_list_title, pull_list_nothing_text);
        return PullListOutcome::failed;
    }
    const auto fail = [&](const std::exception& e) {
        prompts_.show_error(error_title, error_text_start + std::string(e.what()));
        state.status_var = status_error;
        return PullListOutcome::failed;
    };
    // Made before anything is asked: a pairing with nothing to pull says so at once.
    PullList list;
    try {
        list = make_pull_list(state, request);
    } catch (const std::exception& e) {
        return fail(e);
    }

    // With no source file chosen, the chooser opens at the home folder.
    const std::filesystem::path initial =
        state.source_file.empty() ? home_folder()
                                  : std::filesystem::path(state.source_file).parent_path();
    const std::optional<std::filesystem::path> folder =
        prompts_.choose_folder(output_chooser_title, initial);
    // An empty path counts as a cancel, just as a closed chooser does.
    if (!folder || folder->empty()) {
        return PullListOutcome::cancelled;
    }
    std::vector<std::string> existing;
    for (const exporting::PullFile& file : list.files) {
        std::error_code ignored;
        // Errors from the existence check are ignored; such an entry counts as absent and is left
        // out of the overwrite question.
        if (std::filesystem::exists(*folder / file.name, ignored)) {
            existing.push_back(file.name);
        }
    }
    if (!existing.empty() && !prompts_.ask_ok_cancel(warning_title, overwrite_question(existing))) {
        return PullListOutcome::cancelled;
    }
    try {
        for (const exporting::PullFile& file : list.files) {
            // Each call writes a single file, so written_ gains a name only once its file is on
            // disk. After a failure it lists exactly the files that were written.
            write_pull_files(*folder, {file});
            written_.push_back(file.name);
        }
    } catch (const std::exception& e) {
        return fail(e);
    }
    state.status_var = status_ready;
    // The box offers the folder as an action; only when the user takes it does the host show the
    // folder.
    if (prompts_.show_info_with_action(success_title,
                                       pull_list_success_text(written_, list.messages),
                                       folder->string(), show_in_folder_text)) {
        host_.show_folder(*folder);
    }
    return PullListOutcome::succeeded;
}

} // namespace platewise::session
