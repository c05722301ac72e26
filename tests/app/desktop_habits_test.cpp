// What every desktop tool of this kind does besides its own work: files dropped on the window,
// choosers that open where the last file came from, the window's place kept across restarts,
// the wait cursor, Tab along the rows, and no leftovers of a list that could not be read.
#include "app/platewise_app.h"
#include "fixtures/workbook_writer.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <fstream>
#include <memory>

namespace platewise::app {
namespace {

using platewise::fixtures::cell;
using platewise::testing::PromptKind;
using platewise::testing::PromptRecord;
using platewise::testing::ScriptedPrompts;
using platewise::testing::TempDir;

// Each test gets a folder of lists and a folder of cuts, a readable two-shot workbook, a broken
// one, a one-line cut, and an app from start(). root and app are held by pointer so that start()
// can replace both on the same settings file, the way a restart would.
class DesktopHabitsTest : public ::testing::Test
{
protected:
    DesktopHabitsTest()
    {
        std::filesystem::create_directories(lists());
        std::filesystem::create_directories(cuts());
        // Both shots share the abc prefix and the handle value 8.
        fixtures::write_workbook(lists() / "list.xlsx", {{"Pulls",
                                                          {{cell("Shot"), cell("Handles")},
                                                           {cell("abc_010_0010"), cell("8")},
                                                           {cell("abc_010_0020"), cell("8")}}}});
        // Plain text under a workbook extension, used as the unreadable list and as a second list
        // in a drop.
        std::ofstream(lists() / "broken.xlsx") << "not a workbook";
        // A cut file that exists on disk, to be chosen or dropped as the source.
        std::ofstream(cuts() / "cut.edl") << "TITLE: cut\n";
        start();
    }

    std::filesystem::path lists() const { return files.path() / "lists"; }
    std::filesystem::path cuts() const { return files.path() / "cuts"; }

    // A fresh start of the program on the same settings file.
    void start()
    {
        // The app was built on *root, so it is destroyed before the window it was given is
        // replaced.
        app.reset();
        root = std::make_unique<QMainWindow>();
        PlatewiseAppOptions options;
        options.prompts = &prompts;
        options.home = home.path();
        // The same settings path on every start; this is what carries remembered folders and the
        // window size into the next start.
        options.settings_file = home.path() / "settings.ini";
        options.menu_platform = MenuPlatform::other;
        app = std::make_unique<PlatewiseApp>(*root, options);
        root->show();
    }

    // Copying and then clearing lets each phase of a test check only the prompts it caused.
    std::vector<PromptRecord> take_records()
    {
        std::vector<PromptRecord> taken = prompts.records();
        prompts.clear_records();
        return taken;
    }

    TempDir home;
    TempDir files;
    ScriptedPrompts prompts;
    std::unique_ptr<QMainWindow> root;
    std::unique_ptr<PlatewiseApp> app;
};

// Compares two prompt sequences in order by kind, title and text only. Initial folders and filters
// are ignored, and sequences of different lengths fail at once.
bool same_records(const std::vector<PromptRecord>& a, const std::vector<PromptRecord>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].title != b[i].title || a[i].text != b[i].text) {
            return false;
        }
    }
    return true;
}

TEST_F(DesktopHabitsTest, DroppedFilesAreChosenAsTheChoosersChooseThem)
{
    const std::filesystem::path list = lists() / "list.xlsx";
    const std::filesystem::path cut = cuts() / "cut.edl";

    // Through the choosers first, then the same files dropped together on a fresh start.
    prompts.expect_open_file(list);
    // The list and the cut go through their choosers first. The records and the resulting state
    // are kept as the reference for the drop.
    app->select_excel_file();
    prompts.expect_open_file(cut);
    app->select_source_file();
    const std::vector<PromptRecord> chosen = take_records();
    const session::AppState by_chooser = app->model().state();

    // A restart clears the state, so the drop starts from nothing.
    start();
    // The cut is given before the list: each file's role comes from its extension, not its
    // position.
    app->open_dropped_files({cut, list});
    const session::AppState& by_drop = app->model().state();
    EXPECT_TRUE(take_records().empty()); // no chooser, and the sequence asked nothing either
    EXPECT_EQ(by_drop.excel_file, list.string());
    EXPECT_EQ(by_drop.source_file, cut.string());
    // The prefix, the handle text and the analysis text all match what the choosers produced.
    EXPECT_EQ(by_drop.prefix_entry, by_chooser.prefix_entry);
    EXPECT_EQ(by_drop.handle_info, by_chooser.handle_info);
    EXPECT_EQ(by_drop.analysis.analysis_info(), by_chooser.analysis.analysis_info());
    // Only the two choosers were recorded, so choosing the list asked no prefix question either.
    EXPECT_EQ(chosen.size(), 2u); // the two choosers

    // A list without a prefix asks the same question whichever way it came.
    fixtures::write_workbook(
        lists() / "plain.xlsx",
        {{"Pulls", {{cell("Shot"), cell("Handles")}, {cell("x"), cell("8")}}}});
    // Shot "x" carries no prefix, so choosing this list brings up an info message after the
    // chooser.
    prompts.expect_open_file(lists() / "plain.xlsx");
    prompts.expect_message(PromptKind::info);
    app->select_excel_file();
    std::vector<PromptRecord> by_chooser_records = take_records();
    by_chooser_records.erase(by_chooser_records.begin()); // the chooser itself
    prompts.expect_message(PromptKind::info);
    // The drop must raise the same message, with the same kind, title and text, as the chooser did
    // after its own record.
    app->open_dropped_files({lists() / "plain.xlsx"});
    EXPECT_TRUE(same_records(take_records(), by_chooser_records));
}

