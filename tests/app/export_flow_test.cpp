// Whole exports driven through the main window the way a user does it: the two choosers, the
// marker check boxes, "Export Files" and the questions that follow, with the written files
// compared byte for byte against texts worked out by hand.
#include "app/pairing_model.h"
#include "app/platewise_app.h"
#include "fixtures/workbook_writer.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <fstream>
#include <iterator>
#include <map>

namespace platewise::app {
namespace {

using platewise::fixtures::cell;
using platewise::fixtures::DateCell;
using platewise::testing::PromptKind;
using platewise::testing::PromptRecord;
using platewise::testing::ScriptedPrompts;
using platewise::testing::TempDir;

// Binary mode, so the compared bytes are exactly those on disk, with no line-ending translation.
std::string read_all(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode keeps the EDL and SubCap texts' line endings exactly as given.
void write_all(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> folder_contents(const std::filesystem::path& folder)
{
    // Keyed by file name, so comparing two maps checks both the set of files and every byte of
    // each; only the folder's top level is read.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files[entry.path().filename().string()] = read_all(entry.path());
    }
    return files;
}

// "@ Generated on DD-MM-YYYY at HH:MM:SS with Platewise", digits checked one by one.
bool is_log_stamp(const std::string& line)
{
    // Each '9' of the form must be a digit in the line, and every other character must match it
    // exactly. A stamp with a one-digit day is one character short and fails the length check.
    const std::string form = "@ Generated on 99-99-9999 at 99:99:99 with Platewise";
    if (line.size() != form.size()) {
        return false;
    }
    for (std::size_t i = 0; i < form.size(); ++i) {
        const bool digit = line[i] >= '0' && line[i] <= '9';
        if (form[i] == '9' ? !digit : line[i] != form[i]) {
            return false;
        }
    }
    return true;
}

// Three plates of the 12-01-2024 pull with two handle lengths, an older pull and a plate of
// another show, so both filters have something to drop.
const std::vector<fixtures::WorkbookRow> tracking_rows = {
    {cell("Shot"), cell("Pull Date"), cell("Handles")},
    {cell("abc_010_0010"), DateCell{2024, 1, 12}, cell("8+8")},
    {cell("abc_010_0020"), DateCell{2024, 1, 12}, cell("12+12")},
    {cell("abc_020_0010"), DateCell{2024, 1, 5}, cell("10+10")},
    {cell("abc_010_0030"), DateCell{2024, 1, 12}, cell("8+8")},
    {cell("xyz_010_0010"), DateCell{2024, 1, 12}, cell("8+8")},
};

// Frame fields reach 24: 25 frames per second.
const std::string edl_25 = "TITLE: reel1\n"
                           "FCM: NON-DROP FRAME\n"
                           "\n"
                           "001  AX       V     C        00:00:00:00 00:00:05:00 01:00:00:00 "
                           "01:00:05:00\n"
                           "* FROM CLIP NAME: A001C003\n"
                           "002  AX       V     C        00:00:05:00 00:00:06:24 01:00:05:00 "
                           "01:00:06:24\n"
                           "003  AX       V     C        00:00:06:24 00:00:08:00 01:00:06:24 "
                           "01:00:08:00\n";

// Drop-frame, frame fields reaching 29: 29.97 with drop-frame labels for the middle frames.
const std::string edl_2997_df = "TITLE: reel2\n"
                                "FCM: DROP FRAME\n"
                                "\n"
                                "001  AX       V     C        00:00:00:00 00:00:10:00 01:00:00:00 "
                                "01:00:10:00\n"
                                "002  AX       V     C        00:00:10:00 00:00:12:29 01:00:10:00 "
                                "01:00:12:29\n";

// Every SubCap file written in these tests begins with this header.
const std::string subcap_header = "@ This file is written with Platewise\n\n<begin subtitles>\n";
// The fixed part of a marker event line between the event number and the timecodes;
// markers_in_file recognises event lines by it.
const std::string event_piece = "  001      V     C        ";

// One marker event: the event number, the fixed piece, then the marker's timecode four times.
// marker_event("001", "01:00:02:12") is the line for the point 62 frames into a 125-frame event.
std::string marker_event(const char* number, const char* mid)
{
    const std::string tc(mid);
    return number + event_piece + tc + " " + tc + " " + tc + " " + tc + "\n";
}

// Each test gets cuts and out folders and the five-row list, with the app answered by scripted
// prompts.
class ExportFlowTest : public ::testing::Test
{
protected:
    // Members are initialised in declaration order, so prompts and home exist before options()
    // passes them to the app.
    ExportFlowTest()
        : app(root, options())
    {
        std::filesystem::create_directory(cuts());
        std::filesystem::create_directory(out());
        fixtures::write_workbook(list(), {{"Pulls", tracking_rows}});
        root.show();
    }

    ~ExportFlowTest() override
    {
        // Answers left in the queue mean a scripted prompt was never asked, which fails the test
        // at teardown.
        EXPECT_EQ(prompts.pending_answers(), 0u) << "scripted answers left over";
    }

    PlatewiseAppOptions options()
    {
        PlatewiseAppOptions result;
        result.prompts = &prompts;
        result.home = home.path();
        return result;
    }

    std::filesystem::path cuts() const { return dir.path() / "cuts"; }
    std::filesystem::path out() const { return dir.path() / "out"; }
    std::filesystem::path list() const { return dir.path() / "pulls.xlsx"; }

    // Looks a widget up by object name. A missing one records a failure naming it, and the null
    // pointer is still returned.
    template <typename T> T* widget(const char* name)
    {
        T* found = root.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    void click(const char* name)
    {
        // Any button, check boxes included, is clicked through the QAbstractButton base.
        QTest::mouseClick(widget<QAbstractButton>(name), Qt::LeftButton);
    }

    // from_end 0 is the latest record and 1 the one before it; from_end must be less than the
    // number of records.
    const PromptRecord& record(std::size_t from_end = 0) const
    {
        return prompts.records()[prompts.records().size() - 1 - from_end];
    }

    QString status() { return widget<QLabel>("status_var")->text(); }

    // Both files through their "Browse..." buttons, source first.
    void choose_files(const std::filesystem::path& source)
    {
        // The source chooser must show five filters in this order, and the chosen path must then
        // appear in the source entry.
        prompts.expect_open_file(source);
        click("source_browse");
        ASSERT_EQ(record().kind, PromptKind::open_file);
        EXPECT_EQ(record().title, "Select Source File");
        ASSERT_EQ(record().filters.size(), 5u);
        const std::vector<std::pair<std::string, std::string>> source_filters = {
            {"All supported files", "*.edl *.aaf *.txt"},
            {"EDL files", "*.edl"},
            {"AAF files", "*.aaf"},
            {"SubCap files", "*.txt"},
            {"All files", "*.*"}};
        for (std::size_t i = 0; i < source_filters.size(); ++i) {
            EXPECT_EQ(record().filters[i].name, source_filters[i].first);
            EXPECT_EQ(record().filters[i].patterns, source_filters[i].second);
        }
        EXPECT_EQ(widget<QLineEdit>("source_entry")->text().toStdString(), source.string());

        // The prefix is found in the list, so the tracking-list sequence asks nothing more.
        const std::size_t before = prompts.records().size();
        // The list chooser must be the only new record, since the prefix is found and no question
        // follows.
        prompts.expect_open_file(list());
        click("excel_browse");
        ASSERT_EQ(prompts.records().size(), before + 1);
        EXPECT_EQ(record().title, "Select Tracking List File");
        ASSERT_EQ(record().filters.size(), 1u);
        EXPECT_EQ(record().filters[0].name, "Tracking lists");
        EXPECT_EQ(record().filters[0].patterns, "*.xlsx *.xls *.csv *.tsv");

        // The prefix abc is found and the date box is ticked with 12-01-2024. The handle label
        // names the three lengths in the order the rows first give them.
        EXPECT_EQ(widget<QLineEdit>("prefix_entry")->text(), "abc");
        EXPECT_TRUE(widget<QCheckBox>("date_check")->isChecked());
        EXPECT_EQ(widget<QComboBox>("date_dropdown")->currentText(), "12-01-2024");
        EXPECT_EQ(widget<QLabel>("handle_label")->text(),
                  "Multiple handle lengths detected: 8+8, 12+12, 10+10\n"
                  "Handles from column C 'Handles'");
        EXPECT_TRUE(widget<QCheckBox>("handle_suffix_check")->isChecked());
    }

    // Ticks the marker check box: two visible handle lengths turn grouping on at once.
    void tick_markers()
    {
        // Enabled because a list and a source are both chosen.
        QCheckBox* markers = widget<QCheckBox>("resolve_check");
        ASSERT_TRUE(markers->isEnabled());
        click("resolve_check");
        EXPECT_TRUE(markers->isChecked());
        QCheckBox* group = widget<QCheckBox>("group_handles_check");
        EXPECT_TRUE(group->isChecked());
        EXPECT_TRUE(group->isEnabled());
        // While grouping is on, the single-colour choice and its label are disabled.
        EXPECT_FALSE(widget<QComboBox>("color_dropdown")->isEnabled());
        EXPECT_FALSE(widget<QLabel>("color_label")->isEnabled());
        QCheckBox* log = widget<QCheckBox>("generate_log_check");
        EXPECT_TRUE(log->isEnabled());
        // The log can be asked for, but it is off until ticked.
        EXPECT_FALSE(log->isChecked());
    }

    // Clicks "Export Files" and answers the questions and the folder chooser; checks where the
    // chooser opened. The warnings question, when asked, is answered "Export Anyway".
    void export_files(const std::filesystem::path& source,
                      std::optional<bool> count_answer,
                      bool warnings_question,
                      std::optional<bool> overwrite_answer,
                      std::optional<PromptKind> closing)
    {
        // Answers are queued in the order the app asks: count question, warnings question, folder,
        // overwrite question, closing message.
        if (count_answer) {
            prompts.expect_question(PromptKind::ok_cancel, *count_answer);
        }
        if (warnings_question) {
            prompts.expect_question(PromptKind::ok_cancel, true);
        }
        prompts.expect_folder(out());
        if (overwrite_answer) {
            prompts.expect_question(PromptKind::ok_cancel, *overwrite_answer);
        }
        if (closing) {
            prompts.expect_message(*closing);
        }
        const std::size_t before = prompts.records().size();
        click("export_button");
        EXPECT_EQ(prompts.pending_answers(), 0u);
        // The folder chooser's record comes after the questions asked before it, e.g. before + 2
        // when both the count and the warnings questions were asked.
        const std::size_t folder_at = before + (count_answer ? 1 : 0) + (warnings_question ? 1 : 0);
        ASSERT_GT(prompts.records().size(), folder_at);
        const PromptRecord& folder = prompts.records()[folder_at];
        EXPECT_EQ(folder.kind, PromptKind::folder);
        EXPECT_EQ(folder.title, "Select Output Directory");
        // The folder chooser opens in the source's own folder.
        EXPECT_EQ(folder.initial_dir, source.parent_path());
    }

    TempDir home;
    TempDir dir;
    ScriptedPrompts prompts;
    QMainWindow root;
    PlatewiseApp app;
};

TEST_F(ExportFlowTest, GroupedExportWritesTheSubcapTheMarkersAndTheLog)
{
    const std::filesystem::path source = cuts() / "reel1.edl";
    write_all(source, edl_25);
    // The prefix abc drops xyz_010_0010 and the date 12-01-2024 drops abc_020_0010. That leaves
    // three plates for three events, so no count question is asked.
    ASSERT_NO_FATAL_FAILURE(choose_files(source));
    ASSERT_NO_FATAL_FAILURE(tick_markers());
    click("generate_log_check");
    EXPECT_TRUE(widget<QCheckBox>("generate_log_check")->isChecked());

    // No count question, no warnings question and no existing files; the export ends with an info
    // message.
    ASSERT_NO_FATAL_FAILURE(
        export_files(source, std::nullopt, false, std::nullopt, PromptKind::info));

    EXPECT_EQ(record().title, "Success");
    EXPECT_EQ(record().text, "Export completed!\n\n- SubCap\n- Resolve Markers EDL "
                             "(color-grouped)\n- Overview log");
    EXPECT_EQ(status(), "Ready");

    const std::map<std::string, std::string> files = folder_contents(out());
    // Three files: captions, markers and log. Each marker sits mid-event, rounded down: 125 frames
    // give 62 (01:00:02:12), 49 give 24 (01:00:05:24), and 26 give 13 (01:00:07:12).
    ASSERT_EQ(files.size(), 3u);
    // Each caption carries its handles because the suffix box is ticked.
    EXPECT_EQ(files.at("reel1_SubCap.txt"), subcap_header + "01:00:00:00 01:00:05:00\n"
                                                            "abc_010_0010 (handles: 8+8)\n\n"
                                                            "01:00:05:00 01:00:06:24\n"
                                                            "abc_010_0020 (handles: 12+12)\n\n"
                                                            "01:00:06:24 01:00:08:00\n"
                                                            "abc_010_0030 (handles: 8+8)\n\n"
                                                            "<end subtitles>\n");
    // Sorted as text, 12+12 comes before 8+8 and so takes the first colour.
    EXPECT_EQ(files.at("reel1_ResolveMarkers+.edl"),
              "TITLE: reel1\nFCM: NON-DROP FRAME\n\n" + marker_event("001", "01:00:02:12") +
                  "Handle Group: 8+8 |C:ResolveColorCyan |M:abc_010_0010 |D:1\n\n" +
                  marker_event("002", "01:00:05:24") +
                  "Handle Group: 12+12 |C:ResolveColorBlue |M:abc_010_0020 |D:1\n\n" +
                  marker_event("003", "01:00:07:12") +
                  "Handle Group: 8+8 |C:ResolveColorCyan |M:abc_010_0030 |D:1\n\n");
    // The older pull's 10+10 is not among the exported plates, so it has no line.
    const std::string& log = files.at("reel1_ResolveMarkers+.log");
    // The first line is the time stamp, checked by its form; everything after it is fixed text.
    const std::size_t first_end = log.find('\n');
    ASSERT_NE(first_end, std::string::npos);
    EXPECT_TRUE(is_log_stamp(log.substr(0, first_end))) << log.substr(0, first_end);
    // Only the two handle lengths among the exported plates get a colour line.
    EXPECT_EQ(log.substr(first_end + 1),
              "\nThe following marker colors were assigned to the handle groups:\n"
              "Blue: 12+12\nCyan: 8+8\n");

    // Again, into the same folder: the overwrite question names all three, Cancel keeps them.
    ASSERT_NO_FATAL_FAILURE(export_files(source, std::nullopt, false, false, std::nullopt));
    // record() is the overwrite question itself, since no closing message follows a Cancel.
    ASSERT_EQ(record().kind, PromptKind::ok_cancel);
    EXPECT_EQ(record().title, "Warning");
    EXPECT_EQ(record().text, "The following files already exist and will be overwritten:\n\n"
                             "\xE2\x80\xA2 reel1_SubCap.txt\n"
                             "\xE2\x80\xA2 reel1_ResolveMarkers+.edl\n"
                             "\xE2\x80\xA2 reel1_ResolveMarkers+.log\n\n"
                             "Do you want to continue?");
    EXPECT_EQ(status(), "Ready");
    // The earlier files are kept byte for byte.
    EXPECT_EQ(folder_contents(out()), files);
}

TEST_F(ExportFlowTest, SingleColourExportOfADropFrameCut)
{
    // Three plates, two events: the count question comes first.
    const std::filesystem::path source = cuts() / "reel2.final.edl";
    // The ".final" in the cut's name stays in every output file name.
    write_all(source, edl_2997_df);
    ASSERT_NO_FATAL_FAILURE(choose_files(source));
    ASSERT_NO_FATAL_FAILURE(tick_markers());

    click("group_handles_check");
    // Ungrouping disables the log box.
    EXPECT_FALSE(widget<QCheckBox>("group_handles_check")->isChecked());
    EXPECT_FALSE(widget<QCheckBox>("generate_log_check")->isEnabled());
    QComboBox* colours = widget<QComboBox>("color_dropdown");
    ASSERT_TRUE(colours->isEnabled());
    const int green = colours->findText("Green");
    ASSERT_GE(green, 0);
    colours->setCurrentIndex(green);
    // setCurrentIndex alone does not emit activated, so the signal a user's pick would send is
    // emitted by hand.
    emit colours->activated(green);

    ASSERT_NO_FATAL_FAILURE(export_files(source, true, false, std::nullopt, PromptKind::info));
    // The records run count question, folder, closing message, so the count question is two back.
    const PromptRecord& count = record(2);
    EXPECT_EQ(count.title, "Warning");
    EXPECT_EQ(count.text, "More VFX entries (3) than source clips (2).\n\n"
                          "Extra VFX entries will be ignored.\n\nDo you want to continue?");
    EXPECT_EQ(record().title, "Success");
    EXPECT_EQ(record().text, "Export completed!\n\n- SubCap\n- Resolve Markers EDL (color: Green)");
    EXPECT_EQ(status(), "Ready");

    // Two files and no log. Mid-event points at 29.97: 300 frames give 150 (01:00:05:00), and 89
    // frames give 44 (01:00:11:14).
    const std::map<std::string, std::string> files = folder_contents(out());
    ASSERT_EQ(files.size(), 2u);
    // Only the first two plates have events; the third plate is left out.
    EXPECT_EQ(files.at("reel2.final_SubCap.txt"), subcap_header +
                                                      "01:00:00:00 01:00:10:00\n"
                                                      "abc_010_0010 (handles: 8+8)\n\n"
                                                      "01:00:10:00 01:00:12:29\n"
                                                      "abc_010_0020 (handles: 12+12)\n\n"
                                                      "<end subtitles>\n");
    // Middle frames use drop-frame labels; inside one minute they match the nominal count.
    EXPECT_EQ(files.at("reel2.final_ResolveMarkersGreen.edl"),
              "TITLE: reel2.final\nFCM: DROP FRAME\n\n" + marker_event("001", "01:00:05:00") +
                  "|C:ResolveColorGreen |M:abc_010_0010 |D:1\n\n" +
                  marker_event("002", "01:00:11:14") +
                  "|C:ResolveColorGreen |M:abc_010_0020 |D:1\n\n");
}

TEST_F(ExportFlowTest, OneHandleListWithATypedPrefixMarksASubcapSourceInOneColour)
{
    // No prefix holds 70 % of the names, every plate has the same handles, no date column.
    const std::filesystem::path one_handle = dir.path() / "one_handle.xlsx";
    // abc holds 2 of the 4 names, 50 %, so no prefix is taken from the list.
    fixtures::write_workbook(one_handle, {{"Pulls",
                                           {{cell("Shot"), cell("Handles")},
                                            {cell("abc_010_0010"), cell("8+8")},
                                            {cell("xyz_010_0010"), cell("8+8")},
                                            {cell("abc_010_0020"), cell("8+8")},
                                            {cell("def_010_0010"), cell("8+8")}}}});
    const std::filesystem::path source = cuts() / "cut.txt";
    write_all(source, "01:00:00:00 01:00:05:00\nfirst\n\n"
                      "01:00:05:00 01:00:06:00\nsecond\n\n"
                      "01:00:06:00 01:00:06:01\nthird\n\n");

    prompts.expect_open_file(one_handle);
    // The prefix question arrives as an info message after the list chooser.
    prompts.expect_message(PromptKind::info);
    click("excel_browse");
    EXPECT_EQ(record().title, "Prefix Detection");
    EXPECT_EQ(record().text, "No prefix detected. Please enter manually.");
    EXPECT_EQ(widget<QLabel>("handle_label")->text(),
              "Common handle length detected: 8+8\nHandles from column B 'Handles'");
    // With one handle length the suffix box starts unticked, so the captions below are bare names.
    EXPECT_FALSE(widget<QCheckBox>("handle_suffix_check")->isChecked());
    prompts.expect_open_file(source);
    click("source_browse");

    // Typed key by key; the plate count is then awaited in the event loop rather than checked at
    // once.
    QTest::keyClicks(widget<QLineEdit>("prefix_entry"), "abc");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return widget<QLabel>("analysis_info")->text() == "Total plates: 2"; }));

