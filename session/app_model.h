// session/app_model.h: the application without a window: its state and the user's actions on it.
// The main window (app/) and platewise-cli drive the same AppModel; they differ only in the
// Prompts that answer its questions and the AppHost that gives it an event loop. Each action
// runs the steps that the same click or key press runs in the window, in the same order.
//
// The model keeps the actions and the tracking-list sequence; the pairing preview
// (pairing_preview.h) and the export command (export_command.h) are its parts, each working on
// the state the model owns. The state is read-only from outside: every change is an action.
#pragma once
#include "core/prompts.h"
#include "edit/timeline_rate.h"
#include "session/app_host.h"
#include "session/app_state.h"
#include "session/chosen_list.h"
#include "session/export_command.h"
#include "session/pairing_preview.h"
#include "session/path_fields.h"
#include "session/pull_list_command.h"
#include "tracking/analysis_list.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platewise::session {

// What the analysis info line depends on besides the rows.
tracking::AnalysisList::InfoContext analysis_context(const AppState& state);

class AppModel
{
public:
    AppModel(Prompts& prompts, AppHost& host, const StartupPreferences& preferences);
    ~AppModel();
    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    // Read-only: the window, platewise-cli and tests change it only through the actions below.
    const AppState& state() const { return state_; }

    // Replaces the tracking-table loader (tests hand in tables built in memory). By default the
    // model loads from the chosen list, opened once per choice.
    void set_table_loader(ListTableLoader loader) { load_table_ = std::move(loader); }

    // The chosen tracking list, as opened (for tests: how often a choice opens the file).
    const ChosenList& chosen_list() const { return chosen_list_; }

    // The source chooser: on a chosen path, source_file_chosen and the second-import prompt
    // 100 ms later. Focus goes back to the main window either way.
    void select_source_file();
    // The tracking-list chooser: on a chosen path, excel_file_chosen and, after it, the
    // second-import prompt 100 ms later.
    void select_excel_file();
    // What either chooser does with a chosen path, for one or both inputs at once (files dropped
    // on the window): the source first, then the tracking list with its sequence, then one
    // second-import prompt 100 ms later. Nothing happens when both are empty.
    void files_chosen(const std::optional<std::filesystem::path>& source,
                      const std::optional<std::filesystem::path>& tracking_list);
    void source_file_chosen(const std::filesystem::path& path);
    // Runs the tracking-list sequence, in its fixed order: prefix, handles, marker check box,
    // the marker enabling rules, pull dates, analysis rebuild.
    void excel_file_chosen(const std::filesystem::path& path);
    // A keystroke in a path field: its text only; the path counts once it is confirmed.
    void source_field_edited(const std::string& text) { state_.source_entry = text; }
    void excel_field_edited(const std::string& text) { state_.excel_entry = text; }
    // A path typed into its field and confirmed (Enter, or leaving the field): a file that
    // exists is chosen as its chooser would choose it, and is returned; a path that does not
    // name one says so in the field's note and loads nothing. The chosen path itself, or an
    // empty text, changes nothing.
    std::optional<std::filesystem::path> source_path_typed(const std::string& text);
    std::optional<std::filesystem::path> excel_path_typed(const std::string& text);

    // The prefix field's text changed; the analysis follows on the key release.
    void prefix_edited(const std::string& text) { state_.prefix_entry = text; }
    // A key release in the prefix field: its own rebuild 100 ms later.
    void prefix_key_released();
    // The whole prefix entered at once (platewise-cli): the text, then the rebuild at once.
    void prefix_entered(const std::string& text);

    // The Preferences window's live switches, each in force at once, whether or not the window
    // saves afterwards: the second-import prompt, the date filter's start with several pull
    // dates, and the prefix detection (each for the next choice of a file).
    void auto_prompt_secondary_switched(bool on) { state_.auto_prompt_secondary = on; }
    void auto_enable_date_filter_switched(bool on) { state_.auto_enable_date_filter = on; }
    void auto_detect_prefix_switched(bool on) { state_.auto_detect_prefix = on; }
    // The Avid marker list's user and track as "Save and Close" stored them: in force from the
    // next export on.
    void avid_marker_fields_saved(const std::string& user, const std::string& track)
    {
        state_.avid_marker_user = user;
        state_.avid_marker_track = track;
    }

    // Clicks on the check boxes and picks in the drop-downs, each with the rules it runs.
    void date_filter_clicked(bool on);
    void date_picked(const std::string& text);
    void handle_suffix_clicked(bool on);
    void resolve_markers_clicked(bool on);
    void marker_color_picked(const std::string& name);
    void group_handles_clicked(bool on);
    void generate_log_clicked(bool on) { state_.generate_handle_log = on; }
    // The Avid marker list and SRT captions: their check boxes, the Avid colour drop-down
    // (one of the eight names or "group") and the SRT Start field.
    void avid_markers_clicked(bool on);
    void avid_marker_color_picked(const std::string& name) { state_.avid_marker_color = name; }
    void srt_clicked(bool on);
    void srt_start_edited(const std::string& text) { state_.srt_start_entry = text; }

