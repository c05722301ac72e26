// app/pairing_tab.h: the Analysis section's "Pairing" tab: the timeline-rate and "Pair by"
// drop-downs, the rate's note, a switch that shows only the rows with notes, and the summary line
// above the list of events with the shot each receives. It shows the application model's
// PairingState and hands the choices back to the model.
#pragma once
#include "app/pairing_model.h"
#include "session/app_model.h"

#include <QSortFilterProxyModel>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace platewise::app {

// The rows of a long list that need a look: with the filter on, only those whose last column
// (the notes) says something.
class RowsWithNotes : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void show_only_rows_with_notes(bool on);

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

private:
    bool only_with_notes_ = false;
};

class PairingTab : public QWidget
{
    Q_OBJECT

public:
    PairingTab(session::AppModel& model, QWidget* parent = nullptr);

    // Shows the model's pairing again: the drop-down, the summary and, when there is one, the
    // list.
    void refresh();

    QComboBox* rate_dropdown() const { return rate_dropdown_; }
    // Auto (what it chooses now), "List order", "Shot codes": session::pair_by_modes' order.
    QComboBox* pair_by_dropdown() const { return pair_by_dropdown_; }
    // "Compare with Earlier Cut…": emits compare_requested.
    QPushButton* compare_button() const { return compare_button_; }
    QLabel* summary_label() const { return summary_label_; }
    // The line under the summary that says where list order slipped; its link selects that
    // event's row. Hidden when nothing slipped.
    QLabel* slip_label() const { return slip_label_; }
    QTableView* table() const { return table_; }
    QCheckBox* only_notes_check() const { return only_notes_; }
    // "Show frame numbers": the first, cut in, cut out and last frame columns of each row's
    // plate, counted from the default first frame. Off at the start.
    QCheckBox* frame_numbers_check() const { return frame_numbers_; }
    QLabel* rate_note() const { return rate_note_; }
    PairingModel* list_model() const { return list_model_; }

signals:
    void compare_requested();

private:
    // The rate and "Pair by" drop-downs, then the row with the notes switch and the compare
    // button.
    void build_controls(QVBoxLayout* layout);
    void build_table(QVBoxLayout* layout);
    void rate_picked(int index);
    void pair_by_picked(int index);
    void show_slip(const std::optional<session::ListSlip>& slip);
    // Shows or hides the frame columns and, when shown, fills them from the pulls of the pairing
    // the tab shows (made again only when the pairing changed). True when a column was shown or
    // hidden.
    bool show_frame_numbers();
    void select_slip_event();
    // Fits the columns to the rows on show and the list's width, unless the user has sized them:
    // any set of columns, the last one (the notes) taking what is left.
    void size_columns();
    // The shot column's width beside the others' `widths` (the notes' last): every name whole,
    // and the cues whole as far as the list's width allows.
    int shot_column_width(const std::vector<int>& widths,
                          const std::function<int(const QString&)>& width_of) const;
    // Gives the last column (the notes) the width the list has left after the others.
    void stretch_notes();
    bool eventFilter(QObject* watched, QEvent* event) override;

    session::AppModel& model_;
    QComboBox* rate_dropdown_ = nullptr;
    QComboBox* pair_by_dropdown_ = nullptr;
    QPushButton* compare_button_ = nullptr;
    QLabel* summary_label_ = nullptr;
    QLabel* slip_label_ = nullptr;
    std::size_t slip_event_ = 0; // from 1; 0: no slip shown
    QLabel* rate_note_ = nullptr;
    QCheckBox* only_notes_ = nullptr;
    QCheckBox* frame_numbers_ = nullptr;
    std::optional<std::uint64_t> frames_revision_; // the pairing the frame columns were made for
    RowsWithNotes* filter_ = nullptr;
    QTableView* table_ = nullptr;
    PairingModel* list_model_ = nullptr;
    session::EditSystemFlags shown_avid_; // the Avid options the Marker column shows
    bool widths_chosen_ = false;          // the user dragged a column's edge
    bool sizing_columns_ = false;         // our own resize is under way
};

} // namespace platewise::app
