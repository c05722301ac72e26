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
#include "tracking/workbook.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace platewise::tracking {

// The identity and version of a file as stat() reports it.
struct FileStamp
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0; // modification time, nanoseconds since the epoch
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at `path`, or none when it cannot be examined (then nothing is reused).
std::optional<FileStamp> stamp_of(const std::filesystem::path& path);

// Failed workbook reads, remembered by file identity so that a slow failure (a bomb, a sheet
// that ends in damage after a million rows) is paid once per file version and not once per
// step of the tracking-list sequence and the export. Like the table cache, an entry counts only
// while the file's stamp is unchanged, and reads of a file modified within settle_time are not
// remembered. Thread-safe; a handful of entries are kept.
namespace failed_reads {

// What a read covers: the open itself (sheet none), or sheet rows 1 to `rows`, under `limits`.
struct Extent
{
    std::optional<std::size_t> sheet;
    std::size_t rows = 0;
    ReadLimits limits;
};

// The message of a remembered failure of a read that the given read covers (the same sheet and
// at least as many rows), or none.
std::optional<std::string> find(const std::filesystem::path& path,
                                const std::optional<FileStamp>& stamp,
                                const Extent& extent);

// Remembers `message` for the read, when the stamps taken before and after it agree and the
// file has settled.
void remember(const std::filesystem::path& path,
              const std::optional<FileStamp>& before,
              const Extent& extent,
              const std::string& message);

// Forgets everything (for tests).
void clear();

} // namespace failed_reads

class WorkbookCache
{
public:
    // A file modified less than this long ago is read but its results are not kept.
    static constexpr std::chrono::seconds settle_time{3};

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
        FileStamp stamp;
        std::optional<int> prefix_column;
        std::shared_ptr<const TrackingTable> table;
    };
    std::optional<TableEntry> table_;
    std::uint64_t hits_ = 0;
};

} // namespace platewise::tracking
