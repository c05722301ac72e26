// "Pull List…" driven as a user drives it: the button (and the File menu's entry) opens the
// options window, Write asks for the folder, writes the chosen files and lists them in the
// Success box; a cancel at any step writes nothing; an earlier cut offers the re-pull. And the
// Pairing tab's frame columns, shown when asked.
#include "app/pairing_tab.h"
#include "app/platewise_app.h"
#include "app/pull_list_dialog.h"
#include "fixtures/workbook_writer.h"
#include "tests/support/files.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace platewise::app {
namespace {

using platewise::fixtures::cell;
using platewise::fixtures::DateCell;
using platewise::testing::PromptKind;
using platewise::testing::read_all;
using platewise::testing::ScriptedPrompts;
using platewise::testing::TempDir;
using platewise::testing::write_all;

// A header plus three shots with the same pull date. The shots' handles, 8+8, 12+12 and 8+8, give
// the per-shot head and tail lengths that the pull-list checks and frame columns below depend on.
const std::vector<fixtures::WorkbookRow> tracking_rows = {
    {cell("Shot"), cell("Pull Date"), cell("Handles")},
    {cell("abc_010_0010"), DateCell{2024, 1, 12}, cell("8+8")},
    {cell("abc_010_0020"), DateCell{2024, 1, 12}, cell("12+12")},
    {cell("abc_010_0030"), DateCell{2024, 1, 12}, cell("8+8")},
};

// 25 fps, paired in list order.
const std::string old_edl = "TITLE: v1\n"
                            "FCM: NON-DROP FRAME\n"
                            "001  A001 V     C        10:00:10:00 10:00:12:00 01:00:00:00 "
                            "01:00:02:00\n"
                            "002  B002 V     C        20:00:00:00 20:00:01:24 01:00:02:00 "
                            "01:00:03:24\n"
                            "003  C003 V     C        05:00:00:00 05:00:01:00 01:00:03:24 "
                            "01:00:04:24\n";

// The first shot 4 frames longer at the head (inside its 8+8), the second 25 frames longer at
// the tail (past its 12+12: it needs a pull), the third as before.
const std::string new_edl = "TITLE: v2\n"
                            "FCM: NON-DROP FRAME\n"
                            "001  A001 V     C        10:00:09:21 10:00:12:00 01:00:00:00 "
                            "01:00:02:04\n"
                            "002  B002 V     C        20:00:00:00 20:00:02:24 01:00:02:04 "
                            "01:00:04:24\n"
                            "003  C003 V     C        05:00:00:00 05:00:01:00 01:00:04:24 "
                            "01:00:05:24\n";

// dir is declared first, so the constructor can write into it. Then home and prompts, which
// options() reads in app's initializer, then root, on which app is built.
class PullListFlowTest : public ::testing::Test
{
protected:
    // Writes the workbook and both cuts and creates the out folder. The out folder must exist
    // before files_written iterates it, since directory_iterator throws on a missing folder.
    PullListFlowTest()
        : app(root, options())
    {
        fixtures::write_workbook(dir.path() / "pulls.xlsx", {{"Pulls", tracking_rows}});
        write_all(old_cut(), old_edl);
        write_all(new_cut(), new_edl);
        std::filesystem::create_directory(out());
        root.show();
    }

    // Every queued prompt answer must have been used by the end of a test, so a test that expects
    // a dialog that never opens fails here.
    ~PullListFlowTest() override
    {
        EXPECT_EQ(prompts.pending_answers(), 0u) << "scripted answers left over";
    }

    PlatewiseAppOptions options()
    {
        PlatewiseAppOptions result;
        result.prompts = &prompts;
        result.home = home.path();
        result.menu_platform = MenuPlatform::other;
        result.settings_file = home.path() / "settings.ini";
        return result;
    }

    std::filesystem::path old_cut() const { return dir.path() / "v1.edl"; }
    std::filesystem::path new_cut() const { return dir.path() / "v2.edl"; }
    std::filesystem::path out() const { return dir.path() / "out"; }

