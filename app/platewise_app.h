// app/platewise_app.h: the application object with its main window. The state and every
// operation live in session::AppModel; this class builds the widgets, binds them to the
// model's values and shows the model again after each operation it runs.
//
// Widgets carry their state field's name as objectName ("source_entry", "resolve_check", ...)
// so tests find them without reaching into this class.
#pragma once
#include "app/menu_bar.h"
#include "app/remembering_prompts.h"
#include "core/prompts.h"
#include "help/help_actions.h"
#include "help/resource_folder.h"
#include "prefs/preferences_manager.h"
#include "session/app_model.h"

#include <QObject>
#include <QRect>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QSettings;
class QComboBox;
class QGroupBox;
class QTabWidget;
class QLabel;
class QLineEdit;
class QHBoxLayout;
class QMainWindow;
class QVBoxLayout;
class QWidget;

namespace platewise::prefs::ui {
class PreferencesController;
}

namespace platewise::app {

class AnalysisFrame;
class PairingTab;
class ChangesTab;

struct PlatewiseAppOptions
{
    // Answers the questions instead of message boxes and choosers (tests).
    Prompts* prompts = nullptr;
    // Replaces the home folder under which the preferences file lives and the Resolve
    // scripts are installed (tests).
    std::optional<std::filesystem::path> home;
    // Replaces the resource folder found beside the running program (tests).
    std::optional<help::ResourceFolder> resources;
    // Opens documents and web addresses instead of the desktop (tests).
    help::DesktopOpener* opener = nullptr;
    // Builds the menu bar of this platform instead of the one the program runs on (tests).
    std::optional<MenuPlatform> menu_platform;
    // Keeps the last-used folders and the window's size and position in this file instead of
    // the user's settings (tests).
    std::optional<std::filesystem::path> settings_file;
    // The free area of the screen the window is placed on, instead of the screen's own (tests).
    std::optional<QRect> screen_area;
};

// Where a dropped file goes: workbooks are tracking lists, everything else is a source.
enum class DroppedKind
{
    tracking_list,
    source,
};
DroppedKind dropped_kind(const std::filesystem::path& file);

inline constexpr const char* drop_title = "Drop Files";
// The Avid colour drop-down's last entry: colours by handle length ("group").
inline constexpr const char* avid_group_entry = "by handle length";
inline constexpr const char* srt_start_tooltip =
    "Where the caption times count from, as HH:MM:SS:FF. Empty: the first event's record in "
    "rounded down to the whole hour (01:00:00:00 for a reel that starts at 01:00:12:04).";

inline constexpr const char* drop_too_many_text =
    "Drop one tracking list (.xlsx, .xls, .csv, .tsv) and one source file (.edl, .aaf, .txt) at "
    "most.";

class PlatewiseApp : public QObject
{
    Q_OBJECT

public:
    explicit PlatewiseApp(QMainWindow& root, PlatewiseAppOptions options = {});
    ~PlatewiseApp() override;

    QMainWindow& root() { return root_; }
    session::AppModel& model() { return *model_; }
    prefs::PreferencesManager& prefs_manager() { return *prefs_manager_; }
    Prompts& prompts() { return *prompts_; }
    prefs::ui::PreferencesController& preferences() { return *prefs_controller_; }
    const help::ResourceFolder& resources() const { return resources_; }

    // Shows the model's values and enabled states in the widgets.
    void refresh_widgets();

    // Commands of the buttons, menus and shortcuts.
    void select_source_file();
    void select_excel_file();
    void process_source();
    // "Compare with Earlier Cut…" and "Save Change List…"; a comparison made shows the Changes
    // tab.
    void compare_with_earlier_cut();
    void save_change_list();
    void quit();
    void show_about();
    void show_preferences();
    void open_documentation();
    void install_resolve_scripts();
    void open_bug_report();
    // Files dropped on the window: each chosen as its chooser would choose it.
    void open_dropped_files(const std::vector<std::filesystem::path>& files);

