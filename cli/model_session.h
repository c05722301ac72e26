// cli/model_session.h: what a command needs to drive the application model without a window:
// prompts that record every message instead of showing it, a host that collects the lines
// the application writes to standard output and runs delayed calls when asked, and the steps
// and JSON forms the model-driving commands share.
#pragma once
#include "cli/arguments.h"
#include "cli/cli.h"
#include "core/prompts.h"
#include "edit/timeline_rate.h"
#include "session/app_model.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace platewise::cli {

struct CollectedMessage
{
    std::string kind; // "info", "warning", "error" or "question"
    std::string title;
    std::string text;
};

// Records every message and question. Choosers answer with the paths given (empty: cancel);
// questions with the answer given.
class CollectingPrompts : public Prompts
{
public:
    std::optional<std::filesystem::path> open_file_answer;
    std::optional<std::filesystem::path> folder_answer;
    bool question_answer = true;

    const std::vector<CollectedMessage>& messages() const { return messages_; }

    std::optional<std::filesystem::path> choose_open_file(const std::string&,
                                                          const std::vector<FileFilter>&) override
    {
        return open_file_answer;
    }
    std::optional<std::filesystem::path> choose_folder(const std::string&,
                                                       const std::filesystem::path&) override
    {
        return folder_answer;
    }
    void show_info(const std::string& title, const std::string& text) override
    {
        messages_.push_back({"info", title, text});
    }
    void show_warning(const std::string& title, const std::string& text) override
    {
        messages_.push_back({"warning", title, text});
    }
    void show_error(const std::string& title, const std::string& text) override
    {
        messages_.push_back({"error", title, text});
    }
    bool ask_yes_no(const std::string& title, const std::string& text) override
    {
        messages_.push_back({"question", title, text});
        return question_answer;
    }
    bool ask_ok_cancel(const std::string& title, const std::string& text) override
    {
        messages_.push_back({"question", title, text});
        return question_answer;
    }

private:
    std::vector<CollectedMessage> messages_;
};

// Collects console lines; delayed calls wait until run_scheduled().
class CollectingHost : public session::AppHost
{
public:
    const std::vector<std::string>& console() const { return console_; }

    void process_pending_events() override {}
    void schedule(std::chrono::milliseconds, std::function<void()> call) override
    {
        scheduled_.push_back(std::move(call));
    }
    void focus_main_window() override {}
    void state_changed() override {}
    void write_console_line(const std::string& line) override { console_.push_back(line); }

    // Runs the delayed calls in the order they were scheduled (also those they schedule).
    void run_scheduled()
    {
        for (std::size_t i = 0; i < scheduled_.size(); ++i) {
            std::function<void()> call = std::move(scheduled_[i]);
            call();
        }
        scheduled_.clear();
    }

private:
    std::vector<std::string> console_;
    std::vector<std::function<void()>> scheduled_;
};

// No event loop: delayed calls never come (the second-import prompt is off with the default
// preferences, and nobody types into the prefix field). Console lines go to standard error.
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

// The arguments of the commands that model the window up to an export: `export` and `pair`.
struct ModelledArgs
{
    std::string tracking;
    std::string source;
    std::filesystem::path out; // export only
    std::optional<std::string> prefix;
    bool detect_prefix = true;
    bool auto_date_filter = true;
    std::optional<std::string> date; // "all" or DD-MM-YYYY
    std::optional<bool> handle_suffix;
    std::optional<std::string> markers; // the colour drop-down's text, any text
    bool no_group = false;
    bool log = false;   // export only
    bool force = false; // export only
    // export only: the Avid marker list's colour (one of the eight names or "group"), the SRT
    // captions and their start (HH:MM:SS:FF).
    std::optional<std::string> avid_markers;
    bool srt = false;
    std::optional<std::string> srt_start;
    edit::RateChoice rate;
    std::string rate_argument = edit::auto_rate_argument;
    session::PairBy pair_by = session::PairBy::automatic;
    // The marker file beside the source and the shift its markers are moved by.
    std::optional<std::string> marker_file;
    std::optional<session::MarkerShift> marker_shift;
    bool json = false;
};

// The --marker-shift argument: "+HH:MM:SS:FF" or "-HH:MM:SS:FF"; throws UsageError for any
// other text.
session::MarkerShift parse_marker_shift_argument(const std::string& text);

// Reads the arguments of `command`; with_output: `export`, which also takes --out (required,
// an existing folder), --log, --force, --avid-markers, --srt and --srt-start. Throws UsageError
// for wrong arguments, among them an Avid colour outside the eight names and "group", a start
// that is not HH:MM:SS:FF, --srt-start without --srt and --marker-shift without --marker-file.
ModelledArgs parse_modelled_args(const std::vector<std::string>& args,
                                 const std::string& command,
                                 bool with_output);

// The window actions in the order a user takes them: choose the source (and the marker file
// beside it, moved by the shift), pick the timeline
// rate, choose the workbook, type the prefix and set the date controls, pick how to pair (after
// both files: choosing either sets it back to automatic), then the export options as clicked.
void apply_modelled_actions(session::AppModel& model, const ModelledArgs& args);

// The timeline rate a --rate argument names; throws UsageError for any other text.
edit::RateChoice parse_rate_argument(const std::string& text);

// The mode a --pair-by argument names (auto, order or code); throws UsageError for any other
// text.
session::PairBy parse_pair_by_argument(const std::string& text);

// True for exactly two digits, "-", two digits, "-", four digits.
bool is_dmy_argument(const std::string& text);

// The --date option of the commands that model the window's date filter: "all" or DD-MM-YYYY
// into `date`; any other text is a UsageError.
OptionSpec date_option(std::optional<std::string>& date);

// A check-box value as the JSON reports print it: 1 on, 0 off.
inline int json_flag(bool on)
{
    return on ? 1 : 0;
}

// The preferences a model-driving command starts from: the two start-up detections on or off.
session::StartupPreferences session_preferences(bool detect_prefix, bool auto_date_filter);

// After the workbook is chosen: a different prefix typed (one rebuild), then the date controls
// as the user would switch and pick them (date: "all", DD-MM-YYYY, or none to leave them).
void apply_prefix_and_date(session::AppModel& model,
                           const std::optional<std::string>& prefix,
                           const std::optional<std::string>& date);

// [{"kind", "title", "text"}, ...] in the order the messages came.
nlohmann::ordered_json messages_json(const std::vector<CollectedMessage>& messages);

// An ordered map as [[key, value], ...], keeping its order.
nlohmann::ordered_json pairs_json(const OrderedMap& map);

} // namespace platewise::cli
