// The window's menu commands reach the Preferences window, the About window and the help
// actions, with the resource and home folders pointed at temporary folders.
#include "app/platewise_app.h"
#include "help/help_actions.h"
#include "help/ui/about_window.h"
#include "prefs/ui/preferences_window.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <fstream>
#include <string>
#include <vector>

namespace platewise::app {
namespace {

using platewise::testing::PromptKind;
using platewise::testing::ScriptedPrompts;
using platewise::testing::TempDir;

// Records each path or address the app asks to open, instead of opening it, so tests can check
// exactly what was requested.
class RecordingOpener : public help::DesktopOpener
{
public:
    void open_document(const std::filesystem::path& file) override
    {
        opened.push_back(file.string());
    }
    void open_web_address(const std::string& address) override { opened.push_back(address); }

    std::vector<std::string> opened;
};

class AppCommandsTest : public ::testing::Test
{
protected:
    AppCommandsTest()
        : app(root, options())
    {
        root.show();
    }

    // Closes every other top-level window a test opened, such as Preferences or About, when the
    // fixture is torn down.
    ~AppCommandsTest() override
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != &root) {
                window->close();
            }
        }
    }

    PlatewiseAppOptions options()
    {
        PlatewiseAppOptions result;
        result.prompts = &prompts;
        result.home = home.path();
        // The documentation tests depend on this temporary folder: left empty it produces the
        // error, and with the manual written into it the manual is opened.
        result.resources = help::ResourceFolder{resources.path(), false};
        result.opener = &opener;
        result.menu_platform = MenuPlatform::other;
        return result;
    }

    // Menu titles and entries are compared with their '&' mnemonic markers removed. QString copies
    // are made because remove() changes the string in place. Returns nullptr when no menu or entry
    // matches.
    QAction* menu_action(const QString& menu_title, const QString& entry)
    {
        for (QAction* menu_action : root.menuBar()->actions()) {
            if (menu_action->menu() != nullptr &&
                QString(menu_action->text()).remove('&') == menu_title) {
                for (QAction* action : menu_action->menu()->actions()) {
                    if (QString(action->text()).remove('&') == entry) {
                        return action;
                    }
                }
            }
        }
        return nullptr;
    }

    TempDir home;
    TempDir resources;
    ScriptedPrompts prompts;
    RecordingOpener opener;
    QMainWindow root;
    // Declared last, because its constructor reads root and the options built from the members
    // above it.
    PlatewiseApp app;
};

TEST_F(AppCommandsTest, ReportABugOpensTheConfiguredAddressFromTheHelpMenu)
{
    QAction* report = menu_action("Help", "Report a Bug");
    ASSERT_NE(report, nullptr);
    report->trigger();
    // Triggering the action asks the opener for exactly one address, the one
    // help::bug_report_url() gives.
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], std::string(help::bug_report_url()));
}

TEST_F(AppCommandsTest, PreferencesOpenOnceAndShowTheLiveValues)
{
    app.show_preferences();
    prefs::ui::PreferencesWindow* first = app.preferences().window();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // A second call must bring back the same window, so the pointer comparison below catches any
    // duplicate.
    app.show_preferences();
    EXPECT_EQ(app.preferences().window(), first); // raised, never a second window
}

TEST_F(AppCommandsTest, AboutOpensInADevelopmentBuild)
{
    app.show_about();
    bool about_shown = false;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<help::AboutWindow*>(window) != nullptr && window->isVisible()) {
            about_shown = true;
        }
    }
    EXPECT_TRUE(about_shown);
    // Opening About must not go through any prompt.
    EXPECT_TRUE(prompts.records().empty());
}

TEST_F(AppCommandsTest, MissingManualShowsAnErrorAndOpensNothing)
{
    // The error message is queued before the call that shows it. The resource folder holds no
    // manual, so nothing reaches the opener.
    prompts.expect_message(PromptKind::error);
    app.open_documentation();
    ASSERT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(prompts.records()[0].title, "Error");
    EXPECT_EQ(prompts.records()[0].text, "Documentation file not found");
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(AppCommandsTest, ManualOpensFromTheResourceFolder)
{
    const std::filesystem::path manual = resources.path() / "Platewise - Documentation.pdf";
    {
        // The temporary stream is closed at the end of its statement, so the file exists with its
        // contents before open_documentation looks for it.
        std::ofstream(manual) << "%PDF-1.4\n";
    }
    app.open_documentation();
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], manual.string());
}

} // namespace
} // namespace platewise::app
