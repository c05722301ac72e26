// A new assistant editor's first export, through the window: the hints before a list, typed
// paths, the Pairing tab with long shot codes (whole names, the rate's note, the notes filter),
// the Plates tab's filter, the question about warnings before anything is written, and the
// messages when the desktop cannot open what was asked.
#include "app/analysis_frame.h"
#include "app/pairing_model.h"
#include "app/pairing_tab.h"
#include "app/platewise_app.h"
#include "fixtures/workbook_writer.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <cstdio>
#include <fstream>
#include <string>

namespace platewise::app {
namespace {

using platewise::fixtures::cell;
using platewise::fixtures::DateCell;
using platewise::testing::PromptKind;
using platewise::testing::ScriptedPrompts;
using platewise::testing::TempDir;

// "01:MM:SS:FF" for a count of whole seconds plus frames.
std::string tc(int seconds, int frames = 0)
{
    char text[48]; // room for any int, so the compiler sees nothing cut
    std::snprintf(text, sizeof text, "01:%02d:%02d:%02d", seconds / 60, seconds % 60, frames);
    return text;
}

// `count` picture events of two seconds each, one after the other, the last frame field 24.
std::string edl_of(int count, int last_frame = 0)
{
    std::string edl = "TITLE: reel1\nFCM: NON-DROP FRAME\n\n";
    for (int i = 0; i < count; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%03d", i + 1);
        edl += std::string(number) + "  AX       V     C        00:00:00:00 00:00:02:00 " +
               tc(2 * i) + " " + tc(2 * i + 2, i + 1 == count ? last_frame : 0) + "\n";
    }
    return edl;
}

class FirstExportTest : public ::testing::Test
{
protected:
    FirstExportTest()
    {
        // Long shot codes, one longer still far past the first hundred rows; the latest pull
        // (12-01-2024) is the first 200 rows, with two handle lengths.
        std::vector<fixtures::WorkbookRow> rows = {
            {cell("Shot"), cell("Pull Date"), cell("Handles")}};
        for (int i = 1; i <= 300; ++i) {
            char name[40];
            std::snprintf(name, sizeof name, "KTR_K1228_OPN_%04d", i * 10);
            const std::string shot = i == 150 ? longest_name : name;
            rows.push_back({cell(shot.c_str()), DateCell{2024, 1, i <= 200 ? 12 : 5},
                            cell(i % 2 == 0 ? "8+8" : "12+12")});
        }
        fixtures::write_workbook(list(), {{"Pulls", rows}});
        write(cut(), edl_of(300));
        PlatewiseAppOptions options;
        options.prompts = &prompts;
        options.home = home.path();
        options.settings_file = home.path() / "settings.ini";
        options.menu_platform = MenuPlatform::other;
        options.screen_area = QRect(0, 0, 1920, 1080);
        app = std::make_unique<PlatewiseApp>(root, options);
        root.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&root));
        // Focus moves only in the active window (leaving a field confirms it).
        QApplication::setActiveWindow(&root);
        (void)QTest::qWaitForWindowActive(&root); // offscreen at once; without a WM never
    }

