// The "Marker file" field under the source, driven as a user drives it: Browse, a typed path, a
// dropped file, an emptied field, a new source clearing it, the one-click answer to markers
// lying an hour off the edit, and the Changes tab's marker file for the earlier cut.
#include "app/changes_tab.h"
#include "app/import_section.h"
#include "app/pairing_model.h"
#include "app/pairing_tab.h"
#include "app/platewise_app.h"
#include "fixtures/workbook_writer.h"
#include "session/marker_placing.h"
#include "tests/support/files.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <string>
#include <vector>

namespace platewise::app {
namespace {

using platewise::fixtures::cell;
using platewise::fixtures::DateCell;
using platewise::testing::PromptKind;
using platewise::testing::ScriptedPrompts;
using platewise::testing::TempDir;
using platewise::testing::write_all;

// The workbook's rows are a header and then two shots with the same pull date and 8+8 handles. The
// constructor writes them to the "Pulls" sheet, so that choose_files has a list with two shots for
// the two EDL events to pair with.
const std::vector<fixtures::WorkbookRow> tracking_rows = {
    {cell("Shot"), cell("Pull Date"), cell("Handles")},
    {cell("abc_010_0010"), DateCell{2024, 1, 12}, cell("8+8")},
    {cell("abc_010_0020"), DateCell{2024, 1, 12}, cell("8+8")},
};

// No locators: without a marker file the events pair in list order. 25 fps.
const std::string cut_edl = "TITLE: v2\n"
                            "FCM: NON-DROP FRAME\n"
                            "001  A001 V     C        10:00:10:00 10:00:12:00 01:00:00:00 "
                            "01:00:02:00\n"
                            "002  B002 V     C        20:00:00:00 20:00:02:00 01:00:02:00 "
                            "01:00:04:00\n";

// The earlier cut had the two shots the other way round.
const std::string earlier_edl = "TITLE: v1\n"
                                "FCM: NON-DROP FRAME\n"
                                "001  B002 V     C        20:00:00:00 20:00:02:00 01:00:00:00 "
                                "01:00:02:00\n"
                                "002  A001 V     C        10:00:10:00 10:00:12:00 01:00:02:00 "
                                "01:00:04:00\n";

// Avid marker lists: name, timecode, track, colour, comment, duration.
std::string avid_markers(const std::string& first_tc,
                         const std::string& first_shot,
                         const std::string& second_tc,
                         const std::string& second_shot)
{
    // Each call gives two tab-separated lines, and the fifth field, the comment, holds the shot a
    // marker names. For markers(), abc_010_0010 at 01:00:00:12 falls twelve frames into event 001
    // (01:00:00:00 to 01:00:02:00), and abc_010_0020 at 01:00:02:12 falls inside event 002.
    return "VFX\t" + first_tc + "\tV1\tred\t" + first_shot + "\t1\n" + "VFX\t" + second_tc +
           "\tV1\tred\t" + second_shot + "\t1\n";
}

// Every scripted chooser answer queued with expect_open_file must be used by exactly one chooser
// before the fixture is destroyed.
class MarkerFileFieldTest : public ::testing::Test
{
protected:
    // Members are built in declaration order (dir, home, prompts, root, app), so prompts and home
    // already exist when options() reads them for app. The files are written after the app is
    // built, because they are only needed once a test chooses them.
    MarkerFileFieldTest()
        : app(root, options())
    {
        fixtures::write_workbook(list(), {{"Pulls", tracking_rows}});
        write_all(cut(), cut_edl);
        write_all(earlier_cut(), earlier_edl);
        // These markers line up with the cut on its own hour, so both shots are placed without any
        // shift.
        write_all(markers(),
                  avid_markers("01:00:00:12", "abc_010_0010", "01:00:02:12", "abc_010_0020"));
        // Exported from a timeline that starts at midnight: an hour before the edit.
        write_all(midnight_markers(),
                  avid_markers("00:00:00:12", "abc_010_0010", "00:00:02:12", "abc_010_0020"));
        // Here the shot names are swapped, to match the earlier cut, where B002 comes first.
        write_all(earlier_markers(),
                  avid_markers("01:00:00:12", "abc_010_0020", "01:00:02:12", "abc_010_0010"));
        // The window is shown so that focus and typed keys reach the marker field as they would
        // for a user.
        root.show();
    }

    ~MarkerFileFieldTest() override
    {
        // A left-over answer means a chooser the test expected never opened, so the destructor
        // fails the test instead of letting it pass.
        EXPECT_EQ(prompts.pending_answers(), 0u) << "scripted answers left over";
    }

