// app/window_host.h: what the main window lends the application model and its helpers: the
// event loop (session::AppHost over Qt's), the wait cursor shown while work runs, an opener a
// test lends, the Preferences window's controller, and the files a drag carries.
#pragma once
#include "core/prompts.h"
#include "help/help_actions.h"
#include "prefs/preferences_manager.h"
#include "session/app_host.h"
#include "session/app_model.h"

#include <QCursor>
#include <QGuiApplication>

#include <filesystem>
#include <memory>
#include <vector>

class QMainWindow;
class QMimeData;

namespace platewise::prefs::ui {
class PreferencesController;
}

namespace platewise::app {

class PlatewiseApp;

// The event loop as the model sees it: every change of state is shown at once, delayed calls
// run on Qt's timers and are followed by a refresh.
class WindowHost final : public session::AppHost
{
public:
    explicit WindowHost(PlatewiseApp& app)
        : app_(app)
    {}

    void process_pending_events() override;
    void schedule(std::chrono::milliseconds delay, std::function<void()> call) override;
    void focus_main_window() override;
    void state_changed() override;
    void write_console_line(const std::string& line) override;
    void show_folder(const std::filesystem::path& folder) override;

private:
    PlatewiseApp& app_;
};

// The wait cursor for as long as a tracking list is read, a source is read or an export runs;
// QtPrompts shows the arrow again while it waits for an answer.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// An opener lent by its owner (a test) for the life of the application.
class LentOpener final : public help::DesktopOpener
{
public:
    explicit LentOpener(help::DesktopOpener& owner)
        : owner_(owner)
    {}
    void open_document(const std::filesystem::path& file) override { owner_.open_document(file); }
    void open_web_address(const std::string& address) override { owner_.open_web_address(address); }

private:
    help::DesktopOpener& owner_;
};

// The Preferences window's controller over the model's live switches: it reads them from the
// model and hands them back as the window's boxes change. Its prompts are QtPrompts over the
// Preferences window, or the `lent` ones of a test.
std::unique_ptr<prefs::ui::PreferencesController> make_preferences_controller(
    prefs::PreferencesManager& preferences,
    session::AppModel& model,
    Prompts* lent,
    QMainWindow& main_window);

// The local files among what is dragged; empty when anything else comes along.
std::vector<std::filesystem::path> dragged_files(const QMimeData* data);

} // namespace platewise::app
