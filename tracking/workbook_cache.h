// tracking/workbook_cache.h: keeps the last parsed tracking list so that the rebuild after each
// key release in the prefix field does not parse the workbook again (a rebuild loads the table
// up to twice, and a 100,000-row sheet takes far longer to parse than a frame lasts).
//
// Only the loader's table is kept: prefix and handle detection read the workbook once per chosen
// list, so keeping their reads would only double the memory held.
// A cached result is reused only while the file is provably the one that was read: the same
// file (device and inode), size and modification time, checked with one stat() on every use.
// What callers get is therefore exactly what a fresh read would give; the cache changes only how
// long it takes. Results read from a file modified within the last few seconds are not kept,
// because a second write within the timestamp's granularity could leave all three unchanged.
#pragma once
#include "tracking/tracking_table.h"
#include "workbook/failed_reads.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace platewise::tracking {

class WorkbookCache
{
public:
    // A file modified less than this long ago is read but its results are not kept.
    static constexpr std::chrono::seconds settle_time = workbook::settle_time;

    // load_tracking_dataframe(file_path, prefix_column), shared. Throws as the loader does
    // (failures are never cached).
    std::shared_ptr<const TrackingTable> load_table(const std::filesystem::path& file_path,
                                                    std::optional<int> prefix_column);

    // Forgets everything kept.
    void clear();

    // How many reads the cache answered without parsing (for tests and benchmarks).
    std::uint64_t hits() const { return hits_; }

private:
    struct TableEntry
    {
        std::filesystem::path path;
        workbook::FileStamp stamp;
        std::optional<int> prefix_column;
        std::shared_ptr<const TrackingTable> table;
    };
    std::optional<TableEntry> table_;
    std::uint64_t hits_ = 0;
};

} // namespace platewise::tracking
