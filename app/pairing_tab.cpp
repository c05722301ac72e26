#include "app/pairing_tab.h"

#include "app/changes_tab.h"
#include "edit/timeline_rate.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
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
    rate_row->addWidget(new QLabel("Timeline rate:", this));
    rate_dropdown_ = new QComboBox(this);
    rate_dropdown_->setObjectName("timeline_rate");
    rate_dropdown_->addItem(edit::auto_rate_label);
    for (const edit::TimelineRate& rate : edit::timeline_rates) {
        rate_dropdown_->addItem(rate.label);
    }
    rate_row->addWidget(rate_dropdown_);
    rate_row->addSpacing(12);
    rate_row->addWidget(new QLabel("Pair by:", this));
    pair_by_dropdown_ = new QComboBox(this);
    pair_by_dropdown_->setObjectName("pair_by");
    // In the order of session::pair_by_modes; the first entry's text says what Auto chooses.
    pair_by_dropdown_->addItems({"Auto", "List order", "Shot codes"});
    // The first entry grows to "Auto (list order)" once there is a pairing to decide on.
    pair_by_dropdown_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pair_by_dropdown_->setToolTip(
        "How events get their shots: by the shot code the edit gives each event (markers, clip "
        "names, comments, reels, cue texts), or the i-th event the i-th shot of the list. Auto "
        "pairs by code when at least half of the list's shots are found as codes.");
    rate_row->addWidget(pair_by_dropdown_);
    rate_row->addStretch(1);
    compare_button_ = new QPushButton(QString::fromUtf8(compare_button_text), this);
    compare_button_->setObjectName("compare_button");
    connect(compare_button_, &QPushButton::clicked, this, &PairingTab::compare_requested);
    rate_row->addWidget(compare_button_);
    layout->addLayout(rate_row);

    summary_label_ = new QLabel(this);
    summary_label_->setObjectName("pairing_summary");
    summary_label_->setWordWrap(true);
    layout->addWidget(summary_label_);

    slip_label_ = new QLabel(this);
    slip_label_->setObjectName("pairing_slip");
    slip_label_->setWordWrap(true);
    slip_label_->setTextFormat(Qt::RichText);
    slip_label_->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                         Qt::LinksAccessibleByKeyboard);
    slip_label_->hide();
    connect(slip_label_, &QLabel::linkActivated, this, [this] { select_slip_event(); });
    layout->addWidget(slip_label_);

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
    layout->addWidget(table_, 1);

    connect(rate_dropdown_, &QComboBox::activated, this, [this](int index) { rate_picked(index); });
    connect(pair_by_dropdown_, &QComboBox::activated, this,
            [this](int index) { pair_by_picked(index); });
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

namespace {

// The shot names the pairing leaves over, listed in the summary's tip: the first 30, then how
// many more, so a list of thousands makes no screen-high tip.
std::string left_over_tip(const session::Pairing& pairing)
{
    const std::vector<std::string>& names = pairing.unpaired_shots;
    if (names.empty()) {
        return {};
    }
    constexpr std::size_t shown = 30;
    std::string tip =
        pairing.paired_by == session::PairBy::code ? "Not in the edit:" : "Shot names left over:";
    for (std::size_t i = 0; i < names.size() && i < shown; ++i) {
        tip += "\n" + names[i];
    }
    if (names.size() > shown) {
        tip += "\n\u2026 and " + std::to_string(names.size() - shown) + " more";
    }
    return tip;
}

} // namespace

void PairingTab::pair_by_picked(int index)
{
    const auto modes = std::size(session::pair_by_modes);
    model_.choose_pair_by(index > 0 && static_cast<std::size_t>(index) < modes
                              ? session::pair_by_modes[index]
                              : session::PairBy::automatic);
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
    {
        const QSignalBlocker block(pair_by_dropdown_);
        pair_by_dropdown_->setItemText(0, QString::fromStdString(model_.auto_pair_by_label()));
        for (std::size_t i = 0; i < std::size(session::pair_by_modes); ++i) {
            if (session::pair_by_modes[i] == state.pair_by) {
                pair_by_dropdown_->setCurrentIndex(static_cast<int>(i));
            }
        }
    }
    summary_label_->setText(QString::fromStdString(state.summary));
    summary_label_->setToolTip(QString::fromStdString(left_over_tip(state.pairing)));
    show_slip(state.shows_list ? state.pairing.slip : std::nullopt);
    const std::uint64_t shown = list_model_->shown_revision();
    list_model_->refresh();
    if (list_model_->shown_revision() != shown) {
        size_columns();
    }
    table_->setHidden(!state.shows_list);
}

void PairingTab::show_slip(const std::optional<session::ListSlip>& slip)
{
    slip_event_ = slip ? slip->event : 0;
    if (!slip) {
        slip_label_->clear();
        slip_label_->hide();
        return;
    }
    // The words that name the event are the link.
    const QString sentence = QString::fromStdString(session::slip_sentence(*slip)).toHtmlEscaped();
    const QString words = QString::fromStdString(session::slip_event_words(*slip)).toHtmlEscaped();
    QString html = sentence;
    html.replace(html.indexOf(words), words.size(),
                 "<a href=\"#event-" + QString::number(slip->event) + "\">" + words + "</a>");
    slip_label_->setText(html);
    slip_label_->show();
}

void PairingTab::select_slip_event()
{
    const int row = static_cast<int>(slip_event_) - 1;
    if (row < 0 || row >= list_model_->rowCount()) {
        return;
    }
    const QModelIndex index = list_model_->index(row, 0);
    table_->selectRow(row);
    table_->scrollTo(index, QAbstractItemView::PositionAtCenter);
    table_->setFocus();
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
    // Room for the list's length beside the edit's wherever the list contradicts one.
    const char* widest_frames =
        model_.state().pairing.pairing.length_differs > 0 ? "00000 / list 00000" : "000000";
    const int frames =
        at_least_heading(metrics.horizontalAdvance(widest_frames) + padding, "Frames");
    const int marker =
        at_least_heading(widest_colour > 0 ? swatch + widest_colour + 2 * padding : 0, "Marker");
    // The code's source is one of a few short words; the column stays narrow in list order.
    const bool by_code = model_.state().pairing.pairing.paired_by == session::PairBy::code;
    const int code =
        by_code ? at_least_heading(metrics.horizontalAdvance("clip name") + padding, "Code from")
                : at_least_heading(0, "Code from");
    const int notes = metrics.horizontalAdvance("overlaps previous") + padding;
    const int room =
        table_->viewport()->width() - number - 2 * timecode - frames - code - marker - notes;
    const int shot = std::max(widest_name + padding, std::min(widest_cue + padding, room));

    const QScopedValueRollback sizing(sizing_columns_, true);
    const std::pair<int, int> widths[] = {
        {PairingModel::number_column, number}, {PairingModel::in_column, timecode},
        {PairingModel::out_column, timecode},  {PairingModel::frames_column, frames},
        {PairingModel::shot_column, shot},     {PairingModel::code_column, code},
        {PairingModel::marker_column, marker},
    };
    for (const auto& [column, width] : widths) {
        table_->setColumnWidth(column, width);
    }
}

} // namespace platewise::app
