#include "app/menu_bar.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QOperatingSystemVersion>

#include <utility>

namespace platewise::app {

namespace {

constexpr const char* app_menu_title = "Platewise";
constexpr const char* fixed_about_text = "About Platewise";
constexpr const char* preferences_text = "Preferences...";
constexpr const char* quit_text = "Quit Platewise";
constexpr const char* exit_text = "Exit";
constexpr const char* file_menu_title = "File";
constexpr const char* import_source_text = "Import EDL/AAF/SubCap...";
constexpr const char* import_tracking_text = "Import Tracking List...";
constexpr const char* export_text = "Export Files...";
constexpr const char* compare_text = "Compare with Earlier Cut\u2026";
constexpr const char* pull_list_text = "Pull List\u2026";
constexpr const char* help_menu_title = "Help";
constexpr const char* documentation_text = "Documentation...";
constexpr const char* install_scripts_text = "Install Resolve Scripts...";
constexpr const char* bug_report_text = "Report a Bug";
constexpr const char* help_text = "Platewise Help";

QAction* add_entry(QMenu& menu,
                   const QString& text,
                   const std::function<void()>& command,
                   QAction::MenuRole role = QAction::NoRole)
{
    QAction* action = menu.addAction(text);
    // Every entry gets an explicit role: left to Qt's text heuristics, macOS would move any
    // entry whose text looks like "about", "settings" or "quit" into the application menu.
    action->setMenuRole(role);
    QObject::connect(action, &QAction::triggered, [command] {
        if (command) {
            command();
        }
    });
    return action;
}

void bind(QAction& action, QList<QKeySequence> keys, Qt::ShortcutContext context)
{
    action.setShortcuts(std::move(keys));
    action.setShortcutContext(context);
}

// An application-wide shortcut of a menu entry fires only where its action is reachable, and
// Qt does not reach the main window's menu bar while a modal window shadows it (on macOS it
// even disables the native menus then). Adding the application-wide actions to every other
// top-level window as it is shown keeps Command+Q, Command+comma and Command+E working in the
// Preferences and About windows. It is still one action per command, so one key press runs
// its command once.
class SharedShortcuts : public QObject
{
public:
    SharedShortcuts(QMainWindow& main_window, QList<QAction*> actions)
        : QObject(&main_window)
        , main_window_(main_window)
        , actions_(std::move(actions))
    {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (takes_shortcuts(*widget)) {
                widget->addActions(actions_); // adding an action twice keeps one
            }
        }
        return false;
    }

private:
    bool takes_shortcuts(const QWidget& widget) const
    {
        if (!widget.isWindow() || &widget == &main_window_) {
            return false;
        }
        const Qt::WindowType type = widget.windowType();
        if (type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet) {
            return false; // menus, drop-down lists, tool tips
        }
        // A message box or chooser waits for its answer; a shortcut there would start a
        // second modal flow on top of the first.
        return !widget.inherits("QMessageBox") && !widget.inherits("QFileDialog");
    }

    QMainWindow& main_window_;
    QList<QAction*> actions_;
};

// A text field claims the keys it edits with before any shortcut sees them: Ctrl+E moves a
// line edit's cursor to the line's end, so Export Files would be dead while the cursor is in a
// path field. The menus' keys are let through to their entries instead; the field keeps End,
// Home and the arrows for moving.
class FieldsLetMenuKeysPass : public QObject
{
public:
    FieldsLetMenuKeysPass(QMenuBar& bar)
        : QObject(&bar)
        , bar_(bar)
    {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !watched->inherits("QLineEdit")) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const QAction* action : bar_.findChildren<QAction*>()) {
            if (action->isEnabled() && action->shortcuts().contains(pressed)) {
                event->ignore(); // unclaimed: the shortcut runs
                return true;
            }
        }
        return false;
    }

private:
    QMenuBar& bar_;
};

void build_mac_menus(QMainWindow& window, QMenuBar& bar, const MenuCommands& commands)
{
    // The application menu. Qt moves the entries with these roles into the native menu that
    // bears the application's name and then hides this one, which holds nothing else.
    QMenu* app_menu = bar.addMenu(QString::fromUtf8(app_menu_title));
    add_entry(*app_menu, QStringLiteral("About ") + window.windowTitle(), commands.show_about,
              QAction::AboutRole);
    app_menu->addSeparator();
    QAction* preferences = add_entry(*app_menu, QString::fromUtf8(preferences_text),
                                     commands.show_preferences, QAction::PreferencesRole);
    app_menu->addSeparator();
    // Bound to the native Quit entry, so that it too ends the program at once.
    QAction* quit =
        add_entry(*app_menu, QString::fromUtf8(quit_text), commands.quit, QAction::QuitRole);

    QMenu* file_menu = bar.addMenu(QString::fromUtf8(file_menu_title));
    QAction* import_source =
        add_entry(*file_menu, QString::fromUtf8(import_source_text), commands.select_source_file);
    QAction* import_tracking =
        add_entry(*file_menu, QString::fromUtf8(import_tracking_text), commands.select_excel_file);
    add_entry(*file_menu, QString::fromUtf8(compare_text), commands.compare_with_earlier_cut);
    file_menu->addSeparator();
    QAction* export_files =
        add_entry(*file_menu, QString::fromUtf8(export_text), commands.process_source);
    add_entry(*file_menu, QString::fromUtf8(pull_list_text), commands.pull_list);

    QMenu* help_menu = bar.addMenu(QString::fromUtf8(help_menu_title));
    add_entry(*help_menu, QString::fromUtf8(documentation_text), commands.open_documentation);
    add_entry(*help_menu, QString::fromUtf8(install_scripts_text),
              commands.install_resolve_scripts);
    add_entry(*help_menu, QString::fromUtf8(bug_report_text), commands.open_bug_report);

    // Qt's Ctrl is the Command key on macOS and its Meta is the Control key, so these read
    // Command+... and Control+1 / Control+2 there. The first key of a list is the one the
    // menu shows.
    bind(*quit, {QKeySequence(Qt::CTRL | Qt::Key_Q)}, Qt::ApplicationShortcut);
    bind(*preferences, {QKeySequence(Qt::CTRL | Qt::Key_Comma)}, Qt::ApplicationShortcut);
    bind(*export_files, {QKeySequence(Qt::CTRL | Qt::Key_E)}, Qt::ApplicationShortcut);
    bind(*import_source, {QKeySequence(Qt::CTRL | Qt::Key_1), QKeySequence(Qt::META | Qt::Key_1)},
         Qt::WindowShortcut);
    bind(*import_tracking, {QKeySequence(Qt::CTRL | Qt::Key_2), QKeySequence(Qt::META | Qt::Key_2)},
         Qt::WindowShortcut);

    auto* shared = new SharedShortcuts(window, {quit, preferences, export_files});
    qApp->installEventFilter(shared); // removed again when the main window deletes it

    window.setFocus(Qt::OtherFocusReason);
}

