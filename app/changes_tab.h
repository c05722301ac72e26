// app/changes_tab.h: the Analysis section's "Changes" tab: what changed for each shot since an
// earlier cut. Buttons to choose that cut and to save the list, the summary line and the list,
// tinted by status, with "Hide unchanged" and sorting by any column (at first the shots that
// need a pull on top, the others in the cut's order). It shows the application model's
// ChangeState; the buttons run commands the main window hands in, so it refreshes every widget
// after them.
#pragma once
#include "app/changes_model.h"
#include "session/app_model.h"

#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

namespace platewise::app {

inline constexpr const char* compare_button_text = "Compare with Earlier Cut\u2026";
inline constexpr const char* earlier_marker_file_text = "Earlier Marker File\u2026";
inline constexpr const char* save_change_list_text = "Save Change List\u2026";

class ChangesTab : public QWidget
{
    Q_OBJECT

public:
    ChangesTab(session::AppModel& model,
               std::function<void()> compare,
               std::function<void()> save,
               QWidget* parent = nullptr);

    // Shows the model's comparison again: the earlier cut's name, the summary, the list and
    // whether there is anything to save.
    void refresh();

    QPushButton* compare_button() const { return compare_button_; }
    QPushButton* save_button() const { return save_button_; }
    QPushButton* earlier_marker_button() const { return earlier_marker_button_; }
    QLabel* earlier_cut_label() const { return earlier_cut_label_; }
    QLabel* summary_label() const { return summary_label_; }
    QTableView* table() const { return table_; }
    ChangesModel* list_model() const { return list_model_; }
    QCheckBox* hide_unchanged_check() const { return hide_unchanged_; }

    // "Hide unchanged" as the window remembers it.
    void set_hide_unchanged(bool on);

signals:
    // The user ticked or cleared "Hide unchanged".
    void hide_unchanged_changed(bool on);
    // The earlier cut's marker file was chosen (the comparison is made again with it).
    void earlier_marker_file_changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Each column as wide as its texts, the sources narrowed (their tip shows them whole) where
    // the notes would otherwise need sideways scrolling; the notes take what is left.
    void size_columns();
    // The columns' widths from their headings and the first 100 rows' texts.
    void measure_columns();
    // A click on a column's heading: sorted by it, or the other way round on a second click.
    void sort_by(int column);

    session::AppModel& model_;
    QPushButton* compare_button_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QPushButton* earlier_marker_button_ = nullptr;
    QLabel* earlier_cut_label_ = nullptr;
    QLabel* summary_label_ = nullptr;
    QTableView* table_ = nullptr;
    ChangesModel* list_model_ = nullptr;
    ChangeRowsView* rows_ = nullptr;
    QCheckBox* hide_unchanged_ = nullptr;
    std::vector<int> natural_widths_; // from the texts, before any narrowing
    int sorted_column_ = -1;          // none: the first order
    Qt::SortOrder sorted_order_ = Qt::AscendingOrder;
};

} // namespace platewise::app