    // Queues each chooser's answer before the call that opens it. This leaves two prompt records,
    // which later tests count from.
    void choose_files()
    {
        prompts.expect_open_file(new_cut());
        app.select_source_file();
        prompts.expect_open_file(dir.path() / "pulls.xlsx");
        app.select_excel_file();
    }

    // Clicks "Pull List…" beside Export Files and gives back the options window it opened.
    PullListDialog* open_dialog()
    {
        QTest::mouseClick(root.findChild<QPushButton*>("pull_list_button"), Qt::LeftButton);
        auto* dialog = root.findChild<PullListDialog*>("pull_list_dialog");
        // EXPECT rather than ASSERT because this helper returns a value. Callers check the
        // returned pointer with ASSERT_NE before using it.
        EXPECT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog != nullptr && dialog->isVisible());
        EXPECT_TRUE(dialog != nullptr && dialog->windowModality() == Qt::WindowModal);
        return dialog;
    }

    void write(PullListDialog* dialog)
    {
        QTest::mouseClick(dialog->write_button(), Qt::LeftButton);
        // Delivers pending deferred-delete events at once, so anything the Write click scheduled
        // for deletion is gone before the test goes on, for example before open_dialog searches by
        // the same object name again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::vector<std::string> files_written() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(out())) {
            names.push_back(entry.path().filename().string());
        }
        // directory_iterator gives no fixed order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    TempDir home;
    ScriptedPrompts prompts;
    QMainWindow root;
    PlatewiseApp app;
};

TEST_F(PullListFlowTest, WritesTheChosenFilesAndListsThemInTheSuccessBox)
{
    choose_files();
    PullListDialog* dialog = open_dialog();
    ASSERT_NE(dialog, nullptr);
    // The defaults: every file, frames from 1001, the usual plate names, no earlier cut.
    EXPECT_TRUE(dialog->ale_check()->isChecked());
    EXPECT_TRUE(dialog->edl_check()->isChecked());
    EXPECT_TRUE(dialog->sheet_check()->isChecked());
    EXPECT_EQ(dialog->start_frame_box()->value(), 1001);
    EXPECT_EQ(dialog->pattern_entry()->text(), "{shot}_PL{plate}_v{version}");
    EXPECT_TRUE(dialog->repull_check()->isHidden());
    EXPECT_TRUE(prompts.records().size() == 2u) << "the options window asks nothing itself";

    // Unticks the sheet and moves the first frame to 101. The folder answer and a Success box
    // whose "Show in Folder" is not taken are then queued in the order Write asks them.
    dialog->sheet_check()->setChecked(false);
    dialog->start_frame_box()->setValue(101);
    prompts.expect_folder(out());
    prompts.expect_info_action(false);
    write(dialog);

    // Both files take the source file's stem, v2, with a _pulls suffix.
    EXPECT_EQ(files_written(), (std::vector<std::string>{"v2_pulls.ale", "v2_pulls.edl"}));
    const auto& records = prompts.records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2].kind, PromptKind::folder);
    EXPECT_EQ(records[2].title, "Select Output Directory");
    EXPECT_EQ(records[2].initial_dir, dir.path()); // beside the source
    EXPECT_EQ(records[3].kind, PromptKind::info);
    EXPECT_EQ(records[3].title, "Success");
    EXPECT_EQ(records[3].text, "Pull list written:\n\n- v2_pulls.ale\n- v2_pulls.edl");
    EXPECT_EQ(records[3].informative_text, out().string());
    EXPECT_EQ(records[3].action_text, "Show in Folder");
    // Each shot's own handles, frames from the chosen first frame.
    const std::string ale = read_all(out() / "v2_pulls.ale");
    // Shot 0020 with its 12-frame handles at 25 fps: source in 20:00:00:00 minus 12 frames is
    // 19:59:59:13, and source out 20:00:02:24 plus 12 frames is 20:00:03:11.
    const auto row = ale.find("abc_010_0020_PL01_v001\tV\t19:59:59:13\t20:00:03:11\tB002\t");
    ASSERT_NE(row, std::string::npos) << ale;
    std::string line = ale.substr(row, ale.find('\n', row) - row);
    // Drops a trailing carriage return so the check works with either line ending.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    EXPECT_TRUE(line.ends_with("\t101")) << line; // its first frame, head handle included
    EXPECT_EQ(app.model().state().status_var, "Ready");
}

