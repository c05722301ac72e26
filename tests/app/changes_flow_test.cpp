// The Changes tab driven as a user drives it: the two files, "Compare with Earlier Cut…" on the
// Pairing tab, the list tinted by status, "Save Change List…" (and its failure), and a new
// source clearing the comparison.
#include "app/changes_tab.h"
#include "app/pairing_tab.h"
#include "app/platewise_app.h"
#include "fixtures/workbook_writer.h"
#include "tests/support/files.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace platewise::app {
namespace {

using platewise::fixtures::cell;
using platewise::fixtures::DateCell;
using platewise::testing::PromptKind;
using platewise::testing::PromptRecord;
using platewise::testing::read_all;
using platewise::testing::ScriptedPrompts;
using platewise::testing::TempDir;
using platewise::testing::write_all;

// A heading row, then three shots of one pull date. Their handle lengths decide the statuses
// below: 8+8 lets the first shot grow 4 frames at the head and stay within handles, while 12+12 is
// too short for the second shot's 25 extra tail frames.
const std::vector<fixtures::WorkbookRow> tracking_rows = {
    {cell("Shot"), cell("Pull Date"), cell("Handles")},
    {cell("abc_010_0010"), DateCell{2024, 1, 12}, cell("8+8")},
    {cell("abc_010_0020"), DateCell{2024, 1, 12}, cell("12+12")},
    {cell("abc_010_0030"), DateCell{2024, 1, 12}, cell("8+8")},
};

// 25 fps (frame 24 on the record side).
const std::string old_edl = "TITLE: v1\n"
                            "FCM: NON-DROP FRAME\n"
                            "001  A001 V     C        10:00:10:00 10:00:12:00 01:00:00:00 "
                            "01:00:02:00\n"
                            "002  B002 V     C        20:00:00:00 20:00:01:24 01:00:02:00 "
                            "01:00:03:24\n"
                            "003  C003 V     C        05:00:00:00 05:00:01:00 01:00:03:24 "
                            "01:00:04:24\n";

// The first shot 4 frames longer at the head (inside 8+8), the second 25 frames longer at the
// tail (past 12+12), the third unchanged but one second later.
const std::string new_edl = "TITLE: v2\n"
                            "FCM: NON-DROP FRAME\n"
                            "001  A001 V     C        10:00:09:21 10:00:12:00 01:00:00:00 "
                            "01:00:02:04\n"
                            "002  B002 V     C        20:00:00:00 20:00:02:24 01:00:02:04 "
                            "01:00:04:24\n"
                            "003  C003 V     C        05:00:00:00 05:00:01:00 01:00:04:24 "
                            "01:00:05:24\n";

// Each test starts on a fresh temporary folder holding the list and both cuts. The app is built on
// scripted prompts, so every chooser and message takes its answer from a queue and is recorded.
class ChangesFlowTest : public ::testing::Test
{
protected:
    // Members are initialised in declaration order, so prompts and home already exist when
    // options() hands their addresses to the app; moving app above them would give it objects not
    // yet built.
    ChangesFlowTest()
        : app(root, options())
    {
        // The files are written after the app exists but before any chooser is answered with their
        // paths, so each test finds them on disk when it first chooses them.
        fixtures::write_workbook(list(), {{"Pulls", tracking_rows}});
        write_all(old_cut(), old_edl);
        write_all(new_cut(), new_edl);
        // Shown so that the simulated mouse clicks reach visible widgets.
        root.show();
    }

    ~ChangesFlowTest() override
    {
        // A queued answer still pending means a prompt the test scripted was never asked, so the
        // test fails at teardown even when every other check passed.
        EXPECT_EQ(prompts.pending_answers(), 0u) << "scripted answers left over";
    }

    PlatewiseAppOptions options()
    {
        PlatewiseAppOptions result;
        result.prompts = &prompts;
        result.home = home.path();
        result.menu_platform = MenuPlatform::other;
        return result;
    }

    std::filesystem::path list() const { return dir.path() / "pulls.xlsx"; }
    std::filesystem::path old_cut() const { return dir.path() / "v1.edl"; }
    std::filesystem::path new_cut() const { return dir.path() / "v2.edl"; }

