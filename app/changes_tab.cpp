/*
 * Builds the Changes tab. A button row holds compare, the earlier cut's marker file, a label for
 * the earlier cut, "Hide unchanged" and save; a summary line and a table follow. The table shows
 * ChangesModel through ChangeRowsView. Compare and save run callbacks passed in; the marker button
 * asks the application model and emits a signal. refresh() re-reads the change state, and when the
 * list model reset, re-measures column widths; each viewport resize then refits those widths to
 * the visible width. Sorting starts in the first order and switches to column order at the first
 * heading click.
 */
#include "app/changes_tab.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace platewise::app {

ChangesTab::ChangesTab(session::AppModel& model,
                       std::function<void()> compare,
                       std::function<void()> save,
                       QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setObjectName("changes_tab");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 4, 5, 2);
    layout->setSpacing(4);

    auto* button_row = new QHBoxLayout();
    compare_button_ = new QPushButton(QString::fromUtf8(compare_button_text), this);
    compare_button_->setObjectName("changes_compare_button");
    earlier_cut_label_ = new QLabel(this);
    earlier_cut_label_->setObjectName("earlier_cut");
    save_button_ = new QPushButton(QString::fromUtf8(save_change_list_text), this);
    save_button_->setObjectName("save_change_list_button");
    // The earlier cut may need its own marker file, as the current one does: without it a cut
    // that carries no locators pairs in list order.
    earlier_marker_button_ = new QPushButton(QString::fromUtf8(earlier_marker_file_text), this);
    earlier_marker_button_->setObjectName("earlier_marker_file_button");
    button_row->addWidget(compare_button_);
    button_row->addWidget(earlier_marker_button_);
    button_row->addWidget(earlier_cut_label_, 1);
    hide_unchanged_ = new QCheckBox("Hide &unchanged", this);
    hide_unchanged_->setObjectName("hide_unchanged");
    button_row->addWidget(hide_unchanged_);
    button_row->addWidget(save_button_);
    layout->addLayout(button_row);

    summary_label_ = new QLabel(this);
    summary_label_->setObjectName("changes_summary");
    summary_label_->setWordWrap(true);
    layout->addWidget(summary_label_);

    list_model_ = new ChangesModel(model_.state().changes, this);
    rows_ = new ChangeRowsView(this);
    rows_->setSourceModel(list_model_);
    // Sorting must be switched on once for the proxy to order rows. Column 0 is arbitrary because
    // the first order ignores the column.
    rows_->sort(0); // the first order
    table_ = new QTableView(this);
    table_->setObjectName("changes_list");
    table_->setModel(rows_);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed rows of font height plus 4 px keep every row the same height however long the list.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    table_->horizontalHeader()->setSectionsClickable(true);
    table_->horizontalHeader()->setSortIndicatorShown(false); // until a heading is clicked
    // Clicks go to sort_by, which keeps its own record of the column and direction.
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { sort_by(column); });
    // The filter catches viewport resizes, so the columns are refitted to the visible width.
    table_->viewport()->installEventFilter(this);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    layout->addWidget(table_, 1);

    // The callbacks are moved into the lambdas, and an empty one makes its button do nothing.
    connect(compare_button_, &QPushButton::clicked, this, [compare = std::move(compare)] {
        if (compare) {
            compare();
        }
    });
    connect(earlier_marker_button_, &QPushButton::clicked, this, [this] {
        model_.select_earlier_marker_file();
        emit earlier_marker_file_changed();
    });
    connect(save_button_, &QPushButton::clicked, this, [save = std::move(save)] {
        if (save) {
            save();
        }
    });
    // clicked fires only on a user click, not on setChecked. So set_hide_unchanged, called by the
    // program, doesn't echo hide_unchanged_changed back.
    connect(hide_unchanged_, &QCheckBox::clicked, this, [this](bool on) {
        set_hide_unchanged(on);
        emit hide_unchanged_changed(on);
    });
    // At construction the model's revision hasn't moved, so no columns are measured yet and
    // size_columns leaves the defaults.
    refresh();
}

void ChangesTab::refresh()
{
    const session::ChangeState& state = model_.state().changes;
    // The label shows only the file name; the full path goes into the tooltip below.
    earlier_cut_label_->setText(
        state.old_file.empty()
            ? QString()
            : QStringLiteral("Earlier cut: ") +
                  QString::fromStdString(
                      std::filesystem::path(state.old_file).filename().string()));
    // The earlier cut's marker file beside its name, whole in the tip.
    QString tip = QString::fromStdString(state.old_file);
    if (!state.old_marker_file.empty()) {
        QString text = earlier_cut_label_->text();
        if (!text.isEmpty()) {
            // With both files set, the label reads "Earlier cut: <name> · Markers: <name>" and the
            // tip holds the two full paths on separate lines.
            text += QString::fromUtf8(" \u00b7 ");
            tip += QLatin1Char('\n');
        }
        text += QStringLiteral("Markers: ") +
                QString::fromStdString(
                    std::filesystem::path(state.old_marker_file).filename().string());
        earlier_cut_label_->setText(text);
        tip += QString::fromStdString(state.old_marker_file);
    }
    earlier_cut_label_->setToolTip(tip);
    summary_label_->setText(QString::fromStdString(state.summary));
    // A change list can be saved only while one is shown.
    save_button_->setEnabled(state.shows_list);
    // Comparing the revision before and after refresh tells whether a reset happened; only then
    // are widths measured again, which keeps the user's view otherwise.
    const std::uint64_t shown = list_model_->shown_revision();
    list_model_->refresh();
    if (list_model_->shown_revision() != shown) {
        measure_columns();
    }
    // With no list to show, the table is hidden rather than left empty.
    table_->setHidden(!state.shows_list);
}

