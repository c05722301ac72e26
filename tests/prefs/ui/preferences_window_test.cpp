/*
 * Tests the Qt preferences window and the controller that opens it. The fixture plays the
 * application's part: a store in a temporary home, a LiveOptions value read and replaced through
 * callbacks, the main window's marker colour, and a factory that lends one scripted prompt set to
 * every window and records which window asked. Check boxes change the live values at once. Only
 * "Save and Close" writes the file, in the store's layout, and with the marker user and track too
 * when the window is built with them. Closing any other way keeps the live values but leaves the
 * file as it was. The last test checks the integer arithmetic of centred_origin.
 */
#include "prefs/ui/preferences_window.h"

#include "core/palette.h"
#include "tests/support/files.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace platewise::prefs::ui {
namespace {

namespace fs = std::filesystem;
using platewise::testing::PromptKind;
using platewise::testing::read_all;
using platewise::testing::ScriptedPrompts;
using platewise::testing::TempDir;
using platewise::testing::write_all;

// Builds the exact text a save of the four keys writes: two-space indent, fixed key order, no
// trailing newline. The colour goes in unescaped, so only plain names should be passed.
std::string preferences_text(bool prompt_secondary,
                             bool date_filter,
                             bool detect_prefix,
                             const std::string& color)
{
    auto word = [](bool on) { return on ? "true" : "false"; };
    return std::string("{\n") + "  \"auto_prompt_secondary\": " + word(prompt_secondary) + ",\n" +
           "  \"auto_enable_date_filter\": " + word(date_filter) + ",\n" +
           "  \"auto_detect_prefix\": " + word(detect_prefix) + ",\n" +
           "  \"default_marker_color\": \"" + color + "\"\n}";
}

// The application's side of the window: a store in a temporary home folder, the three live
// values as the application starts them with no file, the main window and its marker colour.
class PreferencesWindowTest : public ::testing::Test
{
protected:
    // Loading first writes the defaults file, so every test starts with a file whose text can be
    // compared before and after.
    PreferencesWindowTest() { store.load_preferences(); }

    // Opens (or raises) the window and waits until it has the focus.
    PreferencesWindow* open()
    {
        // Either builds the window or raises the one already open; window() answers nullptr once
        // it has been closed.
        controller.show_preferences();
        PreferencesWindow* window = controller.window();
        EXPECT_NE(window, nullptr);
        if (window != nullptr) {
            // Key clicks go to the focused widget, so the tests wait until the window is active
            // before typing into it.
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        return window;
    }

    // Waits until the closed window is really gone.
    bool wait_until_gone(PreferencesWindow* window)
    {
        // QPointer becomes null once the widget is deleted, so this passes only when closing
        // really destroys the window; qWaitFor keeps the event loop running until then or until it
        // times out.
        QPointer<PreferencesWindow> watched(window);
        return QTest::qWaitFor([&] { return watched.isNull(); });
    }

    std::string file_text() const { return read_all(store.prefs_file()); }

    TempDir home;
    // Declared after home and before the controller: the controller is built from it and from
    // every member above, and, being declared last, is destroyed first.
    PreferencesManager store{default_app_name, home.path()};
    LiveOptions live; // the application's values, as the windows are given them and change them
    // The main window's current colour; the controller reads it through a callback each time it
    // opens a window.
    std::string marker_color = "Blue";
    QWidget main_window;

    // Lent to every window; the parent is the window that asked last.
    ScriptedPrompts prompts;
    // Set by the prompts factory to the widget it was given, so a test can check which window the
    // error box is placed over.
    QWidget* prompts_parent = nullptr;

    // The live getter returns a copy and the setter replaces the whole value, so each check-box
    // click writes every field back. Every prompt set the factory hands out wraps the same
    // scripted prompts, so expectations and records are shared across windows.
    PreferencesController controller{store,
                                     [this] { return live; },
                                     [this](const LiveOptions& changed) { live = changed; },
                                     [this] { return marker_color; },
                                     [this](QWidget& parent) {
                                         prompts_parent = &parent;
                                         return std::unique_ptr<Prompts>(
                                             std::make_unique<LentPrompts>(prompts));
                                     },
                                     &main_window};
};

TEST_F(PreferencesWindowTest, OpensOneFixedModalWindowOverTheMainWindow)
{
    PreferencesWindow* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Preferences");
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->parentWidget(), &main_window);
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    // Minimum, maximum and current size are all 520 by 340, so the user cannot resize the window.
    EXPECT_EQ(window->size(), QSize(520, 340));
    EXPECT_EQ(window->minimumSize(), QSize(520, 340));
    EXPECT_EQ(window->maximumSize(), QSize(520, 340));
    const QSize screen = main_window.screen()->size();
    // Each coordinate is half the screen less half the window: on a 1920 by 1080 screen that is
    // 960 − 260 = 700 and 540 − 170 = 370.
    EXPECT_EQ(window->pos(), QPoint(screen.width() / 2 - 260, screen.height() / 2 - 170));