    // Only meaningful once at least one prompt has been recorded; back() of an empty record list
    // is undefined.
    const PromptRecord& last_record() const { return prompts.records().back(); }

    // The answer is queued before the call that asks for it, since select_source_file takes its
    // file from the scripted queue.
    void choose_source(const std::filesystem::path& path)
    {
        prompts.expect_open_file(path);
        app.select_source_file();
    }

    // The later cut becomes the current source, so compare() can offer the earlier one as the
    // other side of the comparison; the tracking list follows.
    void choose_files()
    {
        choose_source(new_cut());
        prompts.expect_open_file(list());
        app.select_excel_file();
    }

    // The Pairing tab's compare button asks for the earlier cut through an open-file prompt,
    // answered here with v1.edl.
    void compare()
    {
        prompts.expect_open_file(old_cut());
        QTest::mouseClick(app.pairing_tab()->compare_button(), Qt::LeftButton);
    }

    // dir holds the test's files and home is the app's home folder, two separate temporary
    // folders.
    TempDir dir;
    TempDir home;
    ScriptedPrompts prompts;
    QMainWindow root;
    PlatewiseApp app;
};

TEST_F(ChangesFlowTest, ComparesWithTheEarlierCutAndShowsEachShot)
{
    ChangesTab* tab = app.changes_tab();
    // The Changes tab is the third analysis tab; the mnemonic ampersand is stripped before
    // comparing.
    EXPECT_EQ(app.analysis_tabs()->tabText(2).remove('&'), "Changes");
    // Before any comparison the list is hidden and there is nothing to save.
    EXPECT_TRUE(tab->table()->isHidden());
    EXPECT_FALSE(tab->save_button()->isEnabled());

    choose_files();
    compare();
    EXPECT_EQ(last_record().kind, PromptKind::open_file);
    EXPECT_EQ(last_record().title, "Select Earlier Cut");
    EXPECT_EQ(last_record().initial_dir, dir.path()); // beside the current cut
    // Running the comparison brings the Changes tab to the front.
    EXPECT_EQ(app.analysis_tabs()->currentWidget(), tab);
    // Counted at 25 fps: the first shot now starts at 10:00:09:21 instead of 10:00:10:00, 4 frames
    // inside its 8-frame head handle. The second ends 25 frames later, past its 12-frame tail
    // handle. The third keeps its source but starts 25 record frames later.
    EXPECT_EQ(tab->summary_label()->text().toStdString(),
              "3 shots \u00b7 1 moved \u00b7 1 trimmed within handles \u00b7 1 needs a pull");
    EXPECT_EQ(tab->earlier_cut_label()->text(), "Earlier cut: v1.edl");
    EXPECT_FALSE(tab->table()->isHidden());
    EXPECT_TRUE(tab->save_button()->isEnabled());

    ChangesModel* model = tab->list_model();
    // Checks that the model keeps the item-model rules while the test reads it; Warning mode
    // reports a breach as a warning instead of aborting the test.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(model->rowCount(), 3);
    ASSERT_EQ(model->columnCount(), 9);
    const auto text = [&](int row, int column) {
        return model->data(model->index(row, column)).toString().toStdString();
    };
    EXPECT_EQ(model->headerData(5, Qt::Horizontal).toString(), "Old source");
    // The model's own rows follow the cut's order; the needed-pull-first order seen in the last
    // test is what the table shows of these same rows.
    EXPECT_EQ(text(0, 0), "abc_010_0010");
    EXPECT_EQ(text(0, 1), "trimmed within handles");
    EXPECT_EQ(text(0, 2), "+4");
    EXPECT_EQ(text(1, 1), "needs pull");
    EXPECT_EQ(text(1, 3), "+25");
    EXPECT_EQ(text(1, 4), "12+12");
    EXPECT_EQ(text(1, 6), "B002 20:00:00:00-20:00:02:24");
    // 25 extra tail frames against a 12-frame tail handle leave 25 - 12 = 13 frames to pull.
    EXPECT_EQ(text(1, 8), "tail short 13");
    EXPECT_EQ(text(2, 1), "moved");
    // Record in moves from 01:00:03:24 to 01:00:04:24: one second, 25 frames at 25 fps.
    EXPECT_EQ(text(2, 7), "+25");
    // Tinted by status: a needed pull strongest, a trim lighter, a moved shot not at all.
    const auto tint = [&](int row) {
        return model->data(model->index(row, 0), Qt::BackgroundRole);
    };
    EXPECT_EQ(tint(1).value<QColor>(),
              QColor(change_row_colour(session::ChangeStatus::needs_pull)));
    EXPECT_EQ(tint(0).value<QColor>(), QColor(change_row_colour(session::ChangeStatus::trimmed)));
    // A moved shot gets no background at all, so the role's value is an invalid variant rather
    // than a colour.
    EXPECT_FALSE(tint(2).isValid());
    // The tooltip on the first column repeats the note column's text.
    EXPECT_EQ(model->data(model->index(1, 0), Qt::ToolTipRole).toString(), "tail short 13");
}

TEST_F(ChangesFlowTest, SavesTheChangeListAndReportsAFailure)
{
    choose_files();
    compare();

    // A name typed without an extension gets ".csv".
    prompts.expect_save_file(dir.path() / "changes");
    QTest::mouseClick(app.changes_tab()->save_button(), Qt::LeftButton);
    EXPECT_EQ(last_record().kind, PromptKind::save_file);
    EXPECT_EQ(last_record().title, "Save Change List");
    // The save chooser is handed a proposed file as its initial path: the current cut's stem with
    // "_changes.csv", beside the cut.
    EXPECT_EQ(last_record().initial_dir, dir.path() / "v2_changes.csv");
    // Read back as changes.csv, not "changes", because the typed name had no extension.
    const std::string bytes = read_all(dir.path() / "changes.csv");
    ASSERT_FALSE(bytes.empty());
    // The saved file begins with three fixed leading bytes before the first row.
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    // The needed pull as a comma-separated row: shot, status, head change 0, tail change 25,
    // handles.
    EXPECT_NE(bytes.find("abc_010_0020,needs pull,0,25,12+12,"), std::string::npos);

    // A folder that does not exist cannot take the file, so the save fails and one error message
    // is scripted for it.
    prompts.expect_save_file(dir.path() / "missing" / "changes.csv");
    prompts.expect_message(PromptKind::error);
    QTest::mouseClick(app.changes_tab()->save_button(), Qt::LeftButton);
    EXPECT_EQ(last_record().kind, PromptKind::error);
    EXPECT_EQ(last_record().text.rfind("An error occurred:\n", 0), 0u) << last_record().text;
    // The failed save leaves no folder behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));

    // Cancelled: nothing asked further, nothing written.
    prompts.expect_save_file(std::nullopt);
    // Nothing more is queued after the cancelled chooser, and the teardown check confirms that its
    // one answer was used.
    QTest::mouseClick(app.changes_tab()->save_button(), Qt::LeftButton);
}

TEST_F(ChangesFlowTest, ANewSourceOrListClearsTheComparison)
{
    choose_files();
    compare();
    ASSERT_TRUE(app.model().state().changes.shows_list);

    // Choosing the same cut again still counts as a new source and drops the comparison.
    choose_source(new_cut());
    ChangesTab* tab = app.changes_tab();
    EXPECT_TRUE(tab->table()->isHidden());
    EXPECT_FALSE(tab->save_button()->isEnabled());
    // The summary goes back to the shared no-comparison text, and the model holds no rows.
    EXPECT_EQ(tab->summary_label()->text().toStdString(), session::no_comparison_summary);
    EXPECT_TRUE(tab->earlier_cut_label()->text().isEmpty());
    EXPECT_EQ(tab->list_model()->rowCount(), 0);

    // A fresh comparison, so the next step can show that choosing the list clears it too.
    compare();
    ASSERT_TRUE(app.model().state().changes.shows_list);
    prompts.expect_open_file(list());
    app.select_excel_file();
    EXPECT_FALSE(app.model().state().changes.shows_list);
    // The earlier cut's path is forgotten along with the list.
    EXPECT_TRUE(app.model().state().changes.old_file.empty());
}

TEST_F(ChangesFlowTest, AnUnreadableEarlierCutShowsItsMessageAndTheExportStillRuns)
{
    choose_files();
    // Overwritten after the files are chosen, so only the earlier cut is unreadable while the
    // current cut stays valid.
    write_all(old_cut(), "not an edit list\n");
    compare();
    ChangesTab* tab = app.changes_tab();
    // rfind from position 0 tests that the summary starts with the text; the whole summary is
    // printed on failure.
    EXPECT_EQ(tab->summary_label()->text().toStdString().rfind("Error parsing", 0), 0u)
        << tab->summary_label()->text().toStdString();
    EXPECT_TRUE(tab->table()->isHidden());
    // The comparison never stands in the export's way: the export goes as far as the folder.
    prompts.expect_folder(std::nullopt);
    // process_source runs the export directly, and cancelling the folder chooser ends it there.
    app.process_source();
    EXPECT_EQ(last_record().kind, PromptKind::folder);
}

// The shots as the Changes list shows them, top to bottom.
std::vector<std::string> shown_shots(const QTableView* table)
{
    // Reads through table->model(), the model the view shows, so the rows reflect its sort and the
    // "Hide unchanged" filter; column 0 is the shot.
    std::vector<std::string> shots;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        shots.push_back(table->model()->index(row, 0).data().toString().toStdString());
    }
    return shots;
}