    static void write(const std::filesystem::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    std::filesystem::path list() const { return files.path() / "KTR_tracking.xlsx"; }
    std::filesystem::path cut() const { return files.path() / "reel1.edl"; }

    template <typename T> T* widget(const char* name) const
    {
        T* found = root.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Types the path into the field and presses Enter, as a person would.
    void type_path(const char* field, const std::filesystem::path& path)
    {
        QLineEdit* entry = widget<QLineEdit>(field);
        entry->setFocus();
        entry->selectAll();
        QTest::keyClicks(entry, QString::fromStdString(path.string()));
        QTest::keyClick(entry, Qt::Key_Return);
    }

    PairingTab* pairing() const { return app->pairing_tab(); }

    static constexpr const char* longest_name = "KTR_K1228_OPN_1500_EXTENDED";
    TempDir home;
    TempDir files;
    ScriptedPrompts prompts;
    QMainWindow root;
    std::unique_ptr<PlatewiseApp> app;
};

TEST_F(FirstExportTest, BeforeAListTheTabsSayWhereToBegin)
{
    auto* plates_hint = widget<QLabel>("analysis_hint");
    EXPECT_TRUE(plates_hint->isVisible());
    EXPECT_EQ(plates_hint->text(),
              "Choose a tracking list first (Tracking List: Browse...); its plates are listed "
              "here.");

    type_path("source_entry", cut());
    const session::PairingState& state = app->model().state().pairing;
    ASSERT_EQ(state.pairing.rows.size(), 300u);
    // No row is a "no shot" warning before there can be any shot.
    for (const session::PairingRow& row : state.pairing.rows) {
        ASSERT_EQ(row.warnings, 0u) << row.number;
    }
    EXPECT_EQ(pairing()->summary_label()->text().toStdString(),
              "Paired in list order \u00b7 300 events\nChoose a tracking list to see which shot "
              "each event receives.");

    type_path("excel_entry", list());
    EXPECT_FALSE(plates_hint->isVisible());
    EXPECT_EQ(pairing()->summary_label()->text().toStdString(),
              "Paired in list order (no shot codes in the edit) \u00b7 300 events \u00b7 200 "
              "paired \u00b7 100 without a shot");
}

TEST_F(FirstExportTest, TypedPathsAreChosenAsBrowseChoosesThem)
{
    // Enter in the field chooses the file; a path that is not there says so under the field
    // and loads nothing.
    type_path("excel_entry", list());
    EXPECT_EQ(app->model().state().excel_file, list().string());
    EXPECT_EQ(app->model().state().prefix_entry, "KTR");
    EXPECT_FALSE(widget<QLabel>("excel_note")->isVisible());

    const std::filesystem::path missing = files.path() / "KTR_tracking_v2.xlsx";
    type_path("excel_entry", missing);
    EXPECT_EQ(app->model().state().excel_file, list().string());
    EXPECT_EQ(widget<QLineEdit>("excel_entry")->text().toStdString(), missing.string());
    auto* note = widget<QLabel>("excel_note");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), "There is no file at this path. Still in use: KTR_tracking.xlsx.");

    type_path("source_entry", files.path());
    EXPECT_EQ(widget<QLabel>("source_note")->text(), "This is a folder: type the path of a file.");
    EXPECT_TRUE(app->model().state().source_file.empty());

    // Leaving the field counts as confirming it.
    QLineEdit* source = widget<QLineEdit>("source_entry");
    source->setFocus();
    source->selectAll();
    QTest::keyClicks(source, QString::fromStdString(cut().string()));
    widget<QLineEdit>("prefix_entry")->setFocus();
    EXPECT_EQ(app->model().state().source_file, cut().string());
    EXPECT_FALSE(widget<QLabel>("source_note")->isVisible());
    EXPECT_EQ(app->model().state().pairing.pairing.rows.size(), 300u);

    // Choosing it again, or an emptied field, changes nothing.
    type_path("source_entry", cut());
    EXPECT_EQ(prompts.records().size(), 0u);
}

TEST_F(FirstExportTest, ShotColumnHoldsTheWholeLongestNameAndNotesTakeTheRest)
{
    type_path("excel_entry", list());
    type_path("source_entry", cut());
    widget<QTabWidget>("analysis_tabs")->setCurrentWidget(pairing());
    QTableView* table = pairing()->table();
    // With the handle suffix the cue may end in "...", the name never.
    if (!app->model().state().add_handle_suffix) {
        QTest::mouseClick(widget<QCheckBox>("handle_suffix_check"), Qt::LeftButton);
    }
    ASSERT_TRUE(app->model().state().add_handle_suffix);
    for (const int width : {650, 900, 1400}) {
        SCOPED_TRACE("window width " + std::to_string(width));
        root.resize(width, 820);
        QTest::qWait(20);
        // As the list draws the cue: the text margins of the style, then the cue cut to fit
        // with an ellipsis. The name before it stays whole.
        const int margins =
            2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
        const QModelIndex longest = table->model()->index(149, PairingModel::shot_column);
        ASSERT_TRUE(longest.data().toString().startsWith(longest_name));
        const QString drawn = table->fontMetrics().elidedText(
            longest.data().toString(), Qt::ElideRight,
            table->columnWidth(PairingModel::shot_column) - margins);
        EXPECT_TRUE(drawn.startsWith(longest_name)) << drawn.toStdString();
        // From a usual width on, the notes start where the other columns end and run to the
        // list's right edge, nothing to scroll sideways for, and a note's words fit. (At 650
        // this name, longer than any real code, leaves them no room: the list scrolls.)
        const int notes = PairingModel::notes_column;
        if (width >= 900) {
            EXPECT_EQ(table->columnViewportPosition(notes) + table->columnWidth(notes),
                      table->viewport()->width());
            EXPECT_GE(table->columnWidth(notes),
                      table->fontMetrics().horizontalAdvance("overlaps previous"));
        }
    }
    const QModelIndex notes = table->model()->index(250, PairingModel::notes_column);
    EXPECT_EQ(notes.data(Qt::ToolTipRole).toString(), notes.data().toString());
}