    EXPECT_EQ(window->prompt_secondary_check()->text(),
              "Open second import window automatically after importing the first item");
    EXPECT_EQ(window->detect_prefix_check()->text(), "Auto-detect VFX pull prefix");
    EXPECT_EQ(window->date_filter_check()->text(),
              "Auto-enable date filter when multiple pull dates are detected");
    EXPECT_EQ(window->save_button()->text(), "Save and Close");

    QComboBox* colors = window->color_dropdown();
    EXPECT_FALSE(colors->isEditable());
    // The colour choices are the palette, item for item and in its order, and the dropdown cannot
    // be typed into.
    ASSERT_EQ(colors->count(), static_cast<int>(marker_palette_size));
    for (int i = 0; i < colors->count(); ++i) {
        EXPECT_EQ(colors->itemText(i).toStdString(), marker_palette[i].name);
    }

    // A second request (menu or shortcut) raises the open window instead of making another.
    controller.show_preferences();
    EXPECT_EQ(controller.window(), window);
    // Only one window exists under the main window after the second request.
    EXPECT_EQ(main_window.findChildren<PreferencesWindow*>().size(), 1);
}

TEST_F(PreferencesWindowTest, CheckBoxesShowAndChangeTheLiveValues)
{
    live.auto_prompt_secondary = true;
    live.auto_enable_date_filter = false;
    PreferencesWindow* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->prompt_secondary_check()->isChecked());
    EXPECT_FALSE(window->date_filter_check()->isChecked());
    // auto_detect_prefix was left at its default, so the third box starts checked.
    EXPECT_TRUE(window->detect_prefix_check()->isChecked());

    // Each click changes the live value at once: nothing waits for a save.
    QTest::mouseClick(window->prompt_secondary_check(), Qt::LeftButton);
    QTest::mouseClick(window->date_filter_check(), Qt::LeftButton);
    QTest::mouseClick(window->detect_prefix_check(), Qt::LeftButton);
    EXPECT_FALSE(live.auto_prompt_secondary);
    EXPECT_TRUE(live.auto_enable_date_filter);
    EXPECT_FALSE(live.auto_detect_prefix);
}