    PlatewiseAppOptions options()
    {
        PlatewiseAppOptions result;
        result.prompts = &prompts;
        result.home = home.path();
        // The other layout avoids the mac application menu. No settings_file is set here.
        result.menu_platform = MenuPlatform::other;
        return result;
    }

    std::filesystem::path list() const { return dir.path() / "pulls.xlsx"; }
    std::filesystem::path cut() const { return dir.path() / "v2.edl"; }
    std::filesystem::path earlier_cut() const { return dir.path() / "v1.edl"; }
    std::filesystem::path markers() const { return dir.path() / "v2_markers.txt"; }
    std::filesystem::path midnight_markers() const { return dir.path() / "v2_midnight.txt"; }
    std::filesystem::path earlier_markers() const { return dir.path() / "v1_markers.txt"; }

    // Each call looks the section up again under root and returns the first ImportSection found.
    ImportSection* section() const { return root.findChild<ImportSection*>(); }
    QLineEdit* entry() const { return section()->marker_entry(); }
    QPushButton* shift_button() const { return section()->marker_shift_button(); }

    // Each answer is queued before the call that opens its chooser, because the chooser takes the
    // queued answer at once. The source comes first, because the marker field stays disabled until
    // there is a source.
    void choose_files()
    {
        prompts.expect_open_file(cut());
        app.select_source_file();
        prompts.expect_open_file(list());
        app.select_excel_file();
    }

    void browse_markers(const std::filesystem::path& path)
    {
        prompts.expect_open_file(path);
        // Clicking the field's Browse button opens the marker chooser, which takes the path queued
        // just above.
        QTest::mouseClick(section()->marker_button(), Qt::LeftButton);
    }

    // The Pairing tab's Code from cell of each row.
    std::vector<std::string> codes_from() const
    {
        PairingModel* model = app.pairing_tab()->list_model();
        std::vector<std::string> out;
        // There is one entry per row of the Pairing tab's list model, in model order.
        for (int row = 0; row < model->rowCount(); ++row) {
            out.push_back(
                model->data(model->index(row, PairingModel::code_column)).toString().toStdString());
        }
        return out;
    }

    // Select-all and Backspace empty the field the way a user would, and Return commits the text,
    // which is when the tests expect the state to change. With an empty QString, keyClicks types
    // nothing, so the field is committed empty.
    void type_into_field(const QString& text)
    {
        entry()->setFocus();
        entry()->selectAll();
        QTest::keyClick(entry(), Qt::Key_Backspace);
        QTest::keyClicks(entry(), text);
        QTest::keyClick(entry(), Qt::Key_Return);
    }

    // The inputs live apart from home, which becomes the app's home. app is declared last, so it
    // is destroyed before the members its options point to.
    TempDir dir;
    TempDir home;
    ScriptedPrompts prompts;
    QMainWindow root;
    PlatewiseApp app;
};

TEST_F(MarkerFileFieldTest, BrowsingAMarkerFileNamesTheShotsAndANewSourceClearsIt)
{
    EXPECT_FALSE(entry()->isEnabled()); // no source to place markers on yet
    choose_files();
    ASSERT_TRUE(entry()->isEnabled());
    EXPECT_EQ(codes_from().size(), 2u);
    // The EDL has no locators, so before a marker file is chosen the rows pair in list order and
    // do not come from a marker file.
    EXPECT_NE(codes_from()[0], "marker file");

    browse_markers(markers());
    // records().back() is the chooser that browse_markers has just opened.
    const testing::PromptRecord& chooser = prompts.records().back();
    EXPECT_EQ(chooser.kind, PromptKind::open_file);
    EXPECT_EQ(chooser.title, session::marker_chooser_title);
    EXPECT_EQ(chooser.initial_dir, dir.path()); // beside the source
    EXPECT_EQ(entry()->text().toStdString(), markers().string());
    EXPECT_EQ(codes_from(), (std::vector<std::string>{"marker file", "marker file"}));
    EXPECT_NE(app.pairing_tab()->summary_label()->text().toStdString().find(
                  "marker file: 2 markers, 2 placed, 0 passed over"),
              std::string::npos);
    // The markers fall on the edit's own hour, so no shift is offered.
    EXPECT_TRUE(shift_button()->isHidden());

    // Another source: the marker file belonged to the cut before.
    prompts.expect_open_file(cut());
    app.select_source_file();
    EXPECT_TRUE(entry()->text().isEmpty());
    EXPECT_TRUE(app.model().state().pairing.marker_file.empty());
    EXPECT_NE(codes_from()[0], "marker file");
}

TEST_F(MarkerFileFieldTest, TypedDroppedAndEmptiedPaths)
{
    choose_files();
    QLabel* note = section()->findChild<QLabel*>("marker_file_note");
    ASSERT_NE(note, nullptr);

    type_into_field(QString::fromStdString(markers().string()));
    EXPECT_EQ(app.model().state().pairing.marker_file, markers().string());
    EXPECT_EQ(codes_from()[0], "marker file");
    EXPECT_TRUE(note->isHidden());

    // A path naming no file says so and keeps the file in use.
    type_into_field(QString::fromStdString((dir.path() / "gone.txt").string()));
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text().toStdString(),
              "There is no file at this path. Still in use: v2_markers.txt.");
    EXPECT_EQ(codes_from()[0], "marker file");

