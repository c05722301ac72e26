// app/qt_prompts.h: Prompts shown as modal Qt message boxes and file dialogs owned by a parent
// window. The only place that uses QMessageBox and QFileDialog.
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
    std::optional<std::filesystem::path> choose_folder(
        const std::string& title, const std::filesystem::path& initial_folder) override;
    void show_info(const std::string& title, const std::string& text) override;
    void show_warning(const std::string& title, const std::string& text) override;
    void show_error(const std::string& title, const std::string& text) override;
    bool ask_yes_no(const std::string& title, const std::string& text) override;
    bool ask_ok_cancel(const std::string& title, const std::string& text) override;

private:
    QWidget* parent_;
};

} // namespace platewise::app