    click("resolve_check");
    // With one handle length there is nothing to group: grouping is off and disabled, and the
    // single colour, Blue, is offered.
    EXPECT_FALSE(widget<QCheckBox>("group_handles_check")->isEnabled());
    EXPECT_FALSE(widget<QCheckBox>("group_handles_check")->isChecked());
    EXPECT_TRUE(widget<QComboBox>("color_dropdown")->isEnabled());
    EXPECT_EQ(widget<QComboBox>("color_dropdown")->currentText(), "Blue");

    // Two plates against three events: the count question, then the warnings question, both
    // accepted.
    ASSERT_NO_FATAL_FAILURE(export_files(source, true, true, std::nullopt, PromptKind::info));
    // The records run count, warnings, folder, success, so the count question is three back.
    EXPECT_EQ(record(3).text,
              "Fewer VFX entries (2) than source clips (3).\n\n"
              "Extra source clips will have empty names.\n\nDo you want to continue?");
    EXPECT_EQ(record(2).title, "Check Before Export");
    EXPECT_EQ(record(2).action_text, "Export Anyway");
    EXPECT_EQ(record(2).text, "Some events have warnings:\n\n"
                              "\u2022 1 event has no shot (event 3): their captions are written "
                              "empty and no marker is written for them (more events than shot "
                              "names)\n\n"
                              "The Pairing tab shows these rows tinted, with their notes.\n\n"
                              "Export anyway?");
    EXPECT_EQ(record().text, "Export completed!\n\n- SubCap\n- Resolve Markers EDL (color: "
                             "Blue)\n\nWith warnings: 1 event has no shot.");
    EXPECT_EQ(status(), "Ready");