void ChangesTab::set_hide_unchanged(bool on)
{
    // setChecked emits no clicked signal, so this sets the box and filter without announcing the
    // change.
    hide_unchanged_->setChecked(on);
    rows_->hide_unchanged(on);
}

void ChangesTab::sort_by(int column)
{
    // Our own record of the order: the header turns its indicator round by itself on a click
    // of the sorted column, before it tells of the click.
    const Qt::SortOrder order = column == sorted_column_ && sorted_order_ == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    sorted_column_ = column;
    sorted_order_ = order;
    QHeaderView* header = table_->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, order);
    // The flag must be off before sort(), or lessThan would keep the first order.
    rows_->use_first_order(false);
    rows_->sort(column, order);
}

bool ChangesTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == table_->viewport() && event->type() == QEvent::Resize) {
        size_columns();
    }
    // Returning the base result lets the resize reach the viewport as usual.
    return QWidget::eventFilter(watched, event);
}

void ChangesTab::size_columns()
{
    // The last column is taken to be the notes, which absorb the remaining width.
    const int last = list_model_->columnCount() - 1; // the notes
    if (last < 1) {
        return;
    }
    // Until measure_columns has filled the natural widths for every column, this returns and the
    // view keeps its current widths.
    if (natural_widths_.size() != static_cast<std::size_t>(last + 1)) {
        return; // measured once the rows are there
    }
    std::vector<int> widths = natural_widths_;
    // The notes need not show whole (their tip does), but at least their usual length.
    const int notes_wanted =
        std::min(widths[static_cast<std::size_t>(last)],
                 table_->fontMetrics().horizontalAdvance(QStringLiteral("tail +000 past handles")));
    int others = 0;
    for (int column = 0; column < last; ++column) {
        others += widths[static_cast<std::size_t>(column)];
    }
    // For example, other columns of 900 px, 150 px of notes and a 1000 px viewport give an excess
    // of 50.
    const int excess = others + notes_wanted - table_->viewport()->width();
    if (excess > 0) {
        // The two sources give up the width, each down to its heading.
        const QFontMetrics heading = table_->horizontalHeader()->fontMetrics();
        for (const int column :
             {ChangesModel::old_source_column, ChangesModel::new_source_column}) {
            auto& width = widths[static_cast<std::size_t>(column)];
            const int least = heading.horizontalAdvance(
                                  list_model_->headerData(column, Qt::Horizontal).toString()) +
                              14;
            // Each source gives up half the excess, rounded up (25 each for 50), but not below its
            // heading plus 14 px. Whatever the floor keeps is left to horizontal scrolling.
            width = std::max(least, width - (excess + 1) / 2);
        }
    }
    others = 0;
    for (int column = 0; column < last; ++column) {
        table_->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
        others += widths[static_cast<std::size_t>(column)];
    }
    // The notes fill what is left of the viewport but never drop below notes_wanted. When the
    // other columns already overflow, the table scrolls.
    table_->setColumnWidth(last, std::max(notes_wanted, table_->viewport()->width() - others));
}

void ChangesTab::measure_columns()
{
    // Each column as wide as its heading or its widest text among the first 100 rows (a list's
    // names and timecodes are alike), so a long list costs no more than a short one.
    const QFontMetrics metrics = table_->fontMetrics();
    const QFontMetrics heading = table_->horizontalHeader()->fontMetrics();
    const int padding = 14;
    const auto& rows = model_.state().changes.list.rows;
    // Only the first 100 rows are measured, so the cost doesn't grow with the list.
    const std::size_t sample = std::min<std::size_t>(rows.size(), 100);
    const int columns = list_model_->columnCount();
    // Sizing the vector to the column count is what lets size_columns proceed.
    natural_widths_.assign(static_cast<std::size_t>(columns), 0);
    for (int column = 0; column < columns; ++column) {
        int width =
            heading.horizontalAdvance(list_model_->headerData(column, Qt::Horizontal).toString()) +
            padding;
        for (std::size_t i = 0; i < sample; ++i) {
            width = std::max(width,
                             metrics.horizontalAdvance(QString::fromStdString(
                                 session::change_cell(rows[i], static_cast<std::size_t>(column)))) +
                                 padding);
        }
        natural_widths_[static_cast<std::size_t>(column)] = width;
    }
    // The measured widths are applied at once, fitted to the current viewport.
    size_columns();
}

} // namespace platewise::app
