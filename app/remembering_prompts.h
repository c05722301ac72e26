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

class RememberingPrompts : public Prompts
{
public:
    // Both must outlive this object.
    RememberingPrompts(Prompts& inner, QSettings& settings)
        : inner_(inner)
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
    std::optional<std::filesystem::path> choose_folder(
        const std::string& title, const std::filesystem::path& initial_folder) override
    {
        return inner_.choose_folder(title, initial_folder);
    }
    std::optional<std::filesystem::path> choose_save_file(
        const std::string& title,
        const std::vector<FileFilter>& filters,
        const std::filesystem::path& suggested) override
    {
        return inner_.choose_save_file(title, filters, suggested);
    }
    void show_info(const std::string& title, const std::string& text) override
    {
        inner_.show_info(title, text);
    }
    void show_warning(const std::string& title, const std::string& text) override
    {
        inner_.show_warning(title, text);
    }
    void show_error(const std::string& title, const std::string& text) override
    {
        inner_.show_error(title, text);
    }
    bool show_info_with_action(const std::string& title,
                               const std::string& text,
                               const std::string& informative_text,
                               const std::string& action_text) override
    {
        return inner_.show_info_with_action(title, text, informative_text, action_text);
    }
    bool ask_to_proceed(const std::string& title,
                        const std::string& text,
                        const std::string& proceed_text) override
    {
        return inner_.ask_to_proceed(title, text, proceed_text);
    }
    bool ask_yes_no(const std::string& title, const std::string& text) override
    {
        return inner_.ask_yes_no(title, text);
    }
    bool ask_ok_cancel(const std::string& title, const std::string& text) override
    {
        return inner_.ask_ok_cancel(title, text);
    }

private:
    Prompts& inner_;
    QSettings& settings_;
};

} // namespace platewise::app
