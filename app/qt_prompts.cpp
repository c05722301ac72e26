#include "app/qt_prompts.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

#include <algorithm>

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

// The arrow pointer while a box or chooser waits for the user, when an operation around it set
// the wait cursor; the operation's cursor returns with the box's answer.
class NormalCursor
{
public:
    NormalCursor()
        : active_(QGuiApplication::overrideCursor() != nullptr)
    {
        if (active_) {
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        }
    }
    ~NormalCursor()
    {
        if (active_) {
            QGuiApplication::restoreOverrideCursor();
        }
    }
    NormalCursor(const NormalCursor&) = delete;
    NormalCursor& operator=(const NormalCursor&) = delete;

private:
    bool active_;
};

// A message box is as narrow as its longest unbreakable word, and a line may break after any "/",
// so a folder given as the informative text would be split over lines ("/tmp/exports/" above
// "reel1"). Its label is widened to hold each line whole, up to half the screen's width; a path
// longer than that still wraps rather than widening the box past the screen.
void keep_informative_lines_whole(QMessageBox& box)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    if (label == nullptr) {
        return;
    }
    // The width the label asks for when it does not wrap: every line whole, with its indent.
    label->setWordWrap(false);
    const int unwrapped = label->sizeHint().width();
    label->setWordWrap(true);
    const QScreen* screen =
        box.screen() != nullptr ? box.screen() : QGuiApplication::primaryScreen();
    const int limit = screen != nullptr ? screen->availableGeometry().width() / 2 : 500;
    label->setMinimumWidth(std::min(unwrapped, limit));
}

} // namespace

std::optional<std::filesystem::path> QtPrompts::choose_open_file(
    const std::string& title, const std::vector<FileFilter>& filters)
{
    return choose_open_file_in(title, filters, {});
}

std::optional<std::filesystem::path> QtPrompts::choose_open_file_in(
    const std::string& title,
    const std::vector<FileFilter>& filters,
    const std::filesystem::path& initial_folder)
{
    const NormalCursor arrow;
    QStringList names;
    for (const FileFilter& filter : filters) {
        names << q(filter.name + " (" + filter.patterns + ")");
    }
    const QString chosen = QFileDialog::getOpenFileName(
        parent_, q(title), q(initial_folder.string()), names.join(QStringLiteral(";;")));
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return to_path(chosen);
}

std::optional<std::filesystem::path> QtPrompts::choose_save_file(
    const std::string& title,
    const std::vector<FileFilter>& filters,
    const std::filesystem::path& suggested)
{
    const NormalCursor arrow;
    QStringList names;
    for (const FileFilter& filter : filters) {
        names << q(filter.name + " (" + filter.patterns + ")");
    }
    const QString chosen = QFileDialog::getSaveFileName(parent_, q(title), q(suggested.string()),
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
    const NormalCursor arrow;
    QMessageBox::information(parent_, q(title), q(text));
}

void QtPrompts::show_warning(const std::string& title, const std::string& text)
{
    const NormalCursor arrow;
    QMessageBox::warning(parent_, q(title), q(text));
}

void QtPrompts::show_error(const std::string& title, const std::string& text)
{
    const NormalCursor arrow;
    QMessageBox::critical(parent_, q(title), q(text));
}

bool QtPrompts::show_info_with_action(const std::string& title,
                                      const std::string& text,
                                      const std::string& informative_text,
                                      const std::string& action_text)
{
    const NormalCursor arrow;
    QMessageBox box(QMessageBox::Information, q(title), q(text), QMessageBox::Ok, parent_);
    box.setInformativeText(q(informative_text));
    QPushButton* action = nullptr;
    if (!action_text.empty()) {
        action = box.addButton(q(action_text), QMessageBox::ActionRole);
    }
    box.setDefaultButton(QMessageBox::Ok);
    keep_informative_lines_whole(box);
    box.exec();
    return action != nullptr && box.clickedButton() == action;
}

bool QtPrompts::ask_to_proceed(const std::string& title,
                               const std::string& text,
                               const std::string& proceed_text)
{
    const NormalCursor arrow;
    QMessageBox box(QMessageBox::Warning, q(title), q(text), QMessageBox::NoButton, parent_);
    // Alt and the first letter press it; Return and Escape keep to Cancel, the safe answer.
    QPushButton* proceed =
        box.addButton(QStringLiteral("&") + q(proceed_text), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == proceed;
}

bool QtPrompts::ask_yes_no(const std::string& title, const std::string& text)
{
    const NormalCursor arrow;
    return QMessageBox::question(parent_, q(title), q(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

bool QtPrompts::ask_ok_cancel(const std::string& title, const std::string& text)
{
    const NormalCursor arrow;
    return QMessageBox::question(parent_, q(title), q(text), QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok) == QMessageBox::Ok;
}

} // namespace platewise::app
