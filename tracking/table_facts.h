// tracking/table_facts.h: what the plate list, the export's selection and the pairing need of
// each row of a loaded tracking table. It depends on the table alone (and on handle_data for the
// handles), so it is worked out once per loaded table and reused by every rebuild while the
// table is loaded: typing in the prefix field must not clean, lower-case and look up 100,000
// names again on every key press.
#pragma once
#include "core/ordered_map.h"
#include "tracking/list_length.h"
#include "tracking/tracking_table.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::tracking {

struct RowFacts
{
    std::optional<std::string> name;  // the cleaned shot name; none: the row names no plate
    std::string lowered_name;         // the name lower-cased: the prefix test and the search key
    std::optional<CalendarDate> date; // the parsed date cell (none without a date column)
    std::string date_text;            // that date as DD-MM-YYYY, or empty
    std::uint32_t name_id = 0;        // equal names share an id, counted from 0; 0 without a name
    std::optional<ListLength> length; // the length cell's value, when it is a length
};

struct TableFacts
{
    bool has_date_column = false;
    bool has_length_column = false;
    std::vector<RowFacts> rows; // one per table row
    std::size_t distinct_names = 0;
};

TableFacts make_table_facts(const TrackingTable& table);

// Each row's entry in one handle_data: the value stored under the row's name (nullptr: none, or
// the row has no name). The entries point into `handle_data`, this object's own copy, which
// `index` indexes; so it is neither copied nor moved.
struct RowHandles
{
    RowHandles(std::shared_ptr<const TableFacts> table, const OrderedMap& handles);
    RowHandles(const RowHandles&) = delete;
    RowHandles& operator=(const RowHandles&) = delete;

    std::shared_ptr<const TableFacts> facts;
    OrderedMap handle_data;
    OrderedMapIndex index;
    std::vector<const std::string*> of_row; // one per row of facts
    // What each row's handle text adds to its shot, head plus tail (handle_frames; 0 without
    // handles or for a text that cannot be counted): read once per table and handle_data, as
    // the pairing's length check needs it on every change.
    std::vector<std::int32_t> frames_of_row;
};

// The facts of the last table asked about and its row handles for the last handle_data, so that
// every rebuild and the export reuse them while the table is loaded. Whoever holds the loaded
// table holds one of these beside it (the chosen list does) and forgets it with the table.
class TableFactsMemo
{
public:
    // The facts of `table`, made again only for another table (compared by identity: loaded
    // tables never change, they are shared as const).
    std::shared_ptr<const TableFacts> facts(const std::shared_ptr<const TrackingTable>& table);

    // The row handles of these facts under handle_data; a different handle_data (compared by
    // content, so a map rebuilt with the same entries still matches) makes them again.
    std::shared_ptr<const RowHandles> row_handles(const std::shared_ptr<const TableFacts>& facts,
                                                  const OrderedMap& handle_data);

    // Both for a table, in one call.
    std::shared_ptr<const RowHandles> row_handles(const std::shared_ptr<const TrackingTable>& table,
                                                  const OrderedMap& handle_data)
    {
        return row_handles(facts(table), handle_data);
    }

    void clear();

private:
    // A weak pointer that still locks to the same address is that very table; it does not keep
    // a list the user has left in memory.
    std::weak_ptr<const TrackingTable> table_;
    std::shared_ptr<const TableFacts> facts_;
    std::shared_ptr<const RowHandles> handles_;
};

// The lower-cased normalised prefix the VFX entry test compares lower-cased names with.
std::string lowered_prefix(std::string_view prefix_text);

} // namespace platewise::tracking
