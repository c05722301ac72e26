/*
 * Presents the rows of session::ChangeState as a table model that keeps no copy of them: each call
 * reads the state directly. refresh() resets views only when the state's revision differs from the
 * one last shown, so the owner must call it after each change to the state. ChangeRowsView sits
 * between the model and the view to hide unchanged rows and to sort. Its sorting uses the model's
 * sort_role values (status rank, frame numbers or cell text) or, in its first order, puts the
 * shots needing a pull on top.
 */
#include "app/changes_model.h"

#include <QColor>

#include <iterator>
#include <limits>
#include <optional>

namespace platewise::app {

namespace {

// The order must match the indices of session::change_columns: old and new source land on 5 and 6,
// the values ChangesModel exposes for them.
enum Column
{
    shot_column,
    status_column,
    head_column,
    tail_column,
    handles_column,
    old_source_column,
    new_source_column,
    record_move_column,
    notes_column,
};

bool is_number_column(int column)
{
    // These columns show frame figures and are right-aligned.
    return column == head_column || column == tail_column || column == record_move_column;
}

// The statuses by how much each asks of the user, most first.
int status_rank(session::ChangeStatus status)
{
    // Lower ranks sort first in ascending order, so needs_pull leads and unchanged comes last.
    switch (status) {
    case session::ChangeStatus::needs_pull:
        return 0;
    case session::ChangeStatus::changed:
        return 1;
    case session::ChangeStatus::trimmed:
        return 2;
    case session::ChangeStatus::new_shot:
        return 3;
    case session::ChangeStatus::omitted:
        return 4;
    case session::ChangeStatus::moved:
        return 5;
    case session::ChangeStatus::unchanged:
        return 6;
    }
    // Reached only for a value outside the listed statuses, which then sorts after all of them.
    return 7;
}

QVariant sort_value(const session::ChangeRow& row, int column)
{
    // An absent figure becomes the smallest long long. A shot with no head therefore sorts before
    // one with head 1001 in ascending order.
    const auto frames = [](const std::optional<long long>& value) {
        return QVariant(
            static_cast<qlonglong>(value.value_or(std::numeric_limits<long long>::min())));
    };
    switch (column) {
    case status_column:
        return status_rank(row.status);
    case head_column:
        return frames(row.head);
    case tail_column:
        return frames(row.tail);
    case record_move_column:
        return frames(row.record_move);
    default:
        // Other columns sort by the same text they display.
        return QString::fromStdString(session::change_cell(row, static_cast<std::size_t>(column)));
    }
}

} // namespace

const char* change_row_colour(session::ChangeStatus status)
{
    switch (status) {
    case session::ChangeStatus::needs_pull:
        return "#f4b6b0";
    case session::ChangeStatus::trimmed:
    // Trimmed and changed share one tint, and moved and unchanged rows get none.
    case session::ChangeStatus::changed:
        return "#fff0c0";
    case session::ChangeStatus::new_shot:
        return "#d6e9fb";
    case session::ChangeStatus::omitted:
        return "#e4e4e4";
    case session::ChangeStatus::moved:
    case session::ChangeStatus::unchanged:
        return nullptr;
    }
    return nullptr;
}

// Starting at the state's current revision makes the first refresh() a no-op unless the state has
// changed since.
ChangesModel::ChangesModel(const session::ChangeState& state, QObject* parent)
    : QAbstractTableModel(parent)
    , state_(state)
    , shown_revision_(state.revision)
{}

void ChangesModel::refresh()
{
    if (shown_revision_ == state_.revision) {
        return;
    }
    // The model holds no rows, so the reset is the only way views learn the row count has changed.
    beginResetModel();
    shown_revision_ = state_.revision;
    endResetModel();
}

int ChangesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(state_.list.rows.size());
}

int ChangesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(std::size(session::change_columns));
}

QVariant ChangesModel::data(const QModelIndex& index, int role) const
{
    // An out-of-range index returns an empty value, so a view never reads past the rows vector.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    const session::ChangeRow& row = state_.list.rows[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<std::size_t>(index.column());
    if (role == Qt::DisplayRole) {
        return QString::fromStdString(session::change_cell(row, column));
    }
    if (role == sort_role) {
        return sort_value(row, index.column());
    }
    if (role == status_role) {
        return static_cast<int>(row.status);
    }
    if (role == Qt::ToolTipRole) {
        // A source the narrowed column ends in "..." whole; the notes wherever the pointer
        // rests, even with their column out of sight.
        QString tip;
        if (index.column() == old_source_column || index.column() == new_source_column) {
            tip = QString::fromStdString(session::change_cell(row, column));
        }
        if (!row.notes.empty()) {
            // The notes follow a source on a new line. A source cell "a.mov" with notes "x" gives
            // "a.mov" and "x" on two lines.
            tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) +
                   QString::fromStdString(session::change_cell(row, notes_column));
        }
        // Without a source column or notes there is no tooltip at all.
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    if (role == Qt::BackgroundRole) {
        if (const char* colour = change_row_colour(row.status)) {
            return QColor(colour);
        }
        return {};
    }
    if (role == Qt::TextAlignmentRole && is_number_column(index.column())) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant ChangesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount()) {
        return {};
    }
    // The section is known to be in range here because of the check above.
    return QString::fromUtf8(session::change_columns[section]);
}

ChangeRowsView::ChangeRowsView(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    // lessThan reads this role, so every column sorts by the values sort_value produces.
    setSortRole(ChangesModel::sort_role);
}

void ChangeRowsView::hide_unchanged(bool on)
{
    // The filter re-runs only on a real change.
    if (on != hide_unchanged_) {
        hide_unchanged_ = on;
        invalidateFilter();
    }
}

void ChangeRowsView::use_first_order(bool on)
{
    // This only sets the flag. The order changes at the next sort() call, which
    // ChangesTab::sort_by makes right after.
    first_order_ = on;
}

bool ChangeRowsView::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const
{
    if (!hide_unchanged_) {
        return true;
    }
    // Column 0 is enough because the status role doesn't depend on the column.
    const QModelIndex index = sourceModel()->index(source_row, 0, source_parent);
    return index.data(ChangesModel::status_role).toInt() !=
           static_cast<int>(session::ChangeStatus::unchanged);
}

bool ChangeRowsView::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // The first order ignores the sorted column. Rows needing a pull come first, and each group
    // stays in source-row order.
    if (first_order_) {
        const auto needs_pull = [](const QModelIndex& index) {
            return index.data(ChangesModel::status_role).toInt() ==
                   static_cast<int>(session::ChangeStatus::needs_pull);
        };
        if (needs_pull(left) != needs_pull(right)) {
            return needs_pull(left);
        }
        return left.row() < right.row();
    }
    const QVariant a = left.data(sortRole());
    const QVariant b = right.data(sortRole());
    // Only the left value's type is checked, since both values come from the same column. Text
    // compares case-insensitively, and equal texts keep source order.
    if (a.typeId() == QMetaType::QString) {
        const int order = QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
        return order != 0 ? order < 0 : left.row() < right.row();
    }
    // Status ranks and frame figures compare as numbers.
    if (a.toLongLong() != b.toLongLong()) {
        return a.toLongLong() < b.toLongLong();
    }
    return left.row() < right.row(); // equal values keep the cut's order
}

} // namespace platewise::app
