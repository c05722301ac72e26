// app/changes_tab.h: the Analysis section's "Changes" tab: what changed for each shot since an
// earlier cut. Buttons to choose that cut and to save the list, the summary line and the list,
// tinted by status. It shows the application model's ChangeState; the buttons run commands the
// main window hands in, so it refreshes every widget after them.
#pragma once
#include "app/changes_model.h"
#include "session/app_model.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTableView;

namespace platewise::app {

inline constexpr const char* compare_button_text = "Compare with Earlier Cut\u2026";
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
    QLabel* earlier_cut_label() const { return earlier_cut_label_; }
    QLabel* summary_label() const { return summary_label_; }
    QTableView* table() const { return table_; }
    ChangesModel* list_model() const { return list_model_; }

private:
    void size_columns();

    session::AppModel& model_;
    QPushButton* compare_button_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QLabel* earlier_cut_label_ = nullptr;
    QLabel* summary_label_ = nullptr;
    QTableView* table_ = nullptr;
    ChangesModel* list_model_ = nullptr;
};

} // namespace platewise::app
