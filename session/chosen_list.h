// session/chosen_list.h: the tracking list the user has chosen, opened once and decoded once.
// Every step of the tracking-list sequence (the readability check, the prefix and handle
// detections, the table the analysis, the pairing and the export read, the facts of its rows)
// works on what this object holds, instead of opening or decoding the file again: the table is
// loaded once per choice and serves every prefix column, and the detections read the sheet rows
// the table keeps.
//
// The one invalidation rule: choose() forgets everything and opens the file anew, and so does
// asking for a table of another file. Choosing the same file again reads it again, which is
// how an edited list is picked up. A failed open is kept as its message, so each step that
// asks fails at once with the same text; so is a failed table load. The selection the Pairing
// tab shows belongs to the choice as well, and goes with it.
#pragma once
#include "session/export_steps.h"
#include "tracking/handle_detection.h"
#include "tracking/prefix_detection.h"
#include "tracking/table_facts.h"
#include "tracking/tracking_table.h"
#include "workbook/workbook.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platewise::session {

class ChosenList
{
public:
    // How a file is opened; tests count the calls.
    using Opener = std::function<workbook::Workbook(const std::filesystem::path&)>;

    ChosenList();
    explicit ChosenList(Opener opener);

    // Opens the file (once), forgetting whatever was held. Never throws: a failure is kept.
    void choose(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }

    // The opened workbook. Throws platewise::Error with the open's message when it failed or
    // nothing is chosen.
    const workbook::Workbook& workbook() const;

    // The tracking table of `path` with this prefix column, loaded from the opened workbook;
    // a different path is chosen first. The sheet is decoded by the first call only: another
    // prefix column gives the same table with its shot column (tables are shared as const, so
    // one still held elsewhere is copied rather than changed). Throws as the loader does.
    std::shared_ptr<const tracking::TrackingTable> table(const std::filesystem::path& path,
                                                         std::optional<int> prefix_column);

    // The prefix detection over the chosen list: from the loaded table's rows when a table is
    // loaded, else from the workbook. None when the list cannot be read. Never throws.
    std::optional<tracking::DetectedPrefix> detect_prefix() const;

    // The handle detection, read the same way; a list that cannot be opened gives the failed
    // outcome with the open's message. Never throws.
    tracking::HandleDetection detect_handles() const;

    // The facts of the tables this list gives and their row handles, forgotten with them.
    tracking::TableFactsMemo& facts() { return facts_; }

    // How many times a file has been opened (for tests and benchmarks).
    std::uint64_t opens() const { return opens_; }

    // The VFX entries of these row handles with this prefix and filter date (select_vfx_entries).
    // The last selection is kept while the handles, prefix and filter date are those it was
    // made from, so a change of an option or of the rate does not select 100,000 names again.
    std::shared_ptr<const VfxSelection> selection(
        std::shared_ptr<const tracking::RowHandles> handles,
        const std::string& prefix,
        const std::optional<tracking::CalendarDate>& filter_date);

private:
    Opener opener_;
    std::filesystem::path path_;
    std::optional<workbook::Workbook> workbook_;
    std::string open_error_;
    std::uint64_t opens_ = 0;

    struct TableEntry
    {
        std::optional<int> prefix_column;
        std::shared_ptr<tracking::TrackingTable> table;
        std::string error; // set instead of table when the load failed
    };
    std::optional<TableEntry> table_;
    tracking::TableFactsMemo facts_;

    struct SelectionMemo
    {
        std::shared_ptr<const tracking::RowHandles> handles;
        std::string prefix;
        std::optional<tracking::CalendarDate> filter_date;
        std::shared_ptr<const VfxSelection> selection;
    };
    SelectionMemo selection_memo_;
};

} // namespace platewise::session
