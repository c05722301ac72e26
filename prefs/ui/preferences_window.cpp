/*
 * Builds the Preferences window from the application's live option values and a marker colour, and
 * runs PreferencesController, which keeps at most one such window open. A click on a switch writes
 * into the window's copy of LiveOptions and reports the whole copy through the change callback at
 * once. The colour choice and the Avid row are only held until "Save and Close", which hands one
 * JSON object to PreferencesManager::save_preferences. Only when that succeeds are the Avid values
 * reported and the window closed. The controller follows the self-deleting window through a
 * QPointer, so a deleted window reads as null.
 */
#include "prefs/ui/preferences_window.h"

#include "core/palette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cassert>

namespace platewise::prefs::ui {

namespace {

constexpr const char* background_color = "#f0f0f0";
// Handed to setMinimumContentsLength, so the drop-down is sized for this many characters rather
// than for whichever name is chosen.
constexpr int color_dropdown_characters = 12;
constexpr int avid_user_characters = 12;

// A captioned frame spanning the window, with a 10-pixel inner margin.
QGroupBox* add_frame(QVBoxLayout& outer, const char* caption)
{
    auto* frame = new QGroupBox(QString::fromUtf8(caption));
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(10, 10, 10, 10);
    inner->setSpacing(4);
    // The outer layout reparents the frame to the window, which then owns and deletes it.
    outer.addWidget(frame);
    return frame;
}

// A left-aligned check box showing `value`; `toggled` is called on every click.
QCheckBox* add_check(QGroupBox& frame,
                     const char* text,
                     bool value,
                     const std::function<void(bool)>& toggled)
{
    auto* check = new QCheckBox(QString::fromUtf8(text));
    check->setChecked(value);
    // Connected without a context object, so the functor lives as long as the check box.
    QObject::connect(check, &QCheckBox::toggled, toggled);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(5, 2, 5, 2);
    row->addWidget(check);
    row->addStretch();
    // Relies on the frame coming from add_frame, whose layout is a QVBoxLayout.
    static_cast<QVBoxLayout*>(frame.layout())->addLayout(row);
    return check;
}

} // namespace

QPoint centred_origin(QSize screen, QSize window)
{
    // For example, a 1920 x 1080 screen and a 520 x 340 window give (960 - 260, 540 - 170) = (700,
    // 370). An odd side loses its half pixel: a width of 1919 gives 959.
    return {screen.width() / 2 - window.width() / 2, screen.height() / 2 - window.height() / 2};
}

PreferencesWindow::PreferencesWindow(const PreferencesManager& store,
                                     LiveOptions live,
                                     LiveOptionsChanged changed,
                                     std::string marker_color,
                                     const PromptsFactory& make_prompts,
                                     QWidget* main_window)
    // A dialog, not a plain window: Qt gives the window manager the transient-for hint (kept
    // above the main window, no task-bar entry of its own) only for dialogs.
    : QWidget(main_window, Qt::Dialog)
    , store_(store)
    , live_(std::move(live))
    , changed_(std::move(changed))
    , temp_default_color_(std::move(marker_color))
{
    // After closing, the window is deleted. The controller's QPointer then becomes null, and the
    // next request builds a fresh window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8(window_title));
    // The main window takes no input while preferences are open.
    setWindowModality(Qt::ApplicationModal);

    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(background_color));
    setPalette(background);
    setAutoFillBackground(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(10); // 5 pixels below one frame plus 5 above the next

    QGroupBox* import_frame = add_frame(*outer, "Import Files");
    // Each switch acts at once: the application is told its new value on every click.
    const auto switch_of = [this](bool LiveOptions::*value) {
        return [this, value](bool on) {
            live_.*value = on;
            // The callback may be empty; the switch then changes only the window's copy.
            if (changed_) {
                changed_(live_);
            }
        };
    };
    prompt_secondary_check_ = add_check(
        *import_frame, "Open second import window automatically after importing the first item",
        live_.auto_prompt_secondary, switch_of(&LiveOptions::auto_prompt_secondary));

    QGroupBox* pull_frame = add_frame(*outer, "Pull Parameters");
    detect_prefix_check_ =
        add_check(*pull_frame, "Auto-detect VFX pull prefix", live_.auto_detect_prefix,
                  switch_of(&LiveOptions::auto_detect_prefix));
    date_filter_check_ =
        add_check(*pull_frame, "Auto-enable date filter when multiple pull dates are detected",
                  live_.auto_enable_date_filter, switch_of(&LiveOptions::auto_enable_date_filter));

    QGroupBox* export_frame = add_frame(*outer, "Export Files");
    auto* color_row = new QHBoxLayout;
    color_row->setContentsMargins(5, 2, 5, 2);
    color_row->setSpacing(10);
    color_row->addWidget(new QLabel(QStringLiteral("Default Resolve marker color:")));
    color_dropdown_ = new QComboBox;
    color_dropdown_->setEditable(false);
    color_dropdown_->setMinimumContentsLength(color_dropdown_characters);
    color_dropdown_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The choices follow marker_palette's order; no other names are added.
    for (const PaletteEntry& entry : marker_palette) {
        color_dropdown_->addItem(QString::fromUtf8(entry.name));
    }
    const QString shown = QString::fromStdString(temp_default_color_);
    // Exact and case-sensitive, so a stored "blue" does not match a palette "Blue" and is shown as
    // the placeholder instead.
    const int index = color_dropdown_->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        color_dropdown_->setCurrentIndex(index);
    } else {
        // A hand-edited default outside the palette is shown as it is and saved back
        // unchanged; the choices stay the 16 palette names.
        color_dropdown_->setPlaceholderText(shown);
        // Index -1 selects nothing, which is what makes the placeholder text visible.
        color_dropdown_->setCurrentIndex(-1);
    }
    // textActivated fires only on a choice made by the user, not on the setCurrentIndex above. The
    // held colour therefore changes only when the user picks one, and it is never reported through
    // changed_.
    connect(color_dropdown_, &QComboBox::textActivated, this,
            [this](const QString& text) { temp_default_color_ = text.toStdString(); });
    color_row->addWidget(color_dropdown_);
    color_row->addStretch();
    static_cast<QVBoxLayout*>(export_frame->layout())->addLayout(color_row);
    // The row is built only when both values are present; add_avid_row dereferences both.
    if (live_.avid_marker_user && live_.avid_marker_track) {
        add_avid_row(*export_frame);
    }

