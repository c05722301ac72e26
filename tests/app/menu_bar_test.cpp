/*
 * Checks the menu bar that setup_menu_bar builds on a QMainWindow for the mac and other layouts:
 * its menus and entries, roles, shortcuts with their contexts, and mnemonics, and that each entry
 * and key runs its command. The fixture fills MenuCommands with closures that count calls by name
 * in runs. A test clears runs, triggers an entry or presses a key, and compares runs with a map
 * holding only the expected command. menus() and entry() read the built bar back through shown(),
 * so both layouts compare by the same visible texts. The key tests show the window and wait until
 * it is active before pressing keys.
 */
#include "app/menu_bar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <map>
#include <string>
#include <vector>

namespace platewise::app {
namespace {

// This is how menus() records a separator, so an expected menu lists separators by position.
constexpr const char* separator = "---";

// A menu text as shown: without the "&" that marks its keyboard mnemonic.
std::string shown(const QString& text)
{
    // The copy is needed because remove changes the string in place and text is const. Every "&"
    // is dropped, so "E&xit" gives "Exit".
    return QString(text).remove(QLatin1Char('&')).toStdString();
}

struct Menu
{
    std::string title;
    std::vector<std::string> entries; // separators as "---"
};

// Together with PrintTo, this lets EXPECT_EQ compare vectors of Menu and print both sides on
// failure. gtest finds PrintTo because it sits in Menu's namespace.
bool operator==(const Menu& a, const Menu& b)
{
    return a.title == b.title && a.entries == b.entries;
}

void PrintTo(const Menu& menu, std::ostream* out)
{
    *out << menu.title << " {";
    for (const std::string& entry : menu.entries) {
        *out << " \"" << entry << "\"";
    }
    *out << " }";
}

// A main window whose commands count how often each one ran.
class MenuBarTest : public ::testing::Test
{
protected:
    // The title is set first because the test at 564 shows that the mac About entry takes the
    // window title.
    MenuBarTest() { window.setWindowTitle("Platewise"); }

    void build(MenuPlatform platform)
    {
        // name is a string literal, so the pointer stays valid for the closure. runs[name] inserts
        // 0 on the first run and then counts up.
        auto counter = [this](const char* name) { return [this, name] { ++runs[name]; }; };
        MenuCommands commands;
        commands.show_about = counter("show_about");
        commands.show_preferences = counter("show_preferences");
        commands.select_source_file = counter("select_source_file");
        commands.select_excel_file = counter("select_excel_file");
        commands.compare_with_earlier_cut = counter("compare_with_earlier_cut");
        commands.process_source = counter("process_source");
        commands.pull_list = counter("pull_list");
        commands.open_documentation = counter("open_documentation");
        commands.install_resolve_scripts = counter("install_resolve_scripts");
        commands.open_bug_report = counter("open_bug_report");
        commands.quit = counter("quit");
        // build may run more than once in a test, and a later call replaces the earlier menu bar.
        setup_menu_bar(window, platform, commands);
    }

    std::vector<Menu> menus() const
    {
        std::vector<Menu> result;
        for (QAction* top : window.menuBar()->actions()) {
            Menu menu{shown(top->text()), {}};
            // Each top-level action is taken to carry a menu. menu() is used without a null check.
            for (QAction* entry : top->menu()->actions()) {
                menu.entries.push_back(entry->isSeparator() ? separator : shown(entry->text()));
            }
            result.push_back(menu);
        }
        return result;
    }

    // This returns the first entry, across all menus, whose shown text matches. On a miss,
    // ADD_FAILURE records the failure and returns nullptr, so callers ASSERT_NE before using the
    // result.
    QAction* entry(const std::string& text) const
    {
        for (QAction* top : window.menuBar()->actions()) {
            for (QAction* action : top->menu()->actions()) {
                if (shown(action->text()) == text) {
                    return action;
                }
            }
        }
        ADD_FAILURE() << "no entry \"" << text << "\"";
        return nullptr;
    }

