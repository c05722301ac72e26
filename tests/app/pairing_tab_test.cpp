// The Pairing tab with a tracking list that gives each shot's length: the Frames column shows
// the list's length beside the edit's where they differ, and the line under the summary says
// where list order slipped, its link selecting that event's row.
#include "app/pairing_tab.h"

#include "app/pairing_model.h"
#include "edit/timeline_rate.h"
#include "fixtures/quiet_host.h"
#include "fixtures/workbook_writer.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>

#include <cstdio>
#include <fstream>

namespace platewise::app {
namespace {

using fixtures::cell;

std::string timecode(long long frame)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%02lld", frame / 90000,
                  frame / 1500 % 60, frame / 25 % 60, frame % 25);
    return text;
}

// A 25 fps EDL of back-to-back events of these lengths.
void write_edl(const std::filesystem::path& path, const std::vector<long long>& lengths)
{
    std::ofstream edl(path, std::ios::binary);
    edl << "TITLE: slip\nFCM: NON-DROP FRAME\n\n";
    long long at = 90000;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        char line[160];
        std::snprintf(line, sizeof line, "%03zu  AX       V     C        %s %s %s %s\n", i + 1,
                      timecode(at).c_str(), timecode(at + lengths[i]).c_str(), timecode(at).c_str(),
                      timecode(at + lengths[i]).c_str());
        edl << line;
        at += lengths[i];
    }
}

class PairingTabLengths : public ::testing::Test
{
protected:
    PairingTabLengths()
    {
        std::vector<fixtures::WorkbookRow> rows = {
            {cell("Shot"), cell("Pull Date"), cell("Handles"), cell("Frames")}};
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            rows.push_back({cell(("abc_010_" + std::to_string(1010 + i * 10)).c_str()),
                            cell("12-01-2024"), cell("8+8"), cell(static_cast<int>(lengths[i]))});
        }
        fixtures::write_workbook(dir.path() / "list.xlsx", {{"Pulls", rows}});
        model.auto_enable_date_filter_switched(false);
    }

    void choose(const std::vector<long long>& events)
    {
        write_edl(dir.path() / "cut.edl", events);
        model.source_file_chosen(dir.path() / "cut.edl");
        model.excel_file_chosen(dir.path() / "list.xlsx");
        // So few events may not reach frame 24, from which the reader would know 25 fps.
        model.choose_timeline_rate(edit::rate_choice_from_argument("25"));
        tab.refresh();
    }

    QVariant cell_of(int row, int column) const
    {
        const PairingModel& list = *tab.list_model();
        return list.data(list.index(row, column));
    }

    const std::vector<long long> lengths = {48, 73, 25, 91, 60, 37, 84, 52};
    testing::TempDir dir;
    fixtures::QuietPrompts prompts;
    fixtures::QuietHost host;
    session::AppModel model{prompts, host, session::StartupPreferences{}};
    PairingTab tab{model};
};

TEST_F(PairingTabLengths, ShowsTheListsLengthWhereItDiffers)
{
    std::vector<long long> events = lengths;
    events[1] = 71;
    events[2] = 25 - 16; // the list counted the handles (8+8) in
    choose(events);
    EXPECT_EQ(tab.summary_label()->text().toStdString(),
              "Paired in list order (no shot codes in the edit) \u00b7 8 events \u00b7 8 paired "
              "\u00b7 1 length differs");
    EXPECT_EQ(cell_of(0, PairingModel::frames_column).toInt(), 48);
    EXPECT_EQ(cell_of(1, PairingModel::frames_column).toString().toStdString(), "71 / list 73");
    EXPECT_EQ(cell_of(1, PairingModel::notes_column).toString().toStdString(),
              "length differs (list 73, edit 71)");
    EXPECT_EQ(cell_of(2, PairingModel::frames_column).toInt(), 9);
    EXPECT_EQ(cell_of(2, PairingModel::notes_column).toString().toStdString(), "");
    EXPECT_TRUE(tab.slip_label()->isHidden());
}

