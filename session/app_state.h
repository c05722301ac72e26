// session/app_state.h: the application state that the main window shows and edits, as plain
// values, so the window and platewise-cli drive the same operations. Check-box values are
// bools; maps that keep insertion order are vectors of pairs.
#pragma once
#include "core/ordered_map.h"
#include "core/palette.h"
#include "edit/source_reader.h"
#include "edit/timeline_rate.h"
#include "prefs/preferences_manager.h"
#include "session/change_list.h"
#include "session/marker_placing.h"
#include "session/pairing.h"
#include "tracking/analysis_list.h"
#include "workbook/cell_value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platewise::session {

inline constexpr const char* status_ready = "Ready";
inline constexpr const char* status_processing = "Processing...";
inline constexpr const char* status_error = "Error";
inline constexpr const char* initial_handle_info = "No tracking list selected.";

// Which controls of the main window accept input. The path fields, the prefix field, the
// Browse buttons, Export Files and Exit are never disabled and have no entry.
struct ControlStates
{
    bool date_check = false;
    bool date_dropdown = false; // enabled means choose-only (read-only)
    bool handle_suffix_check = false;
    bool resolve_check = false;
    bool color_label = false;
    bool color_dropdown = false; // enabled means choose-only
    bool group_handles_check = false;
    bool generate_log_check = false;
    bool avid_check = false;
    bool avid_color_dropdown = false; // enabled means choose-only
    bool srt_check = false;
    bool srt_start_field = false;

    bool operator==(const ControlStates&) const = default;
};

// The values that start-up derives from the loaded preferences.
struct StartupPreferences
{
    bool auto_prompt_secondary = false;
    bool auto_enable_date_filter = true;
    bool auto_detect_prefix = true;
    std::string default_marker_color = "Blue";
    // The outputs for the other editing systems, as last ticked, and the Avid marker fields.
    bool generate_avid_markers = false;
    std::string avid_marker_color = "red"; // one of the eight Avid names, or "group"
    bool generate_srt = false;
    std::string avid_marker_user = "VFX";
    std::string avid_marker_track = "V1"; // V1..V8 or TC1
};

// Missing keys take their defaults; the three switches are on when the stored value is truthy;
// the colour is taken unchanged when it is a text. The Avid colour and track must be among
// their choices and the user a text, else they keep their defaults (a hand-edited value would
// otherwise reach the marker list, which Media Composer then refuses).
StartupPreferences startup_preferences(const prefs::Json& loaded);

inline constexpr const char* no_source_summary = "No source file selected.";

// The Pairing tab: the source as read when it was chosen, the timeline rate chosen for it, how
// events get their shots, and the pairing the export would write now.
struct PairingState
{
    std::optional<edit::SourceRead> source; // none before a source is chosen or when unreadable
    edit::RateChoice rate;                  // none: Auto
    PairBy pair_by = PairBy::automatic;     // back to automatic with every new source or list
    Pairing pairing;
    // The marker file beside the source (empty: none) and the shift chosen for it; what it gave,
    // placed on `source` (its texts are among the events' codes) and counted against the
    // selection; why it could not be read (then there is no list). A new source clears them.
    std::string marker_file;
    std::optional<MarkerShift> marker_shift;
    std::optional<MarkerPlacing> markers;
    std::optional<MarkerFileCounts> marker_counts;
    std::string marker_error;
    // The summary line; a reader's or loader's message instead when there is no list.
    std::string summary = no_source_summary;
    bool shows_list = false;
    std::uint64_t revision = 0; // grows with every update, so views know to reload
};

inline constexpr const char* no_comparison_summary =
    "Compare with an earlier cut to see what changed for each shot.";

// The Changes tab: the earlier cut chosen to compare with and what changed since, for the
// shots of the selection the Pairing tab pairs.
struct ChangeState
{
    std::string old_file;                       // empty: no earlier cut chosen
    std::string old_marker_file;                // the earlier cut's marker file; empty: none
    std::optional<edit::SourceRead> old_source; // as read; none when unreadable
    // The current source read again with its source ranges, which the Pairing tab's read
    // leaves out (they cost a long list a second read's time).
    std::optional<edit::SourceRead> new_source;
    ChangeList list;
    // The summary line; a reader's message, or what is missing, when there is no list.
    std::string summary = no_comparison_summary;
    bool shows_list = false;
    std::uint64_t revision = 0; // grows with every update, so views know to reload
};

struct AppState
{
    std::string excel_file;
    std::string source_file;
    std::optional<tracking::CalendarDate> filter_date;
    std::optional<int> prefix_column;
    std::string prefix; // as last validated for an export: trimmed, ends with "_"
    bool generate_resolve_markers = false;
    std::string marker_color = "Blue";
    std::string handle_info = initial_handle_info;
    bool add_handle_suffix = false;
    bool group_handle_colors = false;
    bool generate_handle_log = false;
    std::optional<std::string> detected_handle_spec;
    OrderedMap handle_data;            // shot name -> handle text
    OrderedMap handle_groups;          // handle text -> marker colour name
    OrderedMap filtered_handle_groups; // likewise, for the entries that pass the filters
    // all_tree_items, search_var, the rows the list shows and analysis_info.
    tracking::AnalysisList analysis;
    bool auto_prompt_secondary = false;
    bool auto_enable_date_filter = true;
    bool auto_detect_prefix = true;
    // The Avid marker list and SRT captions; user and track are put in force by the Preferences
    // window's "Save and Close" (AppModel::avid_marker_fields_saved).
    bool generate_avid_markers = false;
    std::string avid_marker_color = "red";
    std::string avid_marker_user = "VFX";
    std::string avid_marker_track = "V1";
    bool generate_srt = false;
    std::string srt_start_entry; // the Start field; empty: automatic

    // Texts and values of the window's controls.
    std::string source_entry; // path field texts; a confirmed text is chosen as a path
    std::string excel_entry;
    std::string source_note; // the line under a path field: why a typed path was not taken
    std::string excel_note;
    std::string marker_entry; // the "Marker file" field beside the source, and its note
    std::string marker_note;
    std::string prefix_entry; // the prefix field
    bool date_filter_var = false;
    std::vector<std::string> date_choices; // the date drop-down's list, DD-MM-YYYY
    std::string date_dropdown_text;        // its shown text
    ControlStates enabled;
    std::string status_var = status_ready;
    PairingState pairing;
    ChangeState changes;
};

// The state at start-up: the preferences' values, then the end of the layout (the marker
// enabling rules once, with the three check boxes that depend on a list starting disabled).
AppState initial_state(const StartupPreferences& preferences);

// The marker enabling rules, evaluated after the layout, on a click of the marker check box, in
// the tracking-list sequence, after an analysis rebuild and after a date pick. Changes only
// enabled states and group_handle_colors.
void toggle_resolve_options(AppState& state);

// The grouping rule, on a click of the group check box and from the marker enabling rules.
void toggle_group_handles(AppState& state);

// The enabling rules of the Avid marker list and SRT captions, run at the end of both rules
// above and on a click of their check boxes: both check boxes are enabled with the marker
// check box; the Avid drop-down while the Avid box is on and the Resolve markers are not
// grouped (the Avid colours then follow the groups); the Start field while the SRT box is on.
// Changes only enabled states.
void toggle_edit_system_options(AppState& state);

} // namespace platewise::session
