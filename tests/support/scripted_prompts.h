// tests/support/scripted_prompts.h: a Prompts that is handed its answers in order and records
// every question. A question nobody scripted, or one of another kind than the next scripted
// answer, fails the test (and is answered with cancel / no so the flow still ends).
#pragma once
#include "core/prompts.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platewise::testing {

enum class PromptKind
{
    open_file,
    save_file,
    folder,
    info,
    warning,
    error,
    yes_no,
    ok_cancel,
};

const char* to_string(PromptKind kind);

// One recorded question or message.
struct PromptRecord
{
    PromptKind kind;
    std::string title;
    std::string text;                  // message text; empty for choosers
    std::vector<FileFilter> filters;   // open_file only
    std::filesystem::path initial_dir; // folder, and open_file when it was given one; the
                                       // suggested path of save_file
    std::string informative_text;      // info with an action only
    std::string action_text;           // info with an action, and the proceed button's text
};

class ScriptedPrompts : public Prompts
{
public:
    // Scripted answers, consumed in order.
    void expect_open_file(std::optional<std::filesystem::path> answer);
    void expect_folder(std::optional<std::filesystem::path> answer);
    void expect_save_file(std::optional<std::filesystem::path> answer);
    void expect_message(PromptKind kind); // info, warning or error: just acknowledged
    void expect_question(PromptKind kind, bool answer);
    // An information box that offers a button besides OK: `press` says which closes it. A
    // plain expect_message(PromptKind::info) answers it with OK.
    void expect_info_action(bool press);

    const std::vector<PromptRecord>& records() const { return records_; }
    std::size_t pending_answers() const { return answers_.size(); }
    void clear_records() { records_.clear(); }

    std::optional<std::filesystem::path> choose_open_file(
        const std::string& title, const std::vector<FileFilter>& filters) override;
    std::optional<std::filesystem::path> choose_open_file_in(
        const std::string& title,
        const std::vector<FileFilter>& filters,
        const std::filesystem::path& initial_folder) override;
    std::optional<std::filesystem::path> choose_save_file(
        const std::string& title,
        const std::vector<FileFilter>& filters,
        const std::filesystem::path& suggested) override;
    std::optional<std::filesystem::path> choose_folder(
        const std::string& title, const std::filesystem::path& initial_folder) override;
    bool show_info_with_action(const std::string& title,
                               const std::string& text,
                               const std::string& informative_text,
                               const std::string& action_text) override;
    void show_info(const std::string& title, const std::string& text) override;
    void show_warning(const std::string& title, const std::string& text) override;
    void show_error(const std::string& title, const std::string& text) override;
    // Answered like ask_ok_cancel (an ok_cancel answer), with the button's text recorded.
    bool ask_to_proceed(const std::string& title,
                        const std::string& text,
                        const std::string& proceed_text) override;
    bool ask_yes_no(const std::string& title, const std::string& text) override;
    bool ask_ok_cancel(const std::string& title, const std::string& text) override;

private:
    struct Answer
    {
        PromptKind kind;
        std::optional<std::filesystem::path> path;
        bool yes = false;
    };
    std::optional<Answer> next_answer(PromptKind kind, const PromptRecord& record);

    std::deque<Answer> answers_;
    std::vector<PromptRecord> records_;
};

} // namespace platewise::testing
