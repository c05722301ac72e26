/*
 * Implements the main window's side of session::AppHost over Qt's event loop, plus two free
 * helpers. State changes, event pumping and each scheduled call all end in app_.refresh_widgets(),
 * so the widgets follow the model without it asking. show_folder opens a folder through the
 * application's opener and reports a failure through its prompts. make_preferences_controller
 * wires the Preferences controller to the model with lambdas that capture the model by reference,
 * so the model must outlive the controller. dragged_files turns a drop's URLs into absolute local
 * file paths.
 */
#include "app/window_host.h"

#include "app/platewise_app.h"
#include "app/qt_prompts.h"
#include "prefs/ui/preferences_window.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMainWindow>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <iostream>
#include <utility>

namespace platewise::app {

namespace {

constexpr const char* open_folder_failed_title = "Error";
constexpr const char* open_folder_failed_text = "Could not open the folder: ";

} // namespace

void WindowHost::process_pending_events()
{
    // Refreshing before pumping lets the repaint that follows show the current state.
    app_.refresh_widgets();
    // Paints "Processing..." but takes no click or key meanwhile: the user cannot start
    // another export, or change the inputs of this one, before it has asked its first
    // question.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WindowHost::schedule(std::chrono::milliseconds delay, std::function<void()> call)
{
    // With app_ as the timer's context object, Qt drops the call if app_ is destroyed before the
    // delay ends.
    QTimer::singleShot(delay, &app_, [this, call = std::move(call)] {
        call();
        // Refreshes after the call so that whatever it changed is on screen without the caller
        // asking.
        app_.refresh_widgets();
    });
}

void WindowHost::focus_main_window()
{
    app_.root().activateWindow();
    app_.root().setFocus();
}

void WindowHost::state_changed()
{
    app_.refresh_widgets();
}

void WindowHost::write_console_line(const std::string& line)
{
    // std::endl flushes each line, so lines appear at once even when the output is piped.
    std::cout << line << std::endl;
}

void WindowHost::show_folder(const std::filesystem::path& folder)
{
    // The "Show in Folder" click is a user action of its own, with its own report.
    try {
        app_.opener().open_document(folder);
    } catch (const std::exception& e) {
        // Only std::exception is caught; the message becomes, for example, "Could not open the
        // folder: " followed by the exception's text.
        app_.prompts().show_error(open_folder_failed_title,
                                  open_folder_failed_text + std::string(e.what()));
    }
}

std::unique_ptr<prefs::ui::PreferencesController> make_preferences_controller(
    prefs::PreferencesManager& preferences,
    session::AppModel& model,
    Prompts* lent,
    QMainWindow& main_window)
{
    return std::make_unique<prefs::ui::PreferencesController>(
        preferences,
        [&model] {
            // Read each time the controller asks, so the window always shows the model's current
            // switches.
            const session::AppState& state = model.state();
            return prefs::ui::LiveOptions{state.auto_prompt_secondary,
                                          state.auto_enable_date_filter, state.auto_detect_prefix,
                                          state.avid_marker_user, state.avid_marker_track};
        },
        [&model](const prefs::ui::LiveOptions& live) {
            model.auto_prompt_secondary_switched(live.auto_prompt_secondary);
            model.auto_enable_date_filter_switched(live.auto_enable_date_filter);
            model.auto_detect_prefix_switched(live.auto_detect_prefix);
            // The marker fields are saved only as a pair; if either is missing, neither is
            // changed.
            if (live.avid_marker_user && live.avid_marker_track) {
                model.avid_marker_fields_saved(*live.avid_marker_user, *live.avid_marker_track);
            }
        },
        [&model] { return model.state().marker_color; },
        [lent](QWidget& window) -> std::unique_ptr<Prompts> {
            if (lent != nullptr) {
                // Lent by a test for the life of the application.
                return std::make_unique<LentPrompts>(*lent);
            }
            // Parenting to the window passed in makes the boxes modal over the Preferences window
            // rather than the main one.
            return std::make_unique<QtPrompts>(&window);
        },
        &main_window);
}

std::vector<std::filesystem::path> dragged_files(const QMimeData* data)
{
    std::vector<std::filesystem::path> files;
    // A null pointer, or a drag with no URLs, gives an empty list.
    if (data == nullptr || !data->hasUrls()) {
        return files;
    }
    for (const QUrl& url : data->urls()) {
        const QFileInfo info(url.toLocalFile());
        // One entry that is not a local file rejects the whole drag. Dropping a workbook together
        // with a folder gives an empty list, not just the workbook.
        if (!url.isLocalFile() || !info.isFile()) {
            return {};
        }
        files.emplace_back(info.absoluteFilePath().toStdString());
    }
    return files;
}

} // namespace platewise::app
