#include "session/export_steps.h"

#include <algorithm>
#include <unordered_set>

namespace platewise::session {

VfxSelection select_vfx_entries(const tracking::TrackingTable& table,
                                const std::string& prefix,
                                const std::optional<tracking::CalendarDate>& filter_date,
                                const OrderedMap& handle_data)
{
    return select_vfx_entries(tracking::row_handles(std::make_shared<const tracking::TableFacts>(
                                                        tracking::make_table_facts(table)),
                                                    handle_data),
                              prefix, filter_date);
}

VfxSelection select_vfx_entries(std::shared_ptr<const tracking::RowHandles> handles,
                                const std::string& prefix,
                                const std::optional<tracking::CalendarDate>& filter_date)
{
    VfxSelection selection;
    selection.handles = std::move(handles);
    const tracking::TableFacts& facts = *selection.handles->facts;
    selection.distinct_names = facts.distinct_names;
    const bool date_filtering = filter_date.has_value() && facts.has_date_column;
    const std::string wanted = tracking::lowered_prefix(prefix);
    // A set beside the ordered list: a list with a length per plate must not cost a search of
    // every length found so far for each plate.
    std::unordered_set<std::string_view> seen_handles;
    for (std::size_t row = 0; row < facts.rows.size(); ++row) {
        const tracking::RowFacts& fact = facts.rows[row];
        if (!fact.name || (date_filtering && fact.date != filter_date) ||
            !fact.lowered_name.starts_with(wanted)) {
            continue;
        }
        const std::string* handle = selection.handles->of_row[row];
        selection.vfx_shotnames.push_back(*fact.name);
        selection.name_handles.push_back(handle);
        selection.name_ids.push_back(fact.name_id);
        if (handle != nullptr && seen_handles.insert(*handle).second) {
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

std::optional<std::string> code_question(std::size_t without_code,
                                         std::size_t events,
                                         const std::vector<std::string>& not_in_edit)
{
    if (without_code == 0 && not_in_edit.empty()) {
        return std::nullopt;
    }
    std::string text;
    if (without_code != 0) {
        text = std::to_string(without_code) + " of " + std::to_string(events) +
               " events carry no shot code of the list";
    }
    if (!not_in_edit.empty()) {
        if (!text.empty()) {
            text += ", and ";
        }
        const std::size_t shown = std::min<std::size_t>(not_in_edit.size(), 3);
        text += std::to_string(not_in_edit.size()) +
                (not_in_edit.size() == 1 ? " list shot is" : " list shots are") +
                " not in the edit (";
        for (std::size_t i = 0; i < shown; ++i) {
            text += (i > 0 ? ", " : "") + not_in_edit[i];
        }
        // The ellipsis says that more names follow; after the only names it would mislead.
        text += not_in_edit.size() > shown ? "\u2026)" : ")";
    }
    return text + ".\n\nExport anyway?";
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
