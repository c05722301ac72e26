#include "app/import_section.h"

#include "app/form_widgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <utility>

namespace platewise::app {

ImportSection::ImportSection(session::AppModel& model, QWidget* parent)
    : QGroupBox(QStringLiteral("Import Files"), parent)
{
    setObjectName(title());
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 4, 10, 4);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(2);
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
    // The two fields side by side: one row's height, and the paths still have the width of
    // the window's half.
    grid->addWidget(source_label, 0, 0);
    grid->addWidget(source_entry_, 0, 1);
    grid->addWidget(source_button_, 0, 2);
    grid->addWidget(source_note_, 1, 1, 1, 2);
    grid->setColumnMinimumWidth(3, 8);
    grid->addWidget(excel_label, 0, 4);
    grid->addWidget(excel_entry_, 0, 5);
    grid->addWidget(excel_button_, 0, 6);
    grid->addWidget(excel_note_, 1, 5, 1, 2);

    // Tab runs along the rows: each path field, then its own "Browse..." button.
    QWidget::setTabOrder(source_entry_, source_button_);
    QWidget::setTabOrder(source_button_, excel_entry_);
    QWidget::setTabOrder(excel_entry_, excel_button_);

    connect(source_button_, &QPushButton::clicked, this, &ImportSection::browse_source);
    connect(excel_button_, &QPushButton::clicked, this, &ImportSection::browse_tracking);
    connect(source_entry_, &QLineEdit::textEdited, this,
            [&model](const QString& text) { model.source_field_edited(text.toStdString()); });
    connect(excel_entry_, &QLineEdit::textEdited, this,
            [&model](const QString& text) { model.excel_field_edited(text.toStdString()); });
    connect(source_entry_, &QLineEdit::editingFinished, this,
            [this] { emit source_confirmed(source_entry_->text()); });
    connect(excel_entry_, &QLineEdit::editingFinished, this,
            [this] { emit tracking_confirmed(excel_entry_->text()); });
}

void ImportSection::refresh(const session::AppState& state)
{
    const QSignalBlocker block_source(source_entry_);
    const QSignalBlocker block_excel(excel_entry_);
    show_text(source_entry_, state.source_entry);
    show_text(excel_entry_, state.excel_entry);
    for (const auto& [note, text] :
         {std::pair{source_note_, &state.source_note}, std::pair{excel_note_, &state.excel_note}}) {
        note->setText(q(*text));
        note->setVisible(!text->empty());
    }
}

} // namespace platewise::app
