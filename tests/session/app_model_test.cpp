/*
 * Tests AppModel, which carries the main window's state and runs the choice of source and tracking
 * list, the pairing of the list's shots with the edit's events, and the export. FakeHost
 * implements AppHost with no event loop: it records the status line at each pump and each state
 * change, holds scheduled calls until run_scheduled, counts focus requests and collects the
 * folders asked to be shown. ScriptedPrompts answers each dialog in the order expected and records
 * what was shown. ModelSituation puts the model into the states a user reaches by choosing files.
 * The tracking list comes from an injected loader that either returns the fixture's table or
 * throws, to make a list unreadable after it was chosen.
 */
#include "session/app_model.h"

#include "export/subcap.h"
#include "fixtures/workbook_writer.h"
#include "tests/support/files.h"
#include "tests/support/model_situation.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

namespace platewise::session {
namespace {

using fixtures::cell;
using platewise::testing::ModelSituation;
using platewise::testing::PromptKind;
using platewise::testing::PromptRecord;
using platewise::testing::read_all;
using platewise::testing::ScriptedPrompts;
using platewise::testing::TempDir;
using platewise::testing::write_all;
using tracking::CellValue;
using tracking::DateTime;
using tracking::TrackingTable;

// An event loop in a box: scheduled calls wait until the test runs them.
class FakeHost : public AppHost
{
public:
    // Called by the model while it works; model must be set before the first pump. on_pump lets a
    // test call into the model again in the middle of an export.
    void process_pending_events() override
    {
        status_at_pump.push_back(model->state().status_var);
        if (on_pump) {
            on_pump();
        }
    }
    // Every scheduled call in these tests must use a 100 ms delay; any other delay fails the test
    // where it is scheduled.
    void schedule(std::chrono::milliseconds delay, std::function<void()> call) override
    {
        EXPECT_EQ(delay, std::chrono::milliseconds(100));
        scheduled.push_back(std::move(call));
    }
    void focus_main_window() override { ++focus_calls; }
    // Each refresh records the status line, which gives the order in which the window would have
    // shown it.
    void state_changed() override { status_at_change.push_back(model->state().status_var); }
    void write_console_line(const std::string& line) override { console.push_back(line); }
    void show_folder(const std::filesystem::path& folder) override
    {
        shown_folders.push_back(folder);
    }

    // The queue is moved out before running, so calls that schedule further calls fill a fresh
    // queue for the next run instead of running in this pass; the second-import chain depends on
    // this to be stepped one call at a time.
    void run_scheduled()
    {
        std::vector<std::function<void()>> calls = std::move(scheduled);
        // A moved-from vector is valid but its contents are unspecified; clear() makes it
        // certainly empty.
        scheduled.clear();
        for (auto& call : calls) {
            call();
        }
    }

    // Set by each fixture right after the model is built, because the host is built before the
    // model that uses it.
    AppModel* model = nullptr;
    std::vector<std::string> status_at_pump;
    std::vector<std::string> status_at_change; // what the window showed at each refresh
    std::function<void()> on_pump;
    std::vector<std::function<void()>> scheduled;
    int focus_calls = 0;
    std::vector<std::string> console;
    std::vector<std::filesystem::path> shown_folders;
};

// `count` ten-frame cues a second apart from 01:00:00:00, cue i carrying names[i] (empty
// beyond the names).
std::string expected_subcap(int count, const std::vector<std::string>& names)
{
    std::vector<exporting::Cue> cues;
    for (int i = 0; i < count; ++i) {
        // Zero-pads to two digits: i = 3 gives "03" and i = 12 gives "12". Each cue runs from
        // frame 0 to frame 10 of its second.
        const std::string second = (i < 10 ? "0" : "") + std::to_string(i);
        const auto index = static_cast<std::size_t>(i);
        cues.push_back({"01:00:" + second + ":00", "01:00:" + second + ":10",
                        index < names.size() ? names[index] : std::string()});
    }
    return exporting::subcap_text(cues);
}

// Cues with no names at all, as an edit with no shot codes gives them.
std::string subcap_source(int cues)
{
    return expected_subcap(cues, {});
}

class ModelTest : public ::testing::Test
{
protected:
    ModelTest()
    {
        // Must come before any model call that pumps or refreshes, because the host reads the
        // model's state then.
        host.model = &model;
        table.columns = {"Shot", "Date"};
        table.shot_column = 0;
        table.date_column = 1;
        const CellValue jan12 = DateTime{2024, 1, 12, 0, 0, 0};
        const CellValue jan05 = DateTime{2024, 1, 5, 0, 0, 0};
        // Four rows in list order: three abc shots, two of them on 12 January and one on 5
        // January, and one xyz shot that the prefix "abc" leaves out.
        table.rows = {{std::string("abc_010_0010"), jan12},
                      {std::string("abc_010_0020"), jan05},
                      {std::string("xyz_010_0010"), jan12},
                      {std::string("abc_010_0030"), jan12}};
        // The sheet argument is ignored. When loader_error is set the load throws, so a list can
        // turn unreadable after it was chosen; otherwise each call copies the table as it stands,
        // so tests that change the table before the load see their change.
        model.set_table_loader([this](const std::filesystem::path& path, std::optional<int>) {
            if (!loader_error.empty()) {
                throw Error(path.string() + ": " + loader_error);
            }
            return std::make_shared<const TrackingTable>(table);
        });
        // The out folder starts empty for every test, so is_empty checks can show that nothing was
        // written.
        std::filesystem::create_directory(out_dir());
    }

    std::filesystem::path out_dir() const { return dir.path() / "out"; }