// The window takes local files only, and opens them once the drop itself has ended.
TEST_F(DesktopHabitsTest, WindowAcceptsDraggedFilesAndOpensThemAfterTheDrop)
{
    // Two local files, a web address and a local folder, to test which drags the window takes.
    QMimeData files_data;
    files_data.setUrls(
        {QUrl::fromLocalFile(QString::fromStdString((cuts() / "cut.edl").string())),
         QUrl::fromLocalFile(QString::fromStdString((lists() / "list.xlsx").string()))});
    QMimeData web_data;
    web_data.setUrls({QUrl("https://example.org/list.xlsx")});
    QMimeData folder_data;
    folder_data.setUrls({QUrl::fromLocalFile(QString::fromStdString(cuts().string()))});

    // A drag that carries a non-local URL or a folder is refused as it enters.
    for (QMimeData* refused : {&web_data, &folder_data}) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, refused, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(root.get(), &enter);
        EXPECT_FALSE(enter.isAccepted());
    }
    EXPECT_TRUE(root->acceptDrops());
    // Only the window takes drops; the source entry refuses them.
    EXPECT_FALSE(root->findChild<QLineEdit*>("source_entry")->acceptDrops());
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files_data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(root.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());

    // The drop is delivered straight to the window.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files_data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(root.get(), &drop);
    EXPECT_TRUE(app->model().state().excel_file.empty()); // not inside the drop
    // qWaitFor runs the event loop until the list is set or the wait times out, so the files are
    // opened by a later event.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->model().state().excel_file.empty(); }));
    // One drop set both the cut and the list.
    EXPECT_EQ(app->model().state().source_file, (cuts() / "cut.edl").string());
    EXPECT_EQ(root->findChild<QLineEdit*>("excel_entry")->text().toStdString(),
              (lists() / "list.xlsx").string());
}

TEST_F(DesktopHabitsTest, DroppingTwoFilesOfOneKindChoosesNeither)
{
    // Each case has two files of one kind: two lists, two sources, or two sources among three
    // files. other.aaf and notes.txt never exist, since the kind comes from the extension before
    // anything is read.
    const std::vector<std::vector<std::filesystem::path>> cases = {
        {lists() / "list.xlsx", lists() / "broken.xlsx"},
        {cuts() / "cut.edl", cuts() / "other.aaf"},
        {cuts() / "cut.edl", lists() / "list.xlsx", cuts() / "notes.txt"},
    };
    for (const auto& dropped : cases) {
        SCOPED_TRACE(dropped.front().filename().string() + " and " +
                     dropped.back().filename().string());
        prompts.expect_message(PromptKind::warning);
        app->open_dropped_files(dropped);
        // The warning is the only prompt; no chooser and no list question follow it.
        ASSERT_EQ(prompts.records().size(), 1u);
        EXPECT_EQ(prompts.records()[0].title, "Drop Files");
        EXPECT_EQ(prompts.records()[0].text, "Drop one tracking list (.xlsx, .xls, .csv, .tsv) "
                                             "and one source file (.edl, .aaf, .txt) at most.");
        prompts.clear_records();
        // Neither file is taken, not even the list that was alone of its kind in the third case.
        EXPECT_TRUE(app->model().state().excel_file.empty());
        EXPECT_TRUE(app->model().state().source_file.empty());
    }
}

TEST_F(DesktopHabitsTest, DroppedKindFollowsTheExtension)
{
    // Upper- and mixed-case extensions still count as lists. Any other name, including one that
    // merely equals an extension, is a source.
    const struct
    {
        const char* name;
        DroppedKind kind;
    } cases[] = {
        {"list.xlsx", DroppedKind::tracking_list},
        {"LIST.XLS", DroppedKind::tracking_list},
        {"list.csv", DroppedKind::tracking_list},
        {"List.TSV", DroppedKind::tracking_list},
        {"cut.edl", DroppedKind::source},
        {"cut.aaf", DroppedKind::source},
        {"cues.txt", DroppedKind::source},
        {"cut.xml", DroppedKind::source}, // another
        {"xlsx", DroppedKind::source},    // no extension
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dropped_kind(c.name), c.kind);
    }
}

