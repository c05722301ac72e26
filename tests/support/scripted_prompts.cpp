/*
 * A Prompts whose questions are answered from a queue filled by the expect_ calls and recorded in
 * the order asked. Every chooser, message and question funnels through next_answer, which records
 * the prompt, takes the front answer and checks its kind. Choosers return the scripted path,
 * questions return the scripted flag, and messages only consume an answer. When the queue is empty
 * or the kinds differ, the test gets a non-fatal failure and the caller sees no path or false, so
 * the flow under test still runs to its end.
 */
#include "tests/support/scripted_prompts.h"

#include <gtest/gtest.h>

namespace platewise::testing {

const char* to_string(PromptKind kind)
{
    switch (kind) {
    case PromptKind::open_file:
        return "open_file";
    case PromptKind::save_file:
        return "save_file";
    case PromptKind::folder:
        return "folder";
    case PromptKind::info:
        return "info";
    case PromptKind::warning:
        return "warning";
    case PromptKind::error:
        return "error";
    case PromptKind::yes_no:
        return "yes_no";
    case PromptKind::ok_cancel:
        return "ok_cancel";
    }
    // Reached only for a value outside the listed enumerators, since every one of them returns
    // above.
    return "?";
}

void ScriptedPrompts::expect_open_file(std::optional<std::filesystem::path> answer)
{
    // An Answer is {kind, path, yes}: choosers use the path and leave yes false.
    answers_.push_back({PromptKind::open_file, std::move(answer), false});
}

void ScriptedPrompts::expect_folder(std::optional<std::filesystem::path> answer)
{
    answers_.push_back({PromptKind::folder, std::move(answer), false});
}

void ScriptedPrompts::expect_save_file(std::optional<std::filesystem::path> answer)
{
    answers_.push_back({PromptKind::save_file, std::move(answer), false});
}

void ScriptedPrompts::expect_message(PromptKind kind)
{
    // Messages carry neither a path nor a flag; only their kind is checked.
    answers_.push_back({kind, std::nullopt, false});
}

void ScriptedPrompts::expect_info_action(bool press)
{
    // The press flag becomes yes, which show_info_with_action returns; a plain info answer has yes
    // false and so closes it with OK.
    answers_.push_back({PromptKind::info, std::nullopt, press});
}

void ScriptedPrompts::expect_question(PromptKind kind, bool answer)
{
    answers_.push_back({kind, std::nullopt, answer});
}

std::optional<ScriptedPrompts::Answer> ScriptedPrompts::next_answer(PromptKind kind,
                                                                    const PromptRecord& record)
{
    // Recorded before any check, so unscripted and mismatched prompts still show up in records().
    records_.push_back(record);
    if (answers_.empty()) {
        // ADD_FAILURE does not stop the test; the empty result makes choosers return no path and
        // questions return false.
        ADD_FAILURE() << "Unscripted " << to_string(kind) << " prompt: \"" << record.title
                      << "\": \"" << record.text << "\"";
        return std::nullopt;
    }
    // The front answer is popped even when its kind is wrong, so after one mismatch every later
    // prompt meets the next scripted answer.
    Answer answer = answers_.front();
    answers_.pop_front();
    if (answer.kind != kind) {
        ADD_FAILURE() << "Expected a " << to_string(answer.kind) << " prompt, got "
                      << to_string(kind) << " \"" << record.title << "\": \"" << record.text
                      << "\"";
        return std::nullopt;
    }
    return answer;
}

std::optional<std::filesystem::path> ScriptedPrompts::choose_open_file(
    const std::string& title, const std::vector<FileFilter>& filters)
{
    // The record's fields are kind, title, text, filters, initial_dir, informative_text and
    // action_text in that order; an open-file chooser has no text and no initial folder.
    const auto answer =
        next_answer(PromptKind::open_file, {PromptKind::open_file, title, {}, filters, {}, {}, {}});
    return answer ? answer->path : std::nullopt;
}

std::optional<std::filesystem::path> ScriptedPrompts::choose_open_file_in(
    const std::string& title,
    const std::vector<FileFilter>& filters,
    const std::filesystem::path& initial_folder)
{
    // The initial folder is kept in initial_dir, which is how a test tells this chooser from
    // choose_open_file.
    const auto answer = next_answer(
        PromptKind::open_file, {PromptKind::open_file, title, {}, filters, initial_folder, {}, {}});
    return answer ? answer->path : std::nullopt;
}

bool ScriptedPrompts::show_info_with_action(const std::string& title,
                                            const std::string& text,
                                            const std::string& informative_text,
                                            const std::string& action_text)
{
    const auto answer = next_answer(
        PromptKind::info, {PromptKind::info, title, text, {}, {}, informative_text, action_text});
    // False when the prompt was unscripted or mismatched, or when the script said not to press.
    return answer && answer->yes;
}

std::optional<std::filesystem::path> ScriptedPrompts::choose_save_file(
    const std::string& title,
    const std::vector<FileFilter>& filters,
    const std::filesystem::path& suggested)
{
    // The suggested path goes into initial_dir, as the header's field comment notes.
    const auto answer = next_answer(PromptKind::save_file,
                                    {PromptKind::save_file, title, {}, filters, suggested, {}, {}});
    return answer ? answer->path : std::nullopt;
}

std::optional<std::filesystem::path> ScriptedPrompts::choose_folder(
    const std::string& title, const std::filesystem::path& initial_folder)
{
    const auto answer = next_answer(PromptKind::folder,
                                    {PromptKind::folder, title, {}, {}, initial_folder, {}, {}});
    return answer ? answer->path : std::nullopt;
}

void ScriptedPrompts::show_info(const std::string& title, const std::string& text)
{
    // The result is dropped: a message only needs a scripted info answer to consume.
    next_answer(PromptKind::info, {PromptKind::info, title, text, {}, {}, {}, {}});
}

void ScriptedPrompts::show_warning(const std::string& title, const std::string& text)
{
    next_answer(PromptKind::warning, {PromptKind::warning, title, text, {}, {}, {}, {}});
}

void ScriptedPrompts::show_error(const std::string& title, const std::string& text)
{
    next_answer(PromptKind::error, {PromptKind::error, title, text, {}, {}, {}, {}});
}

bool ScriptedPrompts::ask_yes_no(const std::string& title, const std::string& text)
{
    const auto answer =
        next_answer(PromptKind::yes_no, {PromptKind::yes_no, title, text, {}, {}, {}, {}});
    return answer && answer->yes;
}

// Shares the ok_cancel kind with ask_ok_cancel, so a test tells the two apart only by the recorded
// action_text.
bool ScriptedPrompts::ask_to_proceed(const std::string& title,
                                     const std::string& text,
                                     const std::string& proceed_text)
{
    const auto answer = next_answer(PromptKind::ok_cancel,
                                    {PromptKind::ok_cancel, title, text, {}, {}, {}, proceed_text});
    return answer && answer->yes;
}

bool ScriptedPrompts::ask_ok_cancel(const std::string& title, const std::string& text)
{
    const auto answer =
        next_answer(PromptKind::ok_cancel, {PromptKind::ok_cancel, title, text, {}, {}, {}, {}});
    return answer && answer->yes;
}

} // namespace platewise::testing
