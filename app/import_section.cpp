/*
 * Builds the "Import Files" group box: a grid of the source, tracking-list and marker-file fields
 * with their choosers, a red note under each, and an hour-offset question with its shift button
 * beside the marker field. Typing goes to the model on every edit. Finishing an edit emits
 * source_confirmed or tracking_confirmed, and marker changes emit marker_file_changed. Files
 * dropped on the marker field are handled by eventFilter. refresh() writes the model's state back
 * with the fields' signals blocked.
 */
#include "app/import_section.h"

#include "app/form_widgets.h"
#include "app/window_host.h"
#include "session/marker_placing.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <utility>

namespace platewise::app {

ImportSection::ImportSection(session::AppModel& model, QWidget* parent)
    : QGroupBox(QStringLiteral("Import Files"), parent)
    , model_(model)
{
    setObjectName(title());
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 4, 10, 4);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(2);
    // Columns 1 and 5 hold the two path fields, so they share all the extra width equally.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(5, 1);

    source_entry_ = new QLineEdit(this);
    source_entry_->setObjectName("source_entry");
    excel_entry_ = new QLineEdit(this);
    excel_entry_->setObjectName("excel_entry");
    // Alt and the underlined letter: S and T the path fields, B and W their choosers.
    source_button_ = make_button("&Browse...", this);
    source_button_->setObjectName("source_browse");
    excel_button_ = make_button("Bro&wse...", this);
    excel_button_->setObjectName("excel_browse");

    QLabel* source_label = make_label("EDL/AAF/&SubCap:", this);
    // With the buddy set, the label's Alt+S mnemonic moves focus into the source field. The other
    // labels work the same way with T and K.
    source_label->setBuddy(source_entry_);
    QLabel* excel_label = make_label("&Tracking List:", this);
    excel_label->setBuddy(excel_entry_);
    // Under each field, why a typed path was not taken; hidden while there is nothing to say.
    auto make_note = [this](const char* name) {
        QLabel* note = make_label(QString(), this);
        note->setObjectName(name);
        note->setStyleSheet(QStringLiteral("color: #b00000;"));
        note->setWordWrap(true); // a long note wraps in its field's width
        note->hide();
        return note;
    };
    source_note_ = make_note("source_note");
    excel_note_ = make_note("excel_note");

    // The marker file belongs to the source, so it sits under it.
    marker_entry_ = new QLineEdit(this);
    marker_entry_->setObjectName("marker_file_entry");
    marker_entry_->setPlaceholderText(QStringLiteral("none: the edit's own shot codes"));
    marker_entry_->setToolTip(readable_tip(QStringLiteral(
        "A marker list (Avid text or XML, Resolve marker EDL, Premiere export) "
        "whose markers name the source's shots. Empty the field to stop using it.")));
    marker_button_ = make_button("Browse...", this);
    marker_button_->setObjectName("marker_file_browse");
    QLabel* marker_label = make_label("Mar&ker File:", this);
    marker_label->setBuddy(marker_entry_);
    marker_note_ = make_note("marker_file_note");
    marker_offset_ = make_label(QString(), this);
    marker_offset_->setObjectName("marker_offset");
    marker_offset_->setWordWrap(true);
    marker_offset_->hide();
    // The button's text comes from refresh() whenever the model reports an hour offset.
    marker_shift_button_ = make_button(QString(), this);
    marker_shift_button_->setObjectName("marker_shift_button");
    marker_shift_button_->hide();
    // The two fields side by side: one row's height, and the paths still have the width of
    // the window's half.
    grid->addWidget(source_label, 0, 0);
    grid->addWidget(source_entry_, 0, 1);
    grid->addWidget(source_button_, 0, 2);
    grid->addWidget(source_note_, 1, 1, 1, 2);
    // Column 3 is left empty as a gap of at least 8 pixels between the source group and the
    // tracking group.
    grid->setColumnMinimumWidth(3, 8);
    grid->addWidget(excel_label, 0, 4);
    grid->addWidget(excel_entry_, 0, 5);
    grid->addWidget(excel_button_, 0, 6);
    grid->addWidget(excel_note_, 1, 5, 1, 2);
    grid->addWidget(marker_label, 2, 0);
    grid->addWidget(marker_entry_, 2, 1);
    grid->addWidget(marker_button_, 2, 2);
    grid->addWidget(marker_note_, 3, 1, 1, 2);
    // The offset question and its answer beside the marker field, where the tracking list's
    // column leaves room: the answer is never taken without the click.
    auto* offset_row = new QHBoxLayout();
    offset_row->setContentsMargins(0, 0, 0, 0);
    offset_row->addWidget(marker_offset_, 1);
    offset_row->addWidget(marker_shift_button_);
    // The offset row spans columns 4 to 6 of the marker row, the space that the tracking list's
    // columns leave free there.
    grid->addLayout(offset_row, 2, 4, 1, 3);

    // Tab runs along the rows: each path field, then its own "Browse..." button.
    QWidget::setTabOrder(source_entry_, source_button_);
    QWidget::setTabOrder(source_button_, excel_entry_);
    QWidget::setTabOrder(excel_entry_, excel_button_);
    QWidget::setTabOrder(excel_button_, marker_entry_);
    QWidget::setTabOrder(marker_entry_, marker_button_);
    QWidget::setTabOrder(marker_button_, marker_shift_button_);

