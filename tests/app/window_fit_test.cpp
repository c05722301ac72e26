// The main window on small and large screens, and from the keyboard: it fits a 1280x720 screen
// with its frame and Export Files in reach, a place saved on a larger screen is brought back
// onto a smaller one, the menus' keys and the controls' mnemonics act, and Tab leaves the lists.
#include "app/pairing_tab.h"
#include "app/platewise_app.h"
#include "app/window_place.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace platewise::app {
namespace {

using platewise::testing::PromptKind;
using platewise::testing::ScriptedPrompts;
using platewise::testing::TempDir;

// A cut of `count` two-second picture events one after the other, at 25 fps.
std::string edl_of(int count)
{
    std::string edl = "TITLE: reel1\nFCM: NON-DROP FRAME\n\n";
    for (int i = 0; i < count; ++i) {
        auto tc = [](int seconds) {
            char text[48]; // room for any int, so the compiler sees nothing cut
            std::snprintf(text, sizeof text, "01:%02d:%02d:00", seconds / 60, seconds % 60);
            return std::string(text);
        };
        char number[16];
        std::snprintf(number, sizeof number, "%03d", i + 1);
        edl += std::string(number) + "  AX       V     C        00:00:00:00 00:00:02:00 " +
               tc(2 * i) + " " + tc(2 * i + 2) + "\n";
    }
    return edl;
}

std::string text_of(const QRect& rect)
{
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " +
           std::to_string(rect.width()) + "x" + std::to_string(rect.height());
}

TEST(WindowPlace, FitsTheFrameOntoTheFreeArea)
{
    const QMargins frame(4, 30, 4, 4);
    const QRect laptop(0, 0, 1280, 720);
    const struct
    {
        const char* name;
        QRect window;
        QRect expected;
    } cases[] = {
        {"fits: unchanged", QRect(100, 50, 650, 600), QRect(100, 50, 650, 600)},
        {"too high: shrunk to the area, title bar at its top", QRect(315, -20, 650, 820),
         QRect(315, 30, 650, 686)},
        {"past the right edge: moved left", QRect(1000, 100, 650, 500), QRect(626, 100, 650, 500)},
        {"left of the screen: moved right", QRect(-300, 100, 650, 500), QRect(4, 100, 650, 500)},
        {"below the screen: moved up", QRect(100, 900, 650, 500), QRect(100, 216, 650, 500)},
        {"larger both ways", QRect(-50, -50, 2000, 1400), QRect(4, 30, 1272, 686)},
        {"exactly the area", QRect(4, 30, 1272, 686), QRect(4, 30, 1272, 686)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text_of(fit_on_screen(c.window, frame, laptop)), text_of(c.expected));
    }
    // A free area that does not start at the corner (a panel at the top).
    EXPECT_EQ(text_of(fit_on_screen(QRect(0, 0, 650, 820), frame, QRect(0, 28, 1366, 740))),
              text_of(QRect(4, 58, 650, 706)));
}

TEST(WindowPlace, CentresTheFramedWindow)
{
    const QMargins frame(4, 30, 4, 4);
    EXPECT_EQ(text_of(centred_on_screen(QSize(650, 820), frame, QRect(0, 0, 1920, 1080))),
              text_of(QRect(635, 143, 650, 820)));
    // Too high for the screen: as high as it allows, title bar at the top.
    EXPECT_EQ(text_of(centred_on_screen(QSize(650, 820), frame, QRect(0, 0, 1280, 720))),
              text_of(QRect(315, 30, 650, 686)));
}

class WindowFitTest : public ::testing::Test
{
protected:
    void start(QRect screen)
    {
        app.reset();
        root = std::make_unique<QMainWindow>();
        PlatewiseAppOptions options;
        options.prompts = &prompts;
        options.home = home.path();
        options.settings_file = home.path() / "settings.ini";
        options.menu_platform = MenuPlatform::other;
        options.screen_area = screen;
        options.resources = help::ResourceFolder{home.path() / "no-resources"};
        app = std::make_unique<PlatewiseApp>(*root, options);
        root->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
        QTest::qWait(20); // the placement once shown
    }

