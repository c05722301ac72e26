// session/export_steps.h: the pure steps of the export command, each a function over plain
// values so it can be checked without a window or a workbook file.
#pragma once
#include "session/app_state.h"
#include "tracking/tracking_table.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::session {

struct VfxSelection
{
    std::vector<std::string> vfx_shotnames; // in table order, repeats kept
    std::vector<std::string> handle_texts;  // distinct handle texts of those entries
    // Each name's entry in handle_data (nullptr: none), looked up once here so the pairing
    // need not look again. Views of handle_data: valid while it is unchanged.
    std::vector<const std::string*> name_handles;
};

// The rows with a cleaned shot name that pass the date filter (only when a filter date is
// given and the table has a date column) and the VFX entry test with `prefix`.
VfxSelection select_vfx_entries(const tracking::TrackingTable& table,
                                const std::string& prefix,
                                const std::optional<tracking::CalendarDate>& filter_date,
                                const OrderedMap& handle_data);
// As above, with an index of handle_data the caller already holds.
VfxSelection select_vfx_entries(const tracking::TrackingTable& table,
                                const std::string& prefix,
                                const std::optional<tracking::CalendarDate>& filter_date,
                                const OrderedMapIndex& handle_data);

// With a filter date and groups: the groups whose handle text is among handle_texts, in the
// groups' order. Otherwise a copy of all groups.
OrderedMap narrow_handle_groups(const OrderedMap& handle_groups,
                                bool filter_date_set,
                                const std::vector<std::string>& handle_texts);

// The count question for n names and m events; none when they are equal.
std::optional<std::string> count_question(std::size_t n, std::size_t m);

// The overwrite question listing existing file names.
std::string overwrite_question(const std::vector<std::string>& existing_names);

inline constexpr std::string_view overwrite_question_start =
    "The following files already exist and will be overwritten:\n\n";

} // namespace platewise::session
