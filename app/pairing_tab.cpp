#include "app/pairing_tab.h"

#include "app/changes_tab.h"
#include "app/form_widgets.h"
#include "edit/timeline_rate.h"
#include "session/edit_system_outputs.h"
#include "session/pull_list.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platewise::app {

void RowsWithNotes::show_only_rows_with_notes(bool on)
{
    if (on != only_with_notes_) {
        only_with_notes_ = on;
        invalidateFilter();
    }
}

bool RowsWithNotes::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const
{
    if (!only_with_notes_) {
        return true;
    }
    const QAbstractItemModel* rows = sourceModel();
    return !rows->data(rows->index(source_row, rows->columnCount() - 1, source_parent))
                .toString()
                .isEmpty();
}

PairingTab::PairingTab(session::AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setObjectName("pairing_tab");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 4, 5, 2);
    layout->setSpacing(4);
    build_controls(layout);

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
    build_table(layout);

    connect(rate_dropdown_, &QComboBox::activated, this, [this](int index) { rate_picked(index); });
    connect(only_notes_, &QCheckBox::toggled, this, [this](bool on) {
        filter_->show_only_rows_with_notes(on);
        table_->scrollToTop();
    });
    connect(pair_by_dropdown_, &QComboBox::activated, this,
            [this](int index) { pair_by_picked(index); });
    connect(frame_numbers_, &QCheckBox::toggled, this, [this] { refresh(); });
    refresh();
}

void PairingTab::build_controls(QVBoxLayout* layout)
{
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
    // As wide as its longest text ever is: the Auto entry grows to "Auto (29.97 DF)" when a
    // source is read, after the first sizing.
    rate_dropdown_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    rate_row->addWidget(rate_dropdown_);
    rate_note_ = new QLabel(this);
    rate_note_->setObjectName("rate_note");
    rate_note_->setStyleSheet(QStringLiteral("color: #b00000;"));
    rate_note_->hide();
    rate_row->addWidget(rate_note_);
    rate_row->addSpacing(12);
    rate_row->addWidget(new QLabel("Pair by:", this));
    pair_by_dropdown_ = new QComboBox(this);
    pair_by_dropdown_->setObjectName("pair_by");
    // In the order of session::pair_by_modes; the first entry's text says what Auto chooses.
    pair_by_dropdown_->addItems({"Auto", "List order", "Shot codes"});
    // The first entry grows to "Auto (list order)" once there is a pairing to decide on.
    pair_by_dropdown_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pair_by_dropdown_->setToolTip(readable_tip(
        "How events get their shots: by the shot code the edit gives each event (markers, clip "
        "names, comments, reels, cue texts), or the i-th event the i-th shot of the list. Auto "
        "pairs by code when at least half of the list's shots are found as codes."));
    rate_row->addWidget(pair_by_dropdown_);
    rate_row->addSpacing(12);
    // The drop-downs keep their whole texts however narrow the window: a cut rate label
    // ("Auto (29.97 DI") reads as another rate.
    rate_dropdown_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pair_by_dropdown_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The view's own controls on the same row: the list keeps the height. The window's least
    // width holds them all with their texts whole.
    QHBoxLayout* view_row = rate_row;
    only_notes_ = new QCheckBox("Show only rows with &notes", this);
    only_notes_->setObjectName("only_notes");
    view_row->addWidget(only_notes_);
    frame_numbers_ = new QCheckBox("Show fr&ame numbers", this);
    frame_numbers_->setObjectName("frame_numbers_check");
    frame_numbers_->setToolTip(readable_tip(
        "The VFX frame numbers of each row's plate as the pull list writes them: first frame "
        "(the head handle's first), cut in, cut out and last frame, counted from 1001."));
    view_row->addWidget(frame_numbers_);
    view_row->addStretch(1);
    compare_button_ = new QPushButton(QString::fromUtf8(compare_button_text), this);
    compare_button_->setObjectName("compare_button");
    connect(compare_button_, &QPushButton::clicked, this, &PairingTab::compare_requested);
    view_row->addWidget(compare_button_);
    layout->addLayout(rate_row);
}