TEST_F(FirstExportTest, RateDropDownShowsItsWholeTextAndSaysWhenFramesAreBeyondIt)
{
    // Frame fields reach 29: a 29.97 edit. Chosen at 25 it is read wrong, and the tab says so.
    write(cut(), edl_of(3, 29));
    type_path("source_entry", cut());
    widget<QTabWidget>("analysis_tabs")->setCurrentWidget(pairing());
    QComboBox* rate = pairing()->rate_dropdown();
    EXPECT_EQ(rate->currentText(), "Auto (29.97)");
    QTest::qWait(20);
    EXPECT_GE(rate->width(), rate->fontMetrics().horizontalAdvance(rate->currentText()) + 16);
    EXPECT_FALSE(pairing()->rate_note()->isVisible());

    const int at_25 = rate->findText("25");
    rate->setCurrentIndex(at_25);
    emit rate->activated(at_25);
    EXPECT_TRUE(pairing()->rate_note()->isVisible());
    EXPECT_EQ(pairing()->rate_note()->text(), "frames reach 29: not 25 fps");
    const QAbstractItemModel& list = *pairing()->table()->model();
    EXPECT_EQ(list.index(2, PairingModel::notes_column).data().toString(), "frame beyond the rate");
}

TEST_F(FirstExportTest, LongListsFilterAndStartAtTheTop)
{
    type_path("excel_entry", list());
    type_path("source_entry", cut());
    auto* tabs = widget<QTabWidget>("analysis_tabs");

    // Plates: the older pull's 100 plates are greyed by the date filter; hidden on request.
    QTreeView* plates = app->analysis_view()->tree();
    ASSERT_EQ(plates->model()->rowCount(), 300);
    app->analysis_view()->hide_filtered_check()->setChecked(true);
    EXPECT_EQ(plates->model()->rowCount(), 200);
    app->analysis_view()->hide_filtered_check()->setChecked(false);
    EXPECT_EQ(plates->model()->rowCount(), 300);

    // Pairing: only the 100 events without a shot have notes.
    tabs->setCurrentWidget(pairing());
    QTableView* table = pairing()->table();
    ASSERT_EQ(table->model()->rowCount(), 300);
    pairing()->only_notes_check()->setChecked(true);
    EXPECT_EQ(table->model()->rowCount(), 100);
    EXPECT_EQ(table->model()->index(0, PairingModel::number_column).data().toInt(), 201);
    pairing()->only_notes_check()->setChecked(false);

    // Scrolled down, then a new source: back at the top.
    table->scrollToBottom();
    tabs->setCurrentIndex(0);
    plates->scrollToBottom();
    QTest::qWait(20);
    ASSERT_GT(table->verticalScrollBar()->value(), 0);
    const std::filesystem::path other = files.path() / "reel2.edl";
    write(other, edl_of(250));
    type_path("source_entry", other);
    EXPECT_EQ(table->verticalScrollBar()->value(), 0);
    EXPECT_GT(plates->verticalScrollBar()->value(), 0); // the same list
    type_path("excel_entry", list().parent_path() / "./KTR_tracking.xlsx");
    EXPECT_EQ(plates->verticalScrollBar()->value(), 0);
}

