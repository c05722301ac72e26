#include "app/changes_model.h"

#include <QColor>

#include <iterator>

namespace platewise::app {

namespace {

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
    return column == head_column || column == tail_column || column == record_move_column;
}

} // namespace

const char* change_row_colour(session::ChangeStatus status)
{
    switch (status) {
    case session::ChangeStatus::needs_pull:
        return "#f4b6b0";
    case session::ChangeStatus::trimmed:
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
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    const session::ChangeRow& row = state_.list.rows[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<std::size_t>(index.column());
    if (role == Qt::DisplayRole) {
        return QString::fromStdString(session::change_cell(row, column));
    }
    if (role == Qt::ToolTipRole && !row.notes.empty()) {
        // The notes wherever the pointer rests, even with their column scrolled away.
        return QString::fromStdString(session::change_cell(row, notes_column));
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
    return QString::fromUtf8(session::change_columns[section]);
}

} // namespace platewise::app
