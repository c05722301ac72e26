/*
 * Keeps one parsed tracking table, keyed by path, file stamp and prefix column. load_table answers
 * from it when a stat taken before reading matches. Otherwise it parses, stats again, and keeps
 * the result only when keepable accepts both stamps.
 */
#include "tracking/workbook_cache.h"

namespace platewise::tracking {

using workbook::FileStamp;
using workbook::keepable;
using workbook::stamp_of;

std::shared_ptr<const TrackingTable> WorkbookCache::load_table(
    const std::filesystem::path& file_path, std::optional<int> prefix_column)
{
    const std::optional<FileStamp> before = stamp_of(file_path);
    if (before && table_ && table_->path == file_path && table_->stamp == *before &&
        table_->prefix_column == prefix_column) {
        ++hits_;
        return table_->table;
    }
    // A throwing loader leaves the previous entry in place and caches no failure.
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
