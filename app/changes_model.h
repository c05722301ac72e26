// app/changes_model.h: the Changes tab's list as a Qt item model over the application's
// ChangeState, one row per shot. Like the Pairing tab's model it holds no rows of its own and
// resets the view only when the comparison's revision moved.
#pragma once
#include "session/app_state.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <cstdint>

namespace platewise::app {

class ChangesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The value a column sorts by: frames as numbers (an absent figure below every number),
    // the status by how much it asks of the user (a needed pull first), texts as texts.
    static constexpr int sort_role = Qt::UserRole;
    // The row's session::ChangeStatus as an int.
    static constexpr int status_role = Qt::UserRole + 1;
    // The columns of the two sources, in session::change_columns.
    static constexpr int old_source_column = 5;
    static constexpr int new_source_column = 6;

    explicit ChangesModel(const session::ChangeState& state, QObject* parent = nullptr);

    void refresh();
    std::uint64_t shown_revision() const { return shown_revision_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section,
                        Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const session::ChangeState& state_;
    std::uint64_t shown_revision_ = 0;
};

// The rows as the Changes tab shows them: with "Hide unchanged", without the unchanged shots;
// sorted by a column the user clicked, or at first the shots that need a pull on top and the
// others in the cut's order (an omitted shot where the earlier cut had it).
class ChangeRowsView : public QSortFilterProxyModel
{
public:
    explicit ChangeRowsView(QObject* parent = nullptr);
    void hide_unchanged(bool on);
    // Back to the first order (on), or the column's own order from the next sort (off).
    void use_first_order(bool on);

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    bool hide_unchanged_ = false;
    bool first_order_ = true;
};

// The tint of a row of this status, or nullptr for none: a needed pull strongest, then the
// trims and changes a vendor may need to hear of, new and omitted shots lighter.
const char* change_row_colour(session::ChangeStatus status);

} // namespace platewise::app