    // A change of the analysis search text, typed or set by the program; clear_search is the
    // "Clear" button's action.
    void on_search_changed(const std::string& search_text);
    void clear_search() { on_search_changed(std::string()); }

    // The Pairing tab's timeline-rate drop-down: a chosen rate (none: Auto) replaces the
    // detected one until another source is chosen.
    void choose_timeline_rate(const edit::RateChoice& choice);
    // The Auto entry's text for the current source: "Auto (23.976)".
    std::string auto_rate_label() const;

    // The Pairing tab's "Pair by" drop-down: how events get their shots, until another source
    // or tracking list is chosen (which sets it back to automatic).
    void choose_pair_by(PairBy mode);
    // The automatic entry's text as the automatic choice reads now: "Auto (shot codes)" or
    // "Auto (list order)"; plain "Auto" before there is a pairing to decide on.
    std::string auto_pair_by_label() const { return session::auto_pair_by_label(state_.pairing); }
    // The marker file beside the source (the "Marker file" field): its markers are placed on
    // the source's events and their texts become codes of kind marker_file. A file that cannot
    // be read shows its message as the Pairing tab's summary. Choosing another source clears it.
    void marker_file_chosen(const std::filesystem::path& path);
    void marker_file_cleared();
    // The "Marker file" field's Browse: the chooser, opening in the source's folder.
    void select_marker_file();
    void marker_field_edited(const std::string& text) { state_.marker_entry = text; }
    // As source_path_typed, except that an empty text clears the marker file.
    std::optional<std::filesystem::path> marker_path_typed(const std::string& text);
    // Moves every marker by this much first (none: not at all); the one-click answer to the
    // whole-hour offset is hour_shift(offset).
    void marker_shift_chosen(const std::optional<MarkerShift>& shift);
    // The earlier cut's own marker file on the Changes tab (empty: none); the comparison is made
    // again when an earlier cut is chosen.
    void earlier_marker_file_chosen(const std::filesystem::path& path);
    // The Changes tab's "Earlier Marker File…": the chooser, opening in the earlier cut's folder
    // (the source's before one is chosen).
    void select_earlier_marker_file();
    // The colour each pairing row's Avid marker would get now ("" for a row without a shot);
    // empty while the Avid marker list is off or there is no pairing. Never throws: a list
    // that cannot be read gives no colours (choosing it reported the failure).
    std::vector<std::string> avid_marker_colours();
    // "Compare with Earlier Cut…": the source chooser, opening in the current source's folder;
    // a chosen path goes to earlier_cut_chosen.
    void compare_with_earlier_cut();
    // Reads the earlier cut and compares it with the current source, paired as the Pairing tab
    // pairs it; a file that cannot be read shows its message as the Changes tab's summary.
    void earlier_cut_chosen(const std::filesystem::path& path);
    // "Save Change List…": the save chooser (suggesting "{source name}_changes.csv" beside the
    // source), then save_change_list_to; a failure is shown as "An error occurred:" and its
    // detail, as the export shows one.
    void save_change_list();
    // Writes the change list as CSV, atomically. Throws Error naming the file when it cannot.
    void save_change_list_to(const std::filesystem::path& path) const
    {
        write_change_list_csv(path, state_.changes.list);
    }

    // The export command. Never throws; a tracking list that cannot be read is reported first,
    // as choosing it reported it, and every failure after the input check is shown as
    // "An error occurred:\n{detail}"; both end with the status "Error".
    ExportOutcome process_source();

    // "Pull List...": the pull list of the pairing as the tabs show it, with the request's
    // options, then the output folder, the overwrite question, the files and the Success box
    // (pull_list_command.h). Never throws.
    PullListOutcome write_pull_list(const PullListRequest& request)
    {
        return pull_list_.run(state_, request);
    }

    // The last export that got as far as selecting entries (for platewise-cli).
    const ExportRun& last_export() const { return export_.last_export(); }

private:
    // The prompts the export asks through: "Processing..." makes way for "Ready" while a
    // question or the Success box waits for the user, and comes back once work goes on.
    class ExportPrompts;

    // The status line after a choice or comparison: "Ready", or "Error" when it showed an
    // error.
    void set_status(const char* status) { state_.status_var = status; }
    void process_excel_file_selection();
    void prompt_secondary_import();
    void read_prefix();
    void read_handles();
    void read_pull_dates();
    void rebuild_analysis();
    // Remakes the Pairing and Changes tabs; every action that changes what they show ends with
    // it. Never throws.
    void update_pairing() { preview_.update(state_); }
    // Places the chosen marker file on the source (and on the current cut the Changes tab
    // compares), or takes the last one's codes away; then remakes both tabs. Never throws.
    void place_chosen_markers();

    Prompts& prompts_;
    AppHost& host_;
    std::unique_ptr<ExportPrompts> export_prompts_; // asks through prompts_
    AppState state_;
    ChosenList chosen_list_;
    ListTableLoader load_table_; // declared before the parts that borrow it
    PairingPreview preview_;
    ExportCommand export_;
    PullListCommand pull_list_;
};

} // namespace platewise::session
