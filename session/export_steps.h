// session/export_steps.h: the pure steps of the export command, each a function over plain
// values so it can be checked without a window or a workbook file.
#pragma once
#include "session/app_state.h"
#include "tracking/table_facts.h"
#include "tracking/tracking_table.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::session {

struct VfxSelection
{
    std::vector<std::string> vfx_shotnames; // in table order, repeats kept
    std::vector<std::string> handle_texts;  // distinct handle texts of those entries
    // Each name's entry in handle_data (nullptr: none), looked up once per table so the
    // pairing need not look again. They point into `handles`, which this selection holds.
    std::vector<const std::string*> name_handles;
    // Each name's id: equal names share one, below distinct_names. The pairing finds repeated
    // names by counting ids instead of hashing every name again.
    std::vector<std::uint32_t> name_ids;
    std::size_t distinct_names = 0;
    // Each name's length as the list gives it (nullptr: none); empty when the list has no length
    // column. They point into the facts that `handles` holds.
    std::vector<const tracking::ListLength*> name_lengths;
    // Each name's head plus tail handle frames (0: none); empty like name_lengths.
    std::vector<std::int32_t> name_handle_frames;
    std::shared_ptr<const tracking::RowHandles> handles;
};

// The rows with a cleaned shot name that pass the date filter (only when a filter date is
// given and the table has a date column) and the VFX entry test with `prefix`.
VfxSelection select_vfx_entries(const tracking::TrackingTable& table,
                                const std::string& prefix,
                                const std::optional<tracking::CalendarDate>& filter_date,
                                const OrderedMap& handle_data);
// The same from the facts of a loaded table and its rows' handles.
VfxSelection select_vfx_entries(std::shared_ptr<const tracking::RowHandles> handles,
                                const std::string& prefix,
                                const std::optional<tracking::CalendarDate>& filter_date);

// With a filter date and groups: the groups whose handle text is among handle_texts, in the
// groups' order. Otherwise a copy of all groups.
OrderedMap narrow_handle_groups(const OrderedMap& handle_groups,
                                bool filter_date_set,
                                const std::vector<std::string>& handle_texts);

// The count question for n names and m events; none when they are equal.
std::optional<std::string> count_question(std::size_t n, std::size_t m);

// The overwrite question listing existing file names.
std::string overwrite_question(const std::vector<std::string>& existing_names);

// The message for a tracking list that cannot be read, one sentence: the file and the cause in
// the user's words. The reader's `detail` (its "Cannot read the workbook ..." error) gives the
// cause when it is more than a damaged file or one of another kind.
std::string unreadable_list_text(const std::filesystem::path& file, const std::string& detail);

// The question before writing when rows carry warnings: each kind present once, with its count,
// up to ten event numbers ("events 2, 57, 76 … and 6 more") and what the export writes for
// them, in the order of pairing_warnings; pairing by code, the list's shots not in the edit
// too; a list whose shots the edit does not name at all is said first. None without any.
std::optional<std::string> warnings_question(const Pairing& pairing);

// The same counts for the Success box ("3 cues overlap the one before, 1 event has no shot,
// 2 list shots are not in the edit"); empty without warnings.
std::string warnings_counts(const Pairing& pairing);

inline constexpr std::string_view warnings_question_start = "Some events have warnings:\n\n";

inline constexpr std::string_view overwrite_question_start =
    "The following files already exist and will be overwritten:\n\n";

} // namespace platewise::session