    // Two files. The second marker's event is 25 frames long, so it sits 12 frames in, at
    // 01:00:05:12.
    const std::map<std::string, std::string> files = folder_contents(out());
    ASSERT_EQ(files.size(), 2u);
    // The third event's caption is empty: its timing line, then an empty text line and the blank
    // separator.
    EXPECT_EQ(files.at("cut_SubCap.txt"), subcap_header +
                                              "01:00:00:00 01:00:05:00\nabc_010_0010\n\n"
                                              "01:00:05:00 01:00:06:00\nabc_010_0020\n\n"
                                              "01:00:06:00 01:00:06:01\n\n\n"
                                              "<end subtitles>\n");
    // A SubCap source carries no rate: the markers count at 25.
    EXPECT_EQ(files.at("cut_ResolveMarkersBlue.edl"),
              "TITLE: cut\nFCM: NON-DROP FRAME\n\n" + marker_event("001", "01:00:02:12") +
                  "|C:ResolveColorBlue |M:abc_010_0010 |D:1\n\n" +
                  marker_event("002", "01:00:05:12") +
                  "|C:ResolveColorBlue |M:abc_010_0020 |D:1\n\n");
}

// What the Pairing tab lists, row by row, rebuilt as the files it stands for.
struct ListedFiles
{
    // The SubCap text rebuilt from the rows, from header to end line.
    std::string subcap;
    std::vector<std::string> markers; // "{colour} {timecode} {name}" per marker
};

// Builds each caption from the In, Out and Shot display texts, and each marker from the marker
// column's colour name and its tooltip timecode. A row with empty marker text adds no marker,
// matching the file, which has none for it.
ListedFiles files_from_list(const QAbstractItemModel& list)
{
    ListedFiles listed{subcap_header, {}};
    for (int row = 0; row < list.rowCount(); ++row) {
        auto text = [&](int column, int role = Qt::DisplayRole) {
            return list.data(list.index(row, column), role).toString().toStdString();
        };
        listed.subcap += text(PairingModel::in_column) + " " + text(PairingModel::out_column) +
                         "\n" + text(PairingModel::shot_column) + "\n\n";
        if (!text(PairingModel::marker_column).empty()) {
            listed.markers.push_back(text(PairingModel::marker_column) + " " +
                                     text(PairingModel::marker_column, Qt::ToolTipRole));
        }
    }
    listed.subcap += "<end subtitles>\n";
    return listed;
}

// "{colour} {timecode}" of every marker in a marker EDL.
std::vector<std::string> markers_in_file(const std::string& edl)
{
    // Walks the EDL line by line. It keeps the last field of each event line as the current
    // timecode and pairs it with the colour name on the marker line that follows;
    // "|C:ResolveColorCyan" after an event at 01:00:02:12 gives "Cyan 01:00:02:12".
    std::vector<std::string> markers;
    std::string timecode;
    std::size_t start = 0;
    while (start < edl.size()) {
        const std::size_t end = edl.find('\n', start);
        const std::string line = edl.substr(start, end - start);
        // A last line without a newline makes end npos; substr then runs to the end, and start
        // jumps to size, which ends the loop.
        start = end == std::string::npos ? edl.size() : end + 1;
        if (line.find(event_piece) != std::string::npos) {
            timecode = line.substr(line.rfind(' ') + 1);
        } else if (const std::size_t colour = line.find("|C:ResolveColor");
                   colour != std::string::npos) {
            // The colour name runs from just past "|C:ResolveColor" to the next space.
            const std::size_t from = colour + std::string("|C:ResolveColor").size();
            markers.push_back(line.substr(from, line.find(' ', from) - from) + " " + timecode);
        }
    }
    return markers;
}

TEST_F(ExportFlowTest, PairingTabShowsWhatTheExportWrites)
{
    const std::filesystem::path source = cuts() / "reel1.edl";
    // Frame fields reach 24 only: detected as 25 fps, and the third event overlaps the second.
    write_all(source, "TITLE: reel1\nFCM: NON-DROP FRAME\n\n"
                      "001  AX       V     C        00:00:00:00 00:00:05:00 01:00:00:00 "
                      "01:00:05:00\n"
                      "002  AX       V     C        00:00:05:00 00:00:06:24 01:00:05:00 "
                      "01:00:06:24\n"
                      "003  AX       V     C        00:00:06:24 00:00:08:00 01:00:06:12 "
                      "01:00:08:00\n"
                      "004  AX       V     C        00:00:08:00 00:00:08:00 01:00:08:00 "
                      "01:00:08:00\n");
    ASSERT_NO_FATAL_FAILURE(choose_files(source));
    ASSERT_NO_FATAL_FAILURE(tick_markers());

    QTabWidget* tabs = widget<QTabWidget>("analysis_tabs");
    // The three tabs in order, with mnemonic ampersands stripped.
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0).remove('&'), "Plates");
    EXPECT_EQ(tabs->tabText(1).remove('&'), "Pairing");
    EXPECT_EQ(tabs->tabText(2).remove('&'), "Changes");
    tabs->setCurrentIndex(1);

    QComboBox* rate = widget<QComboBox>("timeline_rate");
    ASSERT_EQ(rate->count(), 11);
    // The Auto entry shows the rate it detected, in brackets.
    EXPECT_EQ(rate->itemText(0), "Auto (25)");
    EXPECT_EQ(rate->itemText(5), "29.97 DF");
    EXPECT_EQ(rate->currentIndex(), 0);
    // Four events against three plates: three are paired and the fourth has no shot. Event 3
    // starts at 01:00:06:12, before event 2 ends at 01:00:06:24, and event 4 both starts and ends
    // at 01:00:08:00.
    EXPECT_EQ(widget<QLabel>("pairing_summary")->text(),
              "Paired in list order (no shot codes in the edit) \u00b7 4 events \u00b7 3 paired "
              "\u00b7 1 without a shot \u00b7 1 overlap \u00b7 1 zero length");
    QComboBox* pair_by = widget<QComboBox>("pair_by");
    EXPECT_EQ(pair_by->itemText(0), "Auto (list order)");
    EXPECT_EQ(pair_by->currentIndex(), 0);

    QTableView* table = widget<QTableView>("pairing_list");
    const QAbstractItemModel& list = *table->model();
    // The tester checks the item-model rules while the table's model is read; breaches are
    // reported as warnings.
    QAbstractItemModelTester tester(table->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(list.rowCount(), 4);
    QStringList headings;
    for (int column = 0; column < list.columnCount(); ++column) {
        headings << list.headerData(column, Qt::Horizontal).toString();
    }
    EXPECT_EQ(headings, (QStringList{"#", "In", "Out", "Frames", "Shot", "Code from", "Marker",
                                     "First", "Cut in", "Cut out", "Last", "Notes"}));
    // The frame numbers only when asked ("Show frame numbers").
    for (int column = PairingModel::first_frame_column; column <= PairingModel::last_frame_column;
         ++column) {
        EXPECT_TRUE(table->isColumnHidden(column)) << column;
    }
    // An event without a code shows what it is: its reel here.
    EXPECT_EQ(list.data(list.index(0, PairingModel::code_column)).toString(), "AX");
    // In list order without a code in the edit, the column leaves its room to the notes.
    EXPECT_TRUE(table->isColumnHidden(PairingModel::code_column));
    auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
        return list.data(list.index(row, column), role);
    };
    // Five seconds at 25 fps.
    EXPECT_EQ(cell(0, PairingModel::frames_column).toInt(), 125);
    EXPECT_EQ(cell(0, PairingModel::shot_column).toString(), "abc_010_0010 (handles: 8+8)");
    // The marker's colour name, with the colour itself as its decoration.
    EXPECT_EQ(cell(0, PairingModel::marker_column).toString(), "Cyan");
    EXPECT_EQ(cell(0, PairingModel::marker_column, Qt::DecorationRole).value<QColor>(),
              QColor("#008080"));
    EXPECT_FALSE(cell(0, PairingModel::notes_column, Qt::BackgroundRole).isValid());
    EXPECT_EQ(cell(2, PairingModel::notes_column).toString(), "overlaps previous");
    // A warned row is tinted; the tint is checked on the In column.
    EXPECT_EQ(cell(2, PairingModel::in_column, Qt::BackgroundRole).value<QColor>(),
              QColor(warning_row_colour));
    EXPECT_EQ(cell(3, PairingModel::notes_column).toString(), "zero length, no shot");
    // The zero-length event without a shot has no marker, so the cell holds no value.
    EXPECT_FALSE(cell(3, PairingModel::marker_column).isValid());
    // A tinted row says why wherever the pointer rests; a clean row has no such tip.
    EXPECT_EQ(cell(3, PairingModel::in_column, Qt::ToolTipRole).toString(), "zero length, no shot");
    EXPECT_FALSE(cell(0, PairingModel::in_column, Qt::ToolTipRole).isValid());
    // In the window's first width the shot column holds at least the whole name and the notes
    // start in view; the whole cue is the shot's tip.
    root.show();
    QApplication::processEvents();
    EXPECT_GE(table->columnWidth(PairingModel::shot_column),
              table->fontMetrics().horizontalAdvance("abc_010_0010"));
    EXPECT_LT(table->columnViewportPosition(PairingModel::notes_column) + 60,
              table->viewport()->width());
    EXPECT_EQ(cell(0, PairingModel::shot_column, Qt::ToolTipRole).toString(),
              "abc_010_0010 (handles: 8+8)");
    EXPECT_EQ(cell(2, PairingModel::shot_column, Qt::ToolTipRole).toString(),
              "abc_010_0030 (handles: 8+8)\noverlaps previous");
    // A wider window gives the shot column the whole cue (the notes column stretching with it is
    // not the user sizing columns); once the user drags a column, the widths stay theirs.
    root.resize(1100, root.height());
    QApplication::processEvents();
    const int whole_cue =
        table->fontMetrics().horizontalAdvance(cell(0, PairingModel::shot_column).toString());
    EXPECT_GE(table->columnWidth(PairingModel::shot_column), whole_cue);
    // A user drag to 40 pixels; the later, narrower window must leave that width alone.
    table->horizontalHeader()->resizeSection(PairingModel::shot_column, 40);
    root.resize(900, root.height());
    QApplication::processEvents();
    EXPECT_EQ(table->columnWidth(PairingModel::shot_column), 40);

    // The edit is really 30 fps: the chosen rate moves the markers and the FCM line.
    rate->setCurrentIndex(6);
    emit rate->activated(6);
    EXPECT_EQ(rate->currentText(), "30");
    // The same five seconds now count 150 frames, and the marker sits at frame 75: 01:00:02:15.
    EXPECT_EQ(cell(0, PairingModel::frames_column).toInt(), 150);
    EXPECT_EQ(cell(0, PairingModel::marker_column, Qt::ToolTipRole).toString(), "01:00:02:15");

    // Turning the handle suffix off updates the list at once.
    click("handle_suffix_check");
    EXPECT_EQ(cell(0, PairingModel::shot_column).toString(), "abc_010_0010");

    // Rebuilt from the list as it now stands, with the suffix off and 30 fps, before the export
    // writes the files.
    const ListedFiles listed = files_from_list(list);
    // A count question (three plates, four events) and a warnings question, both accepted.
    ASSERT_NO_FATAL_FAILURE(export_files(source, true, true, std::nullopt, PromptKind::info));
    EXPECT_EQ(record().title, "Success");
    const std::map<std::string, std::string> files = folder_contents(out());
    EXPECT_EQ(files.at("reel1_SubCap.txt"), listed.subcap);
    const std::string& markers = files.at("reel1_ResolveMarkers+.edl");
    // The header up to the first blank line, still with a non-drop FCM line at 30 fps.
    EXPECT_EQ(markers.substr(0, markers.find("\n\n") + 2), "TITLE: reel1\nFCM: NON-DROP FRAME\n\n");
    // Marker colours and points in the file match the list row for row.
    EXPECT_EQ(markers_in_file(markers), listed.markers);

    // A new source goes back to Auto; one that cannot be read shows why, without a message box.
    const std::filesystem::path broken = cuts() / "broken.edl";
    // A title alone gives no clips to read.
    write_all(broken, "TITLE: nothing here\n");
    prompts.expect_open_file(broken);
    click("source_browse");
    // The rate returns to Auto, now without a detected number.
    EXPECT_EQ(rate->currentIndex(), 0);
    EXPECT_EQ(rate->itemText(0), "Auto");
    EXPECT_EQ(widget<QLabel>("pairing_summary")->text().toStdString(),
              "Error parsing EDL file: No valid clips found in EDL file");
    // The list is hidden and emptied, and no message box is scripted for the failure.
    EXPECT_TRUE(table->isHidden());
    EXPECT_EQ(list.rowCount(), 0);
}

