// session/app_model.h: the application without a window: its state and the user's actions on it.
// The main window (app/) and platewise-cli drive the same AppModel; they differ only in the
// Prompts that answer its questions and the AppHost that gives it an event loop. Each action
// runs the steps that the same click or key press runs in the window, in the same order.
#pragma once
#include "core/prompts.h"
#include "edit/clip.h"
#include "edit/timeline_rate.h"
#include "export/marker_outputs.h"
#include "session/app_state.h"
#include "session/chosen_list.h"
#include "session/edit_system_outputs.h"
#include "tracking/table_facts.h"
#include "tracking/tracking_table.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::session {

struct VfxSelection;

// What the model needs from the program around it.
class AppHost
{
public:
    virtual ~AppHost() = default;
    // Shows the current state and lets the toolkit process its pending events once.
    virtual void process_pending_events() = 0;
    // Runs `call` from the event loop `delay` from now.
    virtual void schedule(std::chrono::milliseconds delay, std::function<void()> call) = 0;
    // Keyboard focus back to the main window.
    virtual void focus_main_window() = 0;
    // A visible value changed in the middle of an operation (the status line).
    virtual void state_changed() = 0;
    // A line the application writes to standard output.
    virtual void write_console_line(const std::string& line) = 0;
    // Shows the folder in the desktop's file manager ("Show in Folder" of the success box).
    // Only asked when the prompts offered that button; hosts whose prompts cannot (a batch
    // run) are never asked, hence the empty default.
    virtual void show_folder(const std::filesystem::path& folder) { (void)folder; }
};

inline constexpr std::chrono::milliseconds delayed_call_delay{100};

inline constexpr const char* source_chooser_title = "Select Source File";
inline constexpr const char* tracking_chooser_title = "Select Tracking List File";
inline constexpr const char* output_chooser_title = "Select Output Directory";
inline constexpr const char* earlier_cut_chooser_title = "Select Earlier Cut";
inline constexpr const char* change_list_chooser_title = "Save Change List";
inline constexpr const char* success_title = "Success";
inline constexpr const char* show_in_folder_text = "Show in Folder";

std::vector<FileFilter> source_file_filters();
std::vector<FileFilter> tracking_file_filters();
std::vector<FileFilter> change_list_file_filters();

// The summary lines of the Changes tab when there is nothing to compare yet.
inline constexpr const char* changes_need_source = "Choose the current cut as the source file.";
inline constexpr const char* changes_need_list = "Choose a tracking list: its shots are compared.";

// The export flags, taken when the output folder has been chosen.
using ExportFlags = exporting::MarkerFlags;

// Everything one export knows once the output folder is chosen, for the marker outputs.
struct ExportRun
{
    std::vector<std::string> vfx_shotnames;
    std::vector<edit::Clip> clips;
    bool is_drop_frame = false;
    std::filesystem::path output_dir;
    std::string base_name;
    ExportFlags flags;
    EditSystemFlags edit_system_flags; // the Avid marker list and SRT captions
    std::vector<std::string> written;  // names of the files written whole, in order
    // How the export paired (under PairBy::automatic, what it chose); none when it ended before
    // pairing.
    std::optional<PairBy> paired_by;
};

enum class ExportOutcome
{
    succeeded,
    invalid_input, // a message of the input check was shown; the status line is untouched
    no_entries,
    cancelled, // a question or the folder chooser was cancelled
    failed,    // "An error occurred:\n{detail}" was shown
    ignored,   // requested while an export was already running
};

// Loads the tracking table of a list with a prefix column. Tables are shared, so the rebuild
// after every key release in the prefix field costs no copy of a 100,000-row table.
using TableLoader = std::function<std::shared_ptr<const tracking::TrackingTable>(
    const std::filesystem::path&, std::optional<int>)>;

// The marker flags an export would use now: what the check boxes say, where the enabling rules
// leave them enabled.
ExportFlags compute_export_flags(const AppState& state);

// What the analysis info line depends on besides the rows.
tracking::AnalysisList::InfoContext analysis_context(const AppState& state);

class AppModel
{
public:
    AppModel(Prompts& prompts, AppHost& host, const StartupPreferences& preferences);

    const AppState& state() const { return state_; }
    // Write access for what has no action of its own: tests and benchmarks arranging a
    // situation, and the Preferences window's live switches. The window and platewise-cli
    // otherwise change the state only through the actions below.
    AppState& state() { return state_; }

    // Replaces the tracking-table loader (tests hand in tables built in memory). By default the
    // model loads from the chosen list, opened once per choice.
    void set_table_loader(TableLoader loader);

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
    void source_field_edited(const std::string& text);
    void excel_field_edited(const std::string& text);
    // A path typed into its field and confirmed (Enter, or leaving the field): a file that
    // exists is chosen as its chooser would choose it, and is returned; a path that does not
    // name one says so in the field's note and loads nothing. The chosen path itself, or an
    // empty text, changes nothing.
    std::optional<std::filesystem::path> source_path_typed(const std::string& text);
    std::optional<std::filesystem::path> excel_path_typed(const std::string& text);

    // The prefix field's text changed; the analysis follows on the key release.
    void prefix_edited(const std::string& text);
    // A key release in the prefix field: its own rebuild 100 ms later.
    void prefix_key_released();
    // The whole prefix entered at once (platewise-cli): the text, then the rebuild at once.
    void prefix_entered(const std::string& text);