    connect(source_button_, &QPushButton::clicked, this, &ImportSection::browse_source);
    connect(excel_button_, &QPushButton::clicked, this, &ImportSection::browse_tracking);
    // Each keystroke updates the model's field text. editingFinished, emitted on Return or when
    // focus leaves, is what announces the path as confirmed.
    connect(source_entry_, &QLineEdit::textEdited, this,
            [&model](const QString& text) { model.source_field_edited(text.toStdString()); });
    connect(excel_entry_, &QLineEdit::textEdited, this,
            [&model](const QString& text) { model.excel_field_edited(text.toStdString()); });
    connect(source_entry_, &QLineEdit::editingFinished, this,
            [this] { emit source_confirmed(source_entry_->text()); });
    connect(excel_entry_, &QLineEdit::editingFinished, this,
            [this] { emit tracking_confirmed(excel_entry_->text()); });

    connect(marker_entry_, &QLineEdit::textEdited, this,
            [&model](const QString& text) { model.marker_field_edited(text.toStdString()); });
    connect(marker_entry_, &QLineEdit::editingFinished, this, [this] {
        // Leaving the field unchanged is no confirmation: only what differs is taken.
        const std::string text = marker_entry_->text().toStdString();
        // The text is compared with the pairing's current marker file, so leaving the field with
        // the same path does nothing.
        if (text == model_.state().pairing.marker_file) {
            return;
        }
        std::optional<std::filesystem::path> taken;
        {
            // The inner block ends the WaitCursor before marker_file_changed is emitted. The
            // signal passes on whatever path marker_path_typed returned.
            const WaitCursor wait;
            taken = model_.marker_path_typed(text);
        }
        emit marker_file_changed(taken);
    });
    connect(marker_button_, &QPushButton::clicked, this, [this] {
        model_.select_marker_file();
        emit marker_file_changed(std::nullopt); // the chooser remembers its own folder
    });
    connect(marker_shift_button_, &QPushButton::clicked, this, [this] {
        const auto& counts = model_.state().pairing.marker_counts;
        // The shift is applied only when the counts report an hour offset.
        // marker_file_changed(nullopt) is emitted either way.
        if (counts && counts->hour_offset) {
            const WaitCursor wait;
            model_.marker_shift_chosen(session::hour_shift(*counts->hour_offset));
        }
        emit marker_file_changed(std::nullopt);
    });
    // Files dropped on the field are its own; the window leaves drops on it alone.
    marker_entry_->setAcceptDrops(true);
    marker_entry_->installEventFilter(this);
}

bool ImportSection::eventFilter(QObject* watched, QEvent* event)
{
    // Events for any other watched object go to the base class unchanged.
    if (watched != marker_entry_) {
        return QGroupBox::eventFilter(watched, event);
    }
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // A QDragEnterEvent is a QDragMoveEvent, so one cast covers both event types.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // The drag is accepted only for exactly one file. Returning true means the line edit's own
        // drag handling never runs for these events.
        if (dragged_files(drag->mimeData()).size() == 1) {
            drag->acceptProposedAction();
        } else {
            drag->ignore();
        }
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const std::vector<std::filesystem::path> files = dragged_files(drop->mimeData());
        // A drop of zero files or of several files is consumed without telling the model anything.
        if (files.size() == 1) {
            drop->acceptProposedAction();
            {
                const WaitCursor wait;
                model_.marker_file_chosen(files.front());
            }
            emit marker_file_changed(files.front());
        }
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

void ImportSection::refresh(const session::AppState& state)
{
    const QSignalBlocker block_source(source_entry_);
    const QSignalBlocker block_excel(excel_entry_);
    const QSignalBlocker block_marker(marker_entry_);
    show_text(source_entry_, state.source_entry);
    show_text(excel_entry_, state.excel_entry);
    show_text(marker_entry_, state.marker_entry);
    // The marker field and its chooser are enabled only while the pairing has a source, because
    // markers name the source's shots.
    marker_entry_->setEnabled(state.pairing.source.has_value());
    marker_button_->setEnabled(state.pairing.source.has_value());
    // Each note takes its text from the state and is shown only when that text is non-empty.
    for (const auto& [note, text] :
         {std::pair{source_note_, &state.source_note}, std::pair{excel_note_, &state.excel_note},
          std::pair{marker_note_, &state.marker_note}}) {
        note->setText(q(*text));
        note->setVisible(!text->empty());
    }
    const auto& counts = state.pairing.marker_counts;
    // hours is empty when there are no marker counts or the counts report no offset, and then the
    // question and the button are both hidden.
    const std::optional<int> hours = counts ? counts->hour_offset : std::nullopt;
    marker_offset_->setVisible(hours.has_value());
    marker_shift_button_->setVisible(hours.has_value());
    if (hours) {
        // Capitalised: it stands alone here, not inside the summary's line.
        QString question = q(session::hour_offset_question(*hours));
        question[0] = question[0].toUpper();
        marker_offset_->setText(question);
        marker_shift_button_->setText(q(session::hour_shift_label(*hours)));
    }
}

} // namespace platewise::app
