// app/menu_bar.h: the main window's menu bar and the application's keyboard shortcuts.
// Two layouts: macOS (application menu, File and Help menus, Command-key shortcuts) and the one
// of every other desktop ("Platewise", "File" and "Help" menus with mnemonics, Ctrl-key
// shortcuts and F1 for the manual). The layout is passed in, so tests
// build both on any machine. The menus hold no state: every entry runs one of the commands.
#pragma once
#include <functional>

class QMainWindow;

namespace platewise::app {

enum class MenuPlatform
{
    mac,
    other,
};

// The layout for the operating system the program runs on.
MenuPlatform current_menu_platform();

// What the entries and shortcuts run. An empty command makes its entry do nothing.
struct MenuCommands
{
    std::function<void()> show_about;
    std::function<void()> show_preferences;
    std::function<void()> select_source_file;
    std::function<void()> select_excel_file;
    std::function<void()> process_source;
    std::function<void()> pull_list; // "Pull List…"
    std::function<void()> compare_with_earlier_cut;
    std::function<void()> open_documentation;
    std::function<void()> install_resolve_scripts;
    std::function<void()> open_bug_report;
    std::function<void()> quit;
};

// Builds the menu bar of `window` once; call it after the window's title is set (the macOS
// About entry shows it). On macOS, Command+Q, Command+comma and Command+E act in every
// window of the application (also in a modal Preferences or About window), Command+1/Meta+1
// and Command+2/Meta+2 only while the main window has the focus; each key press runs its
// command once. Elsewhere Ctrl+Q, Ctrl+comma, Ctrl+E and F1 act in every window, Ctrl+1 and
// Ctrl+2 in the main window.
void setup_menu_bar(QMainWindow& window, MenuPlatform platform, const MenuCommands& commands);

} // namespace platewise::app