// With the Avid marker list on, the Marker column names the Avid colour beside the Resolve one,
// as the export will write them; nothing for events without a shot.
TEST_F(PairingTabLengths, TheMarkerColumnShowsTheAvidColourToo)
{
    std::vector<long long> events = lengths;
    events.push_back(30); // one event more than shots
    choose(events);
    const auto marker = [&](int row) {
        return cell_of(row, PairingModel::marker_column).toString().toStdString();
    };
    EXPECT_EQ(marker(0), "");
    const struct
    {
        const char* what;
        bool resolve;
        bool avid;
        const char* avid_colour;
        const char* expected;
    } cases[] = {
        {"the Avid list alone", false, true, "green", "Avid green"},
        {"both", true, true, "red", "Blue \u00b7 Avid red"},
        {"the Resolve markers alone", true, false, "red", "Blue"},
        {"by handle length: the one group's colour", false, true, "group", "Avid red"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model.resolve_markers_clicked(c.resolve);
        model.avid_markers_clicked(c.avid);
        model.avid_marker_color_picked(c.avid_colour);
        tab.refresh();
        EXPECT_EQ(marker(0), c.expected);
        EXPECT_EQ(marker(static_cast<int>(lengths.size())), ""); // no shot, no marker
    }
}

TEST_F(PairingTabLengths, TheSlipsLinkSelectsItsEvent)
{
    std::vector<long long> events = lengths;
    events.insert(events.begin() + 3, 200); // event 4 is extra
    choose(events);
    ASSERT_FALSE(tab.slip_label()->isHidden());
    EXPECT_EQ(tab.slip_label()->text().toStdString(),
              "From <a href=\"#event-5\">event 5</a> the lengths match the list shifted by one: "
              "an event may be extra (or missing) just before it.");
    emit tab.slip_label()->linkActivated("#event-5");
    const QModelIndexList selected = tab.table()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 4);

    // Back in order: the line goes.
    choose(lengths);
    EXPECT_TRUE(tab.slip_label()->isHidden());
}

// In list order the Code from column puts the edit's own code beside its kind, so the eye can
// compare it with the shot; an event without a code shows, greyed, what it is.
TEST_F(PairingTabLengths, CodeFromShowsTheEditsCodeOrWhatTheEventIs)
{
    std::ofstream edl(dir.path() / "coded.edl", std::ios::binary);
    edl << "TITLE: coded\nFCM: NON-DROP FRAME\n\n"
        << "001  AX       V     C        01:00:00:00 01:00:02:00 01:00:00:00 01:00:02:00\n"
        << "* LOC: 01:00:01:00 WHITE   VFX abc_010_1020 sky\n"
        << "002  A003C012 V     C        01:00:02:00 01:00:04:00 01:00:02:00 01:00:04:00\n"
        << "* FROM CLIP NAME:  interview wide\n";
    edl.close();
    model.source_file_chosen(dir.path() / "coded.edl");
    model.excel_file_chosen(dir.path() / "list.xlsx");
    model.choose_pair_by(session::PairBy::order);
    tab.refresh();
    EXPECT_EQ(cell_of(0, PairingModel::shot_column).toString().toStdString(), "abc_010_1010");
    EXPECT_EQ(cell_of(0, PairingModel::code_column).toString().toStdString(), "LOC: abc_010_1020");
    EXPECT_EQ(cell_of(0, PairingModel::notes_column).toString().toStdString(),
              "code names another shot (edit names abc_010_1020)");
    const PairingModel& list = *tab.list_model();
    EXPECT_EQ(cell_of(1, PairingModel::code_column).toString().toStdString(),
              "interview wide (A003C012)");
    EXPECT_EQ(
        list.data(list.index(1, PairingModel::code_column), Qt::ForegroundRole).value<QColor>(),
        QColor(Qt::gray));
    EXPECT_FALSE(list.data(list.index(0, PairingModel::code_column), Qt::ForegroundRole).isValid());
}

} // namespace
} // namespace platewise::app
