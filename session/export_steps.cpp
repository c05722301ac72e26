#include "session/export_steps.h"

#include <algorithm>

namespace platewise::session {

VfxSelection select_vfx_entries(const tracking::TrackingTable& table,
                                const std::string& prefix,
                                const std::optional<tracking::CalendarDate>& filter_date,
                                const OrderedMap& handle_data)
{
    // One entry per plate: a linear search per row would grow with the square of the list.
    return select_vfx_entries(table, prefix, filter_date, OrderedMapIndex(handle_data));
}

VfxSelection select_vfx_entries(const tracking::TrackingTable& table,
                                const std::string& prefix,
                                const std::optional<tracking::CalendarDate>& filter_date,
                                const OrderedMapIndex& handles)
{
    VfxSelection selection;
    const bool date_filtering = filter_date.has_value() && table.date_column.has_value();
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        std::optional<std::string> name = tracking::cleaned_shot_name(table, row);
        if (!name) {
            continue;
        }
        if (date_filtering) {
            const std::optional<tracking::CalendarDate> date =
                tracking::parse_excel_date(table.rows[row].at(*table.date_column));
            if (date != filter_date) {
                continue;
            }
        }
        if (!tracking::is_vfx_entry(*name, prefix)) {
            continue;
        }
        const std::string* handle = handles.find(*name);
        selection.vfx_shotnames.push_back(std::move(*name));
        selection.name_handles.push_back(handle);
        if (handle != nullptr &&
            std::find(selection.handle_texts.begin(), selection.handle_texts.end(), *handle) ==
                selection.handle_texts.end()) {
            selection.handle_texts.push_back(*handle);
        }
    }
    return selection;
}

OrderedMap narrow_handle_groups(const OrderedMap& handle_groups,
                                bool filter_date_set,
                                const std::vector<std::string>& handle_texts)
{
    if (!filter_date_set || handle_groups.empty()) {
        return handle_groups;
    }
    OrderedMap narrowed;
    for (const auto& entry : handle_groups) {
        if (std::find(handle_texts.begin(), handle_texts.end(), entry.first) !=
            handle_texts.end()) {
            narrowed.push_back(entry);
        }
    }
    return narrowed;
}

std::optional<std::string> count_question(std::size_t n, std::size_t m)
{
    const std::string counts =
        " VFX entries (" + std::to_string(n) + ") than source clips (" + std::to_string(m) + ").";
    if (n > m) {
        return "More" + counts +
               "\n\nExtra VFX entries will be ignored.\n\nDo you want to continue?";
    }
    if (n < m) {
        return "Fewer" + counts +
               "\n\nExtra source clips will have empty names.\n\nDo you want to continue?";
    }
    return std::nullopt;
}

std::string overwrite_question(const std::vector<std::string>& existing_names)
{
    std::string text(overwrite_question_start);
    for (std::size_t i = 0; i < existing_names.size(); ++i) {
        if (i > 0) {
            text += "\n";
        }
        text += "\u2022 " + existing_names[i];
    }
    text += "\n\nDo you want to continue?";
    return text;
}

} // namespace platewise::session