TEST_F(PullListFlowTest, CancelAtAnyStepWritesNothing)
{
    choose_files();
    {
        SCOPED_TRACE("the options window's Cancel");
        PullListDialog* dialog = open_dialog();
        ASSERT_NE(dialog, nullptr);
        // Rejecting the options window asks nothing, so the record count stays at the two
        // choosers.
        dialog->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(prompts.records().size(), 2u);
    }
    {
        SCOPED_TRACE("the folder chooser's Cancel");
        prompts.expect_folder(std::nullopt);
        write(open_dialog());
        EXPECT_EQ(prompts.records().size(), 3u);
    }
    EXPECT_TRUE(files_written().empty());
    {
        SCOPED_TRACE("the overwrite question's Cancel");
        // Pre-creating only the EDL makes it the one file named in the overwrite warning.
        // Cancelling there must leave its contents "mine" and write none of the other checked
        // files.
        write_all(out() / "v2_pulls.edl", "mine");
        prompts.expect_folder(out());
        prompts.expect_question(PromptKind::ok_cancel, false);
        write(open_dialog());
        ASSERT_EQ(prompts.records().size(), 5u);
        EXPECT_EQ(prompts.records()[4].title, "Warning");
        EXPECT_EQ(prompts.records()[4].text,
                  "The following files already exist and will be overwritten:\n\n"
                  "\u2022 v2_pulls.edl\n\nDo you want to continue?");
        EXPECT_EQ(files_written(), std::vector<std::string>{"v2_pulls.edl"});
        EXPECT_EQ(read_all(out() / "v2_pulls.edl"), "mine");
    }
}

TEST_F(PullListFlowTest, WithoutAPairingSaysWhyAndAsksNothingMore)
{
    // Without chosen files there is no pairing, so Write shows the pairing summary as an error,
    // asks for no folder, and sets the status to "Error".
    PullListDialog* dialog = open_dialog();
    ASSERT_NE(dialog, nullptr);
    prompts.expect_message(PromptKind::error);
    write(dialog);
    ASSERT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(prompts.records()[0].title, "Error");
    EXPECT_EQ(prompts.records()[0].text,
              "An error occurred:\n" + app.model().state().pairing.summary);
    EXPECT_EQ(app.model().state().status_var, "Error");

    choose_files();
    dialog = open_dialog();
    ASSERT_NE(dialog, nullptr);
    // With files chosen but every output unticked, Write stops at its own "Pull List" error before
    // any folder prompt.
    dialog->ale_check()->setChecked(false);
    dialog->edl_check()->setChecked(false);
    dialog->sheet_check()->setChecked(false);
    prompts.expect_message(PromptKind::error);
    write(dialog);
    EXPECT_EQ(prompts.records().back().title, "Pull List");
    EXPECT_EQ(prompts.records().back().text, "Choose at least one file to write.");
}

TEST_F(PullListFlowTest, RepullsOnlyWhatChangedSinceTheEarlierCut)
{
    choose_files();
    prompts.expect_open_file(old_cut());
    // Choosing the earlier cut through a chooser is what makes the re-pull option visible. It
    // starts unticked.
    app.compare_with_earlier_cut();
    PullListDialog* dialog = open_dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->repull_check()->isHidden());
    EXPECT_FALSE(dialog->repull_check()->isChecked());
    dialog->repull_check()->setChecked(true);
    dialog->ale_check()->setChecked(false);
    dialog->edl_check()->setChecked(false);
    prompts.expect_folder(out());
    prompts.expect_info_action(false);
    write(dialog);
    EXPECT_EQ(prompts.records().back().text, "Pull list written:\n\n- v2_pulls.csv");
    // Only 0020 is re-pulled, as version 002: its tail grew 25 frames, past its 12-frame handle.
    // 0010 grew 4 frames, inside its 8-frame head handle, and 0030 did not change.
    const std::string sheet = read_all(out() / "v2_pulls.csv");
    EXPECT_NE(sheet.find("abc_010_0020_PL01_v002"), std::string::npos) << sheet;
    EXPECT_EQ(sheet.find("abc_010_0010"), std::string::npos) << sheet;
    EXPECT_EQ(sheet.find("abc_010_0030"), std::string::npos) << sheet;
}

