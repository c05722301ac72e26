// core/prompts.h: every modal question, message box and file chooser goes through here,
// so GUI flows run headless in tests with scripted answers (tests/support/scripted_prompts.h).
// The Qt implementation (QtPrompts, app/) owns the parent window.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platewise {

// One named entry of an open-file chooser, e.g. {"EDL files", "*.edl"}.
struct FileFilter
{
    std::string name;
    std::string patterns; // space-separated glob patterns
};

class Prompts
{
public:
    virtual ~Prompts() = default;

    // Open-file chooser; the filters are shown in the order given. Empty on cancel.
    virtual std::optional<std::filesystem::path> choose_open_file(
        const std::string& title, const std::vector<FileFilter>& filters) = 0;

    // The same chooser opening in initial_folder (an empty path: wherever the platform likes).
    // Prompts that show no real chooser may ignore the folder, as this default does.
    virtual std::optional<std::filesystem::path> choose_open_file_in(
        const std::string& title,
        const std::vector<FileFilter>& filters,
        const std::filesystem::path& initial_folder)
    {
        (void)initial_folder;
        return choose_open_file(title, filters);
    }

    // Folder chooser opening in initial_folder. Empty on cancel.
    virtual std::optional<std::filesystem::path> choose_folder(
        const std::string& title, const std::filesystem::path& initial_folder) = 0;

    // Save-file chooser opening at `suggested` (a folder and a file name); the chooser itself
    // asks before an existing file is replaced. Empty on cancel. Prompts that show no real
    // chooser answer cancel, as this default does.
    virtual std::optional<std::filesystem::path> choose_save_file(
        const std::string& title,
        const std::vector<FileFilter>& filters,
        const std::filesystem::path& suggested)
    {
        (void)title;
        (void)filters;
        (void)suggested;
        return std::nullopt;
    }

    // Message boxes with one button.
    virtual void show_info(const std::string& title, const std::string& text) = 0;
    virtual void show_warning(const std::string& title, const std::string& text) = 0;
    virtual void show_error(const std::string& title, const std::string& text) = 0;

    // An information box with a second, smaller text below the main one and, unless
    // action_text is empty, a button with that text beside OK. True when that button closed
    // the box. Prompts that cannot offer the button show a plain information box with the main
    // text, as this default does, and answer false.
    virtual bool show_info_with_action(const std::string& title,
                                       const std::string& text,
                                       const std::string& informative_text,
                                       const std::string& action_text)
    {
        (void)informative_text;
        (void)action_text;
        show_info(title, text);
        return false;
    }

    // An OK/Cancel question whose OK button says what it does ("Export Anyway"): true when
    // that button closed the box. Prompts that cannot name the button ask ask_ok_cancel, as
    // this default does.
    virtual bool ask_to_proceed(const std::string& title,
                                const std::string& text,
                                const std::string& proceed_text)
    {
        (void)proceed_text;
        return ask_ok_cancel(title, text);
    }

    // Questions: true for Yes / OK, false for No / Cancel (and for closing the box).
    virtual bool ask_yes_no(const std::string& title, const std::string& text) = 0;
    virtual bool ask_ok_cancel(const std::string& title, const std::string& text) = 0;
};

// Prompts lent by their owner for the life of this object: every question goes to them. A
// holder that owns its prompts (a window making its own) can hold lent ones the same way, so it
// never has to remember which of the two it holds. A wrapper that changes a few questions
// derives from it and overrides only those.
class LentPrompts : public Prompts
{
public:
    explicit LentPrompts(Prompts& owner)
        : owner_(owner)
    {}

    std::optional<std::filesystem::path> choose_open_file(
        const std::string& title, const std::vector<FileFilter>& filters) override
    {
        return owner_.choose_open_file(title, filters);
    }
    std::optional<std::filesystem::path> choose_open_file_in(
        const std::string& title,
        const std::vector<FileFilter>& filters,
        const std::filesystem::path& initial_folder) override
    {
        return owner_.choose_open_file_in(title, filters, initial_folder);
    }
    std::optional<std::filesystem::path> choose_folder(
        const std::string& title, const std::filesystem::path& initial_folder) override
    {
        return owner_.choose_folder(title, initial_folder);
    }
    std::optional<std::filesystem::path> choose_save_file(
        const std::string& title,
        const std::vector<FileFilter>& filters,
        const std::filesystem::path& suggested) override
    {
        return owner_.choose_save_file(title, filters, suggested);
    }
    void show_info(const std::string& title, const std::string& text) override
    {
        owner_.show_info(title, text);
    }
    void show_warning(const std::string& title, const std::string& text) override
    {
        owner_.show_warning(title, text);
    }
    void show_error(const std::string& title, const std::string& text) override
    {
        owner_.show_error(title, text);
    }
    bool show_info_with_action(const std::string& title,
                               const std::string& text,
                               const std::string& informative_text,
                               const std::string& action_text) override
    {
        return owner_.show_info_with_action(title, text, informative_text, action_text);
    }
    bool ask_to_proceed(const std::string& title,
                        const std::string& text,
                        const std::string& proceed_text) override
    {
        return owner_.ask_to_proceed(title, text, proceed_text);
    }
    bool ask_yes_no(const std::string& title, const std::string& text) override
    {
        return owner_.ask_yes_no(title, text);
    }
    bool ask_ok_cancel(const std::string& title, const std::string& text) override
    {
        return owner_.ask_ok_cancel(title, text);
    }

private:
    Prompts& owner_;
};

} // namespace platewise