    // Both files chosen, the prefix typed: what the user has done before pressing Export. The
    // list's table comes from `table`; its handles, when given, from a workbook of these rows.
    void ready(const std::string& source_name,
               const std::string& source_bytes,
               const std::vector<fixtures::WorkbookRow>& handle_rows = {})
    {
        // The source file lies in the same temporary folder as the tracking list.
        const auto source = dir.path() / source_name;
        write_all(source, source_bytes);
        ModelSituation situation(model);
        // The quiet list choice comes first, so choosing the list below asks no questions.
        situation.quiet_list_choice().source(source);
        // Without handle rows the list is only named; with them its workbook is written from those
        // rows.
        if (handle_rows.empty()) {
            situation.tracking_list(list());
        } else {
            situation.tracking_list(list(), handle_rows);
        }
        situation.prefix("abc");
    }

    std::filesystem::path list() const { return dir.path() / "tracking.xlsx"; }

    // Only valid once something has been recorded.
    const PromptRecord& last_record() const { return prompts.records().back(); }

    TempDir dir;
    ScriptedPrompts prompts;
    FakeHost host;
    // Built after the prompts and the host it is given; StartupPreferences{} gives the values
    // checked in StartsAsTheWindowDoes.
    AppModel model{prompts, host, StartupPreferences{}};
    TrackingTable table;
    std::string loader_error;
};

TEST_F(ModelTest, StartsAsTheWindowDoes)
{
    const AppState& state = model.state();
    EXPECT_EQ(state.status_var, "Ready");
    EXPECT_EQ(state.handle_info, "No tracking list selected.");
    EXPECT_EQ(state.analysis.analysis_info(), "No data loaded");
    EXPECT_EQ(state.marker_color, "Blue");
    EXPECT_FALSE(state.auto_prompt_secondary);
    EXPECT_TRUE(state.auto_enable_date_filter);
    EXPECT_TRUE(state.auto_detect_prefix);
    // A default ControlStates is compared as a whole, so each optional control's flag is checked
    // at once.
    EXPECT_EQ(state.enabled, ControlStates{}); // every optional control starts disabled
}

TEST_F(ModelTest, ChoosersUseTheirTitlesAndFilters)
{
    // Answering nullopt cancels the chooser.
    prompts.expect_open_file(std::nullopt);
    model.select_source_file();
    EXPECT_EQ(last_record().title, "Select Source File");
    // Five filters: the supported kinds together first, the subcap files fourth, and everything
    // ("*.*") last.
    ASSERT_EQ(last_record().filters.size(), 5u);
    EXPECT_EQ(last_record().filters[0].name, "All supported files");
    EXPECT_EQ(last_record().filters[0].patterns, "*.edl *.aaf *.txt");
    EXPECT_EQ(last_record().filters[3].name, "SubCap files");
    EXPECT_EQ(last_record().filters[4].patterns, "*.*");
    // Cancelled: nothing changes, nothing is scheduled, focus still returns.
    EXPECT_TRUE(model.state().source_file.empty());
    EXPECT_TRUE(host.scheduled.empty());
    // Focus goes back to the main window even when the chooser was cancelled.
    EXPECT_EQ(host.focus_calls, 1);

    prompts.expect_open_file(std::nullopt);
    model.select_excel_file();
    EXPECT_EQ(last_record().title, "Select Tracking List File");
    ASSERT_EQ(last_record().filters.size(), 1u);
    EXPECT_EQ(last_record().filters[0].name, "Tracking lists");
    EXPECT_EQ(last_record().filters[0].patterns, "*.xlsx *.xls *.csv *.tsv");
    // Cancelling the list chooser leaves the marker controls disabled.
    EXPECT_FALSE(model.state().enabled.resolve_check);

    prompts.expect_open_file(dir.path() / "cut.edl");
    model.select_source_file();
    EXPECT_EQ(model.state().source_file, (dir.path() / "cut.edl").string());
    EXPECT_EQ(model.state().source_entry, model.state().source_file);
    // The one scheduled call is the second-import check, which runs later from the event loop.
    EXPECT_EQ(host.scheduled.size(), 1u);
    EXPECT_EQ(host.focus_calls, 2);
}

TEST_F(ModelTest, TrackingListSequenceAsksForThePrefixAndEnablesMarkers)
{
    // A prefix typed earlier is kept when detection finds no prefix in the list.
    model.prefix_edited("old");
    prompts.expect_open_file(dir.path() / "tracking.xlsx");
    prompts.expect_message(PromptKind::info);
    model.select_excel_file();
    EXPECT_EQ(last_record().title, "Prefix Detection");
    EXPECT_EQ(last_record().text, "No prefix detected. Please enter manually.");
    EXPECT_EQ(model.state().prefix_entry, "old");
    EXPECT_EQ(model.state().prefix_column, std::nullopt);
    // Choosing a list enables the marker controls even though no prefix was found.
    EXPECT_TRUE(model.state().enabled.resolve_check);
    EXPECT_EQ(model.state().excel_entry, (dir.path() / "tracking.xlsx").string());
    EXPECT_EQ(host.scheduled.size(), 1u); // the second-import prompt comes after the sequence

    // Without prefix detection there is no question at all.
    model.auto_detect_prefix_switched(false);
    // With detection off, choosing the same list again adds no prompt: the count stays at the
    // chooser and the information box from before.
    model.excel_file_chosen(model.state().excel_file);
    EXPECT_EQ(prompts.records().size(), 2u);
}

TEST_F(ModelTest, SecondImportChainStopsAfterTheSecondFile)
{
    model.auto_prompt_secondary_switched(true);
    model.auto_detect_prefix_switched(false);
    prompts.expect_open_file(dir.path() / "tracking.xlsx");
    model.select_excel_file();
    // One chooser shown and one call scheduled: the prompt for the second file is not opened at
    // once.
    EXPECT_TRUE(prompts.records().size() == 1 && host.scheduled.size() == 1);

    prompts.expect_open_file(dir.path() / "cut.edl"); // the source chooser opens by itself
    // The scheduled call opens the source chooser, and choosing a file schedules the check once
    // more.
    host.run_scheduled();
    EXPECT_EQ(last_record().title, "Select Source File");
    EXPECT_EQ(host.scheduled.size(), 1u);
    // Both files are now chosen, so the check ends the chain without opening anything.
    host.run_scheduled(); // both chosen: nothing more opens
    EXPECT_EQ(prompts.records().size(), 2u);
    EXPECT_TRUE(host.scheduled.empty());

    // Source first, then the tracking-list chooser is offered; cancelling it ends the chain.
    AppModel other(prompts, host, StartupPreferences{true, true, false, "Blue"});
    prompts.expect_open_file(dir.path() / "cut.edl");
    other.select_source_file();
    prompts.expect_open_file(std::nullopt);
    host.run_scheduled();
    EXPECT_EQ(last_record().title, "Select Tracking List File");
    // Cancelling the offered chooser ends the chain with nothing scheduled.
    EXPECT_TRUE(host.scheduled.empty());
}

TEST_F(ModelTest, PrefixKeyReleasesEachScheduleTheirOwnRebuild)
{
    for (int i = 0; i < 5; ++i) {
        // Each key release schedules its own rebuild: five releases give five calls, none merged.
        model.prefix_key_released();
    }
    EXPECT_EQ(host.scheduled.size(), 5u);
    // Running all five in a row must not fail, whatever state the earlier ones left.
    host.run_scheduled();
}

TEST_F(ModelTest, InputCheckStopsAtTheFirstFailure)
{
    struct Case
    {
        const char* name;
        bool list;
        bool source;
        const char* prefix;
        const char* date; // the date filter's shown text; nullptr: the filter is off
        const char* message;
    };
    // The checks run in this order, and the first one that fails gives the only message; the
    // prefix case is blank even though it holds a no-break space.
    const Case cases[] = {
        {"no tracking list", false, true, "abc", nullptr, "Please select a Tracking List file"},
        {"no source", true, false, "abc", nullptr, "Please select a source file"},
        {"blank prefix", true, true, " \t\u00A0", nullptr, "Please enter a VFX prefix"},
        {"empty date", true, true, "abc", "  ", "Please enter a date or disable date filtering"},
        {"bad date", true, true, "abc", "2024-01-12", "Invalid date format. Please use DD-MM-YYYY"},
    };
    const auto source = dir.path() / "cut.txt";
    write_all(source, subcap_source(2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh model and host, so no choice or status carries over
        // between cases.
        prompts.clear_records();
        FakeHost fresh_host;
        AppModel fresh(prompts, fresh_host, StartupPreferences{});
        fresh_host.model = &fresh;
        // The same loader as the fixture's, so setting loader_error makes this model's list
        // unreadable too.
        fresh.set_table_loader([this](const std::filesystem::path& path, std::optional<int>) {
            if (!loader_error.empty()) {
                throw Error(path.string() + ": " + loader_error);
            }
            return std::make_shared<const TrackingTable>(table);
        });
        ModelSituation situation(fresh);
        situation.quiet_list_choice();
        if (c.source) {
            situation.source(source);
        }
        if (c.list) {
            situation.tracking_list(list());
        }
        // Runs one failed export first so that the status line says "Error"; the input check that
        // follows must leave it there.
        if (c.list && c.source) {
            // An earlier export failed: its status stays on show.
            situation.prefix("abc");
            loader_error = "gone";
            prompts.expect_message(PromptKind::error);
            ASSERT_EQ(fresh.process_source(), ExportOutcome::failed);
            loader_error.clear();
            // Clears the pumps from the failed export so the check at the end sees only what the
            // input check did.
            fresh_host.status_at_pump.clear();
        }
        situation.prefix(c.prefix);
        if (c.date != nullptr) {
            situation.date_filter(c.date);
        }
        const std::string status_before = fresh.state().status_var;
        prompts.expect_message(PromptKind::error);
        // The failed input check shows its error and returns before any work starts.
        EXPECT_EQ(fresh.process_source(), ExportOutcome::invalid_input);
        EXPECT_EQ(last_record().title, "Error");
        EXPECT_EQ(last_record().text, c.message);
        EXPECT_EQ(fresh.state().status_var, status_before);
        if (c.list && c.source) {
            EXPECT_EQ(status_before, "Error");
        }
        // No pump happened: the input checks run before "Processing..." is ever shown.
        EXPECT_TRUE(fresh_host.status_at_pump.empty());
    }
}

TEST_F(ModelTest, PlainExportWritesTheSubcapFile)
{
    ready("cut.txt", subcap_source(3));
    // The export trims the prefix and adds an underscore: "  abc " becomes "abc_".
    model.prefix_edited("  abc ");
    prompts.expect_folder(out_dir());
    prompts.expect_message(PromptKind::info);
    EXPECT_EQ(model.process_source(), ExportOutcome::succeeded);

    EXPECT_EQ(model.state().prefix, "abc_");
    EXPECT_EQ(host.status_at_pump, std::vector<std::string>{"Processing..."});
    ASSERT_EQ(prompts.records().size(), 2u);
    EXPECT_EQ(prompts.records()[0].title, "Select Output Directory");
    // The folder chooser opens in the folder that holds the chosen files.
    EXPECT_EQ(prompts.records()[0].initial_dir, dir.path());
    EXPECT_EQ(last_record().title, "Success");
    EXPECT_EQ(last_record().text, "Export completed!\n\n- SubCap");
    EXPECT_EQ(model.state().status_var, "Ready");
    // The output name is the source's stem plus "_SubCap.txt"; its cues carry the three abc shots
    // in list order.
    EXPECT_EQ(read_all(out_dir() / "cut_SubCap.txt"),
              expected_subcap(3, {"abc_010_0010", "abc_010_0020", "abc_010_0030"}));
    EXPECT_EQ(model.last_export().written, std::vector<std::string>{"cut_SubCap.txt"});
    // The output folder below the text, and a button to open it, here left alone.
    EXPECT_EQ(last_record().informative_text, out_dir().string());
    EXPECT_EQ(last_record().action_text, "Show in Folder");
    EXPECT_TRUE(host.shown_folders.empty());
}

TEST_F(ModelTest, ShowInFolderOpensTheOutputFolder)
{
    ready("cut.txt", subcap_source(3));
    model.prefix_edited("abc");
    prompts.expect_folder(out_dir());
    // Answering true presses the Success box's action, which asks the host to show the output
    // folder.
    prompts.expect_info_action(true);
    EXPECT_EQ(model.process_source(), ExportOutcome::succeeded);
    EXPECT_EQ(host.shown_folders, std::vector<std::filesystem::path>{out_dir()});
    EXPECT_EQ(model.state().status_var, "Ready");
}

TEST_F(ModelTest, CountMismatchQuestions)
{
    // Three names, five events: Fewer; OK writes five cues, the last two empty.
    ready("five.txt", subcap_source(5));
    // The first question is the count mismatch; the second, asked before the folder chooser, is
    // about the two events that get no shot.
    prompts.expect_question(PromptKind::ok_cancel, true);
    prompts.expect_question(PromptKind::ok_cancel, true); // the two events without a shot
    prompts.expect_folder(out_dir());
    prompts.expect_message(PromptKind::info);
    model.process_source();
    EXPECT_EQ(prompts.records()[0].title, "Warning");
    EXPECT_EQ(prompts.records()[0].text,
              "Fewer VFX entries (3) than source clips (5).\n\nExtra source clips will have "
              "empty names.\n\nDo you want to continue?");
    // Five cues: the three abc shots on the first three, the last two empty.
    EXPECT_EQ(read_all(out_dir() / "five_SubCap.txt"),
              expected_subcap(5, {"abc_010_0010", "abc_010_0020", "abc_010_0030"}));

    // An empty SubCap source: More; Cancel writes nothing and ends with "Ready".
    prompts.clear_records();
    // An empty source has no cues, so three entries against zero clips asks the "More" question.
    ready("empty.txt", "");
    prompts.expect_question(PromptKind::ok_cancel, false);
    // Cancel writes nothing, and the status line goes back to "Ready", not "Error".
    EXPECT_EQ(model.process_source(), ExportOutcome::cancelled);
    EXPECT_EQ(last_record().text,
              "More VFX entries (3) than source clips (0).\n\nExtra VFX entries will be "
              "ignored.\n\nDo you want to continue?");
    EXPECT_EQ(model.state().status_var, "Ready");
    EXPECT_FALSE(std::filesystem::exists(out_dir() / "empty_SubCap.txt"));

    // On OK the file holds the header and the two marker lines only.
    prompts.expect_question(PromptKind::ok_cancel, true);
    prompts.expect_folder(out_dir());
    prompts.expect_message(PromptKind::info);
    EXPECT_EQ(model.process_source(), ExportOutcome::succeeded);
    // Zero cues, so the file holds only what subcap_text writes for an empty list.
    EXPECT_EQ(read_all(out_dir() / "empty_SubCap.txt"), expected_subcap(0, {}));
}

// A SubCap file whose cues carry shot names in another order than the list's.
std::string subcap_with_texts(const std::vector<std::string>& texts)
{
    std::vector<exporting::Cue> cues;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Only correct for up to ten texts, as the single-digit seconds show: i = 2 gives "02".
        const std::string second = "0" + std::to_string(i);
        cues.push_back({"01:00:" + second + ":00", "01:00:" + second + ":10", texts[i]});
    }
    return exporting::subcap_text(cues);
}

TEST_F(ModelTest, PairingByCodeAsksItsOwnQuestionAndWritesWhatTheTabShows)
{
    // Two of the three list shots are found: automatic pairs by code.
    ready("coded.txt", subcap_with_texts({"ABC_010_0030 v2", "abc_010_0010", "temp title"}));
    // One question names the uncoded event and the shot the edit lacks, with what is written.
    prompts.expect_question(PromptKind::ok_cancel, true);
    prompts.expect_folder(out_dir());
    prompts.expect_message(PromptKind::info);
    EXPECT_EQ(model.process_source(), ExportOutcome::succeeded);
    EXPECT_EQ(prompts.records()[0].title, "Check Before Export");
    EXPECT_EQ(prompts.records()[0].text,
              "Some events have warnings:\n\n"
              "\u2022 1 event names no shot code (event 3): they receive no shot, so their "
              "captions are written empty and no marker is written for them\n"
              "\u2022 1 list shot is not in the edit (abc_010_0020): no caption and no marker are "
              "written for them\n\n"
              "The Pairing tab shows these rows tinted, with their notes.\n\nExport anyway?");
    // The Success box counts the same.
    EXPECT_NE(last_record().text.find("With warnings: 1 event names no shot code, 1 list shot is "
                                      "not in the edit."),
              std::string::npos);
    // The captions follow the edit's order, with the list's spelling of each shot; the event
    // without a code gets an empty caption.
    EXPECT_EQ(read_all(out_dir() / "coded_SubCap.txt"),
              expected_subcap(3, {"abc_010_0030", "abc_010_0010", ""}));
    EXPECT_EQ(model.last_export().paired_by, PairBy::code);

    // Everything matches: no question at all.
    prompts.clear_records();
    ready("all.txt", subcap_with_texts({"abc_010_0020", "abc_010_0030", "abc_010_0010"}));
    prompts.expect_folder(out_dir());
    prompts.expect_message(PromptKind::info);
    EXPECT_EQ(model.process_source(), ExportOutcome::succeeded);
    // Only the folder chooser and the Success box: with every shot found there is nothing to ask.
    EXPECT_EQ(prompts.records().size(), 2u);

    // List order chosen: the count question is back, and order decides.
    prompts.clear_records();
    ready("coded.txt", subcap_with_texts({"ABC_010_0030 v2", "abc_010_0010"}));
    // Pairing in list order brings back the count question: three entries against two events.
    model.choose_pair_by(PairBy::order);
    prompts.expect_question(PromptKind::ok_cancel, false);
    EXPECT_EQ(model.process_source(), ExportOutcome::cancelled);
    // rfind at position 0 checks that the text starts with this sentence.
    EXPECT_EQ(last_record().text.rfind("More VFX entries (3) than source clips (2).", 0), 0u);
    EXPECT_EQ(model.last_export().paired_by, PairBy::order);
}

TEST_F(ModelTest, PairByGoesBackToAutomaticWithEveryNewSourceOrList)
{
    const auto coded = dir.path() / "coded.txt";
    write_all(coded, subcap_with_texts({"abc_010_0030", "abc_010_0010", "abc_010_0020"}));
    // A reference into the model's state, which is read again after each call without asking the
    // model.
    const PairingState& view = model.state().pairing;
    EXPECT_EQ(model.auto_pair_by_label(), "Auto");
    // A temporary situation used only to make the list choice ask nothing.
    ModelSituation(model).quiet_list_choice(); // the whole list, no questions
    model.source_file_chosen(coded);
    model.excel_file_chosen(dir.path() / "tracking.xlsx");
    model.prefix_entered("abc");
    // The automatic label names the method automatic pairing settled on for this source and list.
    EXPECT_EQ(model.auto_pair_by_label(), "Auto (shot codes)");
    EXPECT_EQ(view.pairing.paired_by, PairBy::code);
    EXPECT_EQ(view.summary.rfind("Paired by shot code (3 of 3 list shots found in the edit)", 0),
              0u)
        << view.summary;

    model.choose_pair_by(PairBy::order);
    EXPECT_EQ(view.pairing.paired_by, PairBy::order);
    // In list order the first row is the list's first shot, though the edit starts with
    // abc_010_0030.
    EXPECT_EQ(view.pairing.rows[0].shot, "abc_010_0010");
    // The label keeps saying what automatic would choose, even while order is chosen by hand.
    EXPECT_EQ(model.auto_pair_by_label(), "Auto (shot codes)"); // what it would choose

    model.excel_file_chosen(dir.path() / "tracking.xlsx");
    // Choosing the list again, even the same file, resets the choice to automatic.
    EXPECT_EQ(view.pair_by, PairBy::automatic);
    model.choose_pair_by(PairBy::order);
    model.source_file_chosen(coded);
    // Choosing a source resets it too.
    EXPECT_EQ(view.pair_by, PairBy::automatic);

    // A source without codes: the automatic choice is list order.
    const auto plain = dir.path() / "plain.txt";
    write_all(plain, subcap_source(3));
    // With no shot codes in the edit, automatic pairing falls back on list order.
    model.source_file_chosen(plain);
    EXPECT_EQ(model.auto_pair_by_label(), "Auto (list order)");
    EXPECT_EQ(view.summary.rfind("Paired in list order (no shot codes in the edit)", 0), 0u)
        << view.summary;
}

TEST_F(ModelTest, FolderChooserCancelledEndsReady)
{
    ready("cut.txt", subcap_source(3));
    prompts.expect_folder(std::nullopt);
    EXPECT_EQ(model.process_source(), ExportOutcome::cancelled);
    EXPECT_EQ(model.state().status_var, "Ready");
    // Nothing is written when the folder chooser is cancelled, and the status line ends "Ready".
    EXPECT_TRUE(std::filesystem::is_empty(out_dir()));
}

TEST_F(ModelTest, OverwriteQuestionNamesExistingFiles)
{
    ready("cut.txt", subcap_source(3));
    // An existing output file that the first attempt must leave untouched.
    write_all(out_dir() / "cut_SubCap.txt", "keep me");
    prompts.expect_folder(out_dir());
    prompts.expect_question(PromptKind::ok_cancel, false);
    EXPECT_EQ(model.process_source(), ExportOutcome::cancelled);
    // The question lists each existing file on its own line between the two sentences.
    EXPECT_EQ(last_record().text, "The following files already exist and will be overwritten:\n\n"
                                  "\xE2\x80\xA2 cut_SubCap.txt\n\nDo you want to continue?");
    EXPECT_EQ(read_all(out_dir() / "cut_SubCap.txt"), "keep me");
    EXPECT_EQ(model.state().status_var, "Ready");

    prompts.expect_folder(out_dir());
    prompts.expect_question(PromptKind::ok_cancel, true);
    prompts.expect_message(PromptKind::info);
    EXPECT_EQ(model.process_source(), ExportOutcome::succeeded);
    // Answering OK to the same question replaces the file.
    EXPECT_NE(read_all(out_dir() / "cut_SubCap.txt"), "keep me");
}

TEST_F(ModelTest, DateFilterSelectsOnePull)
{
    // The list's handles; 12 is the length of no VFX entry.
    ready("cut.txt", subcap_source(2),
          {{cell("Shot"), cell("Date"), cell("Handles")},
           {cell("abc_010_0010"), fixtures::DateCell{2024, 1, 12}, cell("8")},
           {cell("abc_010_0020"), fixtures::DateCell{2024, 1, 5}, cell("10")},
           {cell("xyz_010_0010"), fixtures::DateCell{2024, 1, 12}, cell("12")},
           {cell("abc_010_0030"), fixtures::DateCell{2024, 1, 12}, cell("")}});
    // The date is trimmed before it is read as DD-MM-YYYY.
    ModelSituation(model).date_filter(" 12-01-2024 ");
    prompts.expect_folder(out_dir());
    prompts.expect_message(PromptKind::info);
    EXPECT_EQ(model.process_source(), ExportOutcome::succeeded);
    EXPECT_EQ(model.state().filter_date, (tracking::CalendarDate{2024, 1, 12}));
    // Only the abc shots dated 12 January are kept: abc_010_0010 and abc_010_0030, not
    // abc_010_0020 from 5 January.
    EXPECT_EQ(model.last_export().vfx_shotnames,
              (std::vector<std::string>{"abc_010_0010", "abc_010_0030"}));
    // Of the shots kept, only abc_010_0010 has handles, so one group, "8", remains.
    EXPECT_EQ(model.state().filtered_handle_groups, (OrderedMap{{"8", "Cyan"}}));

    // Without the date filter every group is kept, in order.
    ModelSituation(model).no_date_filter();
    // Two OK questions, one before the folder chooser and one after it.
    prompts.expect_question(PromptKind::ok_cancel, true);
    prompts.expect_folder(out_dir());
    prompts.expect_question(PromptKind::ok_cancel, true);
    prompts.expect_message(PromptKind::info);
    EXPECT_EQ(model.process_source(), ExportOutcome::succeeded);
    EXPECT_EQ(model.state().filter_date, std::nullopt);
    EXPECT_EQ(model.state().filtered_handle_groups, model.state().handle_groups);
}

TEST_F(ModelTest, MissingDateColumnWarnsAndNamesTheDateWhenNothingMatches)
{
    // Cleared before ready(), because the loader copies the table when the list is chosen.
    table.date_column.reset();
    ready("cut.txt", subcap_source(3));
    // "zzz" matches no shot, and the single-digit date "5-1-2024" is accepted.
    ModelSituation(model).prefix("zzz").date_filter("5-1-2024");
    prompts.expect_message(PromptKind::warning);
    prompts.expect_message(PromptKind::warning);
    EXPECT_EQ(model.process_source(), ExportOutcome::no_entries);
    // Two warnings only: one that no date column was found, then the empty result; no folder
    // chooser is shown.
    ASSERT_EQ(prompts.records().size(), 2u);
    EXPECT_EQ(prompts.records()[0].title, "Date column not found");
    EXPECT_EQ(prompts.records()[0].text, "Could not detect a date column by header or values; "
                                         "date filtering will be skipped.");
    EXPECT_EQ(prompts.records()[1].title, "No Entries Found");
    // The date is written back zero-padded, as DD-MM-YYYY.
    EXPECT_EQ(prompts.records()[1].text, "No matching VFX entries found for date 05-01-2024");
    EXPECT_EQ(model.state().status_var, "Ready");

    // Without a filter date the text ends after "found".
    ModelSituation(model).no_date_filter();
    prompts.expect_message(PromptKind::warning);
    EXPECT_EQ(model.process_source(), ExportOutcome::no_entries);
    EXPECT_EQ(last_record().text, "No matching VFX entries found");
}

TEST_F(ModelTest, HandleSuffixFollowsTheCheckBox)
{
    ready("cut.txt", subcap_source(3),
          {{cell("Shot"), cell("Handles")},
           {cell("abc_010_0010"), cell("8")},
           {cell("abc_010_0020"), cell("")},
           {cell("xyz_010_0010"), cell("")},
           {cell("abc_010_0030"), cell("")}});
    // The suffix is added only while this box is ticked.
    model.handle_suffix_clicked(true);
    prompts.expect_folder(out_dir());
    prompts.expect_message(PromptKind::info);
    model.process_source();
    const std::string written = read_all(out_dir() / "cut_SubCap.txt");
    // The search includes the newlines around the cue text, so it matches a whole line: a shot
    // with handles gets the suffix, a shot with empty handles is written bare.
    EXPECT_NE(written.find("\nabc_010_0010 (handles: 8)\n"), std::string::npos);
    EXPECT_NE(written.find("\nabc_010_0020\n"), std::string::npos);
}

// The pairing keeps what it worked out while the loaded list stays the same (as the workbook
// cache keeps it), so every change that matters must still reach the list.
TEST_F(ModelTest, PairingFollowsEveryChangeWhileTheListStaysLoaded)
{
    // The loader returns this same object on every load, so the table never changes identity while
    // the list stays chosen.
    const auto loaded = std::make_shared<const TrackingTable>(table);
    model.set_table_loader(
        [&](const std::filesystem::path&, std::optional<int>) { return loaded; });
    const auto cut = dir.path() / "cut.txt";
    write_all(cut, subcap_source(3));
    ModelSituation(model).quiet_list_choice().tracking_list(list());
    model.source_file_chosen(cut);
    const PairingState& view = model.state().pairing;
    // Collects the cue texts of the pairing rows as they stand at the time of the call.
    auto cues = [&] {
        std::vector<std::string> texts;
        for (const PairingRow& row : view.pairing.rows) {
            texts.push_back(row.cue_text);
        }
        return texts;
    };
    using Texts = std::vector<std::string>;

    model.prefix_entered("abc");
    // Three cues, three abc shots in list order.
    EXPECT_EQ(cues(), (Texts{"abc_010_0010", "abc_010_0020", "abc_010_0030"}));

    // The list's handles changed (the list edited and chosen again), twice, the second time to
    // a value of the same length.
    for (const char* handles : {"10", "12"}) {
        SCOPED_TRACE(handles);
        // Chooses the list again with a new workbook whose only row gives abc_010_0020 handles.
        ModelSituation(model)
            .tracking_list(list(),
                           {{cell("Shot"), cell("Handles")}, {cell("abc_010_0020"), cell(handles)}})
            .prefix("abc");
        model.handle_suffix_clicked(true);
        // The second cue shows the new handles each time, so the change reached the pairing
        // through the same table object.
        EXPECT_EQ(cues()[1], "abc_010_0020 (handles: " + std::string(handles) + ")");
    }

    ModelSituation(model).date_filter("12-01-2024").prefix("abc");
    // The date filter keeps abc_010_0010 and abc_010_0030; the third cue has no shot left and is
    // empty.
    EXPECT_EQ(cues(), (Texts{"abc_010_0010", "abc_010_0030", ""}));
    ModelSituation(model).no_date_filter().prefix("xyz");
    // With the filter off and prefix "xyz" only xyz_010_0010 matches, so two of the three cues are
    // empty.
    EXPECT_EQ(cues(), (Texts{"xyz_010_0010", "", ""}));

    // A rate chosen for one source is not the reading of the next one at that rate.
    model.choose_timeline_rate(edit::rate_choice_from_argument("30"));
    EXPECT_EQ(view.pairing.frame_rate, 30.0);
    const auto other = dir.path() / "other.txt";
    write_all(other, subcap_source(1));
    // A new source with one cue; choosing the same rate again must read this source at that rate
    // and not reuse the earlier reading.
    model.source_file_chosen(other);
    model.choose_timeline_rate(edit::rate_choice_from_argument("30"));
    EXPECT_EQ(view.pairing.rows.size(), 1u);
    model.handle_suffix_clicked(false);
    // Rebuilding with the suffix switched off keeps the one row of the new source.
    EXPECT_EQ(view.pairing.rows.size(), 1u);
    EXPECT_EQ(view.pairing.frame_rate, 30.0);
}

TEST_F(ModelTest, FailuresEndWithAnErrorAndNoFile)
{
    struct Case
    {
        const char* name;
        std::string source_name;
        std::string source_bytes;
        std::string loader_error;
        const char* detail_part;
    };
    // The loader never fails in these cases: each failure comes from reading the source. An
    // upper-case .EDL goes to the EDL reader, whose failure is reported though the text is valid
    // subcap, and the empty detail part matches any message.
    const Case cases[] = {
        {"cue line with a third word", "cut.txt", "01:00:00:00 01:00:01:00 x\n", "", "line 1"},
        {"undecodable SubCap text", "cut.txt",
         std::string(20'000, 'a') + "\n01:00:00:00 01:00:01:00\n\xFF\xFE\n", "", "is not valid"},
        {"EDL reader failure is not passed on to another reader", "cut.EDL", subcap_source(3), "",
         ""}, // SubCap would have succeeded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Records and loader error are reset so that each case's last record is its own error.
        prompts.clear_records();
        loader_error.clear();
        ready(c.source_name, c.source_bytes);
        loader_error = c.loader_error; // the list became unreadable after it was chosen
        prompts.expect_message(PromptKind::error);
        EXPECT_EQ(model.process_source(), ExportOutcome::failed);
        EXPECT_EQ(last_record().title, "Error");
        EXPECT_EQ(last_record().text.rfind("An error occurred:\n", 0), 0u) << last_record().text;
        EXPECT_NE(last_record().text.find(c.detail_part), std::string::npos) << last_record().text;
        EXPECT_EQ(model.state().status_var, "Error");
        // The out folder stays empty, and no folder chooser was expected: the source is read
        // before the output folder is asked for.
        EXPECT_TRUE(std::filesystem::is_empty(out_dir()));
    }

    // An unwritable output folder (one that does not exist), then a good export.
    loader_error.clear();
    ready("cut.txt", subcap_source(3));
    // A folder that does not exist; writing into it fails after the folder was chosen.
    prompts.expect_folder(out_dir() / "gone");
    prompts.expect_message(PromptKind::error);
    EXPECT_EQ(model.process_source(), ExportOutcome::failed);
    EXPECT_EQ(model.state().status_var, "Error");
    prompts.expect_folder(out_dir());
    prompts.expect_message(PromptKind::info);
    // A good export right after clears the "Error" status.
    EXPECT_EQ(model.process_source(), ExportOutcome::succeeded);
    EXPECT_EQ(host.status_at_pump.back(), "Processing...");
    EXPECT_EQ(model.state().status_var, "Ready");
}

// "Processing..." only while work runs: the folder chooser and the Success box wait for the
// user with "Ready" on show.
TEST_F(ModelTest, StatusLineSaysReadyWhileTheExportWaitsForTheUser)
{
    ready("cut.txt", subcap_source(3));
    // Clears the refreshes made while choosing the files, so only the export's own remain.
    host.status_at_change.clear();
    prompts.expect_folder(out_dir());
    prompts.expect_message(PromptKind::info);
    EXPECT_EQ(model.process_source(), ExportOutcome::succeeded);
    const std::vector<std::string> expected = {
        "Processing...", "Ready", // the folder chooser
        "Processing...", "Ready", // writing, then the Success box
        "Processing...", "Ready", // the end
    };
    // Each wait for the user is preceded by "Processing..." and shown as "Ready"; the export ends
    // on "Ready".
    EXPECT_EQ(host.status_at_change, expected);
}

// A failed export's "Error" goes with the next choice or comparison that works.
TEST_F(ModelTest, EachChoiceAfterAFailedExportSetsReady)
{
    ready("cut.txt", subcap_source(3));
    const auto cut = dir.path() / "cut.txt";
    const struct
    {
        const char* name;
        std::function<void()> choose;
    } choices[] = {
        {"the source", [&] { model.source_file_chosen(cut); }},
        {"the rate", [&] { model.choose_timeline_rate(edit::timeline_rates[0]); }},
        {"how to pair", [&] { model.choose_pair_by(PairBy::order); }},
        {"an earlier cut", [&] { model.earlier_cut_chosen(cut); }},
        {"the list", [&] { model.excel_file_chosen(list()); }},
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.name);
        // The prefix is entered again in each round, before the failing export.
        model.prefix_entered("abc");
        // Makes the export fail so that the status line says "Error" before the choice is made.
        loader_error = "gone";
        prompts.expect_message(PromptKind::error);
        ASSERT_EQ(model.process_source(), ExportOutcome::failed);
        ASSERT_EQ(model.state().status_var, "Error");
        // The list is readable again, so the choice that follows can succeed.
        loader_error.clear();
        c.choose();
        // Each successful choice clears the "Error" left by the failed export.
        EXPECT_EQ(model.state().status_var, "Ready");
    }
}

// A list that became unreadable after it was chosen is what the export reports, in the words of
// the choice's message and before the prefix check, which would only ask for a prefix.
TEST_F(ModelTest, AnUnreadableListIsReportedBeforeThePrefix)
{
    ready("cut.txt", subcap_source(3));
    // An empty prefix, which the input check would report if the list were checked after it.
    model.prefix_entered("");
    loader_error = "it is not a readable zip archive (Not a zip archive)";
    prompts.expect_message(PromptKind::error);
    EXPECT_EQ(model.process_source(), ExportOutcome::failed);
    // Only the list error is shown: no prefix message comes after it.
    EXPECT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(last_record().title, "Tracking List");
    // The text starts by naming the list file, in the words of the message shown when a list is
    // chosen.
    EXPECT_EQ(
        last_record().text.rfind("Platewise cannot read the tracking list \"tracking.xlsx\"", 0),
        0u)
        << last_record().text;
    EXPECT_EQ(model.state().status_var, "Error");
    EXPECT_TRUE(std::filesystem::is_empty(out_dir()));
}

TEST_F(ModelTest, UnknownExtensionFallsThroughToSubcap)
{
    // An extension no reader claims is read as subcap text, so this export succeeds.
    ready("cut.xml", subcap_source(3));
    prompts.expect_folder(out_dir());
    prompts.expect_message(PromptKind::info);
    EXPECT_EQ(model.process_source(), ExportOutcome::succeeded);
    EXPECT_TRUE(std::filesystem::exists(out_dir() / "cut_SubCap.txt"));
}

TEST_F(ModelTest, ExportRequestedWhileExportingIsIgnored)
{
    ready("cut.txt", subcap_source(3));
    ExportOutcome inner = ExportOutcome::succeeded;
    // The pump inside the export calls export again, as a second press of the button would.
    host.on_pump = [&] { inner = model.process_source(); };
    prompts.expect_folder(out_dir());
    prompts.expect_message(PromptKind::info);
    // The outer export still succeeds. The inner call returned ignored, and the single pump shows
    // the inner call never pumped.
    EXPECT_EQ(model.process_source(), ExportOutcome::succeeded);
    EXPECT_EQ(inner, ExportOutcome::ignored);
    EXPECT_EQ(host.status_at_pump.size(), 1u);
}

TEST_F(ModelTest, FlagsIgnoreDisabledCheckBoxesByTheChain)
{
    struct Case
    {
        int markers, group, log;
        ExportFlags expected;
    };
    // Each case fields are generate_markers, marker_color, group_handles and generate_log. Markers
    // off turns off everything after it, and grouping off turns off the log, whatever those boxes
    // say.
    const Case cases[] = {
        {0, 1, 1, {0, "Blue", 0, 0}},
        {1, 0, 1, {1, "Blue", 0, 0}},
        {1, 1, 0, {1, "Blue", 1, 0}},
        {1, 1, 1, {1, "Blue", 1, 1}},
    };
    for (const Case& c : cases) {
        // A default AppState, so the marker colour is the default "Blue" in every case.
        AppState state;
        state.generate_resolve_markers = c.markers;
        state.group_handle_colors = c.group;
        state.generate_handle_log = c.log;
        const ExportFlags flags = compute_export_flags(state);
        EXPECT_EQ(flags.generate_markers, c.expected.generate_markers);
        EXPECT_EQ(flags.marker_color, c.expected.marker_color);
        EXPECT_EQ(flags.group_handles, c.expected.group_handles);
        EXPECT_EQ(flags.generate_log, c.expected.generate_log);
    }
}

} // namespace
} // namespace platewise::session

namespace platewise::session {
namespace {

// A source read without error but without events says why on the Pairing tab's line.
TEST(EmptySource, SaysWhyItsEventListIsEmpty)
{
    // Each reader has its own sentence, and the sentence names the file by its name alone, not its
    // folder.
    const struct
    {
        const char* file;
        edit::SourceKind reader;
        const char* summary;
    } cases[] = {
        {"/cuts/sound only.aaf", edit::SourceKind::aaf,
         "\"sound only.aaf\" holds no picture events: its composition has no video track with "
         "clips (a sound-only export, or no sequence at its top level). Export the sequence with "
         "its video track."},
        {"/cuts/empty.txt", edit::SourceKind::subcap, "\"empty.txt\" holds no events."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(empty_source_text(c.file, c.reader), c.summary);
    }

    // The model shows it when such a source is chosen.
    TempDir dir;
    write_all(dir.path() / "empty.txt", "");
    ScriptedPrompts prompts;
    FakeHost host;
    AppModel model(prompts, host, StartupPreferences{});
    // Set before the choice below, which refreshes through the host.
    host.model = &model;
    model.source_file_chosen(dir.path() / "empty.txt");
    EXPECT_EQ(model.state().pairing.summary, "\"empty.txt\" holds no events.");
    // With no events the Pairing tab shows the sentence instead of the list.
    EXPECT_FALSE(model.state().pairing.shows_list);
}

} // namespace
} // namespace platewise::session