TEST_F(FirstExportTest, WarningsAreAskedAboutOnceBeforeAnythingIsWritten)
{
    // 300 events, 200 names of the latest pull: 100 without a shot; one overlap added.
    std::string edl = edl_of(300);
    const std::size_t second = edl.find("\n002 ");
    edl.replace(edl.find(tc(2), second), 11, tc(1, 20));
    write(cut(), edl);
    type_path("excel_entry", list());
    type_path("source_entry", cut());
    const std::filesystem::path out = files.path() / "out";
    std::filesystem::create_directory(out);

    // Cancel: nothing chosen, nothing written, the status ready again.
    prompts.expect_question(PromptKind::ok_cancel, true); // the count question
    prompts.expect_question(PromptKind::ok_cancel, false);
    QTest::mouseClick(widget<QPushButton>("export_button"), Qt::LeftButton);
    ASSERT_EQ(prompts.records().size(), 2u);
    const auto& question = prompts.records()[1];
    EXPECT_EQ(question.title, "Check Before Export");
    EXPECT_EQ(question.action_text, "Export Anyway");
    EXPECT_EQ(question.text,
              "Some events have warnings:\n\n"
              "\u2022 1 cue overlaps the one before (event 2): Media Composer stops importing "
              "captions at the first overlap\n"
              "\u2022 100 events have no shot (events 201, 202, 203, 204, 205, 206, 207, 208, "
              "209, 210 \u2026 and 90 more): their captions are written empty and no marker is "
              "written for them (more events than shot names)\n\n"
              "The Pairing tab shows these rows tinted, with their notes.\n\nExport anyway?");
    EXPECT_TRUE(std::filesystem::is_empty(out));
    EXPECT_EQ(widget<QLabel>("status_var")->text(), "Ready");

    // Export Anyway: written, and the Success box repeats the counts; "Ready" once it closes.
    prompts.clear_records();
    prompts.expect_question(PromptKind::ok_cancel, true);
    prompts.expect_question(PromptKind::ok_cancel, true);
    prompts.expect_folder(out);
    prompts.expect_message(PromptKind::info);
    QTest::mouseClick(widget<QPushButton>("export_button"), Qt::LeftButton);
    ASSERT_EQ(prompts.records().size(), 4u);
    EXPECT_EQ(prompts.records()[3].text,
              "Export completed!\n\n- SubCap\n\nWith warnings: 1 cue overlaps the one before, "
              "100 events have no shot.");
    EXPECT_TRUE(std::filesystem::exists(out / "reel1_SubCap.txt"));
    EXPECT_EQ(widget<QLabel>("status_var")->text(), "Ready");
}

// The desktop opens nothing: each action says so instead of doing nothing visible.
class RefusingOpener : public help::DesktopOpener
{
public:
    void open_document(const std::filesystem::path& file) override
    {
        throw Error("no application could be started for " + file.string());
    }
    void open_web_address(const std::string& address) override
    {
        throw Error("no web browser could be started for " + address);
    }
};

TEST(DesktopRefusal, ShowInFolderAndReportABugSaySoWhenNothingOpens)
{
    TempDir home;
    TempDir files;
    ScriptedPrompts prompts;
    RefusingOpener opener;
    QMainWindow root;
    PlatewiseAppOptions options;
    options.prompts = &prompts;
    options.home = home.path();
    options.settings_file = home.path() / "settings.ini";
    options.opener = &opener;
    options.menu_platform = MenuPlatform::other;
    PlatewiseApp app(root, options);

    prompts.expect_message(PromptKind::error);
    app.open_bug_report();
    ASSERT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(prompts.records()[0].title, "Report a Bug");

    fixtures::write_workbook(files.path() / "list.xlsx",
                             {{"Pulls", {{cell("Shot")}, {cell("abc_010_0010")}}}});
    std::ofstream(files.path() / "cut.txt") << "01:00:00:00 01:00:01:00\n";
    app.model().files_chosen(files.path() / "cut.txt", files.path() / "list.xlsx");
    prompts.expect_folder(files.path());
    prompts.expect_info_action(true); // "Show in Folder"
    prompts.expect_message(PromptKind::error);
    app.process_source();
    EXPECT_EQ(prompts.records().back().title, "Error");
    EXPECT_EQ(prompts.records().back().text,
              "Could not open the folder: no application could be started for " +
                  files.path().string());
    EXPECT_EQ(app.model().state().status_var, "Ready");
}

} // namespace
} // namespace platewise::app
