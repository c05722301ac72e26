#include "session/pairing_preview.h"

#include "session/change_list.h"
#include "session/date_controls.h"

#include <exception>
#include <utility>

namespace platewise::session {

namespace {

constexpr const char* change_list_suffix = "_changes.csv";
constexpr const char* choose_list_hint =
    "Choose a tracking list to see which shot each event receives.";

// Removes one warning from every row and from the counts.
void clear_warning(Pairing& pairing, PairingWarning warning)
{
    for (PairingRow& row : pairing.rows) {
        row.warnings &= static_cast<std::uint16_t>(~static_cast<std::uint16_t>(warning));
    }
    if (warning == PairingWarning::no_shot) {
        pairing.without_shot = 0;
    }
}

// Shows `summary` instead of a change list.
void show_no_changes(ChangeState& changes, std::string summary)
{
    ++changes.revision;
    changes.list = ChangeList{};
    changes.shows_list = false;
    if (changes.old_file.empty()) {
        changes.summary = no_comparison_summary;
    } else if (changes.old_source) {
        changes.summary = std::move(summary);
    }
    // Otherwise the earlier cut could not be read, and its message stays on show.
}

} // namespace

std::string empty_source_text(const std::filesystem::path& file, edit::SourceKind reader)
{
    const std::string name = "\"" + file.filename().string() + "\"";
    if (reader == edit::SourceKind::aaf) {
        return name + " holds no picture events: its composition has no video track with clips "
                      "(a sound-only export, or no sequence at its top level). Export the "
                      "sequence with its video track.";
    }
    return name + " holds no events.";
}

std::shared_ptr<const tracking::TrackingTable> load_current_table(const ListTableLoader& load_table,
                                                                  const AppState& state)
{
    return load_table(std::filesystem::path(state.excel_file), state.prefix_column);
}

ExportFlags compute_export_flags(const AppState& state)
{
    return exporting::compute_marker_flags(state.generate_resolve_markers, state.marker_color,
                                           state.group_handle_colors, state.generate_handle_log);
}

void pair_into(const AppState& state,
               Pairing& into,
               const edit::SourceRead& source,
               const std::vector<std::string>& shot_names,
               const OrderedMapIndex& handles,
               const OrderedMap& filtered_handle_groups,
               const VfxSelection* selection,
               const ShotCodes* codes)
{
    const ExportFlags flags = compute_export_flags(state);
    PairingInputs inputs{source,  shot_names, state.add_handle_suffix,
                         handles, flags,      filtered_handle_groups};
    inputs.pair_by = state.pairing.pair_by;
    inputs.codes = codes;
    if (selection != nullptr) {
        inputs.shot_handles = &selection->name_handles;
        inputs.shot_ids = &selection->name_ids;
        inputs.distinct_ids = selection->distinct_names;
        inputs.shot_lengths = &selection->name_lengths;
        inputs.shot_handle_frames = &selection->name_handle_frames;
    }
    make_pairing(inputs, into);
}

std::string with_marker_summary(const std::string& summary, const PairingState& view)
{
    if (!view.marker_counts) {
        return summary;
    }
    std::string out = summary + " · " + marker_file_summary(*view.marker_counts);
    if (view.marker_counts->hour_offset) {
        out += " · " + hour_offset_question(*view.marker_counts->hour_offset);
    }
    return out;
}

void clear_comparison(AppState& state)
{
    const std::uint64_t revision = state.changes.revision;
    state.changes = ChangeState{};
    state.changes.revision = revision + 1;
}

std::string auto_pair_by_label(const PairingState& view)
{
    if (!view.source || !view.shows_list) {
        return "Auto";
    }
    const Pairing& pairing = view.pairing;
    return auto_pairs_by_code(pairing) ? "Auto (shot codes)" : "Auto (list order)";
}

std::vector<FileFilter> change_list_file_filters()
{
    return {{"CSV files", "*.csv"}, {"All files", "*.*"}};
}

bool read_earlier_cut(AppState& state, const std::filesystem::path& path)
{
    ChangeState& changes = state.changes;
    changes.old_file = path.string();
    changes.old_source.reset();
    changes.new_source.reset();
    try {
        changes.old_source = edit::read_source_events(path, edit::SourceRanges::read);
        if (!changes.old_marker_file.empty()) {
            (void)place_marker_file(*changes.old_source,
                                    std::filesystem::path(changes.old_marker_file),
                                    state.pairing.marker_shift);
        }
        if (state.pairing.source) {
            // The file the Pairing tab read, again with the source ranges, and its markers.
            changes.new_source = edit::read_source_events(std::filesystem::path(state.source_file),
                                                          edit::SourceRanges::read);
            if (const std::optional<MarkerPlacing>& markers = state.pairing.markers) {
                (void)place_markers(*changes.new_source, markers->markers, markers->file,
                                    state.pairing.marker_shift);
            }
        }
    } catch (const std::exception& e) {
        changes.old_source.reset(); // the message on show is all the comparison has
        // Shown in the summary line, as an unreadable source is on the Pairing tab.
        changes.list = ChangeList{};
        changes.summary = e.what();
        changes.shows_list = false;
        ++changes.revision;
        return false;
    }
    return true;
}

std::filesystem::path suggested_change_list_path(const AppState& state)
{
    const std::filesystem::path source(state.source_file);
    return source.parent_path() / (edit::source_base_name(source) + change_list_suffix);
}

PairingPreview::PairingPreview(ChosenList& list, const ListTableLoader& load_table)
    : list_(list)
    , load_table_(load_table)
{}

void PairingPreview::source_changed()
{
    rated_source_.reset();
    ++source_serial_;
    codes_memo_ = CodesMemo{};
}

const ShotCodes& PairingPreview::shot_codes(const AppState& state,
                                            const std::shared_ptr<const VfxSelection>& shared,
                                            const VfxSelection& selection)
{
    CodesMemo& memo = codes_memo_;
    // A new selection of the same names (the prefix typed in another case, a date filter that
    // drops nothing) finds the same codes: the names are compared, not looked for again.
    const bool same_names =
        memo.selection && shared &&
        (memo.selection == shared || memo.selection->vfx_shotnames == selection.vfx_shotnames);
    if (same_names && memo.codes && memo.source_serial == source_serial_) {
        memo.selection = shared;
    } else {
        memo.codes.reset(); // one set at a time
        memo.marker_counts.reset();
        memo.codes = match_shot_codes(state.pairing.source->events.clips, selection.vfx_shotnames);
        memo.source_serial = source_serial_;
        memo.selection = shared;
    }
    return *memo.codes;
}

std::shared_ptr<const VfxSelection> PairingPreview::selection(
    const AppState& state,
    const std::string& prefix,
    const std::optional<tracking::CalendarDate>& filter_date)
{
    return list_.selection(
        list_.facts().row_handles(load_current_table(load_table_, state), state.handle_data),
        prefix, filter_date);
}

const edit::SourceRead& PairingPreview::rated_source(const PairingState& view)
{
    if (!view.rate) {
        return *view.source; // Auto: as read
    }
    const auto same_rate = [](const edit::RateChoice& a, const edit::RateChoice& b) {
        return a && b && a->frame_rate == b->frame_rate && a->drop_frame == b->drop_frame;
    };
    if (!rated_source_) {
        rated_source_ = edit::apply_timeline_rate(*view.source, view.rate);
        rated_for_ = view.rate;
    } else if (!same_rate(rated_for_, view.rate)) {
        // The copy made for the last rate is relabelled in place: its events' texts stay.
        edit::reapply_timeline_rate(*rated_source_, *view.source, view.rate);
        rated_for_ = view.rate;
    }
    return *rated_source_;
}

void PairingPreview::update(AppState& state)
{
    PairingState& view = state.pairing;
    ++view.revision;
    if (view.source && !view.marker_error.empty()) {
        // The marker file chosen for the source cannot be read: no pairing without it.
        view.pairing = Pairing{};
        view.summary = view.marker_error;
        view.shows_list = false;
        show_no_changes(state.changes, view.marker_error);
        return;
    }
    if (!view.source) {
        if (state.source_file.empty()) {
            view.summary = no_source_summary;
        }
        view.pairing = Pairing{};
        view.shows_list = false;
        show_no_changes(state.changes, changes_need_source);
        return;
    }
    // The selection as the export will make it from the fields as they stand now.
    const std::string prefix = tracking::normalise_prefix(state.prefix_entry);
    const std::optional<tracking::CalendarDate> filter_date = requested_filter_date(state);
    try {
        static const VfxSelection no_selection;
        static const OrderedMap no_handle_data;
        static const OrderedMapIndex no_handles(no_handle_data);
        std::shared_ptr<const VfxSelection> shared_selection;
        if (!state.excel_file.empty()) {
            shared_selection = selection(state, prefix, filter_date);
        }
        const VfxSelection& chosen = shared_selection ? *shared_selection : no_selection;
        const OrderedMap groups =
            narrow_handle_groups(state.handle_groups, filter_date.has_value(), chosen.handle_texts);
        // The selection has looked up every name's handles, in its own copy of handle_data.
        const OrderedMapIndex& handles = chosen.handles ? chosen.handles->index : no_handles;
        // The codes are found whatever the mode, so the automatic entry can say what it would
        // choose; they are found once per source and selection.
        const ShotCodes& codes = shot_codes(state, shared_selection, chosen);
        pair_into(state, view.pairing, rated_source(view), chosen.vfx_shotnames, handles, groups,
                  &chosen, &codes);
        view.marker_counts.reset();
        if (view.markers) {
            // Counted once per source and selection, as the codes are.
            if (!codes_memo_.marker_counts) {
                codes_memo_.marker_counts =
                    count_markers(*view.markers, *view.source, ShotNameIndex(chosen.vfx_shotnames));
            }
            view.marker_counts = codes_memo_.marker_counts;
        }
        view.summary = with_marker_summary(pairing_summary(view.pairing), view);
        view.shows_list = true;
        if (view.pairing.rows.empty()) {
            view.summary =
                empty_source_text(std::filesystem::path(state.source_file), view.source->reader);
            view.shows_list = false;
        } else if (state.excel_file.empty()) {
            // Before a list is chosen no event can have a shot: that is the next step, not a
            // warning on every row.
            clear_warning(view.pairing, PairingWarning::no_shot);
            view.summary =
                with_marker_summary(pairing_summary(view.pairing), view) + "\n" + choose_list_hint;
        }
        update_changes(state, chosen, handles, groups);
    } catch (const std::exception& e) {
        // The tracking list cannot be read (the analysis line reports it too): no list.
        view.pairing = Pairing{};
        view.summary = e.what();
        view.shows_list = false;
        show_no_changes(state.changes, e.what());
    }
}

void PairingPreview::update_changes(AppState& state,
                                    const VfxSelection& selection,
                                    const OrderedMapIndex& handles,
                                    const OrderedMap& filtered_handle_groups) const
{
    ChangeState& changes = state.changes;
    if (!changes.old_source) {
        show_no_changes(changes, std::string());
        return;
    }
    if (state.excel_file.empty()) {
        show_no_changes(changes, changes_need_list);
        return;
    }
    if (!changes.new_source) {
        show_no_changes(changes, changes_need_source);
        return;
    }
    // Both cuts under the same rate choice, selection and options as the Pairing tab's. Under
    // Auto the earlier cut is read at the rate detected for the current one: two cuts of one
    // timeline run at one rate, and one frame field more or less in either (a 24 typed in a
    // 24 fps cut) must not make every source range look moved by the difference.
    const edit::RateChoice& rate = state.pairing.rate;
    std::optional<edit::SourceRead> old_rated;
    std::optional<edit::SourceRead> new_rated;
    std::string rate_note;
    edit::RateChoice old_rate = rate;
    const edit::SourceRead& detected = *changes.new_source;
    if (!rate && detected.frame_rate && changes.old_source->frame_rate &&
        (*detected.frame_rate != *changes.old_source->frame_rate ||
         detected.events.drop_frame != changes.old_source->events.drop_frame)) {
        old_rate = edit::TimelineRate{*detected.frame_rate, detected.events.drop_frame, "", ""};
        rate_note = " \u00b7 the earlier cut reads as " +
                    edit::rate_label(*changes.old_source->frame_rate,
                                     changes.old_source->events.drop_frame) +
                    " fps on its own; both compared at " +
                    edit::rate_label(*detected.frame_rate, detected.events.drop_frame) + " fps";
    }
    const edit::SourceRead& old_source =
        old_rate ? old_rated.emplace(edit::apply_timeline_rate(*changes.old_source, old_rate))
                 : *changes.old_source;
    const edit::SourceRead& new_source =
        rate ? new_rated.emplace(edit::apply_timeline_rate(*changes.new_source, rate))
             : *changes.new_source;
    Pairing old_pairing;
    pair_into(state, old_pairing, old_source, selection.vfx_shotnames, handles,
              filtered_handle_groups, &selection);
    Pairing new_pairing;
    pair_into(state, new_pairing, new_source, selection.vfx_shotnames, handles,
              filtered_handle_groups, &selection);
    changes.list = compare_cuts({old_pairing, old_source}, {new_pairing, new_source}, handles);
    changes.summary = change_summary(changes.list) + rate_note;
    changes.shows_list = true;
    ++changes.revision;
}

} // namespace platewise::session
