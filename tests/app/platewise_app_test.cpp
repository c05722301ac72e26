/*
 * Drives the main window as a user would. Each test builds a QMainWindow, hands it to PlatewiseApp
 * with scripted prompts and a temporary home folder, and shows it. It then finds child widgets by
 * object name to click, type into or read them. The scripted prompts answer file choosers and
 * message boxes in the order a test queues them, and their records show which dialogs opened and
 * what they said. The tests read model state back through app.model() to confirm that widget
 * actions reached it. QTest::qWaitFor covers the work the window does only after a delay.
 */
#include "app/platewise_app.h"

#include "tests/support/files.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cstdint>
#include <cstdlib>

namespace platewise::app {
namespace {

using platewise::testing::PromptKind;
using platewise::testing::ScriptedPrompts;
using platewise::testing::TempDir;

// Member order matters: home and prompts are declared before root and app, so they already exist
// when options() reads them inside app's initializer, and root exists before app is built on it.
class MainWindowTest : public ::testing::Test
{
protected:
    MainWindowTest()
        : app(root, options())
    {
        root.show();
    }

    // Points the prompts at the scripted ones and keeps the home folder and settings file inside
    // the test's temporary folder, so no real dialog opens and no stored state carries over.
    PlatewiseAppOptions options()
    {
        PlatewiseAppOptions result;
        result.prompts = &prompts;
        result.home = home.path();
        // No window place kept from an earlier test.
        result.settings_file = home.path() / "settings.ini";
        return result;
    }

    // Searches the whole widget tree by object name. It uses EXPECT rather than ASSERT because
    // gtest's ASSERT macros cannot be used in a function that returns a value, so a missing name
    // is reported with that name in the message.
    template <typename T> T* widget(const char* name)
    {
        T* found = root.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    void click(const char* button_name)
    {
        QTest::mouseClick(widget<QPushButton>(button_name), Qt::LeftButton);
    }

    TempDir home;
    ScriptedPrompts prompts;
    QMainWindow root;
    PlatewiseApp app;
};

// A window whose maximum size differs from its minimum in both directions is not fixed-size, so
// the user can resize it.
TEST_F(MainWindowTest, WindowIsTitledAndResizable)
{
    EXPECT_EQ(root.windowTitle(), "Platewise");
    EXPECT_NE(root.maximumWidth(), root.minimumWidth());
    EXPECT_NE(root.maximumHeight(), root.minimumHeight());
}

TEST_F(MainWindowTest, SectionsAndTextsInOrder)
{
    QStringList captions;
    // The expected list below checks both which captioned group boxes exist and the order in which
    // findChildren returns them.
    for (const QGroupBox* section : root.findChildren<QGroupBox*>()) {
        // The analysis list inside the "Plates" tab is a frame without a caption of its own.
        if (!section->title().isEmpty()) {
            captions << section->title();
        }
    }
    EXPECT_EQ(captions, (QStringList{"Import Files", "Handle Detection", "Pull Parameters",
                                     "Analysis", "Export Files"}));

    // Texts as shown: without the "&" before a keyboard mnemonic.
    auto shown = [](QString text) { return text.remove(QLatin1Char('&')); };
    // Only the presence of each text is checked, not its order, because labels are collected from
    // the whole window.
    QStringList labels;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        labels << shown(label->text());
    }
    for (const char* text :
         {"EDL/AAF/SubCap:", "Tracking List:", "VFX Pull Prefix:", "(e.g. 'abc' in abc_001_0010)",
          "Marker Color:", "No tracking list selected.", "Ready"}) {
        EXPECT_TRUE(labels.contains(text)) << text;
    }
    EXPECT_EQ(shown(widget<QCheckBox>("date_check")->text()), "Filter by date:");
    EXPECT_EQ(widget<QCheckBox>("handle_suffix_check")->text(),
              "Add handle length as SubCap suffix");
    EXPECT_EQ(shown(widget<QCheckBox>("resolve_check")->text()), "Export Resolve Marker EDL");
    EXPECT_EQ(widget<QCheckBox>("group_handles_check")->text(),
              "Group multiple handle lengths as marker colors");
    EXPECT_EQ(widget<QCheckBox>("generate_log_check")->text(), "Generate overview log");
    EXPECT_EQ(shown(widget<QPushButton>("export_button")->text()), "Export Files");
    EXPECT_EQ(shown(widget<QPushButton>("exit_button")->text()), "Exit");