    // Clicks on the check boxes and picks in the drop-downs, each with the rules it runs.
    void date_filter_clicked(bool on);
    void date_picked(const std::string& text);
    void handle_suffix_clicked(bool on);
    void resolve_markers_clicked(bool on);
    void marker_color_picked(const std::string& name);
    void group_handles_clicked(bool on);
    void generate_log_clicked(bool on);
    // The Avid marker list and SRT captions: their check boxes, the Avid colour drop-down
    // (one of the eight names or "group") and the SRT Start field.
    void avid_markers_clicked(bool on);
    void avid_marker_color_picked(const std::string& name);
    void srt_clicked(bool on);
    void srt_start_edited(const std::string& text);

    // A change of the analysis search text, typed or set by the program; clear_search is the
    // "Clear" button's action.
    void on_search_changed(const std::string& search_text);
    void clear_search();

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
    std::string auto_pair_by_label() const;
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
    void save_change_list_to(const std::filesystem::path& path) const;

    // The export command. Never throws; every failure after the input check is shown as
    // "An error occurred:\n{detail}" with the status "Error".
    ExportOutcome process_source();

    // The last export that got as far as selecting entries (for platewise-cli).
    const ExportRun& last_export() const { return last_export_; }

private:
    // The path a confirmed field text names, when it names a file other than `chosen`; the
    // note says why not otherwise.
    static std::optional<std::filesystem::path> typed_path(const std::string& text,
                                                           const std::string& chosen,
                                                           std::string& note);
    void process_excel_file_selection();
    void prompt_secondary_import();
    void read_prefix();
    void read_handles();
    void read_pull_dates(const std::filesystem::path& file);
    void rebuild_analysis();
    // Loads the table of the chosen list with the current prefix_column.
    std::shared_ptr<const tracking::TrackingTable> load_current_table();

    ExportOutcome run_export();
    // The pairing of this source with these names under the current options, made into `into`
    // (its rows' storage reused). `selection`, when given, is where the names come from: its
    // handle entries and name ids are used instead of looking the names up again, and its
    // lengths are checked against the events'.
    void pair_into(Pairing& into,
                   const edit::SourceRead& source,
                   const std::vector<std::string>& shot_names,
                   const OrderedMapIndex& handles,
                   const OrderedMap& filtered_handle_groups,
                   const VfxSelection* selection = nullptr,
                   const ShotCodes* codes = nullptr) const;
    // The codes of the chosen source's events among the selection's names; the last ones are
    // reused while the source and the selection are those they were found for, so a change of
    // an option or of the rate does not look through every text again.
    const ShotCodes& shot_codes(const std::shared_ptr<const VfxSelection>& selection,
                                const VfxSelection& names);
    // Recomputes the pairing from the current source, tracking-list selection, handle suffix and
    // marker options; every action that changes one of those ends with it. Never throws: a
    // failure shows as the summary line.
    void update_pairing();
    // Pairs the earlier cut as the current one was paired and compares the two; the end of
    // update_pairing. Never throws.
    void update_changes(const VfxSelection& selection,
                        const OrderedMapIndex& handles,
                        const OrderedMap& filtered_handle_groups);
    // Shows `summary` instead of a change list.
    void show_no_changes(std::string summary);
    // A new source or tracking list: the comparison no longer holds.
    void clear_comparison();
    // The selection the pairing shows for this prefix and date filter; the last one is reused
    // while the table, handle_data, prefix and filter are those it was made from, so a change of
    // an option or of the rate does not select 100,000 names again.
    std::shared_ptr<const VfxSelection> pairing_selection(
        const std::string& prefix, const std::optional<tracking::CalendarDate>& filter_date);
    // The source under the chosen rate; the last one is reused until the source or rate changes.
    const edit::SourceRead& rated_source();
    bool validate_inputs();
    // The chosen folder, or empty when cancelled.
    std::filesystem::path choose_output_folder();
    bool confirm_overwrite(const ExportRun& run);
    // Writes these markers as the flags ask; records each file in run.written as it is written
    // and returns what was written.
    exporting::WrittenMarkerOutputs write_markers(ExportRun& run,
                                                  const std::vector<exporting::Marker>& markers,
                                                  std::string_view log_appendix);
    void set_status(const char* status);

    Prompts& prompts_;
    AppHost& host_;
    AppState state_;
    ChosenList chosen_list_;
    TableLoader load_table_;
    ExportRun last_export_;
    bool exporting_ = false;

    struct SelectionMemo
    {
        std::shared_ptr<const tracking::RowHandles> handles;
        std::string prefix;
        std::optional<tracking::CalendarDate> filter_date;
        std::shared_ptr<const VfxSelection> selection;
    };
    SelectionMemo selection_memo_;
    std::optional<edit::SourceRead> rated_source_; // pairing.source under rated_for_
    edit::RateChoice rated_for_;

    std::uint64_t source_serial_ = 0; // counts the sources chosen
    struct CodesMemo
    {
        std::uint64_t source_serial = 0;
        std::shared_ptr<const VfxSelection> selection; // none: made for no tracking list
        std::optional<ShotCodes> codes;
    };
    CodesMemo codes_memo_;
};

} // namespace platewise::session