TEST_F(PreferencesWindowTest, ClosingWithoutSavingKeepsTheLiveValuesButNotTheFile)
{
    const std::string before = file_text();
    struct Case
    {
        const char* name;
        void (*close)(PreferencesWindow&);
    };
    // Escape on the window itself, Escape while a check box has focus (it must still reach the
    // window), and the close box.
    const Case cases[] = {
        {"Escape", [](PreferencesWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"Escape in a check box",
         [](PreferencesWindow& w) { QTest::keyClick(w.date_filter_check(), Qt::Key_Escape); }},
        {"close box", [](PreferencesWindow& w) { w.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left detection off; switching it back on here makes the click below
        // turn it off again.
        live.auto_detect_prefix = true;
        PreferencesWindow* window = open();
        ASSERT_NE(window, nullptr);
        QTest::mouseClick(window->detect_prefix_check(), Qt::LeftButton);

        c.close(*window);
        // The controller forgets the window as soon as it is closed, before Qt has deleted it.
        EXPECT_EQ(controller.window(), nullptr);
        EXPECT_TRUE(wait_until_gone(window));
        EXPECT_FALSE(live.auto_detect_prefix) << "the switch stays off for the rest of the run";
        EXPECT_EQ(file_text(), before) << "the next start has prefix detection on again";
    }

    // The next window shows the values in force, not those in the file.
    PreferencesWindow* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->detect_prefix_check()->isChecked());

    controller.close_preferences();
    EXPECT_TRUE(wait_until_gone(window));
    controller.close_preferences(); // closing a closed window does nothing
}

TEST_F(PreferencesWindowTest, SaveAndCloseWritesAllFourKeys)
{
    // Set before opening: the window reads the colour from the getter once, when it is built.
    marker_color = "Red"; // picked in the main window before opening preferences
    PreferencesWindow* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->color_dropdown()->currentText(), "Red");
    // The dropdown's choice, kept for the save; nothing changes in the file or the main window
    // until then.
    EXPECT_EQ(window->temp_default_color(), "Red");
    QTest::mouseClick(window->prompt_secondary_check(), Qt::LeftButton);

    QTest::mouseClick(window->save_button(), Qt::LeftButton);
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_TRUE(wait_until_gone(window));
    // Only the clicked box differs from the defaults; the colour saved is the one the window
    // opened with.
    EXPECT_EQ(file_text(), preferences_text(true, true, true, "Red"));
}

TEST_F(PreferencesWindowTest, PickedColourIsSavedAsTheDefaultOnly)
{
    PreferencesWindow* window = open();
    ASSERT_NE(window, nullptr);
    QComboBox* colors = window->color_dropdown();
    colors->setFocus();
    // Picking with the keyboard: the choices are in palette order, "Blue" then "Cyan".
    QTest::keyClick(colors, Qt::Key_Down);
    EXPECT_EQ(window->temp_default_color(), "Cyan");

    QTest::mouseClick(window->save_button(), Qt::LeftButton);
    EXPECT_TRUE(wait_until_gone(window));
    EXPECT_EQ(file_text(), preferences_text(false, true, true, "Cyan"));
    // The window has no callback that sets the main window's colour, so the pick reaches only the
    // file.
    EXPECT_EQ(marker_color, "Blue") << "the main window's colour changes at the next start";
}

TEST_F(PreferencesWindowTest, ColourOutsideThePaletteIsShownAndWrittenBack)
{
    marker_color = "Magenta";
    PreferencesWindow* window = open();
    ASSERT_NE(window, nullptr);
    QComboBox* colors = window->color_dropdown();
    // A colour outside the palette selects nothing (index −1) and is shown as the placeholder
    // text; no item is added for it, so the count stays the palette size.
    EXPECT_EQ(colors->currentIndex(), -1);
    EXPECT_EQ(colors->placeholderText(), "Magenta");
    EXPECT_EQ(colors->count(), static_cast<int>(marker_palette_size));

    // With no choice made, saving writes back the colour the window opened with, unchanged.
    QTest::mouseClick(window->save_button(), Qt::LeftButton);
    EXPECT_TRUE(wait_until_gone(window));
    EXPECT_EQ(file_text(), preferences_text(false, true, true, "Magenta"));
}

TEST_F(PreferencesWindowTest, FailedSaveShowsAnErrorOverTheWindowEachTime)
{
    // A truncated object: the store treats the file as invalid and refuses every save, so each
    // press of the button fails.
    const std::string broken = "{\"auto_detect_prefix\": fals";
    write_all(store.prefs_file(), broken);
    PreferencesWindow* window = open();
    ASSERT_NE(window, nullptr);
    // The factory has already been called with the window by the time open() returns, before any
    // save is tried.
    EXPECT_EQ(prompts_parent, window) << "the box belongs over the Preferences window";

    // Two presses show that the error comes every time and that the window stays open after it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        prompts.expect_message(PromptKind::error);
        QTest::mouseClick(window->save_button(), Qt::LeftButton);
        // Each press adds exactly one record, so no other box is shown along with the error.
        ASSERT_EQ(prompts.records().size(), static_cast<std::size_t>(attempt + 1));
        const auto& shown = prompts.records().back();
        EXPECT_EQ(shown.kind, PromptKind::error);
        EXPECT_EQ(shown.title, "Error");
        EXPECT_EQ(shown.text, "Failed to save preferences");
        EXPECT_EQ(controller.window(), window) << "the window stays open";
        EXPECT_EQ(file_text(), broken);
    }

    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(wait_until_gone(window));
    EXPECT_EQ(file_text(), broken);
    EXPECT_EQ(prompts.records().size(), 2U) << "closing without saving asks nothing";
}