    // The colour list has exactly 16 fixed entries, starting on Blue, and is not editable, so only
    // a listed colour can be picked.
    QComboBox* colours = widget<QComboBox>("color_dropdown");
    ASSERT_EQ(colours->count(), 16);
    EXPECT_EQ(colours->itemText(0), "Blue");
    EXPECT_EQ(colours->itemText(15), "Cream");
    EXPECT_EQ(colours->currentText(), "Blue");
    EXPECT_FALSE(colours->isEditable());
}

TEST_F(MainWindowTest, StartsWithOnlyTheInputsEnabled)
{
    const struct
    {
        const char* name;
        bool enabled;
    } cases[] = {
        {"source_entry", true},        {"excel_entry", true},
        {"source_browse", true},       {"excel_browse", true},
        {"prefix_entry", true},        {"export_button", true},
        {"exit_button", true},         {"date_check", false},
        {"date_dropdown", false},      {"handle_suffix_check", false},
        {"resolve_check", false},      {"color_label", false},
        {"color_dropdown", false},     {"group_handles_check", false},
        {"generate_log_check", false},
    };
    // SCOPED_TRACE puts the widget's name on any failure inside the loop, and ASSERT_NE ends the
    // test at the first name that is not found.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* found = root.findChild<QWidget*>(c.name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->isEnabled(), c.enabled);
    }
}

TEST_F(MainWindowTest, ChoosersFillThePathFields)
{
    // A chooser answered with nullopt stands for Cancel: the field stays empty and the next click
    // gets the queued path.
    prompts.expect_open_file(std::nullopt);
    click("source_browse");
    EXPECT_TRUE(widget<QLineEdit>("source_entry")->text().isEmpty());

    prompts.expect_open_file(home.path() / "cut.edl");
    click("source_browse");
    EXPECT_EQ(widget<QLineEdit>("source_entry")->text().toStdString(),
              (home.path() / "cut.edl").string());

    // Editing the field by hand changes nothing the export reads.
    QTest::keyClicks(widget<QLineEdit>("source_entry"), "x");
    // The model still holds the path from the chooser after the typed "x", so the line edit only
    // displays it.
    EXPECT_EQ(app.model().state().source_file, (home.path() / "cut.edl").string());
}

TEST_F(MainWindowTest, TrackingListEnablesTheMarkerOptions)
{
    // The chooser returns a path that was never written, so the app reports an error, yet it
    // treats the list as chosen and enables the marker check box.
    prompts.expect_open_file(home.path() / "tracking.xlsx");
    prompts.expect_message(PromptKind::error); // the list is not there
    click("excel_browse");
    EXPECT_EQ(prompts.records().back().title, "Tracking List");
    EXPECT_EQ(prompts.records().back().text,
              "Platewise cannot read the tracking list \"tracking.xlsx\": the file is not there "
              "any more (moved, renamed or deleted).");
    QCheckBox* markers = widget<QCheckBox>("resolve_check");
    EXPECT_TRUE(markers->isEnabled());
    EXPECT_FALSE(widget<QComboBox>("color_dropdown")->isEnabled());

    // Ticking the Resolve box enables the colour dropdown and its label, while the group-handles
    // box stays disabled. Unticking it disables the colour again but leaves the Resolve box itself
    // enabled.
    QTest::mouseClick(markers, Qt::LeftButton);
    EXPECT_TRUE(app.model().state().generate_resolve_markers);
    EXPECT_TRUE(widget<QComboBox>("color_dropdown")->isEnabled());
    EXPECT_TRUE(widget<QLabel>("color_label")->isEnabled());
    EXPECT_FALSE(widget<QCheckBox>("group_handles_check")->isEnabled());

    QTest::mouseClick(markers, Qt::LeftButton);
    EXPECT_FALSE(widget<QComboBox>("color_dropdown")->isEnabled());
    EXPECT_TRUE(markers->isEnabled());
}

// The empty Start field shows the start the captions would take and why: a leader before the
// hour gives its own record in.
TEST_F(MainWindowTest, SrtStartShowsItsProposal)
{
    QLineEdit* start = widget<QLineEdit>("srt_start_entry");
    QLabel* reason = widget<QLabel>("srt_start_reason");
    EXPECT_EQ(start->placeholderText(), "automatic");
    const struct
    {
        const char* first_in;
        const char* proposal;
        const char* reason;
    } cases[] = {
        {"00:59:20:00", "00:59:20:00", "from event 1's record in"},
        {"01:00:12:04", "01:00:00:00", "the hour of event 1's record in"},
    };
    // The file name comes from the first two characters of the record in, so each case writes its
    // own file, 00.edl or 01.edl.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first_in);
        const std::filesystem::path cut =
            home.path() / (std::string(c.first_in).substr(0, 2) + ".edl");
        // One event whose record in comes from the case. For 00:59:20:00, which is before the
        // hour, the proposal is that time itself. For 01:00:12:04 it falls back to the hour,
        // 01:00:00:00.
        testing::write_all(cut, std::string("TITLE: t\nFCM: NON-DROP FRAME\n\n001  AX V C "
                                            "00:00:00:00 00:00:08:00 ") +
                                    c.first_in + " 01:00:30:00\n");
        app.model().source_file_chosen(cut);
        // The source was chosen on the model directly, so the widgets are refreshed by hand before
        // the placeholder is read.
        app.refresh_widgets();
        EXPECT_EQ(start->placeholderText(), c.proposal);
        EXPECT_EQ(reason->text(), c.reason);
    }
}

