// How much of the pairing a laptop screen shows: the rows of the Pairing and Changes lists that
// lie wholly inside their views, counted from the views' geometry, at the window's opening size
// and maximised; the Changes tab's notes without sideways scrolling; a wide window on a wide
// screen.
#include "app/changes_tab.h"
#include "app/pairing_tab.h"
#include "app/platewise_app.h"
#include "app/window_place.h"
#include "fixtures/workbook_writer.h"
#include "tests/support/files.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMainWindow>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace platewise::app {
namespace {

using platewise::fixtures::cell;
using platewise::testing::ScriptedPrompts;
using platewise::testing::TempDir;
using platewise::testing::write_all;

constexpr int shot_count = 60;

std::string shot_name(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "KTR_K1228_OPN_%04d", 10 * (i + 1));
    return name;
}

// `shot_count` events of two seconds each at 25 fps, each `longer` frames longer at the tail
// from the fifth on, so the comparison has changes with notes.
std::string edl_of(int longer)
{
    std::string edl = "TITLE: reel1\nFCM: NON-DROP FRAME\n\n";
    int record = 0;
    for (int i = 0; i < shot_count; ++i) {
        const int length = 50 + (i >= 4 ? longer : 0);
        auto tc = [](int frames) {
            char text[48];
            std::snprintf(text, sizeof text, "01:%02d:%02d:%02d", frames / 1500, frames / 25 % 60,
                          frames % 25);
            return std::string(text);
        };
        char line[200];
        std::snprintf(line, sizeof line, "%03d  AX       V     C        %s %s %s %s\n", i + 1,
                      tc(0).c_str(), tc(length).c_str(), tc(record).c_str(),
                      tc(record + length).c_str());
        edl += line;
        edl += "* FROM CLIP NAME: " + shot_name(i) + "\n";
        record += length;
    }
    return edl;
}

// The rows of `view` that lie wholly inside its viewport.
int whole_rows_shown(const QTableView* view)
{

    const int height = view->viewport()->height();
    int shown = 0;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        if (rect.top() >= 0 && rect.bottom() < height) {
            ++shown;
        }
    }
    return shown;
}

class WindowRowsTest : public ::testing::Test
{
protected:
    void start(QRect screen)
    {
        std::vector<fixtures::WorkbookRow> rows = {{cell("Shot"), cell("Handles")}};
        for (int i = 0; i < shot_count; ++i) {
            rows.push_back({fixtures::WorkbookCell(shot_name(i)), cell("8+8")});
        }
        fixtures::write_workbook(dir.path() / "list.xlsx", {{"Pulls", rows}});
        write_all(dir.path() / "v1.edl", edl_of(0));
        write_all(dir.path() / "v2.edl", edl_of(30));
        root = std::make_unique<QMainWindow>();
        PlatewiseAppOptions options;
        options.prompts = &prompts;
        options.home = home.path();
        options.settings_file = home.path() / "settings.ini";
        options.menu_platform = MenuPlatform::other;
        options.screen_area = screen;
        app = std::make_unique<PlatewiseApp>(*root, options);
        root->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
        QTest::qWait(20); // the placement once shown
        app->model().files_chosen(dir.path() / "v2.edl", dir.path() / "list.xlsx");
        app->model().earlier_cut_chosen(dir.path() / "v1.edl");

        app->refresh_widgets();
        QTest::qWait(150); // the second-import prompt's delayed call finds both files chosen
    }

    // The window as a maximised one on `screen`: all of it but the window's frame, and a title
    // bar of 24 pixels at least.
    void maximise(QRect screen)
    {
        const QRect inside = root->geometry();
        const QRect outer = root->frameGeometry();
        const QMargins frame(inside.left() - outer.left(), std::max(24, inside.top() - outer.top()),
                             outer.right() - inside.right(), outer.bottom() - inside.bottom());
        root->setGeometry(screen.marginsRemoved(frame));
        QTest::qWait(20);
    }

    int pairing_rows_shown()
    {
        app->analysis_tabs()->setCurrentWidget(app->pairing_tab());
        QTest::qWait(10);
        return whole_rows_shown(app->pairing_tab()->table());
    }

    int changes_rows_shown()
    {
        app->analysis_tabs()->setCurrentWidget(app->changes_tab());
        QTest::qWait(10);
        return whole_rows_shown(app->changes_tab()->table());
    }

    TempDir dir;
    TempDir home;
    ScriptedPrompts prompts;
    std::unique_ptr<QMainWindow> root;
    std::unique_ptr<PlatewiseApp> app;
};

TEST_F(WindowRowsTest, ALaptopScreenShowsEnoughOfThePairingToCheckIt)
{
    const QRect laptop(0, 0, 1280, 720);
    start(laptop);
    ASSERT_EQ(app->pairing_tab()->table()->model()->rowCount(), shot_count);
    ASSERT_GT(app->changes_tab()->table()->model()->rowCount(), 0);
    const int pairing_at_start = pairing_rows_shown();
    const int changes_at_start = changes_rows_shown();
    // The notes whole without scrolling sideways.
    QTableView* changes = app->changes_tab()->table();
    const int notes = changes->model()->columnCount() - 1;
    EXPECT_FALSE(changes->horizontalScrollBar()->isVisible());
    EXPECT_LE(changes->horizontalHeader()->sectionViewportPosition(notes) +
                  changes->horizontalHeader()->sectionSize(notes),
              changes->viewport()->width());
    maximise(laptop);
    const int pairing_maximised = pairing_rows_shown();
    const int changes_maximised = changes_rows_shown();
    std::cout << "1280x720 rows shown: Pairing " << pairing_at_start << " at start, "
              << pairing_maximised << " maximised; Changes " << changes_at_start << " at start, "
              << changes_maximised << " maximised (window " << root->width() << "x"
              << root->height() << ")\n";
    EXPECT_GE(pairing_at_start, 10);
    EXPECT_GE(pairing_maximised, 16);
    EXPECT_GE(changes_maximised, 16);
}

TEST_F(WindowRowsTest, AWideScreenOpensAWideWindow)
{
    start(QRect(0, 0, 1920, 1080));
    EXPECT_GE(root->width(), 1000);
    EXPECT_GE(pairing_rows_shown(), 16);
    QTableView* changes = app->changes_tab()->table();
    changes_rows_shown();
    EXPECT_FALSE(changes->horizontalScrollBar()->isVisible());
}

} // namespace
} // namespace platewise::app
