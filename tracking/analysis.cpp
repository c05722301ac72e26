#include "tracking/analysis.h"

#include "app/core/palette.h"
#include "app/core/text.h"
#include "tracking/handle_detection.h"

#include <exception>
#include <unordered_set>

namespace platewise::tracking {

namespace {

constexpr std::string_view color_error_prefix = "Error reassigning handle group colors: ";
constexpr std::string_view rebuild_error_prefix = "Error populating analysis tree: ";

// The date filter drops a row when a filter date is set, the table has a date column and the
// row's date is not that date (a missing or unreadable date is not equal).
bool filtered_out_by_date(const TrackingTable& table,
                          std::size_t row,
                          const std::optional<CalendarDate>& filter_date)
{
    if (!filter_date || !table.date_column) {
        return false;
    }
    return parse_excel_date(table.rows[row][*table.date_column]) != filter_date;
}

} // namespace

std::string handle_color_tag(std::string_view colour_name)
{
    return "handle_" + text::to_lower(colour_name);
}

namespace {

ColorGroups recompute_with_index(const TrackingTable& table,
                                 const AnalysisInputs& inputs,
                                 const OrderedMapIndex& handle_index)
{
    const std::string prefix = normalise_prefix(inputs.prefix_text);
    std::vector<std::string> visible;
    std::unordered_set<std::string> seen;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const std::optional<std::string> name = cleaned_shot_name(table, r);
        if (!name || !is_vfx_entry(*name, prefix) ||
            filtered_out_by_date(table, r, inputs.filter_date)) {
            continue;
        }
        const std::string* handle = handle_index.find(*name);
        if (handle == nullptr) {
            continue;
        }
        std::string trimmed = text::trim(*handle);
        if (!trimmed.empty() && seen.insert(trimmed).second) {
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

std::vector<AnalysisRow> rows_with_index(const TrackingTable& table,
                                         const AnalysisInputs& inputs,
                                         const OrderedMap& filtered_handle_groups,
                                         const OrderedMapIndex& handle_index);

ColorGroupsUpdate reassign_with_index(const AnalysisInputs& inputs,
                                      const TableLoader& load_table,
                                      const OrderedMapIndex& handle_index)
{
    if (!inputs.has_tracking_list || inputs.handle_data.empty()) {
        return {};
    }
    // Best effort by design: the view is still rebuilt when the colours cannot be recomputed,
    // and the failure shows only as one line on standard output.
    try {
        const std::shared_ptr<const TrackingTable> table = load_table();
        return {recompute_with_index(*table, inputs, handle_index), std::nullopt};
    } catch (const std::exception& error) {
        return {std::nullopt, std::string(color_error_prefix) + error.what()};
    }
}

} // namespace

ColorGroups recompute_color_groups(const TrackingTable& table, const AnalysisInputs& inputs)
{
    return recompute_with_index(table, inputs, OrderedMapIndex(inputs.handle_data));
}

ColorGroupsUpdate reassign_handle_group_colors(const AnalysisInputs& inputs,
                                               const TableLoader& load_table)
{
    return reassign_with_index(inputs, load_table, OrderedMapIndex(inputs.handle_data));
}

std::vector<AnalysisRow> build_analysis_rows(const TrackingTable& table,
                                             const AnalysisInputs& inputs,
                                             const OrderedMap& filtered_handle_groups)
{
    return rows_with_index(table, inputs, filtered_handle_groups,
                           OrderedMapIndex(inputs.handle_data));
}

namespace {

std::vector<AnalysisRow> rows_with_index(const TrackingTable& table,
                                         const AnalysisInputs& inputs,
                                         const OrderedMap& filtered_handle_groups,
                                         const OrderedMapIndex& handle_index)
{
    const std::string prefix = normalise_prefix(inputs.prefix_text);
    // Colours show only when the visible entries have several lengths and no common one.
    const bool colour_rows =
        filtered_handle_groups.size() > 1 && !inputs.detected_handle_spec.has_value();
    std::vector<AnalysisRow> rows;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        std::optional<std::string> name = cleaned_shot_name(table, r);
        if (!name || !is_vfx_entry(*name, prefix)) {
            continue;
        }
        AnalysisRow row;
        const bool filtered_out = filtered_out_by_date(table, r, inputs.filter_date);
        if (table.date_column) {
            const CellValue& date_cell = table.rows[r][*table.date_column];
            if (!is_missing(date_cell)) {
                if (const std::optional<CalendarDate> date = parse_excel_date(date_cell)) {
                    row.pull_date = format_date_dmy(*date);
                }
            }
        }
        if (const std::string* handle = handle_index.find(*name)) {
            row.handles = *handle;
        }
        if (filtered_out) {
            row.tags.emplace_back(filtered_out_tag);
        } else if (colour_rows && !row.handles.empty()) {
            if (const std::string* colour = find_value(filtered_handle_groups, row.handles)) {
                row.tags.push_back(handle_color_tag(*colour));
            }
        }
        row.search_key = text::to_lower(*name);
        row.plate_id = std::move(*name);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

AnalysisRebuild populate_analysis_tree(const AnalysisInputs& inputs, const TableLoader& load_table)
{
    AnalysisRebuild result;
    if (!inputs.has_tracking_list) {
        return result;
    }
    const OrderedMapIndex handle_index(inputs.handle_data);
    ColorGroupsUpdate update = reassign_with_index(inputs, load_table, handle_index);
    if (update.console_line) {
        result.console.push_back(std::move(*update.console_line));
    }
    result.groups = std::move(update.groups);
    // Best effort by design: a rebuild that cannot read the list empties the view and says so
    // on standard output; no message box interrupts the typing in the prefix field.
    try {
        const std::shared_ptr<const TrackingTable> table = load_table();
        // The rows use the groups just recomputed, or the stored ones when the recompute did not
        // run or failed.
        const OrderedMap& filtered =
            result.groups ? result.groups->filtered_handle_groups : inputs.filtered_handle_groups;
        result.rows = rows_with_index(*table, inputs, filtered, handle_index);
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
