// app/qt_prompts.h: Prompts shown as modal Qt message boxes and file dialogs owned by a parent
// window. The only place that uses QMessageBox and QFileDialog. While one of them is open the
// mouse pointer is the ordinary arrow, also in the middle of a long operation that shows the
// wait cursor.
#pragma once
#include "core/prompts.h"

class QWidget;

namespace platewise::app {

class QtPrompts : public Prompts
{
public:
    // `parent` owns every box and chooser; it must outlive this object.
    explicit QtPrompts(QWidget* parent)
        : parent_(parent)
    {}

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
    void show_info(const std::string& title, const std::string& text) override;
    void show_warning(const std::string& title, const std::string& text) override;
    void show_error(const std::string& title, const std::string& text) override;
    bool show_info_with_action(const std::string& title,
                               const std::string& text,
                               const std::string& informative_text,
                               const std::string& action_text) override;
    bool ask_to_proceed(const std::string& title,
                        const std::string& text,
                        const std::string& proceed_text) override;
    bool ask_yes_no(const std::string& title, const std::string& text) override;
    bool ask_ok_cancel(const std::string& title, const std::string& text) override;

private:
    QWidget* parent_;
};

} // namespace platewise::app
