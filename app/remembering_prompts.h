// app/remembering_prompts.h: the open-file choosers open in the folder last used for their kind
// of file (the tracking list, the source), remembered in QSettings across restarts. Wraps the
// Prompts that really ask; everything else passes through unchanged.
#pragma once
#include "core/prompts.h"

#include <filesystem>
#include <optional>
#include <string>

class QSettings;

namespace platewise::app {

class RememberingPrompts : public LentPrompts
{
public:
    // Both must outlive this object.
    RememberingPrompts(Prompts& inner, QSettings& settings)
        : LentPrompts(inner)
        , settings_(settings)
    {}

    // Records the folder of `path` as the last one used by the chooser titled `title`; titles
    // of choosers without a memory are ignored. Files dropped on the window count as chosen.
    void remember(const std::string& title, const std::filesystem::path& path);
    // The folder last used by that chooser, or an empty path.
    std::filesystem::path last_folder(const std::string& title) const;

    std::optional<std::filesystem::path> choose_open_file(
        const std::string& title, const std::vector<FileFilter>& filters) override;
    std::optional<std::filesystem::path> choose_open_file_in(
        const std::string& title,
        const std::vector<FileFilter>& filters,
        const std::filesystem::path& initial_folder) override;

private:
    QSettings& settings_;
};

} // namespace platewise::app