TEST_F(ExportFlowTest, PairingTabPairsByTheShotCodesOfTheEdit)
{
    // The edit holds the list's shots out of list order, by clip name and by marker.
    const std::filesystem::path source = cuts() / "vfx.edl";
    // abc_010_0030 is named in a clip name, in capitals with extra text, and abc_010_0010 in a LOC
    // marker; event 3 names no shot.
    write_all(source, "TITLE: vfx\nFCM: NON-DROP FRAME\n\n"
                      "001  AX       V     C        00:00:00:00 00:00:05:00 01:00:00:00 "
                      "01:00:05:00\n"
                      "* FROM CLIP NAME:  ABC_010_0030_comp_v002.exr\n"
                      "002  AX       V     C        00:00:05:00 00:00:06:24 01:00:05:00 "
                      "01:00:06:24\n"
                      "* LOC: 01:00:05:10 RED     VFX abc_010_0010 sky\n"
                      "003  AX       V     C        00:00:06:24 00:00:08:00 01:00:06:24 "
                      "01:00:08:00\n");
    ASSERT_NO_FATAL_FAILURE(choose_files(source));
    widget<QTabWidget>("analysis_tabs")->setCurrentIndex(1);

    QComboBox* pair_by = widget<QComboBox>("pair_by");
    ASSERT_EQ(pair_by->count(), 3);
    // The Auto entry names the mode it would pick.
    EXPECT_EQ(pair_by->itemText(0), "Auto (shot codes)");
    EXPECT_EQ(pair_by->itemText(1), "List order");
    EXPECT_EQ(pair_by->itemText(2), "Shot codes");
    QLabel* summary = widget<QLabel>("pairing_summary");
    // Two of the three plates are found in the edit; the third event has no code, and abc_010_0020
    // appears nowhere in it.
    EXPECT_EQ(summary->text(), "Paired by shot code (2 of 3 list shots found in the edit) \u00b7 "
                               "3 events \u00b7 2 paired \u00b7 1 without a shot code \u00b7 "
                               "1 not in the edit");
    // The names left over are listed in the summary's tip.
    EXPECT_EQ(summary->toolTip(), "Not in the edit:\nabc_010_0020");

    QTableView* table = widget<QTableView>("pairing_list");
    // The code column is shown when pairing by codes.
    EXPECT_FALSE(table->isColumnHidden(PairingModel::code_column));
    const QAbstractItemModel& rows = *table->model();
    auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
        return rows.data(rows.index(row, column), role).toString().toStdString();
    };
    EXPECT_EQ(cell(0, PairingModel::shot_column), "abc_010_0030 (handles: 8+8)");
    // The code column says where the code came from, and its tip holds the whole source text.
    EXPECT_EQ(cell(0, PairingModel::code_column), "clip name");
    EXPECT_EQ(cell(0, PairingModel::code_column, Qt::ToolTipRole), "ABC_010_0030_comp_v002.exr");
    EXPECT_EQ(cell(1, PairingModel::shot_column), "abc_010_0010 (handles: 8+8)");
    EXPECT_EQ(cell(1, PairingModel::code_column), "LOC");
    EXPECT_EQ(cell(1, PairingModel::code_column, Qt::ToolTipRole), "VFX abc_010_0010 sky");
    // The uncoded event has an empty shot, a note and the warning tint.
    EXPECT_EQ(cell(2, PairingModel::shot_column), "");
    EXPECT_EQ(cell(2, PairingModel::notes_column), "no shot code");
    EXPECT_EQ(rows.data(rows.index(2, PairingModel::in_column), Qt::BackgroundRole).value<QColor>(),
              QColor(warning_row_colour));

    // List order by hand; the automatic entry still says what it would choose.
    pair_by->setCurrentIndex(1);
    // Emitted by hand, as a user's pick would be.
    emit pair_by->activated(1);
    EXPECT_EQ(summary->text().toStdString().rfind("Paired in list order \u00b7 3 events", 0), 0u);
    // List order gives the first event the list's first plate, abc_010_0010, although the edit
    // names abc_010_0030.
    EXPECT_EQ(cell(0, PairingModel::shot_column), "abc_010_0010 (handles: 8+8)");
    // The edit's own code beside the list's name, and the contradiction noted.
    EXPECT_EQ(cell(0, PairingModel::code_column), "clip name: abc_010_0030");
    EXPECT_EQ(cell(0, PairingModel::notes_column),
              "code names another shot (edit names abc_010_0030)");
    EXPECT_FALSE(table->isColumnHidden(PairingModel::code_column));
    EXPECT_EQ(pair_by->itemText(0), "Auto (shot codes)");

    // Back to codes for the export: no count question, one question naming the uncoded event
    // and the shot the edit lacks, and the file holds what the tab shows.
    pair_by->setCurrentIndex(2);
    // Shot codes are chosen by hand: no count question, but one warnings question.
    emit pair_by->activated(2);
    ASSERT_NO_FATAL_FAILURE(
        export_files(source, std::nullopt, true, std::nullopt, PromptKind::info));
    // The records run warnings, folder, success, so the warnings question is two back.
    EXPECT_EQ(record(2).text,
              "Some events have warnings:\n\n\u2022 1 event names no shot code (event 3): they "
              "receive no shot, so their captions are written empty and no marker is written for "
              "them\n\u2022 1 list shot is not in the edit (abc_010_0020): no caption and no "
              "marker are written for them\n\n"
              "The Pairing tab shows these rows tinted, with their notes.\n\nExport anyway?");
    // The captions follow the codes: abc_010_0030 first, abc_010_0010 second, and the uncoded
    // third left empty.
    EXPECT_EQ(read_all(out() / "vfx_SubCap.txt"),
              subcap_header + "01:00:00:00 01:00:05:00\nabc_010_0030 (handles: 8+8)\n\n"
                              "01:00:05:00 01:00:06:24\nabc_010_0010 (handles: 8+8)\n\n"
                              "01:00:06:24 01:00:08:00\n\n\n<end subtitles>\n");

    // Choosing the list again goes back to Auto.
    prompts.expect_open_file(list());
    click("excel_browse");
    // Choosing the list again resets the pairing choice to its first entry.
    EXPECT_EQ(pair_by->currentIndex(), 0);
}

} // namespace
} // namespace platewise::app