// The needed pull on top, then the cut's order; "Hide unchanged" (kept for the next start) and
// a click on a heading, twice for the other way round.
TEST_F(ChangesFlowTest, NeededPullsFirstHideUnchangedAndSortByAnyColumn)
{
    // The first shot as it was, the second 25 frames longer at the tail (past 12+12), the third
    // the same clip one second later.
    write_all(new_cut(), "TITLE: v2\nFCM: NON-DROP FRAME\n"
                         "001  A001 V     C        10:00:10:00 10:00:12:00 01:00:00:00 "
                         "01:00:02:00\n"
                         "002  B002 V     C        20:00:00:00 20:00:02:24 01:00:02:00 "
                         "01:00:04:24\n"
                         "003  C003 V     C        05:00:00:00 05:00:01:00 01:00:04:24 "
                         "01:00:05:24\n");
    // The rewritten later cut replaces the fixture's before the files are chosen.
    choose_files();
    compare();
    ChangesTab* tab = app.changes_tab();
    QTableView* table = tab->table();
    using Shots = std::vector<std::string>;
    // The needed pull comes first, then the unchanged and moved shots in cut order.
    EXPECT_EQ(shown_shots(table), (Shots{"abc_010_0020", "abc_010_0010", "abc_010_0030"}));

    // The unchanged first shot is hidden; the moved shot counts as changed and stays.
    QTest::mouseClick(tab->hide_unchanged_check(), Qt::LeftButton);
    EXPECT_EQ(shown_shots(table), (Shots{"abc_010_0020", "abc_010_0030"}));

    QHeaderView* header = table->horizontalHeader();
    const auto click_heading = [&](int column) {
        QTest::qWait(QApplication::doubleClickInterval() + 20); // two clicks, not a double click
        // Clicks 5 pixels into the column's heading section, measured from the header viewport.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, 5));
    };
    // The first click sorts ascending by shot name, which here matches the order already shown.
    click_heading(0); // Shot
    EXPECT_EQ(shown_shots(table), (Shots{"abc_010_0020", "abc_010_0030"}));
    click_heading(0);
    // The second click on the same heading reverses the order.
    EXPECT_EQ(shown_shots(table), (Shots{"abc_010_0030", "abc_010_0020"}));
    click_heading(7); // Record move: 0 before +24
    // The needed pull, whose record start did not move, sorts before the moved shot.
    EXPECT_EQ(shown_shots(table), (Shots{"abc_010_0020", "abc_010_0030"}));
    // Unticking brings back all three rows; ticking again leaves the box on for the restart check.
    QTest::mouseClick(tab->hide_unchanged_check(), Qt::LeftButton);
    EXPECT_EQ(table->model()->rowCount(), 3);
    QTest::mouseClick(tab->hide_unchanged_check(), Qt::LeftButton);

    // A second app built on the same options and home, so it reads the setting the first one kept.
    QMainWindow next_root;
    PlatewiseApp next(next_root, options());
    EXPECT_TRUE(next.changes_tab()->hide_unchanged_check()->isChecked());
}

} // namespace
} // namespace platewise::app
