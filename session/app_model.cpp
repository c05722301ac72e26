#include "session/app_model.h"

#include "core/home_folder.h"
#include "core/text.h"
#include "edit/source_reader.h"
#include "export/subcap.h"
#include "session/export_steps.h"
#include "tracking/analysis.h"
#include "tracking/handle_detection.h"
#include "tracking/prefix_detection.h"
#include "tracking/pull_dates.h"

#include <algorithm>
#include <exception>
#include <system_error>

namespace platewise::session {

namespace {

constexpr const char* no_prefix_title = "Prefix Detection";
constexpr const char* no_prefix_text = "No prefix detected. Please enter manually.";
constexpr const char* error_title = "Error";
constexpr const char* warning_title = "Warning";
constexpr const char* error_text_start = "An error occurred:\n";
constexpr const char* subcap_suffix = "_SubCap.txt";
constexpr const char* change_list_suffix = "_changes.csv";

constexpr const char* choose_list_hint =
    "Choose a tracking list to see which shot each event receives.";
constexpr const char* unreadable_list_title = "Tracking List";
constexpr const char* path_missing_note = "There is no file at this path.";
constexpr const char* path_folder_note = "This is a folder: type the path of a file.";
constexpr const char* warnings_title = "Check Before Export";
constexpr const char* export_anyway_text = "Export Anyway";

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

// Why a source that could be read gives no event to pair.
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

// Clears `flag` again when the export ends, however it ends.
class ExportGuard
{
public:
    explicit ExportGuard(bool& flag)
        : flag_(flag)
    {
        flag_ = true;
    }
    ~ExportGuard() { flag_ = false; }
    ExportGuard(const ExportGuard&) = delete;
    ExportGuard& operator=(const ExportGuard&) = delete;

private:
    bool& flag_;
};

} // namespace

std::vector<FileFilter> source_file_filters()
{
    return {{"All supported files", "*.edl *.aaf *.txt"},
            {"EDL files", "*.edl"},
            {"AAF files", "*.aaf"},
            {"SubCap files", "*.txt"},
            {"All files", "*.*"}};
}

std::vector<FileFilter> tracking_file_filters()
{
    return {{"Tracking lists", "*.xlsx *.xls *.csv *.tsv"}};
}

std::vector<FileFilter> change_list_file_filters()
{
    return {{"CSV files", "*.csv"}, {"All files", "*.*"}};
}

ExportFlags compute_export_flags(const AppState& state)
{
    return exporting::compute_marker_flags(state.generate_resolve_markers, state.marker_color,
                                           state.group_handle_colors, state.generate_handle_log);
}

tracking::AnalysisList::InfoContext analysis_context(const AppState& state)
{
    return {!state.excel_file.empty(), state.filter_date.has_value()};
}

AppModel::AppModel(Prompts& prompts, AppHost& host, const StartupPreferences& preferences)
    : prompts_(prompts)
    , host_(host)
    , load_table_([this](const std::filesystem::path& path, std::optional<int> prefix_column) {
        return chosen_list_.table(path, prefix_column);
    })
{
    state_.auto_prompt_secondary = preferences.auto_prompt_secondary;
    state_.auto_enable_date_filter = preferences.auto_enable_date_filter;
    state_.auto_detect_prefix = preferences.auto_detect_prefix;
    state_.marker_color = preferences.default_marker_color;
    state_.generate_avid_markers = preferences.generate_avid_markers;
    state_.avid_marker_color = preferences.avid_marker_color;
    state_.avid_marker_user = preferences.avid_marker_user;
    state_.avid_marker_track = preferences.avid_marker_track;
    state_.generate_srt = preferences.generate_srt;
    // The end of the layout: the marker enabling rules once, then the three dependent check boxes
    // start disabled.
    toggle_resolve_options(state_);
    state_.enabled.handle_suffix_check = false;
    state_.enabled.group_handles_check = false;
    state_.enabled.generate_log_check = false;
}

void AppModel::select_source_file()
{
    const std::optional<std::filesystem::path> path =
        prompts_.choose_open_file(source_chooser_title, source_file_filters());
    if (path) {
        files_chosen(*path, std::nullopt);
    }
    host_.focus_main_window();
}

void AppModel::select_excel_file()
{
    const std::optional<std::filesystem::path> path =
        prompts_.choose_open_file(tracking_chooser_title, tracking_file_filters());
    if (!path) {
        return;
    }
    files_chosen(std::nullopt, *path);
}

void AppModel::files_chosen(const std::optional<std::filesystem::path>& source,
                            const std::optional<std::filesystem::path>& tracking_list)
{
    if (!source && !tracking_list) {
        return;
    }
    if (source) {
        source_file_chosen(*source);
    }
    if (tracking_list) {
        excel_file_chosen(*tracking_list);
    }
    host_.schedule(delayed_call_delay, [this] { prompt_secondary_import(); });
}

void AppModel::source_file_chosen(const std::filesystem::path& path)
{
    state_.source_file = path.string();
    state_.source_entry = state_.source_file;
    state_.source_note.clear();
    // Read now so the Pairing tab can show it; the export reads the file again.
    clear_comparison(); // it compared another cut
    PairingState& pairing = state_.pairing;
    pairing.rate.reset(); // a new source starts from what its reader detects
    pairing.pair_by = PairBy::automatic;
    pairing.source.reset();
    rated_source_.reset();
    ++source_serial_;
    codes_memo_ = CodesMemo{};
    try {
        pairing.source = edit::read_source_events(path);
        update_pairing();
    } catch (const std::exception& e) {
        // Shown in the summary line, not in a message box: choosing a file is not an error.
        pairing.pairing = Pairing{};
        pairing.summary = e.what();
        pairing.shows_list = false;
        ++pairing.revision;
    }
}

void AppModel::choose_timeline_rate(const edit::RateChoice& choice)
{
    state_.pairing.rate = choice;
    update_pairing();
}

std::string AppModel::auto_rate_label() const
{
    const auto& source = state_.pairing.source;
    return edit::auto_rate_label_for(source ? &*source : nullptr);
}

void AppModel::choose_pair_by(PairBy mode)
{
    state_.pairing.pair_by = mode;
    update_pairing();
}

std::string AppModel::auto_pair_by_label() const
{
    const PairingState& view = state_.pairing;
    if (!view.source || !view.shows_list) {
        return "Auto";
    }
    const Pairing& pairing = view.pairing;
    return auto_pairs_by_code(pairing.list_shots, pairing.list_shots_found) ? "Auto (shot codes)"
                                                                            : "Auto (list order)";
}

const ShotCodes& AppModel::shot_codes(const std::shared_ptr<const VfxSelection>& shared,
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
        memo.codes = match_shot_codes(state_.pairing.source->events.clips, selection.vfx_shotnames);
        memo.source_serial = source_serial_;
        memo.selection = shared;
    }
    return *memo.codes;
}

