#include "session/export_command.h"

#include "core/home_folder.h"
#include "core/text.h"
#include "edit/source_reader.h"
#include "export/subcap.h"
#include "session/date_controls.h"
#include "session/export_steps.h"
#include "session/marker_placing.h"
#include "tracking/table_facts.h"

#include <exception>
#include <system_error>

namespace platewise::session {

namespace {

constexpr const char* warning_title = "Warning";
constexpr const char* subcap_suffix = "_SubCap.txt";
constexpr const char* warnings_title = "Check Before Export";
constexpr const char* export_anyway_text = "Export Anyway";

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

ExportCommand::ExportCommand(Prompts& prompts,
                             AppHost& host,
                             ChosenList& list,
                             const ListTableLoader& load_table)
    : prompts_(prompts)
    , host_(host)
    , list_(list)
    , load_table_(load_table)
{}

void ExportCommand::set_status(AppState& state, const char* status)
{
    state.status_var = status;
    host_.state_changed();
}

ExportOutcome ExportCommand::run(AppState& state)
{
    if (exporting_) {
        return ExportOutcome::ignored;
    }
    const ExportGuard guard(exporting_);
    if (!validate_inputs(state)) {
        return ExportOutcome::invalid_input;
    }
    // The one catch of this user action: every failure of a step ends up here.
    try {
        return run_export(state);
    } catch (const std::exception& e) {
        set_status(state, status_error);
        prompts_.show_error(error_title, error_text_start + std::string(e.what()));
        return ExportOutcome::failed;
    }
}

ExportOutcome ExportCommand::run_export(AppState& state)
{
    last_export_ = ExportRun{};
    set_status(state, status_processing);
    host_.process_pending_events();

    const std::shared_ptr<const tracking::TrackingTable> shared_table =
        load_current_table(load_table_, state);
    const tracking::TrackingTable& table = *shared_table;

    if (state.filter_date && !table.date_column) {
        prompts_.show_warning("Date column not found",
                              "Could not detect a date column by header or values; date "
                              "filtering will be skipped.");
    }

    // The facts of the list the Pairing tab already shows: the same selection, not made again.
    const std::shared_ptr<const VfxSelection> shared_selection =
        list_.selection(list_.facts().row_handles(shared_table, state.handle_data), state.prefix,
                        state.filter_date);
    const VfxSelection& selection = *shared_selection;
    last_export_.vfx_shotnames = selection.vfx_shotnames;
    if (selection.vfx_shotnames.empty()) {
        std::string text = "No matching VFX entries found";
        if (state.filter_date) {
            text += " for date " + tracking::format_date_dmy(*state.filter_date);
        }
        prompts_.show_warning("No Entries Found", text);
        set_status(state, status_ready);
        return ExportOutcome::no_entries;
    }

    state.filtered_handle_groups = narrow_handle_groups(
        state.handle_groups, state.filter_date.has_value(), selection.handle_texts);

    edit::SourceRead read = edit::read_source_events(std::filesystem::path(state.source_file));
    if (!state.pairing.marker_file.empty()) {
        // Read again with the source, as the Pairing tab placed it; a damaged file stops the
        // export here, before anything is written.
        (void)place_marker_file(read, std::filesystem::path(state.pairing.marker_file),
                                state.pairing.marker_shift);
    }
    const edit::SourceRead source = edit::apply_timeline_rate(std::move(read), state.pairing.rate);

    // How this export pairs, as the Pairing tab shows it: the questions depend on it. The codes
    // are found in every mode, since list order is checked against them.
    const ShotCodes codes = match_shot_codes(source.events.clips, selection.vfx_shotnames);
    const ShotCodes* found_codes = &codes;
    // With the selection's per-name facts, so the question also counts the events whose length
    // the list contradicts; no question has let the event loop run yet, so they are current.
    Pairing decided;
    pair_into(state, decided, source, selection.vfx_shotnames, OrderedMapIndex(state.handle_data),
              state.filtered_handle_groups, &selection, found_codes);
    last_export_.paired_by = decided.paired_by;
    // In list order the counts decide which event gets which name; by code they do not, and the
    // shots the edit lacks are named in the one question below.
    const std::optional<std::string> question =
        decided.paired_by == PairBy::code
            ? std::nullopt
            : count_question(selection.vfx_shotnames.size(), source.events.clips.size());
    if (question && !prompts_.ask_ok_cancel(warning_title, *question)) {
        set_status(state, status_ready);
        return ExportOutcome::cancelled;
    }

    // What the rows' warnings mean for the import, asked once before anything is chosen or
    // written: an overlap stops the caption import at that cue, and nothing else says so.
    if (const auto warnings = warnings_question(decided)) {
        if (!prompts_.ask_to_proceed(warnings_title, *warnings, export_anyway_text)) {
            set_status(state, status_ready);
            return ExportOutcome::cancelled;
        }
    }

    const std::filesystem::path output_dir = choose_output_folder(state);
    if (output_dir.empty()) {
        set_status(state, status_ready);
        return ExportOutcome::cancelled;
    }

    ExportRun& run = last_export_;
    run.is_drop_frame = source.events.drop_frame;
    run.output_dir = output_dir;
    run.base_name = edit::source_base_name(std::filesystem::path(state.source_file));
    run.flags = compute_export_flags(state);
    run.edit_system_flags = compute_edit_system_flags(state);

    if (!confirm_overwrite(run)) {
        set_status(state, status_ready);
        return ExportOutcome::cancelled;
    }

    // The Pairing tab shows this very pairing: the files hold what the user checked there. The
    // selection is the one asked about (this command holds it), so its lengths are checked here
    // too and the Success box counts what the question counted; the handle index is made
    // afresh, since the questions above let the event loop run.
    const OrderedMapIndex handles(state.handle_data);
    Pairing pairing;
    pair_into(state, pairing, source, run.vfx_shotnames, handles, state.filtered_handle_groups,
              &selection, found_codes);
    // Made before any file is written: a Start the timeline cannot hold stops the export whole.
    const EditSystemRecords edit_system_records = make_edit_system_records(
        pairing, run.edit_system_flags, handles, state.filtered_handle_groups);
    const std::string subcap_name = run.base_name + subcap_suffix;
    exporting::generate_subcap_file(output_dir / subcap_name, subcap_cues(pairing));
    run.written.push_back(subcap_name);

    const exporting::WrittenMarkerOutputs markers_written =
        write_markers(run, pairing_markers(pairing), state.filtered_handle_groups,
                      edit_system_records.log_appendix);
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
    set_status(state, status_ready);
    if (show_folder) {
        host_.show_folder(output_dir);
    }
    return ExportOutcome::succeeded;
}

bool ExportCommand::validate_inputs(AppState& state)
{
    if (state.excel_file.empty()) {
        prompts_.show_error(error_title, "Please select a Tracking List file");
        return false;
    }
    if (state.source_file.empty()) {
        prompts_.show_error(error_title, "Please select a source file");
        return false;
    }
    state.prefix = tracking::normalise_prefix(state.prefix_entry);
    if (state.prefix.empty()) {
        prompts_.show_error(error_title, "Please enter a VFX prefix");
        return false;
    }
    if (state.date_filter_var) {
        if (text::trim(state.date_dropdown_text).empty()) {
            prompts_.show_error(error_title, "Please enter a date or disable date filtering");
            return false;
        }
        const std::optional<tracking::CalendarDate> date = requested_filter_date(state);
        if (!date) {
            prompts_.show_error(error_title, "Invalid date format. Please use DD-MM-YYYY");
            return false;
        }
        state.filter_date = date;
    } else {
        state.filter_date.reset();
    }
    if (state.generate_srt) {
        const std::string start = text::trim(state.srt_start_entry);
        if (!start.empty() && !is_srt_start_text(start)) {
            prompts_.show_error(error_title, srt_start_invalid_text);
            return false;
        }
    }
    return true;
}

std::filesystem::path ExportCommand::choose_output_folder(const AppState& state)
{
    const std::filesystem::path initial =
        state.source_file.empty() ? home_folder()
                                  : std::filesystem::path(state.source_file).parent_path();
    return prompts_.choose_folder(output_chooser_title, initial).value_or(std::filesystem::path());
}

bool ExportCommand::confirm_overwrite(const ExportRun& run)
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

exporting::WrittenMarkerOutputs ExportCommand::write_markers(
    ExportRun& run,
    const std::vector<exporting::Marker>& markers,
    const OrderedMap& filtered_handle_groups,
    std::string_view log_appendix)
{
    return exporting::write_marker_outputs(
        run.output_dir, run.base_name, markers, run.is_drop_frame, run.flags,
        filtered_handle_groups,
        [&](const std::filesystem::path& written) {
            run.written.push_back(written.filename().string());
        },
        log_appendix);
}

} // namespace platewise::session
