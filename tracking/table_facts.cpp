#include "tracking/table_facts.h"

#include "core/text.h"
#include "tracking/handle_detection.h"
#include "tracking/name_ids.h"

#include <string_view>
#include <unordered_map>

namespace platewise::tracking {

TableFacts make_table_facts(const TrackingTable& table)
{
    TableFacts facts;
    facts.has_date_column = table.date_column.has_value();
    facts.has_length_column = table.length_column.has_value();
    facts.rows.resize(table.rows.size());
    NameIds ids(table.rows.size());
    // Rows of a list share a handful of pull dates: each text is made once per run of them.
    std::optional<CalendarDate> last_date;
    std::string last_date_text;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        RowFacts& row = facts.rows[r];
        std::optional<CleanedName> cleaned = cleaned_shot_name_lowered(table, r);
        if (!cleaned) {
            continue;
        }
        row.name = std::move(cleaned->name);
        row.lowered_name = std::move(cleaned->lowered);
        // The rows were sized up front, so the names stay where the table's views see them.
        row.name_id = ids.insert(*row.name).first;
        if (table.date_column && *table.date_column < table.rows[r].size()) {
            row.date = parse_excel_date(table.rows[r][*table.date_column]);
            if (row.date) {
                if (row.date != last_date) {
                    last_date = row.date;
                    last_date_text = format_date_dmy(*row.date);
                }
                row.date_text = last_date_text;
            }
        }
        if (table.length_column && *table.length_column < table.rows[r].size()) {
            row.length = list_length(table.rows[r][*table.length_column]);
        }
    }
    facts.distinct_names = ids.size();
    return facts;
}

RowHandles::RowHandles(std::shared_ptr<const TableFacts> table, const OrderedMap& handles)
    : facts(std::move(table))
    , handle_data(handles)
    , index(handle_data)
    , of_row(facts->rows.size(), nullptr)
    , frames_of_row(facts->rows.size(), 0)
{
    // Rows share a few handle texts, each stored once per shot: each text is read once.
    std::unordered_map<std::string_view, std::int32_t> frames_of_text;
    for (std::size_t r = 0; r < facts->rows.size(); ++r) {
        if (!facts->rows[r].name) {
            continue;
        }
        const std::string* handle = index.find(*facts->rows[r].name);
        of_row[r] = handle;
        if (handle != nullptr) {
            const auto [at, added] = frames_of_text.try_emplace(*handle, 0);
            if (added) {
                at->second = static_cast<std::int32_t>(handle_frames(*handle).value_or(0));
            }
            frames_of_row[r] = at->second;
        }
    }
}

std::shared_ptr<const TableFacts> TableFactsMemo::facts(
    const std::shared_ptr<const TrackingTable>& table)
{
    if (const auto held = table_.lock(); !held || held != table || !facts_) {
        facts_ = std::make_shared<const TableFacts>(make_table_facts(*table));
        table_ = table;
    }
    return facts_;
}

std::shared_ptr<const RowHandles> TableFactsMemo::row_handles(
    const std::shared_ptr<const TableFacts>& facts, const OrderedMap& handle_data)
{
    if (!handles_ || handles_->facts != facts || handles_->handle_data != handle_data) {
        handles_ = std::make_shared<const RowHandles>(facts, handle_data);
    }
    return handles_;
}

void TableFactsMemo::clear()
{
    table_.reset();
    facts_.reset();
    handles_.reset();
}

std::string lowered_prefix(std::string_view prefix_text)
{
    // Lower-casing maps code point to code point, so a prefix of the lowered name is the lowered
    // prefix of the name: the same answer as is_vfx_entry (a test checks both agree).
    return text::to_lower(normalise_prefix(prefix_text));
}

} // namespace platewise::tracking
