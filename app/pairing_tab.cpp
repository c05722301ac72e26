#include "app/pairing_tab.h"

#include "edit/timeline_rate.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platewise::app {

PairingTab::PairingTab(session::AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setObjectName("pairing_tab");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);

    auto* rate_row = new QHBoxLayout();
    auto* rate_label = new QLabel("Timeline &rate:", this);
    rate_row->addWidget(rate_label);
    rate_dropdown_ = new QComboBox(this);
    rate_label->setBuddy(rate_dropdown_);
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
    // One text line per row; the columns are sized by size_columns.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    // Once the user has set a column's width by hand, the widths are theirs. The notes column
    // stretches with the list by itself, so its resizes say nothing about the user.
    connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int) {
                if (!sizing_columns_ && column != PairingModel::notes_column) {
                    widths_chosen_ = true;
                }
            });
    table_->viewport()->installEventFilter(this);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    // Tab leaves the list for the next control, as in the Plates list; the arrow keys move
    // inside it. Stepping cell by cell through hundreds of rows would leave Export Files out
    // of the keyboard's reach.
    table_->setTabKeyNavigation(false);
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
    const std::uint64_t shown = list_model_->shown_revision();
    list_model_->refresh();
    if (list_model_->shown_revision() != shown) {
        size_columns();
    }
    table_->setHidden(!state.shows_list);
}

bool PairingTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == table_->viewport() && event->type() == QEvent::Resize) {
        size_columns();
    }
    return QWidget::eventFilter(watched, event);
}

void PairingTab::size_columns()
{
    if (widths_chosen_) {
        return;
    }
    // Sized from the font and a bounded sample of the rows (names of one list are alike, and the
    // handle suffix, when on, is on every cue), never by measuring 100,000 rows: the numbers
    // and timecodes narrow, the marker its swatch and the longest colour on show, the notes at
    // least "overlaps previous", and the shot the whole cue when that fits beside them, else at
    // least the whole name (the cue's suffix then ends in "...", and its tip shows it whole).
    const QFontMetrics metrics = table_->fontMetrics();
    const int padding = 12;
    const std::vector<session::PairingRow>& rows = model_.state().pairing.pairing.rows;
    // Measuring text shapes it, a few microseconds a string: 100 rows, each text measured once.
    const std::size_t sample = std::min<std::size_t>(rows.size(), 100);
    std::unordered_map<std::string_view, int> measured;
    auto width_of = [&](const std::string& text) {
        const auto [at, added] = measured.try_emplace(text, 0);
        if (added) {
            at->second = metrics.horizontalAdvance(QString::fromStdString(text));
        }
        return at->second;
    };
    int widest_cue = metrics.horizontalAdvance("ABC_000_0000");
    int widest_name = widest_cue;
    int widest_colour = 0;
    for (std::size_t i = 0; i < sample; ++i) {
        const session::PairingRow& row = rows[i];
        widest_cue = std::max(widest_cue, width_of(row.cue_text));
        if (row.shot) {
            widest_name = std::max(widest_name, width_of(*row.shot));
        }
        if (row.marker_color) {
            widest_colour = std::max(widest_colour, width_of(*row.marker_color));
        }
    }
    const QFontMetrics heading = table_->horizontalHeader()->fontMetrics();
    auto at_least_heading = [&](int width, const char* text) {
        return std::max(width, heading.horizontalAdvance(text) + padding);
    };
    const int digits =
        static_cast<int>(std::to_string(std::max<std::size_t>(rows.size(), 100)).size());
    const int swatch = table_->iconSize().isValid() ? table_->iconSize().width() : metrics.height();
    const int number =
        at_least_heading(metrics.horizontalAdvance(QString(digits, '0')) + padding, "#");
    const int timecode =
        at_least_heading(metrics.horizontalAdvance("00:00:00:00") + padding, "Out");
    const int frames = at_least_heading(metrics.horizontalAdvance("000000") + padding, "Frames");
    const int marker =
        at_least_heading(widest_colour > 0 ? swatch + widest_colour + 2 * padding : 0, "Marker");
    const int notes = metrics.horizontalAdvance("overlaps previous") + padding;
    const int room = table_->viewport()->width() - number - 2 * timecode - frames - marker - notes;
    const int shot = std::max(widest_name + padding, std::min(widest_cue + padding, room));

    const QScopedValueRollback sizing(sizing_columns_, true);
    const std::pair<int, int> widths[] = {
        {PairingModel::number_column, number}, {PairingModel::in_column, timecode},
        {PairingModel::out_column, timecode},  {PairingModel::frames_column, frames},
        {PairingModel::shot_column, shot},     {PairingModel::marker_column, marker},
    };
    for (const auto& [column, width] : widths) {
        table_->setColumnWidth(column, width);
    }
}

} // namespace platewise::app