    // Builds the Analysis section inside `parent` and gives it back for the layout to place:
    // the tabs "Plates" (the analysis list), "Pairing" and "Changes".
    QGroupBox* _create_analysis_frame(QWidget* parent);

    AnalysisFrame* analysis_view() const { return analysis_view_; }
    PairingTab* pairing_tab() const { return pairing_tab_; }
    ChangesTab* changes_tab() const { return changes_tab_; }
    QTabWidget* analysis_tabs() const { return analysis_tabs_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Host;

    void setup_ui();
    QWidget* build_import_section(QWidget* parent);
    QWidget* build_handle_section(QWidget* parent);
    QWidget* build_pull_section(QWidget* parent);
    QWidget* build_export_section(QWidget* parent);
    void connect_widgets();
    // The SRT captions beside the handle suffix and the Avid marker list's row below the
    // Resolve markers, in the "Export Files" section.
    void build_edit_system_rows(QWidget* section, QHBoxLayout* suffix_row, QVBoxLayout* layout);
    void connect_edit_system_widgets();
    void refresh_edit_system_widgets();
    // The Avid and SRT options as the preferences remember them; best effort.
    void remember_edit_system_options();
    // Gives the handle line the height its wrapped text needs at its present width.
    void fit_handle_label();
    // The free area of the screen the window is on (or the one the options name).
    QRect available_area() const;
    // Moves and shrinks the window so that it, with this frame around it, lies on that area.
    void place_on_screen(const QMargins& frame);

    QMainWindow& root_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<Prompts> own_prompts_;
    std::unique_ptr<RememberingPrompts> remembering_;
    Prompts* prompts_ = nullptr;
    std::unique_ptr<Host> host_;
    std::unique_ptr<prefs::PreferencesManager> prefs_manager_;
    std::unique_ptr<session::AppModel> model_;
    std::filesystem::path home_;
    help::ResourceFolder resources_;
    std::unique_ptr<help::DesktopOpener> own_opener_;
    help::DesktopOpener* opener_ = nullptr;
    // Declared after the store and the model, whose values it refers to.
    std::unique_ptr<prefs::ui::PreferencesController> prefs_controller_;

    QLineEdit* source_entry_ = nullptr;
    QLineEdit* excel_entry_ = nullptr;
    QLabel* source_note_ = nullptr;
    QLabel* excel_note_ = nullptr;
    std::string shown_excel_file_; // the files the lists were last scrolled to the top for
    std::string shown_source_file_;
    QLabel* handle_label_ = nullptr;
    QLineEdit* prefix_entry_ = nullptr;
    QCheckBox* date_check_ = nullptr;
    QComboBox* date_dropdown_ = nullptr;
    QCheckBox* handle_suffix_check_ = nullptr;
    QCheckBox* resolve_check_ = nullptr;
    QLabel* color_label_ = nullptr;
    QComboBox* color_dropdown_ = nullptr;
    QCheckBox* group_handles_check_ = nullptr;
    QCheckBox* generate_log_check_ = nullptr;
    QCheckBox* avid_check_ = nullptr;
    QLabel* avid_color_label_ = nullptr;
    QComboBox* avid_color_dropdown_ = nullptr;
    QCheckBox* srt_check_ = nullptr;
    QLabel* srt_start_label_ = nullptr;
    QLineEdit* srt_start_entry_ = nullptr;
    QLabel* status_label_ = nullptr;
    QGroupBox* analysis_frame_ = nullptr;
    std::optional<QRect> screen_area_;
    bool placed_with_frame_ = false; // placed again once the real frame was known
    bool placed_by_default_ = false; // centred, not where it was last time
    QTabWidget* analysis_tabs_ = nullptr;
    AnalysisFrame* analysis_view_ = nullptr; // the "Plates" tab
    PairingTab* pairing_tab_ = nullptr;
    ChangesTab* changes_tab_ = nullptr;
};

} // namespace platewise::app
