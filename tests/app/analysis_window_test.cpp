/*
 * Tests the analysis panel inside a whole PlatewiseApp, driving it through widgets found by object
 * name in a shown QMainWindow. The fixture writes a workbook of five plates to a temporary home.
 * choose_list answers the scripted open-file prompt with that workbook by clicking excel_browse,
 * and only then attaches a model tester to the tree's model. The tests check the date filter
 * controls, the row colours picked among the visible handle lengths, the info line, search, and
 * the plate prefix.
 */
#include "app/platewise_app.h"
#include "fixtures/workbook_writer.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace platewise::app {
namespace {

using platewise::fixtures::cell;
using platewise::fixtures::DateCell;
using platewise::testing::PromptKind;
using platewise::testing::ScriptedPrompts;
using platewise::testing::TempDir;

// A list with two pulls: 12 Jan (handles 8 and 12) and 5 Jan (8 and 10), and a plate of
// another prefix.
class AnalysisWindowTest : public ::testing::Test
{
protected:
    // app is built in the initializer list from root and options(). The members those read (home,
    // prompts, root) are declared above app, so they exist by then. The workbook is written
    // afterwards, but before any test chooses it.
    AnalysisWindowTest()
        : app(root, options())
    {
        const DateCell jan12{2024, 1, 12};
        const DateCell jan05{2024, 1, 5};
        // Two pulls: 12 Jan with handles 8 and 12, and 5 Jan with handles 8 and 10. The xyz plate
        // is left out of the list while the prefix is "abc".
        fixtures::write_workbook(list, {{"Pulls",
                                         {{cell("Shot Name"), cell("Pull Date"), cell("Handles")},
                                          {cell("abc_010_0010"), jan12, cell(8)},
                                          {cell("abc_010_0020"), jan12, cell(12)},
                                          {cell("abc_020_0010"), jan05, cell(8)},
                                          {cell("abc_020_0020"), jan05, cell(10)},
                                          {cell("xyz_010_0010"), jan05, cell(8)}}}});
        root.show();
    }

    PlatewiseAppOptions options()
    {
        PlatewiseAppOptions result;
        // The app asks its questions of ScriptedPrompts, so every dialog answer must be queued
        // before the action that asks it.
        result.prompts = &prompts;
        result.home = home.path();
        return result;
    }

