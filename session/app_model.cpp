#include "session/app_model.h"

#include "core/text.h"
#include "edit/source_reader.h"
#include "export/avid_markers.h"
#include "session/change_list.h"
#include "session/date_controls.h"
#include "session/export_steps.h"
#include "tracking/analysis.h"
#include "tracking/handle_detection.h"
#include "tracking/prefix_detection.h"
#include "tracking/pull_dates.h"
#include "tracking/tracking_table.h"

#include <exception>
#include <memory>
#include <utility>

namespace platewise::session {

namespace {

constexpr const char* no_prefix_title = "Prefix Detection";
constexpr const char* no_prefix_text = "No prefix detected. Please enter manually.";

constexpr const char* unreadable_list_title = "Tracking List";

} // namespace

class AppModel::ExportPrompts final : public LentPrompts
{
    // While the user reads, nothing runs: the status says so, and says "Processing..." again
    // once the answer lets the work go on. (Defined before its callers, which deduce its type.)
    template <typename Ask> auto waiting(Ask ask)
    {
        const bool processing = model_.state_.status_var == status_processing;
        if (processing) {
            model_.state_.status_var = status_ready;
            model_.host_.state_changed();
        }
        auto answer = ask();
        if (processing) {
            model_.state_.status_var = status_processing;
            model_.host_.state_changed();
        }
        return answer;
    }

public:
    ExportPrompts(Prompts& owner, AppModel& model)
        : LentPrompts(owner)
        , model_(model)
    {}