void AppModel::pair_into(Pairing& into,
                         const edit::SourceRead& source,
                         const std::vector<std::string>& shot_names,
                         const OrderedMapIndex& handles,
                         const OrderedMap& filtered_handle_groups,
                         const VfxSelection* selection,
                         const ShotCodes* codes) const
{
    const ExportFlags flags = compute_export_flags(state_);
    PairingInputs inputs{source,  shot_names, state_.add_handle_suffix == 1,
                         handles, flags,      filtered_handle_groups};
    inputs.pair_by = state_.pairing.pair_by;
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

std::shared_ptr<const VfxSelection> AppModel::pairing_selection(
    const std::string& prefix, const std::optional<tracking::CalendarDate>& filter_date)
{
    std::shared_ptr<const tracking::RowHandles> handles =
        chosen_list_.facts().row_handles(load_current_table(), state_.handle_data);
    SelectionMemo& memo = selection_memo_;
    if (!memo.selection || memo.handles != handles || memo.prefix != prefix ||
        memo.filter_date != filter_date) {
        auto selection =
            std::make_shared<const VfxSelection>(select_vfx_entries(handles, prefix, filter_date));
        memo = {std::move(handles), prefix, filter_date, std::move(selection)};
    }
    return memo.selection;
}

const edit::SourceRead& AppModel::rated_source()
{
    const PairingState& view = state_.pairing;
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

void AppModel::update_pairing()
{
    PairingState& view = state_.pairing;
    ++view.revision;
    if (!view.source) {
        if (state_.source_file.empty()) {
            view.summary = no_source_summary;
        }
        view.pairing = Pairing{};
        view.shows_list = false;
        show_no_changes(changes_need_source);
        return;
    }
    // The selection as the export will make it from the fields as they stand now.
    const std::string prefix = tracking::normalise_prefix(state_.prefix_entry);
    std::optional<tracking::CalendarDate> filter_date;
    if (state_.date_filter_var == 1) {
        filter_date = tracking::parse_dmy_date(text::trim(state_.date_dropdown_text));
    }
    try {
        static const VfxSelection no_selection;
        static const OrderedMap no_handle_data;
        static const OrderedMapIndex no_handles(no_handle_data);
        std::shared_ptr<const VfxSelection> shared_selection;
        if (!state_.excel_file.empty()) {
            shared_selection = pairing_selection(prefix, filter_date);
        }
        const VfxSelection& selection = shared_selection ? *shared_selection : no_selection;
        const OrderedMap groups = narrow_handle_groups(
            state_.handle_groups, filter_date.has_value(), selection.handle_texts);
        // The selection has looked up every name's handles, in its own copy of handle_data.
        const OrderedMapIndex& handles = selection.handles ? selection.handles->index : no_handles;
        // The codes are found whatever the mode, so the automatic entry can say what it would
        // choose; they are found once per source and selection.
        const ShotCodes& codes = shot_codes(shared_selection, selection);
        pair_into(view.pairing, rated_source(), selection.vfx_shotnames, handles, groups,
                  &selection, &codes);
        view.summary = pairing_summary(view.pairing);
        view.shows_list = true;
        if (view.pairing.rows.empty()) {
            view.summary =
                empty_source_text(std::filesystem::path(state_.source_file), view.source->reader);
            view.shows_list = false;
        } else if (state_.excel_file.empty()) {
            // Before a list is chosen no event can have a shot: that is the next step, not a
            // warning on every row.
            clear_warning(view.pairing, PairingWarning::no_shot);
            view.summary = pairing_summary(view.pairing) + "\n" + choose_list_hint;
        }
        update_changes(selection, handles, groups);
    } catch (const std::exception& e) {
        // The tracking list cannot be read (the analysis line reports it too): no list.
        view.pairing = Pairing{};
        view.summary = e.what();
        view.shows_list = false;
        show_no_changes(e.what());
    }
}

void AppModel::show_no_changes(std::string summary)
{
    ChangeState& changes = state_.changes;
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

void AppModel::clear_comparison()
{
    const std::uint64_t revision = state_.changes.revision;
    state_.changes = ChangeState{};
    state_.changes.revision = revision + 1;
}

void AppModel::update_changes(const VfxSelection& selection,
                              const OrderedMapIndex& handles,
                              const OrderedMap& filtered_handle_groups)
{
    ChangeState& changes = state_.changes;
    if (!changes.old_source) {
        show_no_changes(std::string());
        return;
    }
    if (state_.excel_file.empty()) {
        show_no_changes(changes_need_list);
        return;
    }
    if (!changes.new_source) {
        show_no_changes(changes_need_source);
        return;
    }
    // Both cuts under the same rate choice, selection and options as the Pairing tab's.
    const edit::RateChoice& rate = state_.pairing.rate;
    std::optional<edit::SourceRead> old_rated;
    std::optional<edit::SourceRead> new_rated;
    const edit::SourceRead& old_source =
        rate ? old_rated.emplace(edit::apply_timeline_rate(*changes.old_source, rate))
             : *changes.old_source;
    const edit::SourceRead& new_source =
        rate ? new_rated.emplace(edit::apply_timeline_rate(*changes.new_source, rate))
             : *changes.new_source;
    Pairing old_pairing;
    pair_into(old_pairing, old_source, selection.vfx_shotnames, handles, filtered_handle_groups,
              &selection);
    Pairing new_pairing;
    pair_into(new_pairing, new_source, selection.vfx_shotnames, handles, filtered_handle_groups,
              &selection);
    changes.list = compare_cuts({old_pairing, old_source}, {new_pairing, new_source}, handles);
    changes.summary = change_summary(changes.list);
    changes.shows_list = true;
    ++changes.revision;
}

void AppModel::compare_with_earlier_cut()
{
    // Earlier cuts usually sit beside the current one.
    const std::filesystem::path folder =
        state_.source_file.empty() ? std::filesystem::path()
                                   : std::filesystem::path(state_.source_file).parent_path();
    const std::optional<std::filesystem::path> path =
        prompts_.choose_open_file_in(earlier_cut_chooser_title, source_file_filters(), folder);
    if (path) {
        earlier_cut_chosen(*path);
    }
    host_.focus_main_window();
}

void AppModel::earlier_cut_chosen(const std::filesystem::path& path)
{
    ChangeState& changes = state_.changes;
    changes.old_file = path.string();
    changes.old_source.reset();
    changes.new_source.reset();
    try {
        changes.old_source = edit::read_source_events(path, edit::SourceRanges::read);
        if (state_.pairing.source) {
            // The file the Pairing tab read, again with the source ranges.
            changes.new_source = edit::read_source_events(std::filesystem::path(state_.source_file),
                                                          edit::SourceRanges::read);
        }
    } catch (const std::exception& e) {
        changes.old_source.reset(); // the message on show is all the comparison has
        // Shown in the summary line, as an unreadable source is on the Pairing tab.
        changes.list = ChangeList{};
        changes.summary = e.what();
        changes.shows_list = false;
        ++changes.revision;
        return;
    }
    update_pairing();
}

void AppModel::save_change_list()
{
    if (!state_.changes.shows_list) {
        return; // the button is disabled then
    }
    const std::filesystem::path source(state_.source_file);
    const std::filesystem::path suggested =
        source.parent_path() / (edit::source_base_name(source) + change_list_suffix);
    std::optional<std::filesystem::path> path =
        prompts_.choose_save_file(change_list_chooser_title, change_list_file_filters(), suggested);
    if (!path) {
        return;
    }
    if (!path->has_extension()) {
        path->replace_extension(".csv"); // the name typed without one
    }
    // The one catch of this user action.
    try {
        save_change_list_to(*path);
    } catch (const std::exception& e) {
        prompts_.show_error(error_title, error_text_start + std::string(e.what()));
    }
}

void AppModel::save_change_list_to(const std::filesystem::path& path) const
{
    write_change_list_csv(path, state_.changes.list);
}

void AppModel::excel_file_chosen(const std::filesystem::path& path)
{
    clear_comparison(); // its shots came from another list
    state_.excel_file = path.string();
    state_.excel_entry = state_.excel_file;
    state_.excel_note.clear();
    state_.pairing.pair_by = PairBy::automatic; // a new list starts from the automatic choice
    process_excel_file_selection();
}

void AppModel::source_field_edited(const std::string& text)
{
    state_.source_entry = text;
}

void AppModel::excel_field_edited(const std::string& text)
{
    state_.excel_entry = text;
}

std::optional<std::filesystem::path> AppModel::typed_path(const std::string& text,
                                                          const std::string& chosen,
                                                          std::string& note)
{
    const std::string trimmed = text::trim(text);
    if (trimmed.empty() || trimmed == chosen) {
        note.clear();
        return std::nullopt;
    }
    const std::filesystem::path path(trimmed);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) {
        note = path_folder_note;
        return std::nullopt;
    }
    if (!std::filesystem::exists(status)) {
        note = path_missing_note;
        if (!chosen.empty()) {
            note += " Still in use: " + std::filesystem::path(chosen).filename().string() + ".";
        }
        return std::nullopt;
    }
    note.clear();
    return path;
}

std::optional<std::filesystem::path> AppModel::source_path_typed(const std::string& text)
{
    state_.source_entry = text;
    const std::optional<std::filesystem::path> path =
        typed_path(text, state_.source_file, state_.source_note);
    if (path) {
        files_chosen(*path, std::nullopt);
    }
    return path;
}

std::optional<std::filesystem::path> AppModel::excel_path_typed(const std::string& text)
{
    state_.excel_entry = text;
    const std::optional<std::filesystem::path> path =
        typed_path(text, state_.excel_file, state_.excel_note);
    if (path) {
        files_chosen(std::nullopt, *path);
    }
    return path;
}

void AppModel::process_excel_file_selection()
{
    const std::filesystem::path file(state_.excel_file);
    // The one read of this choice: every step below works on the list opened here.
    chosen_list_.choose(file);
    // Best effort by design: this read only tells whether the list can be read at all (the
    // steps below report their own failures); the chosen list answers the steps' own reads.
    bool readable = true;
    std::string failure;
    try {
        load_table_(file, std::nullopt);
    } catch (const std::exception& e) {
        readable = false;
        failure = e.what();
    }
    if (!readable) {
        // One message that says what is wrong in the user's words, with the reader's own
        // detail after it; the prefix question that would follow could only mislead.
        host_.state_changed();
        prompts_.show_error(unreadable_list_title, unreadable_list_text(file, failure));
    }
    // Each step reads what the earlier ones stored: keep this order.
    if (state_.auto_detect_prefix && readable) {
        read_prefix();
    } else {
        state_.prefix_column.reset();
    }
    read_handles();
    state_.enabled.resolve_check = true; // never disabled again
    toggle_resolve_options(state_);
    read_pull_dates(file);
    rebuild_analysis();
    if (!readable) {
        // Nothing of the previous list may stay on show as if it belonged to this one: its
        // prefix and its info line ("Total plates: 10") go with it.
        state_.prefix_entry.clear();
        state_.prefix_column.reset();
        state_.analysis.show_rebuild({}, {false, false});
    }
}

void AppModel::prompt_secondary_import()
{
    if (!state_.auto_prompt_secondary) {
        return;
    }
    const bool have_excel = !state_.excel_file.empty();
    const bool have_source = !state_.source_file.empty();
    if (have_excel && have_source) {
        return;
    }
    if (have_excel) {
        select_source_file();
    } else if (have_source) {
        select_excel_file();
    }
    host_.state_changed();
}

void AppModel::prefix_edited(const std::string& text)
{
    state_.prefix_entry = text;
}

void AppModel::prefix_key_released()
{
    // Not merged on purpose: every release gets its own rebuild.
    host_.schedule(delayed_call_delay, [this] {
        rebuild_analysis();
        host_.state_changed();
    });
}

void AppModel::prefix_entered(const std::string& text)
{
    state_.prefix_entry = text;
    rebuild_analysis();
}

void AppModel::handle_suffix_clicked(bool on)
{
    state_.add_handle_suffix = on;
    update_pairing(); // the cue texts
}

void AppModel::resolve_markers_clicked(bool on)
{
    state_.generate_resolve_markers = on;
    toggle_resolve_options(state_);
    update_pairing(); // the markers
}

void AppModel::marker_color_picked(const std::string& name)
{
    state_.marker_color = name;
    update_pairing();
}

void AppModel::group_handles_clicked(bool on)
{
    state_.group_handle_colors = on;
    toggle_group_handles(state_);
    update_pairing();
}

void AppModel::generate_log_clicked(bool on)
{
    state_.generate_handle_log = on;
}

void AppModel::avid_markers_clicked(bool on)
{
    state_.generate_avid_markers = on;
    toggle_edit_system_options(state_);
}

void AppModel::avid_marker_color_picked(const std::string& name)
{
    state_.avid_marker_color = name;
}

void AppModel::srt_clicked(bool on)
{
    state_.generate_srt = on;
    toggle_edit_system_options(state_);
}

void AppModel::srt_start_edited(const std::string& text)
{
    state_.srt_start_entry = text;
}

void AppModel::set_table_loader(TableLoader loader)
{
    load_table_ = std::move(loader);
}

std::shared_ptr<const tracking::TrackingTable> AppModel::load_current_table()
{
    return load_table_(std::filesystem::path(state_.excel_file), state_.prefix_column);
}

void AppModel::read_prefix()
{
    // Best effort by design, as the detection itself: an unreadable list has no prefix.
    const std::optional<tracking::DetectedPrefix> found = chosen_list_.detect_prefix();
    if (found) {
        state_.prefix_entry = found->prefix;
        state_.prefix_column = static_cast<int>(found->column);
    } else {
        host_.state_changed();
        prompts_.show_info(no_prefix_title, no_prefix_text);
        state_.prefix_column.reset();
    }
}

void AppModel::read_handles()
{
    // Best effort by design: a list that cannot be opened fails the detection as any other
    // failure does.
    tracking::HandleDetection found = chosen_list_.detect_handles();
    state_.handle_info = std::move(found.handle_info);
    state_.detected_handle_spec = std::move(found.detected_handle_spec);
    state_.add_handle_suffix = found.add_handle_suffix;
    state_.enabled.handle_suffix_check = found.handle_suffix_enabled;
    state_.handle_data = std::move(found.handle_data); // emptied when no column or a failure
    if (found.handle_groups) {
        state_.handle_groups = std::move(*found.handle_groups);
    }
}

namespace {

tracking::DateControls date_controls_of(const AppState& state)
{
    tracking::DateControls controls;
    controls.date_filter_var = state.date_filter_var;
    controls.check_enabled = state.enabled.date_check;
    controls.dropdown = state.enabled.date_dropdown ? tracking::DropdownState::read_only
                                                    : tracking::DropdownState::disabled;
    controls.choices = state.date_choices;
    controls.shown_text = state.date_dropdown_text;
    controls.filter_date = state.filter_date;
    return controls;
}

void apply_date_controls(AppState& state, tracking::DateControls controls)
{
    state.date_filter_var = controls.date_filter_var;
    state.enabled.date_check = controls.check_enabled;
    state.enabled.date_dropdown = controls.dropdown == tracking::DropdownState::read_only;
    state.date_choices = std::move(controls.choices);
    state.date_dropdown_text = std::move(controls.shown_text);
    state.filter_date = controls.filter_date;
}

} // namespace

void AppModel::read_pull_dates(const std::filesystem::path& file)
{
    const std::vector<tracking::CalendarDate> dates =
        tracking::detect_all_pull_dates([&] { return load_table_(file, state_.prefix_column); });
    apply_date_controls(state_,
                        tracking::populate_date_dropdown(dates, state_.auto_enable_date_filter));
}

void AppModel::rebuild_analysis()
{
    const tracking::AnalysisInputs inputs{!state_.excel_file.empty(), state_.prefix_entry,
                                          state_.filter_date,         state_.handle_data,
                                          state_.handle_groups,       state_.filtered_handle_groups,
                                          state_.detected_handle_spec};
    tracking::AnalysisRebuild rebuild = tracking::populate_analysis_tree(
        inputs, [this] { return load_current_table(); }, chosen_list_.facts());
    for (const std::string& line : rebuild.console) {
        host_.write_console_line(line);
    }
    if (rebuild.groups) {
        state_.handle_groups = std::move(rebuild.groups->handle_groups);
        state_.filtered_handle_groups = std::move(rebuild.groups->filtered_handle_groups);
    }
    if (rebuild.outcome != tracking::AnalysisRebuild::Outcome::rebuilt) {
        // No list: the info line stays; a failure: the info line and the enabling rules stay.
        state_.analysis.clear_rows();
        update_pairing();
        return;
    }
    state_.analysis.show_rebuild(std::move(rebuild.rows), analysis_context(state_));
    toggle_resolve_options(state_);
    update_pairing();
}

void AppModel::date_filter_clicked(bool on)
{
    state_.date_filter_var = on;
    apply_date_controls(state_, tracking::toggle_date_fields(date_controls_of(state_)));
    rebuild_analysis();
}

void AppModel::date_picked(const std::string& text)
{
    state_.date_dropdown_text = text;
    apply_date_controls(state_, tracking::on_date_selected(date_controls_of(state_)));
    rebuild_analysis();
    toggle_resolve_options(state_);
}

void AppModel::on_search_changed(const std::string& search_text)
{
    state_.analysis.set_search(search_text, analysis_context(state_));
}

void AppModel::clear_search()
{
    on_search_changed(std::string());
}

void AppModel::set_status(const char* status)
{
    state_.status_var = status;
    host_.state_changed();
}

ExportOutcome AppModel::process_source()
{
    // The toolkit may deliver a second export request while pending events are processed
    // below; running the command inside itself would interleave two exports.
    if (exporting_) {
        return ExportOutcome::ignored;
    }
    const ExportGuard guard(exporting_);
    if (!validate_inputs()) {
        return ExportOutcome::invalid_input;
    }
    // The one catch of this user action: every failure of a step ends up here.
    try {
        return run_export();
    } catch (const std::exception& e) {
        set_status(status_error);
        prompts_.show_error(error_title, error_text_start + std::string(e.what()));
        return ExportOutcome::failed;
    }
}

ExportOutcome AppModel::run_export()
{
    last_export_ = ExportRun{};
    set_status(status_processing);
    host_.process_pending_events();

    const std::shared_ptr<const tracking::TrackingTable> shared_table = load_current_table();
    const tracking::TrackingTable& table = *shared_table;

    if (state_.filter_date && !table.date_column) {
        prompts_.show_warning("Date column not found",
                              "Could not detect a date column by header or values; date "
                              "filtering will be skipped.");
    }

    // The facts of the list the Pairing tab already shows: the same selection, not made again.
    VfxSelection selection =
        select_vfx_entries(chosen_list_.facts().row_handles(shared_table, state_.handle_data),
                           state_.prefix, state_.filter_date);
    last_export_.vfx_shotnames = selection.vfx_shotnames;
    if (selection.vfx_shotnames.empty()) {
        std::string text = "No matching VFX entries found";
        if (state_.filter_date) {
            text += " for date " + tracking::format_date_dmy(*state_.filter_date);
        }
        prompts_.show_warning("No Entries Found", text);
        set_status(status_ready);
        return ExportOutcome::no_entries;
    }

    state_.filtered_handle_groups = narrow_handle_groups(
        state_.handle_groups, state_.filter_date.has_value(), selection.handle_texts);

    const edit::SourceRead source = edit::apply_timeline_rate(
        edit::read_source_events(std::filesystem::path(state_.source_file)), state_.pairing.rate);

    // How this export pairs, as the Pairing tab shows it: the question depends on it.
    std::optional<ShotCodes> codes;
    if (state_.pairing.pair_by != PairBy::order) {
        codes = match_shot_codes(source.events.clips, selection.vfx_shotnames);
    }
    const ShotCodes* found_codes = codes ? &*codes : nullptr;
    // With the selection's per-name facts, so the question also counts the events whose length
    // the list contradicts; no question has let the event loop run yet, so they are current.
    Pairing decided;
    pair_into(decided, source, selection.vfx_shotnames, OrderedMapIndex(state_.handle_data),
              state_.filtered_handle_groups, &selection, found_codes);
    last_export_.paired_by = decided.paired_by;
    const std::optional<std::string> question =
        decided.paired_by == PairBy::code
            ? code_question(decided.without_code, source.events.clips.size(),
                            decided.unpaired_shots)
            : count_question(selection.vfx_shotnames.size(), source.events.clips.size());
    if (question && !prompts_.ask_ok_cancel(warning_title, *question)) {
        set_status(status_ready);
        return ExportOutcome::cancelled;
    }

    // What the rows' warnings mean for the import, asked once before anything is chosen or
    // written: an overlap stops the caption import at that cue, and nothing else says so.
    if (const auto warnings = warnings_question(decided)) {
        if (!prompts_.ask_to_proceed(warnings_title, *warnings, export_anyway_text)) {
            set_status(status_ready);
            return ExportOutcome::cancelled;
        }
    }

    const std::filesystem::path output_dir = choose_output_folder();
    if (output_dir.empty()) {
        set_status(status_ready);
        return ExportOutcome::cancelled;
    }

    ExportRun& run = last_export_;
    run.clips = source.events.clips;
    run.is_drop_frame = source.events.drop_frame;
    run.output_dir = output_dir;
    run.base_name = edit::source_base_name(std::filesystem::path(state_.source_file));
    run.flags = compute_export_flags(state_);
    run.edit_system_flags = compute_edit_system_flags(state_);

    if (!confirm_overwrite(run)) {
        set_status(status_ready);
        return ExportOutcome::cancelled;
    }

    // The Pairing tab shows this very pairing: the files hold what the user checked there.
    // The names' handles are looked up afresh: the questions above let the event loop run.
    Pairing pairing;
    pair_into(pairing, source, run.vfx_shotnames, OrderedMapIndex(state_.handle_data),
              state_.filtered_handle_groups, nullptr, found_codes);
    // Made before any file is written: a Start the timeline cannot hold stops the export whole.
    const EditSystemRecords edit_system_records = make_edit_system_records(
        pairing, run.edit_system_flags, OrderedMapIndex(state_.handle_data),
        state_.filtered_handle_groups);
    const std::string subcap_name = run.base_name + subcap_suffix;
    exporting::generate_subcap_file(output_dir / subcap_name, subcap_cues(pairing));
    run.written.push_back(subcap_name);

    const exporting::WrittenMarkerOutputs markers_written =
        write_markers(run, pairing_markers(pairing), edit_system_records.log_appendix);
    const std::string edit_system_lines =
        write_edit_system_outputs(output_dir, run.base_name, run.edit_system_flags,
                                  edit_system_records, [&](const std::filesystem::path& written) {
                                      run.written.push_back(written.filename().string());
                                  });

    std::string message = "Export completed!\n\n- SubCap" +
                          exporting::marker_success_lines(markers_written) + edit_system_lines;
    const std::string warnings = warnings_counts(pairing);
    if (!warnings.empty()) {
        message += "\n\nWith warnings: " + warnings + ".";
    }
    const bool show_folder = prompts_.show_info_with_action(
        success_title, message, output_dir.string(), show_in_folder_text);
    set_status(status_ready);
    if (show_folder) {
        host_.show_folder(output_dir);
    }
    return ExportOutcome::succeeded;
}

bool AppModel::validate_inputs()
{
    if (state_.excel_file.empty()) {
        prompts_.show_error(error_title, "Please select a Tracking List file");
        return false;
    }
    if (state_.source_file.empty()) {
        prompts_.show_error(error_title, "Please select a source file");
        return false;
    }
    state_.prefix = text::trim(state_.prefix_entry);
    if (state_.prefix.empty()) {
        prompts_.show_error(error_title, "Please enter a VFX prefix");
        return false;
    }
    if (state_.prefix.back() != '_') {
        state_.prefix += '_';
    }
    if (state_.date_filter_var) {
        const std::string date_text = text::trim(state_.date_dropdown_text);
        if (date_text.empty()) {
            prompts_.show_error(error_title, "Please enter a date or disable date filtering");
            return false;
        }
        const std::optional<tracking::CalendarDate> date = tracking::parse_dmy_date(date_text);
        if (!date) {
            prompts_.show_error(error_title, "Invalid date format. Please use DD-MM-YYYY");
            return false;
        }
        state_.filter_date = date;
    } else {
        state_.filter_date.reset();
    }
    if (state_.generate_srt) {
        const std::string start = text::trim(state_.srt_start_entry);
        if (!start.empty() && !is_srt_start_text(start)) {
            prompts_.show_error(error_title, srt_start_invalid_text);
            return false;
        }
    }
    return true;
}

std::filesystem::path AppModel::choose_output_folder()
{
    const std::filesystem::path initial =
        state_.source_file.empty() ? home_folder()
                                   : std::filesystem::path(state_.source_file).parent_path();
    return prompts_.choose_folder(output_chooser_title, initial).value_or(std::filesystem::path());
}

bool AppModel::confirm_overwrite(const ExportRun& run)
{
    std::vector<std::string> names{run.base_name + subcap_suffix};
    for (std::string& name : exporting::marker_output_names(run.base_name, run.flags)) {
        names.push_back(std::move(name));
    }
    for (std::string& name : edit_system_output_names(run.base_name, run.edit_system_flags)) {
        names.push_back(std::move(name));
    }
    std::vector<std::string> existing;
    for (const std::string& name : names) {
        std::error_code ignored;
        if (std::filesystem::exists(run.output_dir / name, ignored)) {
            existing.push_back(name);
        }
    }
    if (existing.empty()) {
        return true;
    }
    return prompts_.ask_ok_cancel(warning_title, overwrite_question(existing));
}

exporting::WrittenMarkerOutputs AppModel::write_markers(
    ExportRun& run, const std::vector<exporting::Marker>& markers, std::string_view log_appendix)
{
    return exporting::write_marker_outputs(
        run.output_dir, run.base_name, markers, run.is_drop_frame, run.flags,
        state_.filtered_handle_groups,
        [&](const std::filesystem::path& written) {
            run.written.push_back(written.filename().string());
        },
        log_appendix);
}

} // namespace platewise::session
