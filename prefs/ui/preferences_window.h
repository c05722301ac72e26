// prefs/ui/preferences_window.h: the Preferences window, and PreferencesController, which opens
// it with the one-window rule (a second request raises the open window).
// The window does not own the option values it shows: it is given the application's live values
// when it opens and reports every change through a callback, so a click acts at once, whether or
// not the user saves afterwards.
#pragma once
#include "core/prompts.h"
#include "prefs/preferences_manager.h"

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace platewise::prefs::ui {

inline constexpr int window_width = 520;
inline constexpr int window_height = 340;
inline constexpr const char* window_title = "Preferences";
inline constexpr const char* save_failed_title = "Error";
inline constexpr const char* save_failed_text = "Failed to save preferences";

// The application's live option values: the three switches, and the Avid marker list's user and
// track. When those two are given, the window shows a row for them and "Save and Close" stores
// them and makes them the values in force; without them the window neither shows nor saves them.
struct LiveOptions
{
    bool auto_prompt_secondary = false;
    bool auto_enable_date_filter = true;
    bool auto_detect_prefix = true;
    std::optional<std::string> avid_marker_user;
    std::optional<std::string> avid_marker_track;
};

// Told the live values whenever the window changes them: at once on a click of a switch, and on
// a successful "Save and Close" for the Avid row.
using LiveOptionsChanged = std::function<void(const LiveOptions&)>;

// Makes the Prompts (never null) through which a window shows its own messages, parented to
// that window, for the window to own: the application makes a QtPrompts over `parent`. Prompts
// that outlive every window are handed over as LentPrompts (tests lend theirs so).
using PromptsFactory = std::function<std::unique_ptr<Prompts>(QWidget& parent)>;

// Top-left corner that centres a window on a screen: (screen div 2) - (window div 2) on each
// axis, whole-number division. Not clamped: a window larger than the screen starts off it.
QPoint centred_origin(QSize screen, QSize window);

class PreferencesWindow : public QWidget
{
    Q_OBJECT

public:
    // `live` are the values in force, shown by the switches (and the Avid row); `changed`
    // (may be empty) is told each change. `marker_color` is the main window's current marker
    // colour, shown by the colour drop-down (also when it is not a palette name). With a
    // `main_window` the window is transient for it; either way it is application-modal and
    // deletes itself when closed.
    PreferencesWindow(const PreferencesManager& store,
                      LiveOptions live,
                      LiveOptionsChanged changed,
                      std::string marker_color,
                      const PromptsFactory& make_prompts,
                      QWidget* main_window);
    ~PreferencesWindow() override;

    // What the colour drop-down shows; saved as the default marker colour.
    const std::string& temp_default_color() const { return temp_default_color_; }

    // "Save and Close": stores the four preferences; closes on success, otherwise shows
    // "Failed to save preferences" over this window and stays open.
    void save_preferences();
    // Closes without saving (Escape, the close box); the live values keep their changes.
    void close_preferences();

    QCheckBox* prompt_secondary_check() const { return prompt_secondary_check_; }
    QCheckBox* detect_prefix_check() const { return detect_prefix_check_; }
    QCheckBox* date_filter_check() const { return date_filter_check_; }
    QComboBox* color_dropdown() const { return color_dropdown_; }
    // Null unless the live options hold the Avid marker user and track.
    QLineEdit* avid_user_entry() const { return avid_user_entry_; }
    QComboBox* avid_track_dropdown() const { return avid_track_dropdown_; }
    QPushButton* save_button() const { return save_button_; }

private:
    void add_avid_row(QGroupBox& frame);

    const PreferencesManager& store_;
    LiveOptions live_;
    LiveOptionsChanged changed_;
    std::string temp_default_color_;
    std::unique_ptr<Prompts> prompts_;
    QCheckBox* prompt_secondary_check_ = nullptr;
    QCheckBox* detect_prefix_check_ = nullptr;
    QCheckBox* date_filter_check_ = nullptr;
    QComboBox* color_dropdown_ = nullptr;
    QLineEdit* avid_user_entry_ = nullptr;
    QComboBox* avid_track_dropdown_ = nullptr;
    QPushButton* save_button_ = nullptr;
};

// Opens the Preferences window on request, never two at a time. Everything it is given must
// outlive it; `current_options` and `current_marker_color` are asked each time a window opens.
class PreferencesController
{
public:
    PreferencesController(const PreferencesManager& store,
                          std::function<LiveOptions()> current_options,
                          LiveOptionsChanged changed,
                          std::function<std::string()> current_marker_color,
                          PromptsFactory make_prompts,
                          QWidget* main_window);
    ~PreferencesController();
    PreferencesController(const PreferencesController&) = delete;
    PreferencesController& operator=(const PreferencesController&) = delete;

    // Raises and focuses the open window; otherwise opens a new one, shown and focused.
    void show_preferences();
    // Closes the open window without saving; nothing happens when none is open.
    void close_preferences();

    // The open window, or null when none is open.
    PreferencesWindow* window() const;

private:
    const PreferencesManager& store_;
    std::function<LiveOptions()> current_options_;
    LiveOptionsChanged changed_;
    std::function<std::string()> current_marker_color_;
    PromptsFactory make_prompts_;
    QPointer<QWidget> main_window_;
    QPointer<PreferencesWindow> window_;
};

} // namespace platewise::prefs::ui