    auto* button_row = new QHBoxLayout;
    button_row->setContentsMargins(0, 0, 0, 0);
    save_button_ = new QPushButton(QStringLiteral("Save and Close"));
    connect(save_button_, &QPushButton::clicked, this, [this] { save_preferences(); });
    button_row->addStretch();
    button_row->addWidget(save_button_);
    button_row->addStretch();
    outer->addLayout(button_row);
    outer->addStretch();

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { close_preferences(); });

    // Fixed to the constants, so the centring below can use them before the window is laid out.
    setFixedSize(window_width, window_height);
    // Without a main window the primary screen is used. That can be null when no screen is
    // attached, and the window then keeps Qt's placement.
    const QScreen* screen =
        main_window != nullptr ? main_window->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        move(centred_origin(screen->size(), QSize(window_width, window_height)));
    }

    // Made last, over the finished window, so messages are parented to it; prompts_ goes away with
    // the window's members.
    prompts_ = make_prompts(*this);
    assert(prompts_ != nullptr);
}

PreferencesWindow::~PreferencesWindow() = default;

void PreferencesWindow::add_avid_row(QGroupBox& frame)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(5, 2, 5, 2);
    row->setSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("Avid marker user:")));
    avid_user_entry_ = new QLineEdit(QString::fromStdString(*live_.avid_marker_user));
    // Wide enough for twelve '0' glyphs of the entry's font, plus 12 pixels.
    avid_user_entry_->setFixedWidth(
        avid_user_entry_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * avid_user_characters +
        12);
    row->addWidget(avid_user_entry_);
    row->addWidget(new QLabel(QStringLiteral("track:")));
    avid_track_dropdown_ = new QComboBox;
    avid_track_dropdown_->setEditable(false);
    for (const char* track : avid_marker_tracks) {
        avid_track_dropdown_->addItem(QString::fromUtf8(track));
    }
    // findText gives -1 for a track that is not listed; max turns that into 0, so the first track
    // is shown and would be saved.
    avid_track_dropdown_->setCurrentIndex(std::max(
        0, avid_track_dropdown_->findText(QString::fromStdString(*live_.avid_marker_track))));
    row->addWidget(avid_track_dropdown_);
    row->addStretch();
    static_cast<QVBoxLayout*>(frame.layout())->addLayout(row);
}

