// tracking/analysis.h: what the analysis view shows and the handle colour groups it paints with.
// Everything here is plain data in, plain data out: the application owns the state, passes it in
// through AnalysisInputs and applies the results. The rebuild's failures never escape; they come
// back as the lines the application writes to standard output.
#pragma once
#include "core/ordered_map.h"
#include "tracking/table_facts.h"
#include "tracking/tracking_table.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::tracking {

// Gives the tracking table of the chosen list; throws platewise::Error when it cannot be read.
using TableSource = std::function<std::shared_ptr<const TrackingTable>()>;

// The application state the colour groups and the rebuild read.
struct AnalysisInputs
{
    bool has_tracking_list = false;           // excel_file is not empty
    std::string_view prefix_text;             // the prefix field's current text, untrimmed
    std::optional<CalendarDate> filter_date;  // the date filter, or none
    const OrderedMap& handle_data;            // shot name -> handle text
    const OrderedMap& handle_groups;          // handle text -> colour name, all lengths
    const OrderedMap& filtered_handle_groups; // the colours of the last recompute
    const std::optional<std::string>& detected_handle_spec;
};

struct ColorGroups
{
    OrderedMap handle_groups;
    OrderedMap filtered_handle_groups;
    bool operator==(const ColorGroups&) const = default;
};

// The info line before any tracking list is chosen.
inline constexpr const char* no_data_loaded = "No data loaded";

// Style tags of a row.
inline constexpr std::string_view filtered_out_tag = "filtered_out";
std::string handle_color_tag(std::string_view colour_name); // "handle_" + lower-cased name

struct AnalysisRow
{
    std::string plate_id;          // the cleaned shot name
    std::string pull_date;         // DD-MM-YYYY, or empty
    std::string handles;           // the handle text, or empty
    std::vector<std::string> tags; // filtered_out, one handle colour tag, or nothing
    std::string search_key;        // plate_id lower-cased, so a keystroke does not redo it
    bool operator==(const AnalysisRow&) const = default;
};

// --- handle colour groups ---

// The colour groups for the entries that pass the prefix and the date filter: their distinct
// handle texts sorted by the handle sort rule get the palette colours from the first one on;
// handle_groups takes those colours in place and gains the new texts at its end. Never throws.
ColorGroups recompute_color_groups(const TrackingTable& table, const AnalysisInputs& inputs);

struct ColorGroupsUpdate
{
    std::optional<ColorGroups> groups;       // the maps to store; none leaves both as they were
    std::optional<std::string> console_line; // "Error reassigning handle group colors: {detail}"
};

// The recompute as the rebuild runs it: nothing when no list is chosen or handle_data is empty;
// a failure to load becomes the console line and leaves both maps alone. The table's facts come
// from `memo`, which the table's owner keeps. Never throws.
ColorGroupsUpdate reassign_handle_group_colors(const AnalysisInputs& inputs,
                                               const TableSource& load_table,
                                               TableFactsMemo& memo);

// --- the rows ---

// The rows of the view for a loaded table, with the given (already recomputed) filtered groups.
// Never throws.
std::vector<AnalysisRow> build_analysis_rows(const TrackingTable& table,
                                             const AnalysisInputs& inputs,
                                             const OrderedMap& filtered_handle_groups);

struct AnalysisRebuild
{
    enum class Outcome
    {
        no_tracking_list, // rows and list emptied; nothing else changes
        failed,           // rows and list emptied; info line and enabling rules left alone
        rebuilt,          // apply the search, update the info line, evaluate the enabling rules
    };
    Outcome outcome = Outcome::no_tracking_list;
    std::optional<ColorGroups> groups; // store when set (the colour recompute succeeded)
    std::vector<AnalysisRow> rows;     // the new all_tree_items
    std::vector<std::string> console;  // lines for standard output, in order
};

// The whole rebuild: colour groups first (their failure does not stop it), then the rows.
// A failure to load the table gives "Error populating analysis tree: {detail}". The table's facts
// come from `memo`, which the table's owner keeps. Never throws.
AnalysisRebuild populate_analysis_tree(const AnalysisInputs& inputs,
                                       const TableSource& load_table,
                                       TableFactsMemo& memo);

// --- search and the info line ---

// Positions of the rows whose plate ID, lower-cased, contains the lower-cased search text (not
// trimmed: spaces count). An empty search keeps every row.
std::vector<std::size_t> search_rows(const std::vector<AnalysisRow>& rows,
                                     std::string_view search_text);

// The info line: "No data loaded" without a tracking list, otherwise one of "Total plates: N",
// "Search: S of N shown", "Date filter: A active, F filtered" or the last two joined by " • ".
std::string analysis_info_text(bool has_tracking_list,
                               bool filter_date_set,
                               const std::vector<AnalysisRow>& rows,
                               std::size_t shown);

} // namespace platewise::tracking