    template <typename T> T* widget(const char* name)
    {
        T* found = root.findChild<T*>(name);
        // EXPECT_NE reports which object name was not found, without ending the test at that
        // point.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    void choose_list()
    {
        // The open-file answer is queued before the click that asks for it. The first test then
        // checks that nothing was left unanswered.
        prompts.expect_open_file(list);
        QTest::mouseClick(widget<QPushButton>("excel_browse"), Qt::LeftButton);
        // emplace attaches the tester only once the list is loaded, and it replaces any tester
        // left over from an earlier call.
        tester.emplace(tree()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    QTreeView* tree() { return widget<QTreeView>("analysis_tree"); }
    QString info() { return widget<QLabel>("analysis_info")->text(); }
    QString cell_text(int row, int column)
    {
        return tree()->model()->index(row, column).data().toString();
    }
    QString background(int row)
    {
        const QVariant value = tree()->model()->index(row, 0).data(Qt::BackgroundRole);
        return value.isValid() ? value.value<QColor>().name() : QString();
    }

    TempDir home;
    std::filesystem::path list = home.path() / "pulls.xlsx";
    ScriptedPrompts prompts;
    QMainWindow root;
    PlatewiseApp app;
    std::optional<QAbstractItemModelTester> tester;
};

TEST_F(AnalysisWindowTest, ChoosingAListFillsTheDateControlsAndTheList)
{
    choose_list();
    EXPECT_EQ(prompts.pending_answers(), 0u);
    EXPECT_EQ(widget<QLineEdit>("prefix_entry")->text(), "abc");
    QCheckBox* date_check = widget<QCheckBox>("date_check");
    QComboBox* dropdown = widget<QComboBox>("date_dropdown");
    EXPECT_TRUE(date_check->isEnabled());
    EXPECT_TRUE(date_check->isChecked());
    EXPECT_TRUE(dropdown->isEnabled());
    // The two pull dates are listed newest first, and the newest is selected.
    ASSERT_EQ(dropdown->count(), 2);
    EXPECT_EQ(dropdown->itemText(0), "12-01-2024");
    EXPECT_EQ(dropdown->currentText(), "12-01-2024");

    ASSERT_EQ(tree()->model()->rowCount(), 4);
    EXPECT_EQ(cell_text(0, 0), "abc_010_0010");
    EXPECT_EQ(cell_text(0, 1), "12-01-2024");
    EXPECT_EQ(cell_text(0, 2), "8");
    // Colours are chosen among the handle lengths of the filtered pull only. The 5 Jan rows get
    // grey text and no background.
    EXPECT_EQ(background(0), "#008080"); // 8 is "Cyan" among 12 and 8
    EXPECT_EQ(background(1), "#000080"); // 12 is "Blue"
    EXPECT_EQ(background(2), "");        // another pull: grey text, no colour
    EXPECT_EQ(tree()->model()->index(2, 0).data(Qt::ForegroundRole).value<QColor>().name(),
              "#808080");
    EXPECT_EQ(info(), "Date filter: 2 active, 2 filtered");
    EXPECT_EQ(widget<QLabel>("handle_label")->text(),
              "Multiple handle lengths detected: 8, 12, 10\nHandles from column C 'Handles'");
}

TEST_F(AnalysisWindowTest, PickingAndSwitchingTheDateFilterRebuilds)
{
    choose_list();
    QComboBox* dropdown = widget<QComboBox>("date_dropdown");
    dropdown->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, so the test emits it as a user's choice
    // would.
    emit dropdown->activated(1);
    EXPECT_EQ(app.model().state().filter_date, (tracking::CalendarDate{2024, 1, 5}));
    EXPECT_EQ(background(0), "");        // the newest pull is greyed out now
    // With 5 Jan chosen, the lengths are 10 and 8, so 8 becomes Cyan again and 10 becomes Blue.
    EXPECT_EQ(background(2), "#008080"); // 8 is "Cyan" among 10 and 8
    EXPECT_EQ(background(3), "#000080");

    QTest::mouseClick(widget<QCheckBox>("date_check"), Qt::LeftButton);
    EXPECT_FALSE(app.model().state().filter_date);
    EXPECT_FALSE(dropdown->isEnabled());
    EXPECT_EQ(info(), "Total plates: 4");
    // With the filter off, all four rows count, and among three lengths 8 gets another colour.
    EXPECT_EQ(background(0), "#008000"); // 8 is "Green" among 10, 12 and 8

    QTest::mouseClick(widget<QCheckBox>("date_check"), Qt::LeftButton);
    EXPECT_TRUE(dropdown->isEnabled());
    // Checking the box again restores 5 Jan, not the newest date.
    EXPECT_EQ(app.model().state().filter_date, (tracking::CalendarDate{2024, 1, 5}));
}

TEST_F(AnalysisWindowTest, TypingFollowsThePrefixAndTheSearch)
{
    choose_list();
    // The filter is switched off first so that the search counts against all four rows. "0020"
    // then matches abc_010_0020 and abc_020_0020.
    QTest::mouseClick(widget<QCheckBox>("date_check"), Qt::LeftButton); // filter off

    QLineEdit* search = widget<QLineEdit>("search_entry");
    QTest::keyClicks(search, "0020");
    EXPECT_EQ(tree()->model()->rowCount(), 2);
    EXPECT_EQ(info(), "Search: 2 of 4 shown");
    QTest::mouseClick(widget<QPushButton>("clear_search"), Qt::LeftButton);
    EXPECT_EQ(info(), "Total plates: 4");

    QLineEdit* prefix = widget<QLineEdit>("prefix_entry");
    // Selecting all the text first means the typed "xyz" replaces "abc" instead of adding to it.
    prefix->selectAll();
    QTest::keyClicks(prefix, "xyz");
    // The list does not follow the prefix at once, so the test waits for the info line to change.
    EXPECT_TRUE(QTest::qWaitFor([&] { return info() == "Total plates: 1"; }));
    EXPECT_EQ(cell_text(0, 0), "xyz_010_0010");
    EXPECT_EQ(background(0), ""); // one visible length: no colours
}

} // namespace
} // namespace platewise::app