// A long tooltip wraps (rich text does, plain text runs on one line past the screen's edge).
TEST_F(MainWindowTest, LongTooltipsWrap)
{
    int long_tips = 0;
    for (const QWidget* child : root.findChildren<QWidget*>()) {
        const QString tip = child->toolTip();
        // Over 80 characters a tooltip must be rich text by Qt::mightBeRichText, because only rich
        // text wraps.
        if (tip.size() > 80) {
            ++long_tips;
            EXPECT_TRUE(Qt::mightBeRichText(tip)) << child->objectName().toStdString();
        }
    }
    EXPECT_GE(long_tips, 2); // "Pair by" and the SRT start
}

// A disabled check box shows unticked, whatever it holds for when it is enabled again.
TEST_F(MainWindowTest, DisabledCheckBoxesShowUnticked)
{
    // The model holds the ticked value while the box is disabled. After a list is chosen the same
    // box becomes enabled and shows that stored tick without being clicked again.
    app.model().avid_markers_clicked(true); // as the preferences may remember it
    app.refresh_widgets();
    QCheckBox* avid = widget<QCheckBox>("avid_check");
    EXPECT_FALSE(avid->isEnabled()); // until a tracking list is chosen
    EXPECT_FALSE(avid->isChecked());
    prompts.expect_open_file(home.path() / "tracking.xlsx");
    prompts.expect_message(PromptKind::error); // not there, but chosen
    click("excel_browse");
    EXPECT_TRUE(avid->isEnabled());
    EXPECT_TRUE(avid->isChecked());
}

TEST_F(MainWindowTest, SecondImportPromptOpensAfterADelay)
{
    app.model().auto_prompt_secondary_switched(true);
    prompts.expect_open_file(home.path() / "cut.edl");
    click("source_browse");
    // Right after the source chooser closes, only its own prompt is recorded, because the
    // tracking-list chooser is opened later.
    EXPECT_EQ(prompts.records().size(), 1u); // not at once

    // The Cancel answer is queued before waiting, because the delayed chooser opens during
    // qWaitFor's event processing and consumes it there.
    prompts.expect_open_file(std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return prompts.records().size() == 2; }));
    EXPECT_EQ(prompts.records().back().title, "Select Tracking List File");
}

TEST_F(MainWindowTest, ExportButtonRunsTheInputCheck)
{
    // With no files chosen, Export reports the missing tracking list through an error prompt, and
    // the status line keeps "Ready".
    prompts.expect_message(PromptKind::error);
    click("export_button");
    EXPECT_EQ(prompts.records().back().text, "Please select a Tracking List file");
    EXPECT_EQ(widget<QLabel>("status_var")->text(), "Ready");
}

TEST_F(MainWindowTest, TypedPrefixReachesTheModelAndRebuildsLater)
{
    // With no tracking list a rebuild only remakes the Pairing tab: that shows that it ran.
    const std::uint64_t before = app.model().state().pairing.revision;
    QTest::keyClicks(widget<QLineEdit>("prefix_entry"), "abc");
    EXPECT_EQ(app.model().state().prefix_entry, "abc");
    EXPECT_EQ(app.model().state().pairing.revision, before); // not at once
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.model().state().pairing.revision > before; }));
}

// Renders the main window for a person to look at: main_window.png beside this test binary
// (under the build folder), or the path in PW_SCREENSHOT.
TEST_F(MainWindowTest, RendersToPng)
{
    const char* wanted = std::getenv("PW_SCREENSHOT");
    const QString path = wanted != nullptr
                             ? QString(wanted)
                             : QCoreApplication::applicationDirPath() + "/main_window.png";
    // grab() renders the shown window to a pixmap, and save() returns false if the file cannot be
    // written, which fails the test.
    EXPECT_TRUE(root.grab().save(path));
}

} // namespace
} // namespace platewise::app
