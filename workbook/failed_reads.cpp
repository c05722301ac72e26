/*
 * Remembers failed workbook reads by a file version's stat stamp. keepable accepts a read only
 * when the stamps taken before and after it agree and the file's modification is at least
 * settle_time old. remember stores up to eight entries, newest first, in a deque guarded by one
 * mutex. find returns a stored message when path, stamp and limits match and the stored failure's
 * extent covers the asked read.
 */
#include "workbook/failed_reads.h"

#include <sys/stat.h>

#include <deque>
#include <mutex>

namespace platewise::workbook {

std::optional<FileStamp> stamp_of(const std::filesystem::path& path)
{
    struct stat info
    {};
    // A failed stat or a non-regular file gives no stamp, so nothing read from it is reused.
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
    // Seconds scale to nanoseconds before the fraction is added: 5 s and 250 ns give
    // 5'000'000'250.
    stamp.modified_ns = static_cast<std::int64_t>(modified.tv_sec) * 1'000'000'000 +
                        static_cast<std::int64_t>(modified.tv_nsec);
    return stamp;
}

bool keepable(const std::optional<FileStamp>& before, const std::optional<FileStamp>& after)
{
    if (!before || !after || !(*before == *after)) {
        return false;
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::int64_t now_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    const std::int64_t settle_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(settle_time).count();
    // A modification time in the future (clock skew on a network share) never settles.
    return after->modified_ns <= now_ns - settle_ns;
}

namespace failed_reads {

namespace {

struct Entry
{
    std::filesystem::path path;
    FileStamp stamp;
    Extent extent;
    std::string message;
};

constexpr std::size_t kept_entries = 8;

// Function-local statics are built on first use, so the mutex and the deque exist before any
// caller needs them.
std::mutex& guard()
{
    static std::mutex mutex;
    return mutex;
}

std::deque<Entry>& entries()
{
    static std::deque<Entry> kept;
    return kept;
}

// A sheet failure within rows 1 to N recurs for any longer read: a failure at 100 rows covers an
// ask for 500, not one for 50.
bool covers(const Extent& failed, const Extent& asked)
{
    if (!(failed.limits == asked.limits)) {
        return false;
    }
    if (!failed.sheet) {
        return !asked.sheet; // a failed open fails every open
    }
    return asked.sheet == failed.sheet && asked.rows >= failed.rows;
}

} // namespace

std::optional<std::string> find(const std::filesystem::path& path,
                                const std::optional<FileStamp>& stamp,
                                const Extent& extent)
{
    if (!stamp) {
        return std::nullopt;
    }
    const std::lock_guard lock(guard());
    for (const Entry& e : entries()) {
        if (e.path == path && e.stamp == *stamp && covers(e.extent, extent)) {
            return e.message;
        }
    }
    return std::nullopt;
}

void remember(const std::filesystem::path& path,
              const std::optional<FileStamp>& before,
              const Extent& extent,
              const std::string& message)
{
    // The second stamp is taken now, after the read, so a file changed during the read is not
    // remembered.
    if (!keepable(before, stamp_of(path))) {
        return;
    }
    const std::lock_guard lock(guard());
    std::deque<Entry>& kept = entries();
    kept.push_front({path, *before, extent, message});
    // Past eight entries the oldest one is dropped.
    if (kept.size() > kept_entries) {
        kept.pop_back();
    }
}

void clear()
{
    const std::lock_guard lock(guard());
    entries().clear();
}

} // namespace failed_reads

} // namespace platewise::workbook
