#include "app/window_host.h"

#include "app/platewise_app.h"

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
    app_.refresh_widgets();
    // Paints "Processing..." but takes no click or key meanwhile: the user cannot start
    // another export, or change the inputs of this one, before it has asked its first
    // question.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WindowHost::schedule(std::chrono::milliseconds delay, std::function<void()> call)
{
    QTimer::singleShot(delay, &app_, [this, call = std::move(call)] {
        call();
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
    std::cout << line << std::endl;
}

void WindowHost::show_folder(const std::filesystem::path& folder)
{
    // The "Show in Folder" click is a user action of its own, with its own report.
    try {
        app_.opener().open_document(folder);
    } catch (const std::exception& e) {
        app_.prompts().show_error(open_folder_failed_title,
                                  open_folder_failed_text + std::string(e.what()));
    }
}

std::vector<std::filesystem::path> dragged_files(const QMimeData* data)
{
    std::vector<std::filesystem::path> files;
    if (data == nullptr || !data->hasUrls()) {
        return files;
    }
    for (const QUrl& url : data->urls()) {
        const QFileInfo info(url.toLocalFile());
        if (!url.isLocalFile() || !info.isFile()) {
            return {};
        }
        files.emplace_back(info.absoluteFilePath().toStdString());
    }
    return files;
}

} // namespace platewise::app