void PairingTab::build_table(QVBoxLayout* layout)
{
    list_model_ = new PairingModel(model_.state().pairing, this);
    filter_ = new RowsWithNotes(this);
    filter_->setSourceModel(list_model_);
    table_ = new QTableView(this);
    table_->setObjectName("pairing_list");
    table_->setModel(filter_);
    table_->verticalHeader()->hide();
    // Fixed row heights: the view never measures 100,000 rows.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One text line per row, two pixels above and below it; the columns are sized by
    // size_columns.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    // Once the user has set a column's width by hand, the widths are theirs. The notes column
    // stretches with the list by itself, so its resizes say nothing about the user.
    connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int) {
                if (!sizing_columns_ && column != list_model_->columnCount() - 1) {
                    widths_chosen_ = true;
                    stretch_notes();
                }
            });
    table_->viewport()->installEventFilter(this);
    // The last column is stretched by stretch_notes: the header's own stretch keeps it at
    // least as wide as it first was, and the list would scroll sideways.
    // The notes take whatever width is left, however little (their tip shows them whole),
    // rather than pushing the list into sideways scrolling.
    // (The stretched column keeps at least the default size too.)
    {
        const QScopedValueRollback sizing(sizing_columns_, true);
        const int least_section = table_->fontMetrics().horizontalAdvance("00");
        table_->horizontalHeader()->setMinimumSectionSize(least_section);
        table_->horizontalHeader()->setDefaultSectionSize(least_section);
    }
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    // Tab leaves the list for the next control, as in the Plates list; the arrow keys move
    // inside it. Stepping cell by cell through hundreds of rows would leave Export Files out
    // of the keyboard's reach.
    table_->setTabKeyNavigation(false);
    layout->addWidget(table_, 1);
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
    const std::optional<std::string> note = session::rate_note(state.pairing);
    rate_note_->setText(note ? QString::fromStdString(*note) : QString());
    rate_note_->setVisible(note.has_value() && state.shows_list);
    summary_label_->setToolTip(QString::fromStdString(left_over_tip(state.pairing)));
    show_slip(state.shows_list ? state.pairing.slip : std::nullopt);
    const std::uint64_t shown = list_model_->shown_revision();
    {
        // A reset of the rows may resize sections; that is not the user choosing widths.
        const QScopedValueRollback sizing(sizing_columns_, true);
        list_model_->refresh();
    }
    // The Avid colours beside the Resolve ones, made again only when the rows or the Avid
    // options changed.
    const session::EditSystemFlags avid_flags = session::compute_edit_system_flags(model_.state());
    const bool avid_changed = list_model_->shown_revision() != shown || avid_flags != shown_avid_;
    if (avid_changed) {
        shown_avid_ = avid_flags;
        list_model_->set_avid_colours(model_.avid_marker_colours());
    }
    // Where each code came from says something when the events were paired by code, and in list
    // order when the edit has codes to compare the list's names with; in an edit without any,
    // the column would only take the notes' room.
    const bool show_codes =
        state.pairing.paired_by == session::PairBy::code || state.pairing.coded_events > 0;
    const bool code_column_changed =
        table_->isColumnHidden(PairingModel::code_column) == show_codes;
    {
        // Hiding or showing a column resizes its section; that is not the user choosing widths.
        const QScopedValueRollback sizing(sizing_columns_, true);
        table_->setColumnHidden(PairingModel::code_column, !show_codes);
    }
    const bool frame_columns_changed = show_frame_numbers();
    if (list_model_->shown_revision() != shown || code_column_changed || avid_changed ||
        frame_columns_changed) {
        size_columns();
        stretch_notes();
    }
    table_->setHidden(!state.shows_list);
}

bool PairingTab::show_frame_numbers()
{
    const bool on = frame_numbers_->isChecked();
    const bool changed = table_->isColumnHidden(PairingModel::first_frame_column) == on;
    {
        // Not the user choosing widths either.
        const QScopedValueRollback sizing(sizing_columns_, true);
        for (int column = PairingModel::first_frame_column;
             column <= PairingModel::last_frame_column; ++column) {
            table_->setColumnHidden(column, !on);
        }
    }
    const session::PairingState& state = model_.state().pairing;
    if (!on || !state.shows_list) {
        frames_revision_.reset();
        list_model_->set_pull_frames({});
        return changed;
    }
    if (frames_revision_ == state.revision) {
        return changed;
    }
    frames_revision_ = state.revision;
    // The pulls themselves, made as the pull list makes them (no file): the columns show the
    // numbers the files will carry. Each row shows its shot's first plate.
    std::vector<exporting::Pull> pulls;
    try {
        session::PullListRequest request;
        request.ale = request.edl = request.sheet = false;
        pulls = session::make_pull_list(model_.state(), request).pulls;
    } catch (const std::exception&) {
        // The summary already says why there is no pairing to pull from; the cells stay empty.
    }
    QHash<QString, PairingModel::PullFrames> by_shot;
    for (const exporting::Pull& pull : pulls) {
        const QString shot = QString::fromStdString(pull.shot);
        if (!by_shot.contains(shot)) {
            by_shot.insert(shot, {pull.first_frame, pull.cut_in, pull.cut_out, pull.last_frame});
        }
    }
    std::vector<std::optional<PairingModel::PullFrames>> frames;
    frames.reserve(state.pairing.rows.size());
    for (const session::PairingRow& row : state.pairing.rows) {
        const auto at =
            row.shot ? by_shot.constFind(QString::fromStdString(*row.shot)) : by_shot.constEnd();
        frames.push_back(at != by_shot.constEnd()
                             ? std::optional<PairingModel::PullFrames>(at.value())
                             : std::nullopt);
    }
    list_model_->set_pull_frames(std::move(frames));
    return true;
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
        stretch_notes();
    }
    return QWidget::eventFilter(watched, event);
}

