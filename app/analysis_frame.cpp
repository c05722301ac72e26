/*
 * Builds the "Analysis" group box: a search row, a hint line hidden until set_hint gets text, a
 * three-column tree over an AnalysisModel seen through a ShownPlates proxy, and an info line with
 * a "Hide filtered plates" check box. A new search text, whether typed, set by set_search_text or
 * emptied by Clear, reaches on_search_changed, which hands it to the search action and then calls
 * refresh(). refresh() re-reads the list: it updates the search field, the model snapshot and the
 * info line. The frame holds only a reference to the list, so the list must outlive it.
 */
#include "app/analysis_frame.h"

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>

namespace platewise::app {

namespace {

constexpr int inner_margin = 10;
constexpr int gap = 5;
// Rows the list shows at the least: the window must fit a 1280x720 screen, and the list takes
// every pixel the window has beyond that.
constexpr int visible_rows = 3;
// Indexed directly by column in the constructor, so it needs at least AnalysisModel::column_count
// (3) entries.
constexpr int column_widths[] = {350, 80, 80};

} // namespace

void ShownPlates::hide_filtered(bool on)
{
    // Only a real change re-runs the filter, so setting the same value again costs nothing on a
    // long list.
    if (on != hide_filtered_) {
        hide_filtered_ = on;
        invalidateFilter();
    }
}

bool ShownPlates::filterAcceptsRow(int source_row, const QModelIndex&) const
{
    // With hiding off, every row passes without asking the model for its style.
    if (!hide_filtered_) {
        return true;
    }
    // The cast relies on the source model being the AnalysisModel the frame sets. A row with no
    // style stays visible, and so does a row whose first styled tag is a handle tag, even if it
    // also carries the filtered-out tag.
    const RowStyle* style = static_cast<const AnalysisModel*>(sourceModel())->style_of(source_row);
    return style == nullptr || style->tag != tracking::filtered_out_tag;
}

AnalysisFrame::AnalysisFrame(const tracking::AnalysisList& list,
                             SearchAction search,
                             QWidget* parent)
    : QGroupBox(QStringLiteral("Analysis"), parent)
    , list_(list)
    , search_(std::move(search))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(inner_margin, inner_margin, inner_margin, inner_margin);
    // Spacing is zero because each gap between rows is added explicitly with addSpacing.
    layout->setSpacing(0);

    auto* search_row = new QHBoxLayout();
    search_row->setSpacing(gap);
    search_row->addWidget(new QLabel(QStringLiteral("Search:"), this));
    search_field_ = new QLineEdit(this);
    search_field_->setObjectName("search_entry");
    // This text is set before textChanged is connected further down, so filling the field at start
    // runs no search.
    search_field_->setText(QString::fromStdString(list_.search_var()));
    search_row->addWidget(search_field_, 1);
    clear_button_ = new QPushButton(QStringLiteral("Clear"), this);
    clear_button_->setObjectName("clear_search");
    search_row->addWidget(clear_button_);
    layout->addLayout(search_row);
    layout->addSpacing(gap);

    hint_label_ = new QLabel(this);
    hint_label_->setObjectName("analysis_hint");
    hint_label_->setContentsMargins(gap, gap, gap, 0);
    hint_label_->hide();
    layout->addWidget(hint_label_);

    model_ = new AnalysisModel(this);
    // The model takes its first snapshot before the proxy and view are attached.
    model_->show(list_);
    shown_rows_ = new ShownPlates(this);
    shown_rows_->setSourceModel(model_);
    tree_ = new QTreeView(this);
    tree_->setObjectName("analysis_tree");
    tree_->setModel(shown_rows_);
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    // Every row has one line of text: uniform heights let the view skip measuring 100,000 rows.
    tree_->setUniformRowHeights(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < AnalysisModel::column_count; ++column) {
        tree_->setColumnWidth(column, column_widths[column]);
    }
    // The plate ID takes whatever width the window gives beyond the two narrow columns, so the
    // rows' colour bands run the full width of the list.
    tree_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // This reserves room for the header, three text rows and the frame on both edges. For example,
    // a 24 px header, a 16 px font height and a 1 px frame give 24 + 48 + 2 = 74 px.
    tree_->setMinimumHeight(tree_->header()->sizeHint().height() +
                            visible_rows * tree_->fontMetrics().height() + 2 * tree_->frameWidth());
    auto* list_row = new QHBoxLayout();
    list_row->setContentsMargins(gap, gap, gap, gap);
    list_row->addWidget(tree_);
    // Stretch factor 1 gives the list row all the vertical space the other rows don't take.
    layout->addLayout(list_row, 1);

    layout->addSpacing(gap);
    auto* info_row = new QHBoxLayout();
    info_row->setSpacing(gap);
    info_label_ = new QLabel(QString::fromStdString(list_.analysis_info()), this);
    info_label_->setObjectName("analysis_info");
    info_label_->setFont(QFont(QStringLiteral("Arial"), 9));
    info_label_->setStyleSheet(QStringLiteral("color: #666666;"));
    info_label_->setContentsMargins(gap, 0, 0, 0);
    info_row->addWidget(info_label_, 1);
    // With a date filter, the plates of other pulls are listed greyed; in a long list they
    // bury the ones of the chosen pull.
    hide_filtered_check_ = new QCheckBox(QStringLiteral("Hide f&iltered plates"), this);
    hide_filtered_check_->setObjectName("hide_filtered");
    info_row->addWidget(hide_filtered_check_);
    layout->addLayout(info_row);
    // Hiding or showing rows moves them, so the view jumps back to the top instead of keeping a
    // position in a different row set.
    connect(hide_filtered_check_, &QCheckBox::toggled, this, [this](bool on) {
        shown_rows_->hide_filtered(on);
        tree_->scrollToTop();
    });

    connect(search_field_, &QLineEdit::textChanged, this, &AnalysisFrame::on_search_changed);
    connect(clear_button_, &QPushButton::clicked, this, &AnalysisFrame::clear_search);
}

void AnalysisFrame::refresh()
{
    const QString search = QString::fromStdString(list_.search_var());
    // The blocker keeps textChanged from firing, so writing the list's own text back can't call
    // on_search_changed and start the search-then-refresh cycle again.
    if (search_field_->text() != search) {
        const QSignalBlocker block(search_field_);
        search_field_->setText(search);
    }
    // show() does nothing when the list's revision hasn't moved, so a refresh with no list change
    // costs no reset.
    model_->show(list_);
    update_analysis_info();
}

void AnalysisFrame::set_hint(const QString& text)
{
    hint_label_->setText(text);
    // An empty text hides the label, so no blank margin sits above the list.
    hint_label_->setVisible(!text.isEmpty());
}

void AnalysisFrame::set_search_text(const QString& text)
{
    // Signals are not blocked here, so textChanged goes through on_search_changed and runs the
    // search.
    search_field_->setText(text);
}

void AnalysisFrame::clear_search()
{
    search_field_->clear();
}

void AnalysisFrame::on_search_changed(const QString& text)
{
    // The search must run first, so that the refresh below shows the list's result for the new
    // text.
    search_(text.toStdString());
    refresh();
}

void AnalysisFrame::update_analysis_info()
{
    info_label_->setText(QString::fromStdString(list_.analysis_info()));
}

AnalysisFrame* _create_analysis_frame(QWidget* parent,
                                      const tracking::AnalysisList& list,
                                      AnalysisFrame::SearchAction search)
{
    // The new frame is owned by `parent` through Qt's parent-child ownership.
    return new AnalysisFrame(list, std::move(search), parent);
}

} // namespace platewise::app
