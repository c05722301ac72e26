#include "tracking/analysis.h"

#include "core/palette.h"
#include "core/text.h"
#include "tracking/handle_detection.h"
#include "tracking/table_facts.h"

#include <exception>
#include <unordered_set>

namespace platewise::tracking {

namespace {

constexpr std::string_view color_error_prefix = "Error reassigning handle group colors: ";
constexpr std::string_view rebuild_error_prefix = "Error populating analysis tree: ";

// The date filter drops a row when a filter date is set, the table has a date column and the
// row's date is not that date (a missing or unreadable date is not equal).
bool filtered_out_by_date(const TableFacts& facts,
                          const RowFacts& row,
                          const std::optional<CalendarDate>& filter_date)
{
    return filter_date && facts.has_date_column && row.date != filter_date;
}

// The named rows that pass the VFX entry test, in table order, each with its handle_data entry.
struct Entry
{
    const RowFacts* row;
    const std::string* handle; // nullptr when handle_data has none
};

struct Selection
{
    std::shared_ptr<const RowHandles> handles; // what the entries point into
    std::vector<Entry> entries;
};

Selection select_entries(std::shared_ptr<const RowHandles> handles, const AnalysisInputs& inputs)
{
    Selection selection{std::move(handles), {}};
    const std::string prefix = lowered_prefix(inputs.prefix_text);
    const std::vector<RowFacts>& rows = selection.handles->facts->rows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].name && rows[r].lowered_name.starts_with(prefix)) {
            selection.entries.push_back({&rows[r], selection.handles->of_row[r]});
        }
    }
    return selection;
}

// The handles of a table that is not shared: its facts are made for this one use.
std::shared_ptr<const RowHandles> handles_of(const TrackingTable& table,
                                             const OrderedMap& handle_data)
{
    return std::make_shared<const RowHandles>(
        std::make_shared<const TableFacts>(make_table_facts(table)), handle_data);
}

ColorGroups recompute_from_selection(const Selection& selection, const AnalysisInputs& inputs)
{
    std::vector<std::string> visible;
    std::unordered_set<std::string> seen;
    for (const Entry& entry : selection.entries) {
        const std::string* handle = entry.handle;
        if (handle == nullptr ||
            filtered_out_by_date(*selection.handles->facts, *entry.row, inputs.filter_date)) {
            continue;
        }
        std::string trimmed = text::trim(*handle);
        if (!trimmed.empty() && !seen.contains(trimmed)) {
            seen.insert(trimmed);
            visible.push_back(std::move(trimmed));
        }
    }

    ColorGroups groups{inputs.handle_groups, {}};
    const std::vector<std::string> sorted = sort_handles(std::move(visible));
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        groups.filtered_handle_groups.emplace_back(sorted[i], palette_color_at(i));
        set_value(groups.handle_groups, sorted[i], palette_color_at(i));
    }
    return groups;
}

std::vector<AnalysisRow> rows_from_selection(const Selection& selection,
                                             const AnalysisInputs& inputs,
                                             const OrderedMap& filtered_handle_groups)
{
    // Colours show only when the visible entries have several lengths and no common one.
    const bool colour_rows =
        filtered_handle_groups.size() > 1 && !inputs.detected_handle_spec.has_value();
    std::vector<std::string> colour_tags;
    for (const auto& [handle, colour] : filtered_handle_groups) {
        colour_tags.push_back(handle_color_tag(colour));
    }
    std::vector<AnalysisRow> rows;
    rows.reserve(selection.entries.size());
    for (const Entry& entry : selection.entries) {
        const RowFacts& fact = *entry.row;
        AnalysisRow& row = rows.emplace_back();
        row.plate_id = *fact.name;
        row.search_key = fact.lowered_name;
        row.pull_date = fact.date_text;
        if (entry.handle != nullptr) {
            row.handles = *entry.handle;
        }
        if (filtered_out_by_date(*selection.handles->facts, fact, inputs.filter_date)) {
            row.tags.emplace_back(filtered_out_tag);
        } else if (colour_rows && !row.handles.empty()) {
            for (std::size_t g = 0; g < filtered_handle_groups.size(); ++g) {
                if (filtered_handle_groups[g].first == row.handles) {
                    row.tags.push_back(colour_tags[g]);
                    break;
                }
            }
        }
    }
    return rows;
}

struct ReassignResult
{
    ColorGroupsUpdate update;
    std::optional<Selection> selection; // the entries it selected, for the rows to reuse
};