namespace platewise::app {
namespace {

TEST_F(ExportFlowTest, AvidListAndCaptionsAreWrittenWithTheRest)
{
    const std::filesystem::path source = cuts() / "reel1.edl";
    write_all(source, edl_25);
    ASSERT_NO_FATAL_FAILURE(choose_files(source));
    ASSERT_NO_FATAL_FAILURE(tick_markers());

    QCheckBox* avid = widget<QCheckBox>("avid_check");
    QComboBox* avid_colours = widget<QComboBox>("avid_color_dropdown");
    ASSERT_TRUE(avid->isEnabled());
    // Until the Avid box is ticked, its colour choice is disabled.
    EXPECT_FALSE(avid_colours->isEnabled());
    click("avid_check");
    // The Resolve markers are grouped: the Avid colours follow the groups.
    EXPECT_FALSE(avid_colours->isEnabled());
    // While the Resolve markers are grouped, the Avid colours follow the groups and the Avid
    // list's own colour choice stays disabled.
    EXPECT_EQ(avid_colours->currentText(), "by handle length");
    QLineEdit* start = widget<QLineEdit>("srt_start_entry");
    // The start entry is disabled until the SRT box is ticked, yet it already carries a tooltip.
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(start->toolTip().isEmpty());
    click("srt_check");
    ASSERT_TRUE(start->isEnabled());
    // A caption start typed into the entry.
    QTest::keyClicks(start, "00:59:59:00");

    ASSERT_NO_FATAL_FAILURE(
        export_files(source, std::nullopt, false, std::nullopt, PromptKind::info));
    EXPECT_EQ(record().text, "Export completed!\n\n- SubCap\n- Resolve Markers EDL "
                             "(color-grouped)\n- Avid marker list (color-grouped)\n- SRT captions "
                             "(start 00:59:59:00)");
    // Four files: SubCap, Resolve markers, Avid list and SRT; no log is written because its box
    // was never ticked. Each Avid line holds tab-separated fields: a name, the Resolve marker's
    // timecode, V1, a colour, the caption and 1.
    const std::map<std::string, std::string> files = folder_contents(out());
    ASSERT_EQ(files.size(), 4u);
    // 12+12 is the first group (Blue in the Resolve file), 8+8 the second.
    EXPECT_EQ(files.at("reel1_AvidMarkers.txt"),
              "VFX\t01:00:02:12\tV1\tgreen\tabc_010_0010 (handles: 8+8)\t1\n"
              "VFX\t01:00:05:24\tV1\tred\tabc_010_0020 (handles: 12+12)\t1\n"
              "VFX\t01:00:07:12\tV1\tgreen\tabc_010_0030 (handles: 8+8)\t1\n");
    // The start 00:59:59:00 puts 01:00:00:00 at 00:00:01,000. Event 2 ends at 01:00:06:24, i.e. 6
    // s + 24/25 s = 6.96 s, which gives 00:00:07,960.
    EXPECT_EQ(files.at("reel1.srt"),
              "1\n00:00:01,000 --> 00:00:06,000\nabc_010_0010 (handles: 8+8)\n\n"
              "2\n00:00:06,000 --> 00:00:07,960\nabc_010_0020 (handles: 12+12)\n\n"
              "3\n00:00:07,960 --> 00:00:09,000\nabc_010_0030 (handles: 8+8)\n\n");

    // Ungrouped, the Avid list takes its own colour again; the choice is remembered.
    click("group_handles_check");
    // Ungrouped, the Avid colour choice is enabled again.
    ASSERT_TRUE(avid_colours->isEnabled());
    const int cyan = avid_colours->findText("cyan");
    ASSERT_GE(cyan, 0);
    avid_colours->setCurrentIndex(cyan);
    // Emitted by hand, since setCurrentIndex alone does not send activated.
    emit avid_colours->activated(cyan);
    // The pick reaches the model state at once.
    EXPECT_EQ(app.model().state().avid_marker_color, "cyan");

    // A start that is no timecode stops the export before anything is asked or written.
    start->clear();
    // "1:00" is not in HH:MM:SS:FF form, so the export stops with an error.
    QTest::keyClicks(start, "1:00");
    prompts.expect_message(PromptKind::error);
    click("export_button");
    // No folder chooser and no question come before the error, and the out folder stays as it was.
    EXPECT_EQ(record().title, "Error");
    EXPECT_EQ(record().text, "The SRT captions' start must be a timecode (HH:MM:SS:FF), or empty "
                             "for the proposed start.");
    EXPECT_EQ(folder_contents(out()), files);

    // The next start ticks both boxes again, with the colour last picked.
    QMainWindow next_root;
    // Built on the same options and home, so the stored choices come back.
    PlatewiseApp next(next_root, options());
    EXPECT_TRUE(next.model().state().generate_avid_markers);
    EXPECT_TRUE(next.model().state().generate_srt);
    EXPECT_EQ(next.model().state().avid_marker_color, "cyan");
    // Shown unticked while disabled, before a tracking list is chosen; ticked once it is.
    EXPECT_FALSE(next_root.findChild<QCheckBox*>("avid_check")->isEnabled());
    EXPECT_FALSE(next_root.findChild<QCheckBox*>("avid_check")->isChecked());
    // The list is given to the model directly, and refresh_widgets then brings the check boxes in
    // line with the state.
    next.model().excel_file_chosen(list());
    next.refresh_widgets();
    EXPECT_TRUE(next_root.findChild<QCheckBox*>("avid_check")->isChecked());
    EXPECT_TRUE(next_root.findChild<QCheckBox*>("srt_check")->isChecked());
    EXPECT_TRUE(next.model().state().srt_start_entry.empty()) << "the start is per reel";
}

} // namespace
} // namespace platewise::app
