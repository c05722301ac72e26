// session/export_command.h: the export command, one run per press of Export Files: the input
// check, the selection and pairing the Pairing tab shows, the questions before writing, the
// output folder, the overwrite question, the files, and the Success box. The questions go
// through the Prompts and the event loop through the AppHost it is given, so the whole flow runs
// headless with scripted answers and exact texts.
#pragma once
#include "core/prompts.h"
#include "export/marker_outputs.h"
#include "session/app_host.h"
#include "session/app_state.h"
#include "session/chosen_list.h"
#include "session/edit_system_outputs.h"
#include "session/pairing.h"
#include "session/pairing_preview.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::session {

inline constexpr const char* output_chooser_title = "Select Output Directory";
inline constexpr const char* success_title = "Success";
inline constexpr const char* show_in_folder_text = "Show in Folder";
// A failure of a user action that writes files: the title, then "An error occurred:" and the
// failure's own text below it (the change list's Save shows its failures so too).
inline constexpr const char* error_title = "Error";
inline constexpr const char* error_text_start = "An error occurred:\n";

// Everything one export knows once the output folder is chosen, for the marker outputs.
struct ExportRun
{
    std::vector<std::string> vfx_shotnames;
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

class ExportCommand
{
public:
    // All four must outlive this object: the loader gives the chosen list's table, and the
    // list keeps the selection made from it.
    ExportCommand(Prompts& prompts,
                  AppHost& host,
                  ChosenList& list,
                  const ListTableLoader& load_table);

    // One export from the state as it stands. Never throws; every failure after the input check
    // is shown as "An error occurred:\n{detail}" with the status "Error". Stores the prefix and
    // filter date it checked, and the handle groups it narrowed, in `state`.
    ExportOutcome run(AppState& state);

    // The last export that got as far as selecting entries (for platewise-cli).
    const ExportRun& last_export() const { return last_export_; }

private:
    ExportOutcome run_export(AppState& state);
    bool validate_inputs(AppState& state);
    // The chosen folder, or empty when cancelled.
    std::filesystem::path choose_output_folder(const AppState& state);
    bool confirm_overwrite(const ExportRun& run);
    // Writes these markers as the flags ask; records each file in run.written as it is written
    // and returns what was written.
    exporting::WrittenMarkerOutputs write_markers(ExportRun& run,
                                                  const std::vector<exporting::Marker>& markers,
                                                  const OrderedMap& filtered_handle_groups,
                                                  std::string_view log_appendix);
    void set_status(AppState& state, const char* status);

    Prompts& prompts_;
    AppHost& host_;
    ChosenList& list_;
    const ListTableLoader& load_table_;
    ExportRun last_export_;
    // The host's pump may deliver a second export request (a host whose pump lets user input
    // through, a delayed call): running the command inside itself would interleave two exports.
    bool exporting_ = false;
};

} // namespace platewise::session