    std::optional<std::filesystem::path> choose_folder(
        const std::string& title, const std::filesystem::path& initial_folder) override
    {
        return waiting([&] { return LentPrompts::choose_folder(title, initial_folder); });
    }
    void show_info(const std::string& title, const std::string& text) override
    {
        waiting([&] { return (LentPrompts::show_info(title, text), true); });
    }
    void show_warning(const std::string& title, const std::string& text) override
    {
        waiting([&] { return (LentPrompts::show_warning(title, text), true); });
    }
    void show_error(const std::string& title, const std::string& text) override
    {
        waiting([&] { return (LentPrompts::show_error(title, text), true); });
    }
    bool show_info_with_action(const std::string& title,
                               const std::string& text,
                               const std::string& detail,
                               const std::string& action_text) override
    {
        return waiting(
            [&] { return LentPrompts::show_info_with_action(title, text, detail, action_text); });
    }
    bool ask_to_proceed(const std::string& title,
                        const std::string& text,
                        const std::string& proceed_text) override
    {
        return waiting([&] { return LentPrompts::ask_to_proceed(title, text, proceed_text); });
    }
    bool ask_yes_no(const std::string& title, const std::string& text) override
    {
        return waiting([&] { return LentPrompts::ask_yes_no(title, text); });
    }
    bool ask_ok_cancel(const std::string& title, const std::string& text) override
    {
        return waiting([&] { return LentPrompts::ask_ok_cancel(title, text); });
    }

private:
    AppModel& model_;
};

tracking::AnalysisList::InfoContext analysis_context(const AppState& state)
{
    return {!state.excel_file.empty(), state.filter_date.has_value()};
}

AppModel::AppModel(Prompts& prompts, AppHost& host, const StartupPreferences& preferences)
    : prompts_(prompts)
    , host_(host)
    , export_prompts_(std::make_unique<ExportPrompts>(prompts, *this))
    , state_(initial_state(preferences))
    , load_table_([this](const std::filesystem::path& path, std::optional<int> prefix_column) {
        return chosen_list_.table(path, prefix_column);
    })
    , preview_(chosen_list_, load_table_)
    , export_(*export_prompts_, host, chosen_list_, load_table_)
    , pull_list_(prompts, host)
{}

AppModel::~AppModel() = default;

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
    clear_comparison(state_); // it compared another cut
    PairingState& pairing = state_.pairing;
    pairing.rate.reset(); // a new source starts from what its reader detects
    pairing.pair_by = PairBy::automatic;
    pairing.source.reset();
    // A marker file belongs to the cut it was exported from.
    pairing.marker_file.clear();
    pairing.marker_shift.reset();
    state_.marker_entry.clear();
    state_.marker_note.clear();
    pairing.markers.reset();
    pairing.marker_counts.reset();
    pairing.marker_error.clear();
    preview_.source_changed();
    // Either way the choice is made: what went wrong shows in the Pairing tab's summary line.
    set_status(status_ready);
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

void AppModel::marker_file_chosen(const std::filesystem::path& path)
{
    state_.pairing.marker_file = path.string();
    state_.marker_entry = state_.pairing.marker_file;
    state_.marker_note.clear();
    place_chosen_markers();
}

void AppModel::marker_file_cleared()
{
    state_.pairing.marker_file.clear();
    state_.pairing.marker_shift.reset();
    state_.marker_entry.clear();
    state_.marker_note.clear();
    place_chosen_markers();
}

void AppModel::select_marker_file()
{
    // Marker lists are exported beside the cut they belong to.
    const std::filesystem::path folder =
        state_.source_file.empty() ? std::filesystem::path()
                                   : std::filesystem::path(state_.source_file).parent_path();
    const std::optional<std::filesystem::path> path =
        prompts_.choose_open_file_in(marker_chooser_title, marker_file_filters(), folder);
    if (path) {
        marker_file_chosen(*path);
    }
    host_.focus_main_window();
}

std::optional<std::filesystem::path> AppModel::marker_path_typed(const std::string& text)
{
    state_.marker_entry = text;
    if (text::trim(text).empty()) {
        // The field's one way back to no marker file.
        if (!state_.pairing.marker_file.empty()) {
            marker_file_cleared();
        }
        state_.marker_note.clear();
        return std::nullopt;
    }
    TypedPath typed = typed_path(text, state_.pairing.marker_file);
    state_.marker_note = std::move(typed.note);
    if (typed.path) {
        marker_file_chosen(*typed.path);
    }
    return typed.path;
}

void AppModel::marker_shift_chosen(const std::optional<MarkerShift>& shift)
{
    state_.pairing.marker_shift = shift;
    place_chosen_markers();
}

void AppModel::earlier_marker_file_chosen(const std::filesystem::path& path)
{
    state_.changes.old_marker_file = path.string();
    if (!state_.changes.old_file.empty()) {
        earlier_cut_chosen(state_.changes.old_file);
    }
}

void AppModel::select_earlier_marker_file()
{
    const std::string& beside =
        state_.changes.old_file.empty() ? state_.source_file : state_.changes.old_file;
    const std::filesystem::path folder =
        beside.empty() ? std::filesystem::path() : std::filesystem::path(beside).parent_path();
    const std::optional<std::filesystem::path> path =
        prompts_.choose_open_file_in(earlier_marker_chooser_title, marker_file_filters(), folder);
    if (path) {
        earlier_marker_file_chosen(*path);
    }
    host_.focus_main_window();
}

void AppModel::place_chosen_markers()
{
    PairingState& pairing = state_.pairing;
    pairing.markers.reset();
    pairing.marker_counts.reset();
    pairing.marker_error.clear();
    std::optional<edit::SourceRead>& compared = state_.changes.new_source;
    if (pairing.source) {
        try {
            if (pairing.marker_file.empty()) {
                remove_marker_codes(*pairing.source);
            } else {
                pairing.markers =
                    place_marker_file(*pairing.source, std::filesystem::path(pairing.marker_file),
                                      pairing.marker_shift);
            }
            if (compared) {
                if (pairing.markers) {
                    (void)place_markers(*compared, pairing.markers->markers, pairing.markers->file,
                                        pairing.marker_shift);
                } else {
                    remove_marker_codes(*compared);
                }
            }
        } catch (const std::exception& e) {
            // Shown in the summary line, as an unreadable source is: no pairing without it.
            remove_marker_codes(*pairing.source);
            pairing.marker_error = e.what();
        }
    }
    preview_.source_changed();
    update_pairing();
}

void AppModel::choose_timeline_rate(const edit::RateChoice& choice)
{
    set_status(status_ready);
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
    set_status(status_ready);
    state_.pairing.pair_by = mode;
    update_pairing();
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
    // A cut that cannot be read says so in the Changes tab's summary line.
    set_status(status_ready);
    if (read_earlier_cut(state_, path)) {
        update_pairing();
    }
}

void AppModel::save_change_list()
{
    if (!state_.changes.shows_list) {
        return; // the button is disabled then
    }
    std::optional<std::filesystem::path> path = prompts_.choose_save_file(
        change_list_chooser_title, change_list_file_filters(), suggested_change_list_path(state_));
    if (!path) {
        return;
    }
    if (!path->has_extension()) {
        path->replace_extension(".csv"); // the name typed without one
    }
    // The one catch of this user action.
    try {
        save_change_list_to(*path);
        set_status(status_ready);
    } catch (const std::exception& e) {
        set_status(status_error);
        prompts_.show_error(error_title, error_text_start + std::string(e.what()));
    }
}

std::vector<std::string> AppModel::avid_marker_colours()
{
    const EditSystemFlags flags = compute_edit_system_flags(state_);
    if (!flags.avid_markers || !state_.pairing.shows_list) {
        return {};
    }
    // The groups as the export narrows them: those of the plates the selection keeps.
    OrderedMap groups;
    if (flags.avid_grouped && !state_.excel_file.empty()) {
        const std::optional<tracking::CalendarDate> filter_date = requested_filter_date(state_);
        // Best effort by design: without a readable list there are no colours to show.
        try {
            const std::shared_ptr<const VfxSelection> selection = chosen_list_.selection(
                chosen_list_.facts().row_handles(load_current_table(load_table_, state_),
                                                 state_.handle_data),
                tracking::normalise_prefix(state_.prefix_entry), filter_date);
            groups = narrow_handle_groups(state_.handle_groups, filter_date.has_value(),
                                          selection->handle_texts);
        } catch (const std::exception&) {
            return {};
        }
    }
    return avid_marker_colours_of(state_.pairing.pairing, flags,
                                  OrderedMapIndex(state_.handle_data),
                                  exporting::avid_group_colours(groups));
}

ExportOutcome AppModel::process_source()
{
    if (!state_.excel_file.empty()) {
        const std::filesystem::path file(state_.excel_file);
        // The list opened when it was chosen: no second read. Best effort by design: the
        // failure is reported here, in the user's words, and the export goes no further; asking
        // for a prefix first would send the user looking in the wrong place.
        try {
            load_table_(file, std::nullopt);
        } catch (const std::exception& e) {
            set_status(status_error);
            host_.state_changed();
            prompts_.show_error(unreadable_list_title, unreadable_list_text(file, e.what()));
            return ExportOutcome::failed;
        }
    }
    return export_.run(state_);
}

void AppModel::excel_file_chosen(const std::filesystem::path& path)
{
    clear_comparison(state_); // its shots came from another list
    state_.excel_file = path.string();
    state_.excel_entry = state_.excel_file;
    state_.excel_note.clear();
    state_.pairing.pair_by = PairBy::automatic; // a new list starts from the automatic choice
    process_excel_file_selection();
}

std::optional<std::filesystem::path> AppModel::source_path_typed(const std::string& text)
{
    state_.source_entry = text;
    TypedPath typed = typed_path(text, state_.source_file);
    state_.source_note = std::move(typed.note);
    if (typed.path) {
        files_chosen(*typed.path, std::nullopt);
    }
    return typed.path;
}

std::optional<std::filesystem::path> AppModel::excel_path_typed(const std::string& text)
{
    state_.excel_entry = text;
    TypedPath typed = typed_path(text, state_.excel_file);
    state_.excel_note = std::move(typed.note);
    if (typed.path) {
        files_chosen(std::nullopt, *typed.path);
    }
    return typed.path;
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
    std::optional<int> deep_header_row;
    try {
        deep_header_row = load_table_(file, std::nullopt)->deep_header_row;
    } catch (const std::exception& e) {
        readable = false;
        failure = e.what();
    }
    if (deep_header_row) {
        // A header under a title block is not read as the header, so the list's columns are
        // lost; say so first, before anything read without it, and how to mend the file.
        host_.state_changed();
        prompts_.show_info(tracking::deep_header_title,
                           tracking::deep_header_text(*deep_header_row));
    }
    if (readable) {
        set_status(status_ready);
    } else {
        // One message that says what is wrong in the user's words; the prefix question that
        // would follow could only mislead.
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
    read_pull_dates();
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

void AppModel::avid_markers_clicked(bool on)
{
    state_.generate_avid_markers = on;
    toggle_edit_system_options(state_);
}

void AppModel::srt_clicked(bool on)
{
    state_.generate_srt = on;
    toggle_edit_system_options(state_);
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

void AppModel::read_pull_dates()
{
    populate_date_dropdown(state_, tracking::detect_all_pull_dates(
                                       [this] { return load_current_table(load_table_, state_); }));
}

void AppModel::rebuild_analysis()
{
    const tracking::AnalysisInputs inputs{!state_.excel_file.empty(), state_.prefix_entry,
                                          state_.filter_date,         state_.handle_data,
                                          state_.handle_groups,       state_.filtered_handle_groups,
                                          state_.detected_handle_spec};
    tracking::AnalysisRebuild rebuild = tracking::populate_analysis_tree(
        inputs, [this] { return load_current_table(load_table_, state_); }, chosen_list_.facts());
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
    toggle_date_fields(state_);
    rebuild_analysis();
}

void AppModel::date_picked(const std::string& text)
{
    state_.date_dropdown_text = text;
    on_date_selected(state_);
    rebuild_analysis();
    toggle_resolve_options(state_);
}

void AppModel::on_search_changed(const std::string& search_text)
{
    state_.analysis.set_search(search_text, analysis_context(state_));
}

} // namespace platewise::session
