// app/analysis_frame.h: the "Analysis" section of the main window: the search row, the
// three-column list with its scroll bar, and the info line. It shows an AnalysisList that the
// application owns and changes; a change of the search text goes to the application, which
// searches the list, and the frame then shows the list again.
#pragma once
#include "app/analysis_model.h"
#include "tracking/analysis_list.h"

#include <QGroupBox>
#include <QSortFilterProxyModel>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace platewise::app {

// The rows of the model the list shows: all, or with "Hide filtered plates" on, those not
// greyed out by the date filter.
class ShownPlates : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void hide_filtered(bool on);

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

private:
    bool hide_filtered_ = false;
};

class AnalysisFrame : public QGroupBox
{
    Q_OBJECT

public:
    // Runs the search for a new search text (the application's own search action).
    using SearchAction = std::function<void(const std::string&)>;

    AnalysisFrame(const tracking::AnalysisList& list,
                  SearchAction search,
                  QWidget* parent = nullptr);

    // Shows the list again after the application changed it (a rebuild, an emptying, a search
    // set by the program): the rows, the info line and the search text.
    void refresh();

    // A line above the list saying what to do first; hidden when empty.
    void set_hint(const QString& text);

    // Sets the search text as the program; runs the search like typing does.
    void set_search_text(const QString& text);
    // The "Clear" button's action: an empty search text.
    void clear_search();

    QLineEdit* search_field() const { return search_field_; }
    QPushButton* clear_button() const { return clear_button_; }
    QTreeView* tree() const { return tree_; }
    QLabel* info_label() const { return info_label_; }
    QLabel* hint_label() const { return hint_label_; }
    QCheckBox* hide_filtered_check() const { return hide_filtered_check_; }
    AnalysisModel* model() const { return model_; }

private:
    void on_search_changed(const QString& text);
    void update_analysis_info();

    const tracking::AnalysisList& list_;
    SearchAction search_;
    AnalysisModel* model_ = nullptr;
    QLineEdit* search_field_ = nullptr;
    QPushButton* clear_button_ = nullptr;
    QTreeView* tree_ = nullptr;
    QLabel* info_label_ = nullptr;
    QLabel* hint_label_ = nullptr;
    QCheckBox* hide_filtered_check_ = nullptr;
    ShownPlates* shown_rows_ = nullptr;
};

// Builds the section inside `parent` and returns it; the caller places it in its layout as the
// one section that grows in both directions.
AnalysisFrame* _create_analysis_frame(QWidget* parent,
                                      const tracking::AnalysisList& list,
                                      AnalysisFrame::SearchAction search);

} // namespace platewise::app