    void show_main_window()
    {
        window.resize(650, 820);
        window.show();
        // The keys are only pressed once the window is active, and an ASSERT here stops only this
        // helper; the test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QMainWindow window;
    // The map counts runs per command name. Tests clear it before each action, so a map with a
    // single entry of 1 means that exactly one command ran once.
    std::map<std::string, int> runs;
};

// Key presses of both layouts, with what each runs on macOS.
struct KeyCase
{
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* mac_command; // in the main window
    bool application_wide;   // also in another window of the application
};
// Qt maps the Command key to ControlModifier on macOS and the Control key to MetaModifier. So
// "Meta+1" is the physical Control+1, which the mac layout binds as a second import key.
const KeyCase key_cases[] = {
    {"Command+Q", Qt::Key_Q, Qt::ControlModifier, "quit", true},
    {"Command+comma", Qt::Key_Comma, Qt::ControlModifier, "show_preferences", true},
    {"Command+E", Qt::Key_E, Qt::ControlModifier, "process_source", true},
    {"Command+1", Qt::Key_1, Qt::ControlModifier, "select_source_file", false},
    {"Meta+1", Qt::Key_1, Qt::MetaModifier, "select_source_file", false},
    {"Command+2", Qt::Key_2, Qt::ControlModifier, "select_excel_file", false},
    {"Meta+2", Qt::Key_2, Qt::MetaModifier, "select_excel_file", false},
};

TEST_F(MenuBarTest, MacLayoutHasTheApplicationFileAndHelpMenus)
{
    build(MenuPlatform::mac);
    const std::vector<Menu> expected = {
        // the native application menu takes these over; Quit is bound to its own Quit entry
        {"Platewise",
         {"About Platewise", separator, "Preferences...", separator, "Quit Platewise"}},
        {"File",
         {"Import EDL/AAF/SubCap...", "Import Tracking List...", "Compare with Earlier Cut\u2026",
          separator, "Export Files...", "Pull List\u2026"}},
        {"Help", {"Documentation...", "Install Resolve Scripts...", "Report a Bug"}},
    };
    EXPECT_EQ(menus(), expected);

    // The tests expect no menu to allow tear-off and every entry to be enabled as soon as the bar
    // is built.
    for (QAction* top : window.menuBar()->actions()) {
        EXPECT_FALSE(top->menu()->isTearOffEnabled()) << top->text().toStdString();
        for (QAction* action : top->menu()->actions()) {
            EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
        }
    }
}

TEST_F(MenuBarTest, MacEntriesCarryRolesAndShortcuts)
{
    build(MenuPlatform::mac);
    struct Case
    {
        const char* entry;
        QAction::MenuRole role;
        QList<QKeySequence> keys; // the first is the accelerator text the menu shows
        Qt::ShortcutContext context;
    };
    // Preferences, Quit and Export act application-wide, while the imports stay bound to the main
    // window. This matches application_wide in key_cases.
    const Case cases[] = {
        {"About Platewise", QAction::AboutRole, {}, Qt::WindowShortcut},
        {"Preferences...",
         QAction::PreferencesRole,
         {QKeySequence("Ctrl+,")},
         Qt::ApplicationShortcut},
        {"Quit Platewise", QAction::QuitRole, {QKeySequence("Ctrl+Q")}, Qt::ApplicationShortcut},
        {"Import EDL/AAF/SubCap...",
         QAction::NoRole,
         {QKeySequence("Ctrl+1"), QKeySequence("Meta+1")},
         Qt::WindowShortcut},
        {"Import Tracking List...",
         QAction::NoRole,
         {QKeySequence("Ctrl+2"), QKeySequence("Meta+2")},
         Qt::WindowShortcut},
        {"Export Files...", QAction::NoRole, {QKeySequence("Ctrl+E")}, Qt::ApplicationShortcut},
        {"Documentation...", QAction::NoRole, {}, Qt::WindowShortcut},
        {"Install Resolve Scripts...", QAction::NoRole, {}, Qt::WindowShortcut},
        {"Report a Bug", QAction::NoRole, {}, Qt::WindowShortcut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        QAction* action = entry(c.entry);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->menuRole(), c.role);
        // The order of the list matters, because the first key is the one the menu shows.
        EXPECT_EQ(action->shortcuts(), c.keys);
        // The context is only checked where there is a key, because an entry without a shortcut
        // has no context that matters.
        if (!c.keys.isEmpty()) {
            EXPECT_EQ(action->shortcutContext(), c.context);
        }
    }
}

TEST_F(MenuBarTest, MacAboutEntryShowsTheWindowTitle)
{
    // The title is read when the bar is built, so it is set before build.
    window.setWindowTitle("Platewise Beta");
    build(MenuPlatform::mac);
    EXPECT_EQ(menus().front().entries.front(), "About Platewise Beta");
}

TEST_F(MenuBarTest, OtherLayoutHasTheDesktopsMenusAndShortcuts)
{
    window.setWindowTitle("Platewise Beta"); // the About text stays fixed here
    build(MenuPlatform::other);
    const std::vector<Menu> expected = {
        {"Platewise", {"About Platewise", separator, "Preferences...", separator, "Exit"}},
        {"File",
         {"Import EDL/AAF/SubCap...", "Import Tracking List...", "Compare with Earlier Cut\u2026",
          separator, "Export Files...", "Pull List\u2026"}},
        {"Help", {"Platewise Help", "Report a Bug"}},
    };
    EXPECT_EQ(menus(), expected);
    // The menus show the keys, so a person finds them there.
    const std::map<std::string, std::string> shown_keys = {
        {"Preferences...", "Ctrl+,"},           {"Exit", "Ctrl+Q"},
        {"Import EDL/AAF/SubCap...", "Ctrl+1"}, {"Import Tracking List...", "Ctrl+2"},
        {"Export Files...", "Ctrl+E"},          {"Platewise Help", "F1"},
    };
    // Every non-separator entry is checked. An entry missing from shown_keys must have no
    // shortcut, which gives the empty string.
    for (QAction* top : window.menuBar()->actions()) {
        for (QAction* action : top->menu()->actions()) {
            if (action->isSeparator()) {
                continue;
            }
            const auto at = shown_keys.find(shown(action->text()));
            // shortcut() is the first key only, and toString() gives the portable text, such as
            // "Ctrl+,".
            EXPECT_EQ(action->shortcut().toString().toStdString(),
                      at == shown_keys.end() ? "" : at->second)
                << shown(action->text());
        }
    }
}

// Alt and the marked letter open a menu; inside it the entry's letter runs it. macOS has no
// mnemonics.
TEST_F(MenuBarTest, OtherLayoutHasMnemonicsOnEveryMenuAndEntry)
{
    build(MenuPlatform::other);
    std::vector<std::string> texts;
    for (QAction* top : window.menuBar()->actions()) {
        texts.push_back(top->text().toStdString());
        for (QAction* action : top->menu()->actions()) {
            if (!action->isSeparator()) {
                texts.push_back(action->text().toStdString());
            }
        }
    }
    const std::vector<std::string> expected = {"&Platewise",
                                               "&About Platewise",
                                               "&Preferences...",
                                               "E&xit",
                                               "&File",
                                               "Import &EDL/AAF/SubCap...",
                                               "Import &Tracking List...",
                                               "&Compare with Earlier Cut\u2026",
                                               "E&xport Files...",
                                               "&Pull List\u2026",
                                               "&Help",
                                               "Platewise &Help",
                                               "&Report a Bug"};
    EXPECT_EQ(texts, expected);

    // This rebuild replaces the other layout's bar, and only the top-level titles are checked for
    // "&".
    build(MenuPlatform::mac);
    for (QAction* top : window.menuBar()->actions()) {
        EXPECT_FALSE(top->text().contains('&')) << top->text().toStdString();
    }
}

TEST_F(MenuBarTest, EveryEntryRunsItsCommandOnce)
{
    struct Case
    {
        MenuPlatform platform;
        const char* entry;
        const char* command;
    };
    const Case cases[] = {
        {MenuPlatform::mac, "About Platewise", "show_about"},
        {MenuPlatform::mac, "Preferences...", "show_preferences"},
        {MenuPlatform::mac, "Quit Platewise", "quit"},
        {MenuPlatform::mac, "Import EDL/AAF/SubCap...", "select_source_file"},
        {MenuPlatform::mac, "Import Tracking List...", "select_excel_file"},
        {MenuPlatform::mac, "Compare with Earlier Cut\u2026", "compare_with_earlier_cut"},
        {MenuPlatform::mac, "Export Files...", "process_source"},
        {MenuPlatform::mac, "Pull List\u2026", "pull_list"},
        {MenuPlatform::mac, "Documentation...", "open_documentation"},
        {MenuPlatform::mac, "Install Resolve Scripts...", "install_resolve_scripts"},
        {MenuPlatform::mac, "Report a Bug", "open_bug_report"},
        {MenuPlatform::other, "About Platewise", "show_about"},
        {MenuPlatform::other, "Preferences...", "show_preferences"},
        {MenuPlatform::other, "Exit", "quit"},
        {MenuPlatform::other, "Import EDL/AAF/SubCap...", "select_source_file"},
        {MenuPlatform::other, "Import Tracking List...", "select_excel_file"},
        {MenuPlatform::other, "Compare with Earlier Cut\u2026", "compare_with_earlier_cut"},
        {MenuPlatform::other, "Export Files...", "process_source"},
        {MenuPlatform::other, "Pull List\u2026", "pull_list"},
        {MenuPlatform::other, "Platewise Help", "open_documentation"},
        {MenuPlatform::other, "Report a Bug", "open_bug_report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.platform == MenuPlatform::mac ? "mac " : "other ") + c.entry);
        runs.clear();
        // Each case rebuilds and clears runs, so no count carries over from the previous case or
        // platform.
        build(c.platform); // replaces the previous case's menu bar
        QAction* action = entry(c.entry);
        ASSERT_NE(action, nullptr);
        // trigger() runs the action directly without a shown window, so this checks only which
        // command each entry is wired to.
        action->trigger();
        EXPECT_EQ(runs, (std::map<std::string, int>{{c.command, 1}}));
    }
}

TEST_F(MenuBarTest, MacKeysInTheMainWindowRunTheirCommandOnce)
{
    build(MenuPlatform::mac);
    show_main_window();
    for (const KeyCase& c : key_cases) {
        SCOPED_TRACE(c.name);
        runs.clear();
        QTest::keyClick(&window, c.key, c.modifiers);
        EXPECT_EQ(runs, (std::map<std::string, int>{{c.mac_command, 1}}));
    }
}

TEST_F(MenuBarTest, MacKeysInAnotherWindowRunOnlyApplicationWideCommands)
{
    build(MenuPlatform::mac);
    show_main_window();

    // Like the Preferences window: transient for the main window and modal.
    QWidget other(&window, Qt::Window);
    other.setWindowModality(Qt::ApplicationModal);
    other.resize(520, 340);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    for (const KeyCase& c : key_cases) {
        SCOPED_TRACE(c.name);
        runs.clear();
        QTest::keyClick(&other, c.key, c.modifiers);
        // Only application-wide keys run here. A key bound to the main window does nothing while
        // another window is active.
        const std::map<std::string, int> expected =
            c.application_wide ? std::map<std::string, int>{{c.mac_command, 1}}
                               : std::map<std::string, int>{};
        EXPECT_EQ(runs, expected);
    }
}

// Linux and Windows keys: Ctrl where macOS has Command, F1 for the manual; the Meta keys of
// macOS run nothing here.
TEST_F(MenuBarTest, OtherLayoutKeysRunTheirCommandOnceWhereTheyAct)
{
    const struct
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* command; // nullptr: nothing
        bool application_wide;
    } cases[] = {
        {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier, "quit", true},
        {"Ctrl+comma", Qt::Key_Comma, Qt::ControlModifier, "show_preferences", true},
        {"Ctrl+E", Qt::Key_E, Qt::ControlModifier, "process_source", true},
        {"F1", Qt::Key_F1, Qt::NoModifier, "open_documentation", true},
        {"Ctrl+1", Qt::Key_1, Qt::ControlModifier, "select_source_file", false},
        {"Ctrl+2", Qt::Key_2, Qt::ControlModifier, "select_excel_file", false},
        {"Meta+1", Qt::Key_1, Qt::MetaModifier, nullptr, false},
    };
    build(MenuPlatform::other);
    show_main_window();
    // This window is only shown halfway through each case.
    QWidget other(&window, Qt::Window);
    other.setWindowModality(Qt::ApplicationModal);
    other.resize(520, 340);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left the other window shown and active, so each case first hides it
        // and waits until the main window is active again.
        other.hide();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        runs.clear();
        QTest::keyClick(&window, c.key, c.modifiers);
        const std::map<std::string, int> nothing;
        const std::map<std::string, int> once =
            c.command != nullptr ? std::map<std::string, int>{{c.command, 1}} : nothing;
        EXPECT_EQ(runs, once);

        other.show(); // like the Preferences window
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        runs.clear();
        QTest::keyClick(&other, c.key, c.modifiers);
        // In the second window only application-wide keys run their command, and the rest run
        // nothing.
        EXPECT_EQ(runs, c.application_wide ? once : nothing);
    }
}

} // namespace
} // namespace platewise::app
