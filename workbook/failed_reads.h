// workbook/failed_reads.h: the identity of a file version, and the failed reads remembered by
// it. Opening a workbook by path consults the memory, so that a slow failure is paid once per
// file version however many steps ask for the same file.
#pragma once
#include "workbook/workbook.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platewise::workbook {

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

// A file modified less than this long ago is read but nothing read from it is kept.
inline constexpr std::chrono::seconds settle_time{3};

// True when stamps taken before and after a read agree and the file has settled, so what the
// read gave may be kept for this file version.
bool keepable(const std::optional<FileStamp>& before, const std::optional<FileStamp>& after);

// Failed workbook reads, remembered by file identity so that a slow failure (a bomb, a sheet
// that ends in damage after a million rows) is paid once per file version and not once per
// step of the tracking-list sequence and the export. An entry counts only while the file's
// stamp is unchanged, and reads of a file modified within settle_time are not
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

} // namespace platewise::workbook
