// The manual's pictures show the window as it is: docs/images/window_tree.txt holds the
// fingerprint of the window they were taken of (every named widget, by class and name, in the
// order the window holds them), and this test fails once the window differs. `make screenshot`
// takes the pictures again and writes the new fingerprint beside them.
#include "app/platewise_app.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QWidget>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace platewise::app {
namespace {

using platewise::testing::ScriptedPrompts;
using platewise::testing::TempDir;

const std::filesystem::path recorded_file = std::filesystem::path(QT_TESTCASE_SOURCEDIR) / ".." /
                                            ".." / "docs" / "images" / "window_tree.txt";

// "QGroupBox Import Files", one line per named widget, depth first in the children's order;
// Qt's own inner widgets ("qt_scrollarea_viewport") left out.
void list_named_widgets(const QObject& parent, std::string& out)
{
    for (const QObject* child : parent.children()) {
        if (!child->isWidgetType()) {
            continue;
        }
        const std::string name = child->objectName().toStdString();
        if (!name.empty() && name.rfind("qt_", 0) != 0) {
            out += std::string(child->metaObject()->className()) + " " + name + "\n";
        }
        list_named_widgets(*child, out);
    }
}

std::string fingerprint(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a, 64 bits
    for (const unsigned char c : text) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

TEST(ManualPictures, ShowTheWindowAsItIs)
{
    TempDir home;
    ScriptedPrompts prompts;
    QMainWindow root;
    PlatewiseAppOptions options;
    options.prompts = &prompts;
    options.home = home.path();
    options.settings_file = home.path() / "settings.ini";
    options.menu_platform = MenuPlatform::other;
    const PlatewiseApp app(root, options);
    std::string tree;
    list_named_widgets(root, tree);
    const std::string now = "window_tree " + fingerprint(tree) + "\n";

    if (const char* record = std::getenv("PW_RECORD_WINDOW_TREE")) {
        std::ofstream(record, std::ios::binary) << now;
        return;
    }
    std::ifstream in(recorded_file, std::ios::binary);
    if (!in) {
        GTEST_SKIP() << "no " << recorded_file << " (a source tree without the manual)";
    }
    std::ostringstream recorded;
    recorded << in.rdbuf();
    EXPECT_EQ(recorded.str(), now)
        << "The manual's pictures show an older window. Run `make screenshot`, look at the "
           "pictures, and copy manual_main_window.png, manual_changes_tab.png (as "
           "main_window.png, changes_tab.png) and window_tree.txt from build/dev/screenshots/ "
           "to docs/images/. The window's named widgets now:\n"
        << tree;
}

} // namespace
} // namespace platewise::app
