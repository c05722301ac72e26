// session/pairing_preview.h: the Pairing tab and the Changes tab as the application model keeps
// them: the pairing the export would write from the fields as they stand now, remade after
// every action that changes the source, the tracking list's selection, the handle suffix or the
// marker options, and the comparison with an earlier cut that follows it.
//
// What is costly is made once and reused while its inputs hold: the source under a chosen rate,
// the events' shot codes among the selection's names, and the selection itself (which the
// chosen list keeps, since it belongs to one choice of list).
#pragma once
#include "core/ordered_map.h"
#include "core/prompts.h"
#include "edit/source_reader.h"
#include "edit/timeline_rate.h"
#include "export/marker_outputs.h"
#include "session/app_state.h"
#include "session/chosen_list.h"
#include "session/export_steps.h"
#include "session/pairing.h"
#include "session/shot_codes.h"
#include "tracking/tracking_table.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platewise::session {

// The summary lines of the Changes tab when there is nothing to compare yet.
inline constexpr const char* changes_need_source = "Choose the current cut as the source file.";
inline constexpr const char* changes_need_list = "Choose a tracking list: its shots are compared.";

// Loads the tracking table of a list with a prefix column. Tables are shared, so the rebuild
// after every key release in the prefix field costs no copy of a 100,000-row table.
using ListTableLoader = std::function<std::shared_ptr<const tracking::TrackingTable>(
    const std::filesystem::path&, std::optional<int>)>;

// The table of the state's chosen list with its prefix column. Throws as the loader does.
std::shared_ptr<const tracking::TrackingTable> load_current_table(const ListTableLoader& load_table,
                                                                  const AppState& state);

// The marker flags an export would use now: what the check boxes say, where the enabling rules
// leave them enabled.
using ExportFlags = exporting::MarkerFlags;
ExportFlags compute_export_flags(const AppState& state);

// The pairing of this source with these names under the state's options (handle suffix, marker
// flags, "Pair by"), made into `into` (its rows' storage reused). `selection`, when given, is
// where the names come from: its handle entries and name ids are used instead of looking the
// names up again, and its lengths are checked against the events'. `codes`, when given, are the
// events' codes among the names. Never throws.
void pair_into(const AppState& state,
               Pairing& into,
               const edit::SourceRead& source,
               const std::vector<std::string>& shot_names,
               const OrderedMapIndex& handles,
               const OrderedMap& filtered_handle_groups,
               const VfxSelection* selection = nullptr,
               const ShotCodes* codes = nullptr);

// Why a source that could be read gives no event to pair: "\"{file name}\" holds no events.",
// or for an AAF composition what it lacks and what to export instead.
std::string empty_source_text(const std::filesystem::path& file, edit::SourceKind reader);

// The summary with what the marker file gave after it, when there is one: "... · marker file:
// 195 markers, 191 placed, 4 passed over", and the whole-hour offset's question when found.
std::string with_marker_summary(const std::string& summary, const PairingState& view);

// A new source or tracking list: the comparison no longer holds (the Changes tab starts over).
void clear_comparison(AppState& state);

// The "Pair by" drop-down's automatic entry as the automatic choice reads now: "Auto (shot
// codes)" or "Auto (list order)"; plain "Auto" before there is a pairing to decide on.
std::string auto_pair_by_label(const PairingState& view);

inline constexpr const char* earlier_cut_chooser_title = "Select Earlier Cut";
inline constexpr const char* change_list_chooser_title = "Save Change List";
std::vector<FileFilter> change_list_file_filters();

// Reads the earlier cut into state.changes and, when the Pairing tab has a source, that file
// again with its source ranges. Returns false when either cannot be read: the message is then
// the Changes tab's summary. Never throws.
bool read_earlier_cut(AppState& state, const std::filesystem::path& path);

// Where the change list's Save chooser starts: "{source name}_changes.csv" beside the source.
std::filesystem::path suggested_change_list_path(const AppState& state);

class PairingPreview
{
public:
    // Both must outlive this object: the loader gives the chosen list's table, the list keeps
    // the selection made from it.
    PairingPreview(ChosenList& list, const ListTableLoader& load_table);

    // state.pairing.source was read anew (or went): what was made from the last one goes.
    void source_changed();

    // Remakes state.pairing from the current source, tracking-list selection, handle suffix and
    // marker options, then state.changes from it. Never throws: a failure shows as the summary
    // line.
    void update(AppState& state);

private:
    // Pairs the earlier cut as the current one was paired and compares the two. Never throws.
    void update_changes(AppState& state,
                        const VfxSelection& selection,
                        const OrderedMapIndex& handles,
                        const OrderedMap& filtered_handle_groups) const;
    // The selection the pairing shows for this prefix and date filter, made by the chosen list.
    std::shared_ptr<const VfxSelection> selection(
        const AppState& state,
        const std::string& prefix,
        const std::optional<tracking::CalendarDate>& filter_date);
    // The codes of the chosen source's events among the selection's names; the last ones are
    // reused while the source and the selection are those they were found for, so a change of
    // an option or of the rate does not look through every text again.
    const ShotCodes& shot_codes(const AppState& state,
                                const std::shared_ptr<const VfxSelection>& shared,
                                const VfxSelection& selection);
    // The source under the chosen rate; the last one is reused until the source or rate changes.
    const edit::SourceRead& rated_source(const PairingState& view);

    ChosenList& list_;
    const ListTableLoader& load_table_;

    std::optional<edit::SourceRead> rated_source_; // the source under rated_for_
    edit::RateChoice rated_for_;

    std::uint64_t source_serial_ = 0; // counts the sources chosen
    struct CodesMemo
    {
        std::uint64_t source_serial = 0;
        std::shared_ptr<const VfxSelection> selection; // none: made for no tracking list
        std::optional<ShotCodes> codes;
        std::optional<MarkerFileCounts> marker_counts; // of the marker file, for these names
    };
    CodesMemo codes_memo_;
};

} // namespace platewise::session
