#include "app/changes_tab.h"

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
    layout->setContentsMargins(5, 5, 5, 5);

    auto* button_row = new QHBoxLayout();
    compare_button_ = new QPushButton(QString::fromUtf8(compare_button_text), this);
    compare_button_->setObjectName("changes_compare_button");
    earlier_cut_label_ = new QLabel(this);
    earlier_cut_label_->setObjectName("earlier_cut");
    save_button_ = new QPushButton(QString::fromUtf8(save_change_list_text), this);
    save_button_->setObjectName("save_change_list_button");
    button_row->addWidget(compare_button_);
    button_row->addWidget(earlier_cut_label_, 1);
    button_row->addWidget(save_button_);
    layout->addLayout(button_row);

    summary_label_ = new QLabel(this);
    summary_label_->setObjectName("changes_summary");
    summary_label_->setWordWrap(true);
    layout->addWidget(summary_label_);

    list_model_ = new ChangesModel(model_.state().changes, this);
    table_ = new QTableView(this);
    table_->setObjectName("changes_list");
    table_->setModel(list_model_);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    layout->addWidget(table_, 1);

    connect(compare_button_, &QPushButton::clicked, this, [compare = std::move(compare)] {
        if (compare) {
            compare();
        }
    });
    connect(save_button_, &QPushButton::clicked, this, [save = std::move(save)] {
        if (save) {
            save();
        }
    });
    refresh();
}

void ChangesTab::refresh()
{
    const session::ChangeState& state = model_.state().changes;
    earlier_cut_label_->setText(
        state.old_file.empty()
            ? QString()
            : QStringLiteral("Earlier cut: ") +
                  QString::fromStdString(
                      std::filesystem::path(state.old_file).filename().string()));
    earlier_cut_label_->setToolTip(QString::fromStdString(state.old_file));
    summary_label_->setText(QString::fromStdString(state.summary));
    save_button_->setEnabled(state.shows_list);
    const std::uint64_t shown = list_model_->shown_revision();
    list_model_->refresh();
    if (list_model_->shown_revision() != shown) {
        size_columns();
    }
    table_->setHidden(!state.shows_list);
}

void ChangesTab::size_columns()
{
    // Each column as wide as its heading or its widest text among the first 100 rows (a list's
    // names and timecodes are alike), so a long list costs no more than a short one.
    const QFontMetrics metrics = table_->fontMetrics();
    const QFontMetrics heading = table_->horizontalHeader()->fontMetrics();
    const int padding = 14;
    const auto& rows = model_.state().changes.list.rows;
    const std::size_t sample = std::min<std::size_t>(rows.size(), 100);
    const int last = list_model_->columnCount() - 1; // the notes stretch
    for (int column = 0; column < last; ++column) {
        int width =
            heading.horizontalAdvance(list_model_->headerData(column, Qt::Horizontal).toString()) +
            padding;
        for (std::size_t i = 0; i < sample; ++i) {
            width = std::max(width,
                             metrics.horizontalAdvance(QString::fromStdString(
                                 session::change_cell(rows[i], static_cast<std::size_t>(column)))) +
                                 padding);
        }
        table_->setColumnWidth(column, width);
    }
}

} // namespace platewise::app