ReassignResult reassign_from(const AnalysisInputs& inputs,
                             const TableSource& load_table,
                             TableFactsMemo& memo)
{
    if (!inputs.has_tracking_list || inputs.handle_data.empty()) {
        return {};
    }
    // Best effort by design: the view is still rebuilt when the colours cannot be recomputed,
    // and the failure shows only as one line on standard output.
    try {
        Selection selection =
            select_entries(memo.row_handles(load_table(), inputs.handle_data), inputs);
        ColorGroups groups = recompute_from_selection(selection, inputs);
        return {{std::move(groups), std::nullopt}, std::move(selection)};
    } catch (const std::exception& error) {
        return {{std::nullopt, std::string(color_error_prefix) + error.what()}, std::nullopt};
    }
}

} // namespace

std::string handle_color_tag(std::string_view colour_name)
{
    return "handle_" + text::to_lower(colour_name);
}

ColorGroups recompute_color_groups(const TrackingTable& table, const AnalysisInputs& inputs)
{
    return recompute_from_selection(select_entries(handles_of(table, inputs.handle_data), inputs),
                                    inputs);
}

ColorGroupsUpdate reassign_handle_group_colors(const AnalysisInputs& inputs,
                                               const TableSource& load_table,
                                               TableFactsMemo& memo)
{
    return reassign_from(inputs, load_table, memo).update;
}

std::vector<AnalysisRow> build_analysis_rows(const TrackingTable& table,
                                             const AnalysisInputs& inputs,
                                             const OrderedMap& filtered_handle_groups)
{
    return rows_from_selection(select_entries(handles_of(table, inputs.handle_data), inputs),
                               inputs, filtered_handle_groups);
}

AnalysisRebuild populate_analysis_tree(const AnalysisInputs& inputs,
                                       const TableSource& load_table,
                                       TableFactsMemo& memo)
{
    AnalysisRebuild result;
    if (!inputs.has_tracking_list) {
        return result;
    }
    ReassignResult reassigned = reassign_from(inputs, load_table, memo);
    if (reassigned.update.console_line) {
        result.console.push_back(std::move(*reassigned.update.console_line));
    }
    result.groups = std::move(reassigned.update.groups);
    // Best effort by design: a rebuild that cannot read the list empties the view and says so
    // on standard output; no message box interrupts the typing in the prefix field.
    try {
        std::shared_ptr<const RowHandles> handles =
            memo.row_handles(load_table(), inputs.handle_data);
        // The second load gives the very table of the first while the file is unchanged; its
        // selection is then the same and need not be made again.
        Selection selection = reassigned.selection && reassigned.selection->handles == handles
                                  ? std::move(*reassigned.selection)
                                  : select_entries(std::move(handles), inputs);
        // The rows use the groups just recomputed, or the stored ones when the recompute did not
        // run or failed.
        const OrderedMap& filtered =
            result.groups ? result.groups->filtered_handle_groups : inputs.filtered_handle_groups;
        result.rows = rows_from_selection(selection, inputs, filtered);
        result.outcome = AnalysisRebuild::Outcome::rebuilt;
    } catch (const std::exception& error) {
        result.rows.clear();
        result.outcome = AnalysisRebuild::Outcome::failed;
        result.console.push_back(std::string(rebuild_error_prefix) + error.what());
    }
    return result;
}

std::vector<std::size_t> search_rows(const std::vector<AnalysisRow>& rows,
                                     std::string_view search_text)
{
    std::vector<std::size_t> shown;
    shown.reserve(rows.size());
    if (search_text.empty()) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            shown.push_back(i);
        }
        return shown;
    }
    const std::string needle = text::to_lower(search_text);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].search_key.find(needle) != std::string::npos) {
            shown.push_back(i);
        }
    }
    return shown;
}

std::string analysis_info_text(bool has_tracking_list,
                               bool filter_date_set,
                               const std::vector<AnalysisRow>& rows,
                               std::size_t shown)
{
    if (!has_tracking_list) {
        return no_data_loaded;
    }
    const std::size_t total = rows.size();
    const std::string search_part =
        "Search: " + std::to_string(shown) + " of " + std::to_string(total) + " shown";
    if (!filter_date_set) {
        return shown == total ? "Total plates: " + std::to_string(total) : search_part;
    }
    std::size_t filtered = 0;
    for (const AnalysisRow& row : rows) {
        for (const std::string& tag : row.tags) {
            if (tag == filtered_out_tag) {
                ++filtered;
            }
        }
    }
    const std::string date_part = "Date filter: " + std::to_string(total - filtered) + " active, " +
                                  std::to_string(filtered) + " filtered";
    return shown == total ? date_part : search_part + " \u2022 " + date_part;
}

} // namespace platewise::tracking
