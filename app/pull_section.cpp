#include "app/pull_section.h"

#include "app/form_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace platewise::app {

HandleSection::HandleSection(QWidget* parent)
    : QGroupBox(QStringLiteral("Handle Detection"), parent)
{
    setObjectName(title());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    label_ = make_label(QString(), this);
    label_->setObjectName("handle_label");
    label_->setWordWrap(true);
    // Layouts size a wrapped label for a width of their own choosing, not the one it gets: its
    // height follows its own width instead (fit_label). It wraps at whatever width the window
    // gives it.
    label_->installEventFilter(this);
    layout->addWidget(label_);
}

void HandleSection::refresh(const session::AppState& state)
{
    label_->setText(breakable(q(state.handle_info)));
    fit_label();
}

bool HandleSection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == label_ && event->type() == QEvent::Resize) {
        fit_label();
    }
    return QGroupBox::eventFilter(watched, event);
}

void HandleSection::fit_label()
{
    // Measured as the label draws it; QLabel's own heightForWidth asks for a second line that
    // a short text never uses.
    const QRect text_area = label_->contentsRect();
    // Before the window is first laid out the label still has Qt's default width, far below
    // the width it will get: measured there, a short text would take two lines and push the
    // window's minimum height past its starting height for good. Until then, measure at a
    // width it gets at the least in a window of the opening size.
    constexpr int unshown_width = 600;
    const int text_width = label_->isVisible() ? text_area.width() : unshown_width;
    const int needed =
        label_->fontMetrics()
            .boundingRect(QRect(0, 0, text_width, 100000), Qt::TextWordWrap, label_->text())
            .height() +
        label_->height() - text_area.height();
    if (needed != label_->minimumHeight()) {
        label_->setMinimumHeight(needed);
    }
}

PullSection::PullSection(session::AppModel& model, QWidget* parent)
    : QGroupBox(QStringLiteral("Pull Parameters"), parent)
    , model_(model)
{
    setObjectName(title());
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 4, 10, 4);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(2);
    grid->setColumnStretch(5, 1);

    prefix_entry_ = new QLineEdit(this);
    prefix_entry_->setObjectName("prefix_entry");
    prefix_entry_->setFixedWidth(width_in_chars(prefix_entry_, 11));
    prefix_entry_->installEventFilter(this);
    QLabel* prefix_label = make_label("&VFX Pull Prefix:", this);
    prefix_label->setBuddy(prefix_entry_);
    grid->addWidget(prefix_label, 0, 0);
    grid->addWidget(prefix_entry_, 0, 1);
    grid->addWidget(make_label("(e.g. 'abc' in abc_001_0010)", this), 0, 2);

    date_check_ = new QCheckBox("Filter by &date:", this);
    date_check_->setObjectName("date_check");
    date_dropdown_ = make_choose_only_dropdown("date_dropdown", 10, this);
    // On the prefix's row: one row's height.
    grid->setColumnMinimumWidth(3, 8);
    grid->addWidget(date_check_, 0, 4);
    grid->addWidget(date_dropdown_, 0, 5, Qt::AlignLeft);

    connect(prefix_entry_, &QLineEdit::textChanged, this,
            [this](const QString& text) { model_.prefix_edited(text.toStdString()); });
    connect(date_check_, &QCheckBox::clicked, this, [this](bool on) {
        model_.date_filter_clicked(on);
        emit changed();
    });
    connect(date_dropdown_, &QComboBox::activated, this, [this](int) {
        model_.date_picked(date_dropdown_->currentText().toStdString());
        emit changed();
    });
}

void PullSection::refresh(const session::AppState& state)
{
    const QSignalBlocker block_prefix(prefix_entry_);
    const QSignalBlocker block_date_check(date_check_);
    const QSignalBlocker block_date(date_dropdown_);
    show_text(prefix_entry_, state.prefix_entry);
    show_check(date_check_, state.date_filter_var, state.enabled.date_check);
    show_dropdown(date_dropdown_, state.date_choices, state.date_dropdown_text);
    date_dropdown_->setEnabled(state.enabled.date_dropdown);
}

bool PullSection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == prefix_entry_ && event->type() == QEvent::KeyRelease) {
        model_.prefix_key_released();
    }
    return QGroupBox::eventFilter(watched, event);
}

} // namespace platewise::app
