/*
 * Wraps lent prompts so that the open-file choosers for the tracking list and the source start in
 * the folder last chosen in that same chooser, kept in QSettings. folder_key maps a chooser's
 * title to its settings key. remember and last_folder write and read that key. Both open-file
 * calls go through choose_open_file_in, which asks the inner prompts and then records the chosen
 * file's folder. Titles with no key never read or write settings.
 */
#include "app/remembering_prompts.h"

#include "session/app_model.h"

#include <QSettings>
#include <QString>

namespace platewise::app {

namespace {

// The settings key of each chooser that remembers its folder, by the chooser's title.
const char* folder_key(const std::string& title)
{
    if (title == session::tracking_chooser_title) {
        return "folders/tracking_list";
    }
    if (title == session::source_chooser_title) {
        return "folders/source";
    }
    return nullptr;
}

} // namespace

void RememberingPrompts::remember(const std::string& title, const std::filesystem::path& path)
{
    if (const char* key = folder_key(title)) {
        // Stores the file's folder, not the file: picking /proj/lists/pulls.xlsx stores
        // /proj/lists.
        settings_.setValue(key, QString::fromStdString(path.parent_path().string()));
    }
}

std::filesystem::path RememberingPrompts::last_folder(const std::string& title) const
{
    const char* key = folder_key(title);
    if (key == nullptr) {
        // An empty path here reaches the inner chooser as if no folder were known.
        return {};
    }
    return std::filesystem::path(settings_.value(key).toString().toStdString());
}

std::optional<std::filesystem::path> RememberingPrompts::choose_open_file(
    const std::string& title, const std::vector<FileFilter>& filters)
{
    return choose_open_file_in(title, filters, {});
}

std::optional<std::filesystem::path> RememberingPrompts::choose_open_file_in(
    const std::string& title,
    const std::vector<FileFilter>& filters,
    const std::filesystem::path& initial_folder)
{
    // A folder given by the caller wins; the remembered one is used only when the caller passes an
    // empty path.
    const std::optional<std::filesystem::path> chosen = LentPrompts::choose_open_file_in(
        title, filters, initial_folder.empty() ? last_folder(title) : initial_folder);
    // A cancelled chooser returns nullopt and leaves the remembered folder as it was.
    if (chosen) {
        remember(title, *chosen);
    }
    return chosen;
}

} // namespace platewise::app