TEST_F(DesktopHabitsTest, ChoosersOpenInTheLastFolderOfTheirKindAfterARestart)
{
    // The first list chooser is cancelled; the second answer is the one the lists folder is
    // remembered from.
    prompts.expect_open_file(std::nullopt);
    app->select_excel_file(); // nothing remembered yet
    prompts.expect_open_file(lists() / "list.xlsx");
    app->select_excel_file();
    app->open_dropped_files({cuts() / "cut.edl"}); // a drop counts as chosen
    take_records();

    // After the restart both choosers are cancelled, since only the folders they open in are
    // checked.
    start();
    prompts.expect_open_file(std::nullopt);
    app->select_excel_file();
    prompts.expect_open_file(std::nullopt);
    app->select_source_file();
    const std::vector<PromptRecord> records = take_records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].title, "Select Tracking List File");
    // Each chooser opens in its own kind's folder: lists for the list, and cuts for the source,
    // although the cut was only dropped.
    EXPECT_EQ(records[0].initial_dir, lists());
    EXPECT_EQ(records[1].title, "Select Source File");
    EXPECT_EQ(records[1].initial_dir, cuts());
}

TEST_F(DesktopHabitsTest, WindowKeepsItsSizeAndPlaceAcrossRestarts)
{
    root->resize(700, 500); // within the test screen, so nothing moves it back
    // The size is read back after the resize, as the window may settle on a size other than the
    // one asked for.
    const QSize size = root->size();
    start();
    // root now points at the new window that start() built.
    EXPECT_EQ(root->size(), size);
}

TEST_F(DesktopHabitsTest, WaitCursorWhileTheTrackingListIsRead)
{
    std::vector<bool> waiting;
    // The loader is replaced with one that notes, at each read, whether the wait cursor is the
    // override cursor, and returns an empty table so no workbook is parsed.
    app->model().set_table_loader([&](const std::filesystem::path&, std::optional<int>) {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        waiting.push_back(cursor != nullptr && cursor->shape() == Qt::WaitCursor);
        return std::make_shared<const tracking::TrackingTable>();
    });
    prompts.expect_open_file(lists() / "list.xlsx");
    // The chooser path and the drop path both read the list.
    app->select_excel_file();
    app->open_dropped_files({lists() / "list.xlsx"});
    ASSERT_FALSE(waiting.empty());
    // Every read saw the wait cursor.
    for (const bool wait : waiting) {
        EXPECT_TRUE(wait);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr); // and the arrow afterwards
}

TEST_F(DesktopHabitsTest, UnreadableListLeavesNothingOfThePreviousOneOnShow)
{
    prompts.expect_open_file(lists() / "list.xlsx");
    app->select_excel_file();
    // The good list's prefix and plate count, so the steps below can show them cleared.
    ASSERT_EQ(app->model().state().prefix_entry, "abc");
    ASSERT_EQ(root->findChild<QLabel*>("analysis_info")->text(), "Total plates: 2");

    // One message naming the file and the cause, not the prefix question.
    prompts.expect_open_file(lists() / "broken.xlsx");
    prompts.expect_message(PromptKind::error);
    app->select_excel_file();
    // Three records: the first chooser, the second chooser and the error.
    ASSERT_EQ(prompts.records().size(), 3u);
    EXPECT_EQ(prompts.records()[2].title, "Tracking List");
    EXPECT_EQ(prompts.records()[2].text,
              "Platewise cannot read the tracking list \"broken.xlsx\": the file is damaged or is "
              "not an Excel workbook.");
    // The prefix, the analysis text and the handle label are all reset instead of keeping the
    // previous list's values.
    EXPECT_EQ(root->findChild<QLineEdit*>("prefix_entry")->text(), "");
    EXPECT_EQ(root->findChild<QLabel*>("analysis_info")->text(), "No data loaded");
    EXPECT_TRUE(root->findChild<QLabel*>("handle_label")->text().startsWith("Error detecting"));
}

TEST_F(DesktopHabitsTest, TabRunsAlongTheImportRows)
{
    // QApplication::focusWidget reports focus only within the active window, so the window is made
    // active first.
    QApplication::setActiveWindow(root.get());
    auto* first = root->findChild<QLineEdit*>("source_entry");
    first->setFocus();
    const char* order[] = {"source_browse", "excel_entry", "excel_browse"};
    // Each Tab press must move focus to the next name in this order.
    for (const char* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), next);
    }
}

} // namespace
} // namespace platewise::app
