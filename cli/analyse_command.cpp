/*
 * Runs the analyse command: it reads one workbook operand and its options, then drives a
 * session::AppModel through the same steps the window would take. Those steps are choosing the
 * workbook, applying a prefix and date, and then a search. The prompts and the host collect any
 * messages and console lines instead of showing them. Once scheduled host work has run, the
 * resulting AppState is rendered in one of two ways: as a JSON object with a fixed member order,
 * or as a few summary lines followed by an aligned plate table. The analysis keeps every row in
 * all_tree_items(), and shown() holds positions into that list, so both renderers look rows up by
 * position.
 */
#include "cli/arguments.h"
#include "cli/cli.h"
#include "cli/json_output.h"
#include "cli/model_session.h"
#include "core/text.h"
#include "session/app_model.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iomanip>
#include <optional>

namespace platewise::cli {

namespace {

using Json = nlohmann::ordered_json;

// Parsed analyse options. A std::optional member left empty means the option was not given, which
// later steps treat differently from an empty value. The two bools start true, and only their
// --no- flags turn them off.
struct AnalyseArgs
{
    std::string workbook;
    std::optional<std::string> prefix;
    bool detect_prefix = true;
    bool auto_date_filter = true;
    std::optional<std::string> date; // "all" or DD-MM-YYYY
    std::optional<std::string> search;
    bool json = false;
};

// The lambdas capture `out` by reference, so read_arguments fills `out` while it reads the words.
// If an option is repeated, its last value wins, because each callback simply overwrites the
// field.
AnalyseArgs parse_args(const std::vector<std::string>& args)
{
    AnalyseArgs out;
    CommandSyntax syntax;
    syntax.options = {
        flag_option("--json", [&] { out.json = true; }),
        flag_option("--no-detect-prefix", [&] { out.detect_prefix = false; }),
        flag_option("--no-auto-date-filter", [&] { out.auto_date_filter = false; }),
        value_option("--prefix", [&](const std::string& value) { out.prefix = value; }),
        value_option("--search", [&](const std::string& value) { out.search = value; }),
        value_option("--date",
                     [&](const std::string& value) {
                         // The date is checked inside the callback, so a value in any other form
                         // throws at that word's position. A bad --date before an unknown option
                         // is therefore the error that gets reported.
                         if (value != "all" && !is_dmy_argument(value)) {
                             throw UsageError("--date needs DD-MM-YYYY or all, not \"" + value +
                                              "\"");
                         }
                         out.date = value;
                     }),
    };
    syntax.min_operands = 1;
    syntax.max_operands = 1;
    syntax.unknown_option = [](const std::string& word) {
        return "analyse: unknown option " + word;
    };
    syntax.extra_operand = [](const std::string&) {
        return std::string("analyse: more than one workbook given");
    };
    syntax.missing_operand = "analyse: no workbook given";
    // front() cannot be empty here: with min_operands and max_operands both set to 1,
    // read_arguments either returns exactly one operand or throws.
    out.workbook = read_arguments(args, syntax).front();
    return out;
}

// Gives null for an absent value, so the JSON key is written in every case instead of being left
// out.
Json optional_text(const std::optional<std::string>& text)
{
    return text ? Json(*text) : Json(nullptr);
}

// Writes one JSON object whose member order is fixed by the order of these calls. Optional state
// becomes null rather than being dropped, so a reader can expect every key to be present.
void write_result_json(std::ostream& stream,
                       const session::AppModel& model,
                       const CollectingPrompts& prompts,
                       const CollectingHost& host)
{
    const session::AppState& state = model.state();
    JsonObjectWriter out(stream);
    out.member("prefix", state.prefix_entry);
    out.member("prefix_column", state.prefix_column ? Json(*state.prefix_column) : Json(nullptr));
    out.member("messages", messages_json(prompts.messages()));
    out.member("console", host.console());
    out.member("handle_info", state.handle_info);
    out.member("detected_handle_spec", optional_text(state.detected_handle_spec));
    out.member("add_handle_suffix", json_flag(state.add_handle_suffix));
    out.member("handle_suffix_enabled", state.enabled.handle_suffix_check);
    // A row per plate: written one by one (see json_output.h).
    out.array_member("handle_data", state.handle_data.size(),
                     [&](std::size_t i, JsonPrinter& json) {
                         json.begin_array();
                         json.string(state.handle_data[i].first);
                         json.string(state.handle_data[i].second);
                         json.end_array();
                     });
    out.member("handle_groups", pairs_json(state.handle_groups));
    out.member("filtered_handle_groups", pairs_json(state.filtered_handle_groups));
    out.member("pull_dates", state.date_choices);
    out.member("date_filter", json_flag(state.date_filter_var));
    out.member("date_filter_enabled", state.enabled.date_check);
    out.member("filter_date", state.filter_date
                                  ? Json(tracking::format_date_dmy(*state.filter_date))
                                  : Json(nullptr));
    // rows holds every analysed row. Below, "shown" uses the positions from shown() to index into
    // it, so those positions must stay valid for rows.
    const auto& rows = state.analysis.all_tree_items();
    out.array_member("rows", rows.size(), [&](std::size_t i, JsonPrinter& json) {
        json.begin_object();
        json.key("plate_id");
        json.string(rows[i].plate_id);
        json.key("pull_date");
        json.string(rows[i].pull_date);
        json.key("handles");
        json.string(rows[i].handles);
        json.key("tags");
        json.begin_array();
        for (const std::string& tag : rows[i].tags) {
            json.string(tag);
        }
        json.end_array();
        json.end_object();
    });
    const auto& shown = state.analysis.shown();
    out.array_member("shown", shown.size(), [&](std::size_t i, JsonPrinter& json) {
        json.string(rows[shown[i]].plate_id);
    });
    out.member("info", state.analysis.analysis_info());
    out.finish();
}

// Counts code points rather than bytes, so a plate id with accented letters pads to the same
// visual column as a plain one.
std::size_t display_width(const std::string& text)
{
    return text::code_point_count(text);
}

// A text longer than the width is printed whole and gets no padding, so a long cell pushes the
// rest of its line right. Example: "Handles" (7) padded to 10 gets 3 spaces.
void print_padded(std::ostream& out, const std::string& text, std::size_t width)
{
    out << text << std::string(width > display_width(text) ? width - display_width(text) : 0, ' ');
}

// Prints the collected messages first, each on one line, then the host's console lines, then the
// summary fields, then a table of only the shown rows, and finally the analysis info.
void print_for_people(std::ostream& out,
                      const session::AppModel& model,
                      const CollectingPrompts& prompts,
                      const CollectingHost& host)
{
    const session::AppState& state = model.state();
    for (const CollectedMessage& message : prompts.messages()) {
        out << message.kind << ": " << message.title << ": " << one_line(message.text) << '\n';
    }
    for (const std::string& line : host.console()) {
        out << line << '\n';
    }
    out << "Prefix:      " << state.prefix_entry;
    if (state.prefix_column) {
        out << " (column " << *state.prefix_column << ")";
    }
    out << '\n';
    out << "Handles:     " << state.handle_info << '\n';
    out << "Pull dates:  ";
    for (std::size_t i = 0; i < state.date_choices.size(); ++i) {
        out << (i > 0 ? ", " : "") << state.date_choices[i];
    }
    out << '\n';
    out << "Date filter: "
        << (state.filter_date ? tracking::format_date_dmy(*state.filter_date) : std::string("off"))
        << '\n';
    // The Groups line is left out entirely when there are no filtered groups.
    if (!state.filtered_handle_groups.empty()) {
        out << "Groups:      ";
        for (std::size_t i = 0; i < state.filtered_handle_groups.size(); ++i) {
            out << (i > 0 ? ", " : "") << state.filtered_handle_groups[i].first << " "
                << state.filtered_handle_groups[i].second;
        }
        out << '\n';
    }

    const auto& rows = state.analysis.all_tree_items();
    // The ID column starts at the header's width of 8 and grows to the longest shown plate id; the
    // +2 below leaves a gap. Example: if the longest shown id has 11 code points, the column is 13
    // wide.
    std::size_t id_width = std::string("Plate ID").size();
    for (const std::size_t position : state.analysis.shown()) {
        id_width = std::max(id_width, display_width(rows[position].plate_id));
    }
    out << '\n';
    print_padded(out, "Plate ID", id_width + 2);
    print_padded(out, "Pull Date", 12);
    print_padded(out, "Handles", 10);
    out << "Style\n";
    for (const std::size_t position : state.analysis.shown()) {
        const tracking::AnalysisRow& row = rows[position];
        print_padded(out, row.plate_id, id_width + 2);
        print_padded(out, row.pull_date, 12);
        print_padded(out, row.handles, 10);
        // Only the first tag appears under Style; a row with no tags gets an empty cell.
        out << (row.tags.empty() ? std::string() : row.tags.front()) << '\n';
    }
    out << '\n' << state.analysis.analysis_info() << '\n';
}

} // namespace

// The error stream is not used here. A bad argument escapes as UsageError to the caller. Once
// parsing succeeds, the function returns exit_success unless an exception escapes; whatever the
// model reports travels in the collected messages within the output.
int run_analyse(const std::vector<std::string>& args, std::ostream& out, std::ostream&)
{
    const AnalyseArgs parsed = parse_args(args);

    CollectingPrompts prompts;
    CollectingHost host;
    session::AppModel model(prompts, host,
                            session_preferences(parsed.detect_prefix, parsed.auto_date_filter));

    // 1. Choosing the workbook runs the whole tracking-list sequence.
    model.excel_file_chosen(std::filesystem::path(parsed.workbook));
    // 2. Typing a different prefix, then 3. the date controls.
    apply_prefix_and_date(model, parsed.prefix, parsed.date);
    // 4. The search text.
    if (parsed.search) {
        model.on_search_changed(*parsed.search);
    }
    // Scheduled host work runs before the state is read, so that both renderers see its effects.
    host.run_scheduled();

    if (parsed.json) {
        write_result_json(out, model, prompts, host);
    } else {
        print_for_people(out, model, prompts, host);
    }
    return exit_success;
}

} // namespace platewise::cli
