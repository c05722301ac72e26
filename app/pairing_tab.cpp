#include "app/pairing_tab.h"

#include "edit/timeline_rate.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include <iterator>

namespace platewise::app {

PairingTab::PairingTab(session::AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setObjectName("pairing_tab");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);

    auto* rate_row = new QHBoxLayout();
    rate_row->addWidget(new QLabel("Timeline rate:", this));
    rate_dropdown_ = new QComboBox(this);
    rate_dropdown_->setObjectName("timeline_rate");
    rate_dropdown_->addItem(edit::auto_rate_label);
    for (const edit::TimelineRate& rate : edit::timeline_rates) {
        rate_dropdown_->addItem(rate.label);
    }
    rate_row->addWidget(rate_dropdown_);
    rate_row->addStretch(1);
    layout->addLayout(rate_row);

    summary_label_ = new QLabel(this);
    summary_label_->setObjectName("pairing_summary");
    summary_label_->setWordWrap(true);
    layout->addWidget(summary_label_);

    list_model_ = new PairingModel(model_.state().pairing, this);
    table_ = new QTableView(this);
    table_->setObjectName("pairing_list");
    table_->setModel(list_model_);
    table_->verticalHeader()->hide();
    // Fixed row heights: the view never measures 100,000 rows.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One text line per row, and columns sized from the font for what they hold (never measured
    // per row, which would cost a pass over every event): the numbers and timecodes narrow, the
    // shot wide enough for a whole name, the notes taking what is left.
    const QFontMetrics metrics = table_->fontMetrics();
    table_->verticalHeader()->setDefaultSectionSize(metrics.height() + 6);
    const int padding = 16;
    const int widths[] = {
        metrics.horizontalAdvance("00000") + padding,                         // #
        metrics.horizontalAdvance("00:00:00:00") + padding,                   // In
        metrics.horizontalAdvance("00:00:00:00") + padding,                   // Out
        metrics.horizontalAdvance("Frames") + padding,                        // Frames
        metrics.horizontalAdvance("ABC_000_0000 (handles: 16+16)") + padding, // Shot
        metrics.horizontalAdvance("Lavender") + 3 * padding, // Marker: swatch and name
    };
    for (int column = 0; column < static_cast<int>(std::size(widths)); ++column) {
        table_->setColumnWidth(column, widths[column]);
    }
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    layout->addWidget(table_, 1);

    connect(rate_dropdown_, &QComboBox::activated, this, [this](int index) { rate_picked(index); });
    refresh();
}

void PairingTab::rate_picked(int index)
{
    if (index <= 0 || index > static_cast<int>(std::size(edit::timeline_rates))) {
        model_.choose_timeline_rate(std::nullopt);
    } else {
        model_.choose_timeline_rate(edit::timeline_rates[index - 1]);
    }
    refresh();
}

void PairingTab::refresh()
{
    const session::PairingState& state = model_.state().pairing;
    {
        const QSignalBlocker block(rate_dropdown_);
        rate_dropdown_->setItemText(0, QString::fromStdString(model_.auto_rate_label()));
        int current = 0;
        if (state.rate) {
            for (std::size_t i = 0; i < std::size(edit::timeline_rates); ++i) {
                if (std::string_view(edit::timeline_rates[i].label) == state.rate->label) {
                    current = static_cast<int>(i) + 1;
                }
            }
        }
        rate_dropdown_->setCurrentIndex(current);
    }
    summary_label_->setText(QString::fromStdString(state.summary));
    list_model_->refresh();
    table_->setHidden(!state.shows_list);
}

} // namespace platewise::app
