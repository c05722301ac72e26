// session/pull_list_command.h: the "Pull List..." command, one run per request: the pull list
// of the state as it stands (pull_list.h), the output folder, the overwrite question, the files
// and the Success box listing them. It asks only through the Prompts, so the window, tests and
// scripted runs share one flow; the window only gathers the request's options.
#pragma once
#include "core/prompts.h"
#include "session/app_host.h"
#include "session/app_state.h"
#include "session/pull_list.h"

#include <filesystem>
#include <string>
#include <vector>

namespace platewise::session {

inline constexpr const char* pull_list_title = "Pull List";
inline constexpr const char* pull_list_done_text = "Pull list written:";
inline constexpr const char* pull_list_nothing_text = "Choose at least one file to write.";

enum class PullListOutcome
{
    succeeded,
    cancelled, // the folder chooser or the overwrite question was cancelled
    failed,    // an error was shown; nothing more was written
};

class PullListCommand
{
public:
    // Both must outlive this object.
    PullListCommand(Prompts& prompts, AppHost& host)
        : prompts_(prompts)
        , host_(host)
    {}

    // One pull list from the state as it stands. Never throws: a pull list that cannot be made
    // and a file that cannot be written are shown as "An error occurred:\n{detail}" with the
    // status "Error"; a request for no file at all is refused before any question. Writes
    // nothing before the overwrite question is answered.
    PullListOutcome run(AppState& state, const PullListRequest& request);

    // The names of the files the last successful run wrote, in order.
    const std::vector<std::string>& written() const { return written_; }

private:
    Prompts& prompts_;
    AppHost& host_;
    std::vector<std::string> written_;
};

// The Success box's text: the files written, one a line, then what the files leave out.
std::string pull_list_success_text(const std::vector<std::string>& written,
                                   const std::vector<std::string>& messages);

} // namespace platewise::session