// The application's window lends the Avid marker user and track too: a row of their own, saved
// after the four keys and put in force only by "Save and Close".
TEST_F(PreferencesWindowTest, AvidMarkerUserAndTrackAreSavedAndPutInForce)
{
    // The window is built directly here, not through the controller, with its own copy of the live
    // values that carries a marker user and track.
    LiveOptions avid = live;
    avid.avid_marker_user = "VFX";
    avid.avid_marker_track = "V1";
    // The callback writes into the local copy, so avid holds whatever the window last put in
    // force.
    const auto changed = [&avid](const LiveOptions& values) { avid = values; };
    // Lends the shared scripted prompts and ignores which window asks.
    auto lend = [this](QWidget&) {
        return std::unique_ptr<Prompts>(std::make_unique<LentPrompts>(prompts));
    };
    // Owned through its Qt parent, main_window; the entry is edited and the window closed without
    // saving.
    auto* escaped = new PreferencesWindow(store, avid, changed, "Blue", lend, &main_window);
    escaped->show();
    ASSERT_NE(escaped->avid_user_entry(), nullptr);
    escaped->avid_user_entry()->setText("Ed");
    // Closing without saving does not call the callback, so the text typed into the entry is
    // dropped.
    escaped->close_preferences();
    EXPECT_TRUE(wait_until_gone(escaped));
    EXPECT_EQ(avid.avid_marker_user, "VFX") << "closing without saving keeps the values in force";

    // A second window built from the values in force shows "VFX", not the dropped edit.
    auto* window = new PreferencesWindow(store, avid, changed, "Blue", lend, &main_window);
    window->show();
    ASSERT_NE(window->avid_user_entry(), nullptr);
    EXPECT_EQ(window->avid_user_entry()->text(), "VFX");
    QComboBox* tracks = window->avid_track_dropdown();
    // Nine track choices; the last, at index 8, is "TC1", which is picked below.
    ASSERT_EQ(tracks->count(), 9);
    EXPECT_EQ(tracks->currentText(), "V1");
    EXPECT_EQ(tracks->itemText(8), "TC1");
    window->avid_user_entry()->clear();
    QTest::keyClicks(window->avid_user_entry(), "Assist");
    tracks->setCurrentIndex(8);

    // Saving puts both values in force through the callback and writes them to the file.
    QTest::mouseClick(window->save_button(), Qt::LeftButton);
    EXPECT_TRUE(wait_until_gone(window));
    EXPECT_EQ(avid.avid_marker_user, "Assist");
    EXPECT_EQ(avid.avid_marker_track, "TC1");
    const std::string four = preferences_text(false, true, true, "Blue");
    // substr drops the final "\n}" (two characters) of the four-key text, so the two marker keys
    // follow the four in the same layout.
    EXPECT_EQ(file_text(), four.substr(0, four.size() - 2) +
                               ",\n  \"avid_marker_user\": \"Assist\",\n"
                               "  \"avid_marker_track\": \"TC1\"\n}");

    // The window the application opens without them (as before) has no such row.
    PreferencesWindow* plain = open();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->avid_user_entry(), nullptr);
    controller.close_preferences();
}

TEST(CentredOrigin, DividesTheScreenByWholeNumbers)
{
    struct Case
    {
        QSize screen;
        QSize window;
        QPoint expected;
    };
    // Each coordinate is screen/2 − window/2 with each half rounded down. For 1441 by 901: 720 −
    // 260 = 460 and 450 − 170 = 280. For 519 by 339: 259 − 260 = −1 and 169 − 170 = −1, whereas
    // halving the difference, (519 − 520) / 2, would give 0 in C++.
    const Case cases[] = {
        {{1920, 1080}, {520, 340}, {700, 370}},
        {{1441, 901}, {520, 340}, {460, 280}}, // odd sizes drop the remainder
        {{1440, 900}, {650, 820}, {395, 40}},
        {{1366, 768}, {650, 820}, {358, -26}}, // not clamped: starts above the top edge
        {{519, 339}, {520, 340}, {-1, -1}},    // rounds down per half, not the difference
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.width()) + "x" + std::to_string(c.screen.height()));
        EXPECT_EQ(centred_origin(c.screen, c.window), c.expected);
    }
}

} // namespace
} // namespace platewise::prefs::ui
