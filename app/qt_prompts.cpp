#include "app/qt_prompts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace platewise::app {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

std::filesystem::path to_path(const QString& text)
{
    return std::filesystem::path(text.toStdString());
}

} // namespace

std::optional<std::filesystem::path> QtPrompts::choose_open_file(
    const std::string& title, const std::vector<FileFilter>& filters)
{
    QStringList names;
    for (const FileFilter& filter : filters) {
        names << q(filter.name + " (" + filter.patterns + ")");
    }
    const QString chosen = QFileDialog::getOpenFileName(parent_, q(title), QString(),
                                                        names.join(QStringLiteral(";;")));
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return to_path(chosen);
}

std::optional<std::filesystem::path> QtPrompts::choose_folder(
    const std::string& title, const std::filesystem::path& initial_folder)
{
    const QString chosen =
        QFileDialog::getExistingDirectory(parent_, q(title), q(initial_folder.string()));
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return to_path(chosen);
}

void QtPrompts::show_info(const std::string& title, const std::string& text)
{
    QMessageBox::information(parent_, q(title), q(text));
}

void QtPrompts::show_warning(const std::string& title, const std::string& text)
{
    QMessageBox::warning(parent_, q(title), q(text));
}

void QtPrompts::show_error(const std::string& title, const std::string& text)
{
    QMessageBox::critical(parent_, q(title), q(text));
}

bool QtPrompts::ask_yes_no(const std::string& title, const std::string& text)
{
    return QMessageBox::question(parent_, q(title), q(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

bool QtPrompts::ask_ok_cancel(const std::string& title, const std::string& text)
{
    return QMessageBox::question(parent_, q(title), q(text), QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok) == QMessageBox::Ok;
}

} // namespace platewise::app
