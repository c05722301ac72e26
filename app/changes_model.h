// app/changes_model.h: the Changes tab's list as a Qt item model over the application's
// ChangeState, one row per shot. Like the Pairing tab's model it holds no rows of its own and
// resets the view only when the comparison's revision moved.
#pragma once
#include "session/app_state.h"

#include <QAbstractTableModel>

#include <cstdint>

namespace platewise::app {

class ChangesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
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

// The tint of a row of this status, or nullptr for none: a needed pull strongest, then the
// trims and changes a vendor may need to hear of, new and omitted shots lighter.
const char* change_row_colour(session::ChangeStatus status);

} // namespace platewise::app
