// app/platewise_app.h: the application object with its main window. The state and every
// operation live in session::AppModel; this class puts the window's sections (ImportSection,
// HandleSection, PullSection, the Analysis tabs, ExportOptions) together, runs the commands of
// the buttons and menus (the Preferences window's switches included) and shows the model again
// in every section after each operation it runs. It owns the prompts and the desktop
// opener it asks through, or holds those a test lends as LentPrompts and a lent opener.
//
// Widgets carry their state field's name as objectName ("source_entry", "resolve_check", ...)
// so tests find them without reaching into this class.
#pragma once
#include "app/export_options.h"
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

class QSettings;
class QGroupBox;
class QTabWidget;
class QLabel;
class QMainWindow;
class QWidget;

namespace platewise::prefs::ui {
class PreferencesController;
}

namespace platewise::app {

class AnalysisFrame;
class PairingTab;
class ChangesTab;
class ImportSection;
class HandleSection;
class PullSection;
class WindowHost;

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
    Prompts& prompts() { return *remembering_; }
    prefs::ui::PreferencesController& preferences() { return *prefs_controller_; }
    const help::ResourceFolder& resources() const { return resources_; }
    help::DesktopOpener& opener() { return *opener_; }

    // Shows the model's values and enabled states in the widgets.
    void refresh_widgets();

    // Commands of the buttons, menus and shortcuts.
    void select_source_file();
    void select_excel_file();
    void process_source();
    // "Pull List…": the options window; its Write runs the model's write_pull_list.
    void pull_list();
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
    void setup_ui();
    QWidget* build_buttons(QWidget* parent);
    void connect_sections();
    // The Avid and SRT options as the preferences remember them; best effort.
    void remember_edit_system_options();
    // A view's switch (the export options opened, "Hide unchanged") as the preferences keep it.
    bool remembered_switch(const char* key) const;
    void remember_switch(const char* key, bool on);
    // A confirmed path field: chosen as its chooser would choose it.
    void source_confirmed(const QString& text);
    void tracking_confirmed(const QString& text);

    QMainWindow& root_;
    std::unique_ptr<QSettings> settings_;
    // The prompts that really ask: a QtPrompts over the window, or those a test lends.
    std::unique_ptr<Prompts> asking_;
    std::unique_ptr<RememberingPrompts> remembering_; // asks through asking_

    std::unique_ptr<WindowHost> host_;
    std::unique_ptr<prefs::PreferencesManager> prefs_manager_;
    std::unique_ptr<session::AppModel> model_;
    std::filesystem::path home_;
    help::ResourceFolder resources_;
    std::unique_ptr<help::DesktopOpener> opener_; // the desktop's, or one a test lends
    // Declared after the store and the model, whose values it refers to.
    std::unique_ptr<prefs::ui::PreferencesController> prefs_controller_;

    ImportSection* import_section_ = nullptr;
    HandleSection* handle_section_ = nullptr;
    PullSection* pull_section_ = nullptr;
    ExportOptions* export_options_ = nullptr;
    std::string shown_excel_file_; // the files the lists were last scrolled to the top for
    std::string shown_source_file_;
    QLabel* status_label_ = nullptr;
    QGroupBox* analysis_frame_ = nullptr;
    QTabWidget* analysis_tabs_ = nullptr;
    AnalysisFrame* analysis_view_ = nullptr; // the "Plates" tab
    PairingTab* pairing_tab_ = nullptr;
    ChangesTab* changes_tab_ = nullptr;
};

} // namespace platewise::app