void PairingTab::size_columns()
{
    if (widths_chosen_) {
        return;
    }
    // Every column but the last from its heading and a bounded sample of its texts (the first
    // 100 rows and the last: one list's rows are alike), never by measuring 100,000 rows; the
    // last column, the notes, stretches over what is left and its tip shows its whole text.
    // The shot column holds the longest name of all rows whole, whatever the window's width:
    // the digits at a name's end tell shots apart. Only the handle suffix after it may end in
    // "...", when the whole cue does not fit beside the other columns.
    const QFontMetrics metrics = table_->fontMetrics();
    const QFontMetrics heading = table_->horizontalHeader()->fontMetrics();
    const int padding = 12;
    const int columns = list_model_->columnCount();
    const int rows = list_model_->rowCount();
    if (columns < 2) {
        return;
    }
    const int last = columns - 1;
    std::vector<int> sample_rows;
    for (int row = 0; row < std::min(rows, 100); ++row) {
        sample_rows.push_back(row);
    }
    if (rows > 100) {
        sample_rows.push_back(rows - 1);
    }
    // Measuring text shapes it, a few microseconds a string: each text measured once.
    QHash<QString, int> measured;
    auto width_of = [&](const QString& text) {
        auto at = measured.find(text);
        if (at == measured.end()) {
            at = measured.insert(text, metrics.horizontalAdvance(text));
        }
        return at.value();
    };
    const int swatch = table_->iconSize().isValid() ? table_->iconSize().width() : metrics.height();
    std::vector<int> widths(static_cast<std::size_t>(columns), 0);
    for (int column = 0; column < last; ++column) {
        if (table_->isColumnHidden(column)) {
            continue; // takes no room
        }
        int widest =
            heading.horizontalAdvance(list_model_->headerData(column, Qt::Horizontal).toString());
        if (column == PairingModel::shot_column) {
            widths[static_cast<std::size_t>(column)] = widest + padding;
            continue; // from all its rows, below
        }
        for (const int row : sample_rows) {
            const QModelIndex index = list_model_->index(row, column);
            const QString text = index.data(Qt::DisplayRole).toString();
            int width = text.isEmpty() ? 0 : width_of(text);
            if (index.data(Qt::DecorationRole).isValid()) {
                width += swatch + padding;
            }
            widest = std::max(widest, width);
        }
        widths[static_cast<std::size_t>(column)] = widest + padding;
    }
    // A row whose length the list contradicts shows both ("49 / list 51"); the sample may hold
    // none of them, so leave room for one wherever the pairing has any.
    if (model_.state().pairing.pairing.length_differs > 0) {
        int& frames = widths[static_cast<std::size_t>(PairingModel::frames_column)];
        frames = std::max(frames, width_of(QStringLiteral("00000 / list 00000")) + padding);
    }

    const auto shot = static_cast<std::size_t>(PairingModel::shot_column);
    widths[shot] = shot_column_width(widths, width_of);

    const QScopedValueRollback sizing(sizing_columns_, true);
    for (int column = 0; column < last; ++column) {
        if (!table_->isColumnHidden(column)) {
            table_->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
        }
    }
    stretch_notes();
}

int PairingTab::shot_column_width(const std::vector<int>& widths,
                                  const std::function<int(const QString&)>& width_of) const
{
    // The longest name and the longest cue of all rows, found by their length in bytes (no
    // shaping) and measured once each.
    const QFontMetrics metrics = table_->fontMetrics();
    const int padding = 12;
    const std::vector<session::PairingRow>& pairing_rows = model_.state().pairing.pairing.rows;
    const std::string* longest_name = nullptr;
    const std::string* longest_cue = nullptr;
    for (const session::PairingRow& row : pairing_rows) {
        if (row.shot && (longest_name == nullptr || row.shot->size() > longest_name->size())) {
            longest_name = &*row.shot;
        }
        if (longest_cue == nullptr || row.cue_text.size() > longest_cue->size()) {
            longest_cue = &row.cue_text;
        }
    }
    auto measure = [&](const std::string* text) {
        return text != nullptr ? width_of(QString::fromStdString(*text)) + padding : 0;
    };
    const auto shot = static_cast<std::size_t>(PairingModel::shot_column);
    // A cue cut short ends in an ellipsis after the last whole character: the name needs room
    // for the ellipsis after it too, or its last digit goes.
    const int ellipsis = metrics.horizontalAdvance(QStringLiteral(" \u2026"));
    const int whole_name = std::max(widths[shot], measure(longest_name) + ellipsis);
    const int whole_cue = std::max(whole_name, measure(longest_cue));
    int others = 0;
    for (std::size_t column = 0; column + 1 < widths.size(); ++column) {
        if (column != shot) {
            others += widths[column];
        }
    }
    const int notes_least = metrics.horizontalAdvance("overlaps previous") + padding;
    const int room = table_->viewport()->width() - others - notes_least;
    return std::max(whole_name, std::min(whole_cue, room));
}

void PairingTab::stretch_notes()
{
    const int last = list_model_->columnCount() - 1;
    if (last < 1) {
        return;
    }
    QHeaderView* header = table_->horizontalHeader();
    const int before = header->sectionPosition(last);
    const int width = std::max(header->minimumSectionSize(), table_->viewport()->width() - before);
    if (header->sectionSize(last) != width) {
        table_->setColumnWidth(last, width);
    }
}

} // namespace platewise::app