    // Emptied: no marker file any more.
    type_into_field(QString());
    EXPECT_TRUE(app.model().state().pairing.marker_file.empty());
    EXPECT_TRUE(note->isHidden());
    EXPECT_NE(codes_from()[0], "marker file");

    // Dropped on the field (a .txt elsewhere on the window would be a source).
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(markers().string()))});
    const QPoint centre = entry()->rect().center();
    // The enter event must be accepted, or a real drag would never deliver the drop. Both events
    // are sent straight to the field.
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(entry(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(entry(), &drop);
    // The source is unchanged, which shows the dropped .txt was taken as a marker file rather than
    // a new source.
    EXPECT_EQ(app.model().state().source_file, cut().string());
    EXPECT_EQ(app.model().state().pairing.marker_file, markers().string());
    EXPECT_EQ(entry()->text().toStdString(), markers().string());
    EXPECT_EQ(codes_from()[0], "marker file");
}

// The midnight markers at 00:00:00:12 and 00:00:02:12 lie an hour before events that start at
// 01:00:00:00, so none is placed and the state records no shift.
TEST_F(MarkerFileFieldTest, MarkersAnHourBeforeTheEditAreShiftedOnlyOnTheClick)
{
    choose_files();
    browse_markers(midnight_markers());
    // Nothing placed, and nothing shifted yet: the question and its answer are offered.
    EXPECT_EQ(codes_from()[0].find("marker file"), std::string::npos);
    EXPECT_FALSE(app.model().state().pairing.marker_shift.has_value());
    ASSERT_FALSE(shift_button()->isHidden());
    EXPECT_EQ(shift_button()->text(), "Shift markers by 1 hour");
    auto* question = section()->findChild<QLabel*>("marker_offset");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), "The markers lie 1 hour before the edit: shift them?");

    QTest::mouseClick(shift_button(), Qt::LeftButton);
    // With hour_shift(1), the same markers land at 01:00:00:12 and 01:00:02:12, inside events 001
    // and 002, so both are placed.
    EXPECT_EQ(app.model().state().pairing.marker_shift, session::hour_shift(1));
    EXPECT_EQ(codes_from(), (std::vector<std::string>{"marker file", "marker file"}));
    EXPECT_TRUE(shift_button()->isHidden());
    EXPECT_TRUE(question->isHidden());
}

// v1 lists B002 before A001. earlier_markers puts abc_010_0020 on v1's first event (B002) and
// abc_010_0010 on its second (A001). So each shot's old source follows its marker, not the list
// order.
TEST_F(MarkerFileFieldTest, TheChangesTabTakesTheEarlierCutsMarkerFile)
{
    choose_files();
    browse_markers(markers());
    // The compare button opens a chooser for the earlier cut, which is answered with v1.edl.
    prompts.expect_open_file(earlier_cut());
    QTest::mouseClick(app.changes_tab()->compare_button(), Qt::LeftButton);

    ChangesTab* tab = app.changes_tab();
    ChangesModel* model = tab->list_model();
    // The old source of a shot's row, by its name.
    const auto old_source = [&](const std::string& shot) {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->data(model->index(row, 0)).toString().toStdString() == shot) {
                return model->data(model->index(row, 6)).toString().toStdString();
            }
        }
        return std::string("no row");
    };

    prompts.expect_open_file(earlier_markers());
    QTest::mouseClick(tab->earlier_marker_button(), Qt::LeftButton);
    const testing::PromptRecord& chooser = prompts.records().back();
    EXPECT_EQ(chooser.title, session::earlier_marker_chooser_title);
    EXPECT_EQ(chooser.initial_dir, dir.path()); // beside the earlier cut
    EXPECT_EQ(app.model().state().changes.old_marker_file, earlier_markers().string());
    EXPECT_EQ(tab->earlier_cut_label()->text().toStdString(),
              "Earlier cut: v1.edl \u00b7 Markers: v1_markers.txt");
    // rfind(prefix, 0) == 0 checks that the old source text starts with the reel name.
    EXPECT_EQ(old_source("abc_010_0010").rfind("A001", 0), 0u);
    EXPECT_EQ(old_source("abc_010_0020").rfind("B002", 0), 0u);
}

} // namespace
} // namespace platewise::app