    // The part of `widget` the window's scroll area shows.
    QRect shown_in_window(QWidget* widget) const
    {
        auto* scroll = root->findChild<QScrollArea*>("window_scroll");
        const QRect in_viewport(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
        return in_viewport & scroll->viewport()->rect();
    }

    template <typename T> T* widget(const char* name) const
    {
        T* found = root->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    TempDir home;
    ScriptedPrompts prompts;
    std::unique_ptr<QMainWindow> root;
    std::unique_ptr<PlatewiseApp> app;
};

TEST_F(WindowFitTest, FitsALaptopScreenWithExportFilesInReach)
{
    const QRect laptop(0, 0, 1280, 720);
    start(laptop);
    // Placed before the window manager's frame is known, with the frame it assumes, and once
    // shown with the real one (none offscreen).
    EXPECT_TRUE(laptop.contains(root->frameGeometry())) << text_of(root->frameGeometry());
    EXPECT_GE(root->height(), 640);
    // Nothing needs scrolling: the controls below the lists show whole, the lists keep the rest.
    for (const char* name : {"export_button", "exit_button", "status_var", "resolve_check"}) {
        SCOPED_TRACE(name);
        QWidget* control = widget<QWidget>(name);
        EXPECT_EQ(shown_in_window(control).size(), control->size());
    }
    auto* tabs = widget<QTabWidget>("analysis_tabs");
    EXPECT_GE(tabs->height(), 150);
}

TEST_F(WindowFitTest, GrowsOnALargeScreenAndTheListsTakeTheHeight)
{
    start(QRect(0, 0, 1920, 1080));
    // Four fifths of the width up to 1,500 pixels, seven eighths of the height.
    EXPECT_EQ(root->size(), QSize(1500, 945));
    const int tabs_at_start = widget<QTabWidget>("analysis_tabs")->height();
    root->resize(1600, 1025);
    QTest::qWait(20);
    EXPECT_EQ(widget<QTabWidget>("analysis_tabs")->height(), tabs_at_start + 80);
}

TEST(WindowPlace, OpensWideOnAWideScreen)
{
    const struct
    {
        QRect screen;
        QSize expected;
    } cases[] = {
        {QRect(0, 0, 1280, 720), QSize(1024, 820)}, // centred_on_screen shrinks it to the screen
        {QRect(0, 0, 1366, 768), QSize(1092, 820)},   {QRect(0, 0, 1920, 1080), QSize(1500, 945)},
        {QRect(0, 0, 3840, 2160), QSize(1500, 1100)}, // no wider than comfortable
        {QRect(0, 0, 800, 600), QSize(650, 820)},     // never narrower than the controls
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text_of(c.screen));
        EXPECT_EQ(opening_size(c.screen), c.expected);
    }
}

TEST_F(WindowFitTest, AWindowSavedOnALargerScreenComesBackOntoTheSmallerOne)
{
    start(QRect(0, 0, 2560, 1440));
    root->setGeometry(1500, 300, 1000, 1100);
    start(QRect(0, 0, 1280, 720)); // the next start on a laptop
    const QRect framed = root->geometry().marginsAdded(assumed_frame);
    EXPECT_TRUE(QRect(0, 0, 1280, 720).contains(framed)) << text_of(root->geometry());
    EXPECT_EQ(root->width(), 1000);
}

TEST_F(WindowFitTest, ShrunkBelowItsControlsTheWindowScrolls)
{
    start(QRect(0, 0, 1920, 1080));
    root->resize(520, 360);
    QTest::qWait(20);
    auto* export_button = widget<QPushButton>("export_button");
    EXPECT_TRUE(shown_in_window(export_button).isEmpty());
    // Tab reaches it and the area scrolls it into view.
    QApplication::setActiveWindow(root.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    widget<QLineEdit>("prefix_entry")->setFocus(Qt::TabFocusReason);
    for (int presses = 0; presses < 20 && QApplication::focusWidget() != export_button; ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), export_button);
    EXPECT_EQ(shown_in_window(export_button).size(), export_button->size());
}

TEST_F(WindowFitTest, MnemonicsReachTheFieldsAndTheButtons)
{
    start(QRect(0, 0, 1920, 1080));
    QApplication::setActiveWindow(root.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    const struct
    {
        Qt::Key key;
        const char* focused;
    } fields[] = {
        {Qt::Key_T, "excel_entry"},
        {Qt::Key_S, "source_entry"},
        {Qt::Key_V, "prefix_entry"},
    };
    for (const auto& c : fields) {
        SCOPED_TRACE(c.focused);
        QTest::keyClick(root.get(), c.key, Qt::AltModifier);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focused);
    }
    // Alt+E runs the export, whose input check speaks first; Alt+W and Alt+B the choosers.
    // The tabs of the Analysis section.
    auto* tabs = widget<QTabWidget>("analysis_tabs");
    QTest::keyClick(root.get(), Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(tabs->currentIndex(), 1);
    QTest::keyClick(root.get(), Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(tabs->currentIndex(), 0);

    // A button's mnemonic clicks it a moment later, as the pressed look shows.
    prompts.expect_message(PromptKind::error);
    prompts.expect_open_file(std::nullopt);
    prompts.expect_open_file(std::nullopt);
    for (const Qt::Key key : {Qt::Key_E, Qt::Key_W, Qt::Key_B}) {
        const std::size_t before = prompts.records().size();
        QTest::keyClick(root.get(), key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return prompts.records().size() > before; }));
    }
    ASSERT_EQ(prompts.records().size(), 3u);
    EXPECT_EQ(prompts.records()[0].text, "Please select a Tracking List file");
    EXPECT_EQ(prompts.records()[1].title, "Select Tracking List File");
    EXPECT_EQ(prompts.records()[2].title, "Select Source File");
    EXPECT_EQ(prompts.pending_answers(), 0u);
}

// Ctrl+E moves a line edit's cursor to the end of the line; the menus' keys must act with the
// cursor in any text field all the same.
TEST_F(WindowFitTest, MenuKeysActWithTheCursorInAnyTextField)
{
    start(QRect(0, 0, 1920, 1080));
    // A list makes the SRT captions available.
    std::ofstream(home.path() / "list.csv") << "Shot,Handles\nabc_010_0010,8+8\n";
    app->model().excel_file_chosen(home.path() / "list.csv");
    app->refresh_widgets();
    auto* toggle = widget<QToolButton>("export_options_toggle");
    if (!toggle->isChecked()) {
        toggle->click();
    }
    auto* srt = widget<QCheckBox>("srt_check");
    if (!srt->isChecked()) {
        srt->click(); // the SRT Start field takes text
    }
    ASSERT_TRUE(widget<QLineEdit>("srt_start_entry")->isEnabled());
    QApplication::setActiveWindow(root.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    const struct
    {
        const char* name;
        QKeyCombination key;
        PromptKind kind;
        const char* title;
    } keys[] = {
        // The export's input check speaks first: no source.
        {"Ctrl+E", Qt::ControlModifier | Qt::Key_E, PromptKind::error, "Error"},
        {"Ctrl+1", Qt::ControlModifier | Qt::Key_1, PromptKind::open_file, "Select Source File"},
        {"Ctrl+2", Qt::ControlModifier | Qt::Key_2, PromptKind::open_file,
         "Select Tracking List File"},
        {"F1", QKeyCombination(Qt::Key_F1), PromptKind::error, "Error"}, // no manual here
    };
    int fields = 0;
    for (QLineEdit* field : root->findChildren<QLineEdit*>()) {
        if (!field->isVisibleTo(root.get()) || !field->isEnabled()) {
            continue; // a field of a hidden tab, or the SRT start with the captions off
        }
        ++fields;
        for (const auto& c : keys) {
            SCOPED_TRACE(field->objectName().toStdString() + " " + c.name);
            field->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
            QTest::keyClicks(field, "x");
            if (c.kind == PromptKind::open_file) {
                prompts.expect_open_file(std::nullopt);
            } else {
                prompts.expect_message(c.kind);
            }
            const std::size_t before = prompts.records().size();
            QTest::keyClick(field, c.key.key(), c.key.keyboardModifiers());
            ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.records().size() > before; }));
            EXPECT_EQ(prompts.records().back().title, c.title);
        }
    }
    EXPECT_GE(fields, 5); // the paths, the prefix, the SRT start and the Plates search
    EXPECT_EQ(prompts.pending_answers(), 0u);
}

TEST_F(WindowFitTest, TabLeavesThePairingListForTheNextControl)
{
    start(QRect(0, 0, 1920, 1080));
    const std::filesystem::path cut = home.path() / "cut.edl";
    std::ofstream(cut) << edl_of(40);
    app->model().source_file_chosen(cut);
    app->refresh_widgets();
    widget<QTabWidget>("analysis_tabs")->setCurrentWidget(app->pairing_tab());
    QApplication::setActiveWindow(root.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    QTableView* table = app->pairing_tab()->table();
    ASSERT_GT(table->model()->rowCount(), 1);
    table->setFocus(Qt::TabFocusReason);
    table->setCurrentIndex(table->model()->index(0, 0));
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(table->currentIndex().row(), 1); // arrows move inside
    QTest::keyClick(table, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_NE(QApplication::focusWidget(), table);
    EXPECT_FALSE(table->isAncestorOf(QApplication::focusWidget()));
}

} // namespace
} // namespace platewise::app
