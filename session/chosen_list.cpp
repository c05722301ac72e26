/*
 * Keeps one chosen tracking list and what is derived from it. choose() opens the file through the
 * opener and clears the table, facts, selection memo and any kept error. workbook() and the
 * detections read the opened workbook, or report the kept open error. table() loads the table once
 * per choice and later only re-points its shot column for another prefix column. selection()
 * remembers its last result.
 */
#include "session/chosen_list.h"

#include "core/error.h"

namespace platewise::session {

ChosenList::ChosenList()
    : ChosenList([](const std::filesystem::path& path) { return workbook::Workbook::open(path); })
{}

ChosenList::ChosenList(Opener opener)
    : opener_(std::move(opener))
{}

void ChosenList::choose(const std::filesystem::path& path)
{
    path_ = path;
    workbook_.reset();
    table_.reset();
    selection_memo_ = SelectionMemo{};
    facts_.clear();
    open_error_.clear();
    // Counted before the open, so a failed open is counted too.
    ++opens_;
    try {
        workbook_.emplace(opener_(path));
    } catch (const std::exception& e) {
        // Kept, not thrown: each step that needs the list reports it in its own way.
        open_error_ = e.what();
    }
}

const workbook::Workbook& ChosenList::workbook() const
{
    if (!workbook_) {
        throw Error(open_error_.empty() ? "No tracking list is chosen" : open_error_);
    }
    return *workbook_;
}

std::shared_ptr<const tracking::TrackingTable> ChosenList::table(const std::filesystem::path& path,
                                                                 std::optional<int> prefix_column)
{
    // A failed open leaves open_error_ set, so asking again for the same path does not reopen it;
    // workbook() then rethrows the kept message. Nothing chosen yet, with no workbook and no
    // error, opens it.
    if (path != path_ || (!workbook_ && open_error_.empty())) {
        choose(path);
    }
    if (!table_) {
        // A failed load is kept as its message too, so every later call throws the same text
        // without loading again.
        TableEntry entry{prefix_column, nullptr, {}};
        try {
            entry.table = std::make_shared<tracking::TrackingTable>(
                tracking::load_tracking_dataframe(workbook(), prefix_column));
        } catch (const std::exception& e) {
            // The load does not depend on the prefix column: every column fails alike.
            entry.error = e.what();
        }
        table_ = std::move(entry);
    }
    if (!table_->table) {
        throw Error(table_->error);
    }
    // Another prefix column only recomputes the shot column. When that column is the same, only
    // the remembered prefix column changes and the facts stay.
    if (table_->prefix_column != prefix_column) {
        const std::size_t shot_column = tracking::shot_column_for(*table_->table, prefix_column);
        if (shot_column != table_->table->shot_column) {
            // A count above one means a table handed out earlier is still held, so it is copied
            // and the copy is changed.
            if (table_->table.use_count() > 1) {
                // Someone still reads the old one: it must not change under them.
                table_->table = std::make_shared<tracking::TrackingTable>(*table_->table);
            }
            table_->table->shot_column = shot_column;
            facts_.clear(); // the names come from the shot column
        }
        table_->prefix_column = prefix_column;
    }
    return table_->table;
}

std::shared_ptr<const VfxSelection> ChosenList::selection(
    std::shared_ptr<const tracking::RowHandles> handles,
    const std::string& prefix,
    const std::optional<tracking::CalendarDate>& filter_date)
{
    SelectionMemo& memo = selection_memo_;
    // The handles are compared by pointer, not by content: equal rows held in another object
    // select anew.
    if (!memo.selection || memo.handles != handles || memo.prefix != prefix ||
        memo.filter_date != filter_date) {
        auto made =
            std::make_shared<const VfxSelection>(select_vfx_entries(handles, prefix, filter_date));
        memo = {std::move(handles), prefix, filter_date, std::move(made)};
    }
    return memo.selection;
}

std::optional<tracking::DetectedPrefix> ChosenList::detect_prefix() const
{
    if (!workbook_) {
        return std::nullopt; // best effort by design: an unreadable list has no prefix
    }
    if (table_ && table_->table) {
        return tracking::detect_prefix(*workbook_, *table_->table);
    }
    return tracking::detect_prefix(*workbook_);
}

tracking::HandleDetection ChosenList::detect_handles() const
{
    if (!workbook_) {
        return tracking::handle_detection_failure(open_error_.empty() ? "No tracking list is chosen"
                                                                      : open_error_);
    }
    if (table_ && table_->table) {
        return tracking::detect_handles(*workbook_, *table_->table);
    }
    return tracking::detect_handles(*workbook_);
}

} // namespace platewise::session