TEST_F(PullListFlowTest, RemembersTheOptionsAndOpensFromTheFileMenu)
{
    choose_files();
    PullListDialog* dialog = open_dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->edl_check()->setChecked(false);
    dialog->start_frame_box()->setValue(86400);
    dialog->pattern_entry()->setText("{shot}_plate{plate}_v{version}");
    prompts.expect_folder(out());
    prompts.expect_info_action(false);
    write(dialog);

    // Looks through every top-level menu for the entry whose text, with "&" removed, is "Pull
    // List" followed by an ellipsis character.
    QAction* entry = nullptr;
    for (QAction* top : root.menuBar()->actions()) {
        for (QAction* action : top->menu()->actions()) {
            if (action->text().remove('&') == QString::fromUtf8("Pull List\u2026")) {
                entry = action;
            }
        }
    }
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    // The window opened from the menu shows the options used in the last Write, not the defaults.
    dialog = root.findChild<PullListDialog*>("pull_list_dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->ale_check()->isChecked());
    EXPECT_FALSE(dialog->edl_check()->isChecked());
    EXPECT_TRUE(dialog->sheet_check()->isChecked());
    EXPECT_EQ(dialog->start_frame_box()->value(), 86400);
    EXPECT_EQ(dialog->pattern_entry()->text(), "{shot}_plate{plate}_v{version}");
    // Closes the dialog so the test ends with nothing open and no queued answers left.
    dialog->reject();
}

TEST_F(PullListFlowTest, PairingTabShowsFrameNumbersWhenAsked)
{
    choose_files();
    PairingTab* tab = app.pairing_tab();
    QCheckBox* check = tab->frame_numbers_check();
    EXPECT_EQ(check->text().remove('&'), "Show frame numbers");
    EXPECT_FALSE(check->isChecked());
    QTableView* table = tab->table();
    for (int column = PairingModel::first_frame_column; column <= PairingModel::last_frame_column;
         ++column) {
        EXPECT_TRUE(table->isColumnHidden(column)) << column;
    }

    // Ticking the box shows the four frame columns with a nonzero width. Frames start at 1001, cut
    // in adds the head handle, cut out is cut in plus the length minus one, and last adds the tail
    // handle. For shot 0010: 1001 + 8 = 1009, 1009 + 54 - 1 = 1062, 1062 + 8 = 1070.
    QTest::mouseClick(check, Qt::LeftButton);
    ASSERT_TRUE(check->isChecked());
    const QAbstractItemModel& list = *table->model();
    struct Row
    {
        int row;
        long long first, cut_in, cut_out, last;
    };
    // 54 frames with 8+8, 74 with 12+12, 25 with 8+8.
    const Row expected[] = {
        {0, 1001, 1009, 1062, 1070},
        {1, 1001, 1013, 1086, 1098},
        {2, 1001, 1009, 1033, 1041},
    };
    for (const Row& r : expected) {
        SCOPED_TRACE(r.row);
        const long long shown[] = {r.first, r.cut_in, r.cut_out, r.last};
        for (int column = PairingModel::first_frame_column;
             column <= PairingModel::last_frame_column; ++column) {
            EXPECT_FALSE(table->isColumnHidden(column));
            EXPECT_GT(table->columnWidth(column), 0);
            EXPECT_EQ(list.data(list.index(r.row, column)).toLongLong(),
                      shown[column - PairingModel::first_frame_column]);
        }
    }

    // Unticking hides the columns again, and the model then returns an invalid value for them
    // instead of a number.
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_TRUE(table->isColumnHidden(PairingModel::cut_in_column));
    EXPECT_FALSE(list.data(list.index(0, PairingModel::cut_in_column)).isValid());
}

} // namespace
} // namespace platewise::app