// The keyboard mnemonic of a Linux or Windows menu: "&" before the letter that Alt opens it with
// (Alt+P the "Platewise" menu, Alt+H "Help"). The "&" is not shown; macOS has no mnemonics.
QString with_mnemonic(const char* text, char letter)
{
    QString result = QString::fromUtf8(text);
    const qsizetype at = result.indexOf(QLatin1Char(letter));
    if (at >= 0) {
        result.insert(at, QLatin1Char('&'));
    }
    return result;
}

void build_other_menus(QMainWindow& window, QMenuBar& bar, const MenuCommands& commands)
{
    // The About text does not follow the title here.
    QMenu* app_menu = bar.addMenu(with_mnemonic(app_menu_title, 'P'));
    add_entry(*app_menu, with_mnemonic(fixed_about_text, 'A'), commands.show_about);
    app_menu->addSeparator();
    QAction* preferences =
        add_entry(*app_menu, with_mnemonic(preferences_text, 'P'), commands.show_preferences);
    app_menu->addSeparator();
    QAction* quit = add_entry(*app_menu, with_mnemonic(exit_text, 'x'), commands.quit);

    // The same commands as the macOS File menu, so that every shortcut below is also listed
    // where a person looks for it.
    QMenu* file_menu = bar.addMenu(with_mnemonic(file_menu_title, 'F'));
    QAction* import_source =
        add_entry(*file_menu, with_mnemonic(import_source_text, 'E'), commands.select_source_file);
    QAction* import_tracking =
        add_entry(*file_menu, with_mnemonic(import_tracking_text, 'T'), commands.select_excel_file);
    add_entry(*file_menu, with_mnemonic(compare_text, 'C'), commands.compare_with_earlier_cut);
    file_menu->addSeparator();
    QAction* export_files =
        add_entry(*file_menu, with_mnemonic(export_text, 'x'), commands.process_source);
    add_entry(*file_menu, with_mnemonic(pull_list_text, 'P'), commands.pull_list);

    QMenu* help_menu = bar.addMenu(with_mnemonic(help_menu_title, 'H'));
    QAction* help =
        add_entry(*help_menu, with_mnemonic(help_text, 'H'), commands.open_documentation);
    add_entry(*help_menu, with_mnemonic(bug_report_text, 'R'), commands.open_bug_report);

    // The desktop's usual keys: Ctrl where macOS has Command, F1 for the manual.
    bind(*quit, {QKeySequence(Qt::CTRL | Qt::Key_Q)}, Qt::ApplicationShortcut);
    bind(*preferences, {QKeySequence(Qt::CTRL | Qt::Key_Comma)}, Qt::ApplicationShortcut);
    bind(*export_files, {QKeySequence(Qt::CTRL | Qt::Key_E)}, Qt::ApplicationShortcut);
    bind(*help, {QKeySequence(Qt::Key_F1)}, Qt::ApplicationShortcut);
    bind(*import_source, {QKeySequence(Qt::CTRL | Qt::Key_1)}, Qt::WindowShortcut);
    bind(*import_tracking, {QKeySequence(Qt::CTRL | Qt::Key_2)}, Qt::WindowShortcut);

    auto* shared = new SharedShortcuts(window, {quit, preferences, export_files, help});
    qApp->installEventFilter(shared); // removed again when the main window deletes it
}

} // namespace

MenuPlatform current_menu_platform()
{
    return QOperatingSystemVersion::currentType() == QOperatingSystemVersion::MacOS
               ? MenuPlatform::mac
               : MenuPlatform::other;
}

void setup_menu_bar(QMainWindow& window, MenuPlatform platform, const MenuCommands& commands)
{
    auto* bar = new QMenuBar(&window);
    if (platform == MenuPlatform::mac) {
        build_mac_menus(window, *bar, commands);
    } else {
        build_other_menus(window, *bar, commands);
    }
    // Removed again when the menu bar is deleted with the window.
    qApp->installEventFilter(new FieldsLetMenuKeysPass(*bar));
    window.setMenuBar(bar);
}

} // namespace platewise::app
