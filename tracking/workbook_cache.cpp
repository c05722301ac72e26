#include "tracking/workbook_cache.h"

#include <sys/stat.h>

namespace platewise::tracking {

namespace {

// A stamp taken before and after a read that agree, on a file that has settled, may be kept.
bool keepable(const std::optional<FileStamp>& before, const std::optional<FileStamp>& after)
{
    if (!before || !after || !(*before == *after)) {
        return false;
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::int64_t now_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    const std::int64_t settle_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(WorkbookCache::settle_time).count();
    // A modification time in the future (clock skew on a network share) never settles.
    return after->modified_ns <= now_ns - settle_ns;
}

} // namespace

std::optional<FileStamp> stamp_of(const std::filesystem::path& path)
{
    struct stat info
    {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::uint64_t>(info.st_size);
#if defined(__APPLE__)
    const struct timespec modified = info.st_mtimespec;
#else
    const struct timespec modified = info.st_mtim;
#endif
    stamp.modified_ns = static_cast<std::int64_t>(modified.tv_sec) * 1'000'000'000 +
                        static_cast<std::int64_t>(modified.tv_nsec);
    return stamp;
}

std::shared_ptr<const TrackingTable> WorkbookCache::load_table(
    const std::filesystem::path& file_path, std::optional<int> prefix_column)
{
    const std::optional<FileStamp> before = stamp_of(file_path);
    if (before && table_ && table_->path == file_path && table_->stamp == *before &&
        table_->prefix_column == prefix_column) {
        ++hits_;
        return table_->table;
    }
    auto table =
        std::make_shared<const TrackingTable>(load_tracking_dataframe(file_path, prefix_column));
    const std::optional<FileStamp> after = stamp_of(file_path);
    if (keepable(before, after)) {
        table_ = TableEntry{file_path, *after, prefix_column, table};
    } else {
        table_.reset();
    }
    return table;
}

void WorkbookCache::clear()
{
    table_.reset();
}

} // namespace platewise::tracking