void PreferencesWindow::save_preferences()
{
    // The four preferences are written on every save; the two Avid members are added only when the
    // row exists.
    Json preferences = Json::object();
    preferences[key_auto_prompt_secondary] = live_.auto_prompt_secondary;
    preferences[key_auto_enable_date_filter] = live_.auto_enable_date_filter;
    preferences[key_auto_detect_prefix] = live_.auto_detect_prefix;
    preferences[key_default_marker_color] = temp_default_color_;
    std::string avid_user;
    std::string avid_track;
    if (avid_user_entry_ != nullptr) {
        // Taken as typed: the marker list's writer turns TABs and line breaks into spaces.
        avid_user = avid_user_entry_->text().toStdString();
        // Both widgets are made together in add_avid_row, so the drop-down exists whenever the
        // entry does.
        avid_track = avid_track_dropdown_->currentText().toStdString();
        preferences[key_avid_marker_user] = avid_user;
        preferences[key_avid_marker_track] = avid_track;
    }
    // The manager merges these members into the file, leaving the members it already holds in
    // place.
    if (store_.save_preferences(preferences)) {
        // The Avid values take effect only once they are stored; a failed save leaves the live
        // values as they were.
        if (avid_user_entry_ != nullptr) {
            live_.avid_marker_user = avid_user;
            live_.avid_marker_track = avid_track;
            if (changed_) {
                changed_(live_);
            }
        }
        close_preferences();
    } else {
        // The window stays open with its choices, so the user can try again.
        prompts_->show_error(save_failed_title, save_failed_text);
    }
}

void PreferencesWindow::close_preferences()
{
    close(); // deletes the window once control is back in the event loop
}

PreferencesController::PreferencesController(const PreferencesManager& store,
                                             std::function<LiveOptions()> current_options,
                                             LiveOptionsChanged changed,
                                             std::function<std::string()> current_marker_color,
                                             PromptsFactory make_prompts,
                                             QWidget* main_window)
    : store_(store)
    , current_options_(std::move(current_options))
    , changed_(std::move(changed))
    , current_marker_color_(std::move(current_marker_color))
    , make_prompts_(std::move(make_prompts))
    , main_window_(main_window)
{}

PreferencesController::~PreferencesController()
{
    // QPointer::data is null once the window has deleted itself, and deleting null does nothing.
    delete window_.data(); // without a main window nothing else would
}

void PreferencesController::show_preferences()
{
    // Enforces the one-window rule: a second request brings the open window forward instead of
    // building another.
    if (PreferencesWindow* open = window()) {
        open->raise();
        open->activateWindow();
        open->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    // The options and colour are asked for afresh, so a new window shows the values in force now,
    // including changes made since the last one closed.
    window_ = new PreferencesWindow(store_, current_options_(), changed_, current_marker_color_(),
                                    make_prompts_, main_window_.data());
    window_->show();
    window_->raise();
    window_->activateWindow();
    window_->setFocus(Qt::ActiveWindowFocusReason);
}

void PreferencesController::close_preferences()
{
    if (PreferencesWindow* open = window()) {
        open->close_preferences();
    }
}

PreferencesWindow* PreferencesController::window() const
{
    // A closed window lingers until its deferred deletion; it no longer counts as open.
    return window_ != nullptr && window_->isVisible() ? window_.data() : nullptr;
}

} // namespace platewise::prefs::ui
