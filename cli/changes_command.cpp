// platewise-cli changes: what the window's Changes tab shows after choosing the tracking list,
// the current cut as the source and an earlier cut to compare with: each shot's status against
// its handles, and optionally the change list saved as CSV.
#include "cli/arguments.h"
#include "cli/cli.h"
#include "cli/model_session.h"
#include "session/app_model.h"
#include "session/change_list.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace platewise::cli {

namespace {

using Json = nlohmann::ordered_json;

// Parsed changes options. tracking, old_cut and new_cut come from required options, so parsing
// either sets them or throws; every other member may stay at its default.
struct ChangesArgs
{
    std::string tracking;
    std::string old_cut;
    std::string new_cut;
    std::optional<std::string> prefix;
    bool detect_prefix = true;
    bool auto_date_filter = true;
    std::optional<std::string> date; // "all" or DD-MM-YYYY
    edit::RateChoice rate;
    // Stays automatic unless --pair-by is given, and it is passed to the model only when it
    // differs from automatic.
    session::PairBy pair_by = session::PairBy::automatic;
    std::optional<std::filesystem::path> csv;
    // Each cut's marker file and the shift both are moved by.
    std::optional<std::string> old_marker_file;
    std::optional<std::string> new_marker_file;
    std::optional<session::MarkerShift> marker_shift;
    bool json = false;
};

// changes takes no operands, and any stray operand or unknown option produces the same wording.
// Rules that involve more than one option are checked after read_arguments, because the reader
// only checks one option at a time.
ChangesArgs parse_changes_args(const std::vector<std::string>& args)
{
    ChangesArgs parsed;
    CommandSyntax syntax;
    syntax.options = {
        required_option("--tracking", [&](const std::string& value) { parsed.tracking = value; }),
        required_option("--old", [&](const std::string& value) { parsed.old_cut = value; }),
        required_option("--new", [&](const std::string& value) { parsed.new_cut = value; }),
        value_option("--prefix", [&](const std::string& value) { parsed.prefix = value; }),
        flag_option("--no-detect-prefix", [&] { parsed.detect_prefix = false; }),
        flag_option("--no-auto-date-filter", [&] { parsed.auto_date_filter = false; }),
        date_option(parsed.date),
        value_option("--rate",
                     [&](const std::string& value) { parsed.rate = parse_rate_argument(value); }),
        value_option(
            "--pair-by",
            [&](const std::string& value) { parsed.pair_by = parse_pair_by_argument(value); }),
        value_option("--csv", [&](const std::string& value) { parsed.csv = value; }),
        value_option("--old-marker-file",
                     [&](const std::string& value) { parsed.old_marker_file = value; }),
        value_option("--new-marker-file",
                     [&](const std::string& value) { parsed.new_marker_file = value; }),
        value_option("--marker-shift",
                     [&](const std::string& value) {
                         // Parsing happens in the callback, so an unreadable shift is reported at
                         // its own position, before any later wrong word.
                         parsed.marker_shift = parse_marker_shift_argument(value);
                     }),
        flag_option("--json", [&] { parsed.json = true; }),
    };
    syntax.missing_required = "changes needs --tracking, --old and --new";
    const auto unknown = [](const std::string& word) {
        return "unknown argument for changes: " + word;
    };
    syntax.max_operands = 0;
    syntax.unknown_option = unknown;
    syntax.extra_operand = unknown;
    read_arguments(args, syntax);
    // A shift with no marker file to move is refused. The check runs after all words are read, so
    // any argument error from the reader is reported before this one.
    if (parsed.marker_shift && !parsed.old_marker_file && !parsed.new_marker_file) {
        throw UsageError("--marker-shift needs --old-marker-file or --new-marker-file");
    }
    return parsed;
}

// An empty optional becomes a default-constructed Json, which is null, so the key is still
// written.
template <typename T> Json optional_json(const std::optional<T>& value)
{
    return value ? Json(*value) : Json();
}

// An absent side is null; otherwise it is an object whose optional timecodes may themselves be
// null.
Json side_json(const std::optional<session::ShotSide>& side)
{
    if (!side) {
        return Json();
    }
    return {{"events", side->events},
            {"clip", optional_json(side->clip)},
            {"record_in", side->record_in},
            {"record_out", side->record_out},
            {"source_in", optional_json(side->source_in)},
            {"source_out", optional_json(side->source_out)}};
}

// Builds the whole document in memory before writing any of it, then prints it with two-space
// indentation.
void print_json(std::ostream& out,
                const session::ChangeState& changes,
                const std::vector<CollectedMessage>& messages)
{
    Json shots = Json::array();
    for (const session::ChangeRow& row : changes.list.rows) {
        shots.push_back({{"shot", row.shot},
                         {"status", session::to_string(row.status)},
                         {"handles", optional_json(row.handles)},
                         {"head", optional_json(row.head)},
                         {"tail", optional_json(row.tail)},
                         {"record_move", optional_json(row.record_move)},
                         {"old", side_json(row.old_side)},
                         {"new", side_json(row.new_side)},
                         {"notes", row.notes}});
    }
    const Json document = {{"summary", changes.summary},
                           {"shots", std::move(shots)},
                           {"messages", messages_json(messages)}};
    // ensure_ascii is false, so non-ASCII text stays UTF-8, and error_handler_t::replace makes
    // invalid UTF-8 come out as replacement characters instead of making dump throw.
    out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

// Code points, not bytes, so names with accents line up.
std::size_t display_width(const std::string& text)
{
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). For example, "é" is
    // encoded as two bytes, C3 A9, and counts as 1.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The summary line, then one aligned line per shot under the Changes tab's column names.
void print_text(std::ostream& out, const session::ChangeState& changes)
{
    // The column count comes from session::change_columns, so change_cell must accept every index
    // from 0 to columns - 1.
    constexpr std::size_t columns = std::size(session::change_columns);
    std::vector<std::vector<std::string>> lines;
    // The header line is stored together with the data lines, so the column widths below also
    // cover the header names.
    lines.emplace_back(std::begin(session::change_columns), std::end(session::change_columns));
    for (const session::ChangeRow& row : changes.list.rows) {
        std::vector<std::string>& line = lines.emplace_back();
        for (std::size_t c = 0; c < columns; ++c) {
            line.push_back(session::change_cell(row, c));
        }
    }
    // Each width is the maximum over all lines, including the header. That is why widths[c] -
    // display_width(line[c]) below cannot wrap around.
    std::vector<std::size_t> widths(columns, 0);
    for (const auto& line : lines) {
        for (std::size_t c = 0; c < columns; ++c) {
            widths[c] = std::max(widths[c], display_width(line[c]));
        }
    }
    out << changes.summary << "\n\n";
    for (const auto& line : lines) {
        std::string text;
        for (std::size_t c = 0; c < columns; ++c) {
            // Columns are separated by two spaces, and every cell is padded to its column's width.
            text += (c == 0 ? "" : "  ") + line[c] +
                    std::string(widths[c] - display_width(line[c]), ' ');
        }
        // The padding on the last cell would leave trailing spaces, so they are trimmed from each
        // line.
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        out << text << '\n';
    }
}

} // namespace

int run_changes(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const ChangesArgs parsed = parse_changes_args(args);

    CollectingPrompts prompts; // nothing is asked: every message is collected
    // Unlike analyse, this host writes to the error stream.
    BatchHost host(err);
    session::AppModel model(prompts, host,
                            session_preferences(parsed.detect_prefix, parsed.auto_date_filter));
    // The window's order: the list, its prefix and date, the current cut, its rate and the pair-by
    // choice, then the earlier cut.
    model.excel_file_chosen(parsed.tracking);
    apply_prefix_and_date(model, parsed.prefix, parsed.date);
    model.source_file_chosen(parsed.new_cut);
    // The shift is handed to the model before either marker file is chosen.
    if (parsed.marker_shift) {
        model.marker_shift_chosen(parsed.marker_shift);
    }
    if (parsed.new_marker_file) {
        model.marker_file_chosen(*parsed.new_marker_file);
    }
    if (parsed.rate) {
        model.choose_timeline_rate(parsed.rate);
    }
    if (parsed.pair_by != session::PairBy::automatic) {
        model.choose_pair_by(parsed.pair_by);
    }
    if (parsed.old_marker_file) {
        model.earlier_marker_file_chosen(*parsed.old_marker_file);
    }
    // The earlier cut is chosen last, after every setting for the current cut is in place.
    model.earlier_cut_chosen(parsed.old_cut);

    const session::AppState& state = model.state();
    // A failure to pair is checked before the change list. Each failure prints one line on err and
    // returns exit_failure without writing anything to out.
    if (!state.pairing.shows_list) {
        // The list or the current cut cannot be read.
        print_failure(err, error_occurred(state.pairing.summary));
        return exit_failure;
    }
    const session::ChangeState& changes = state.changes;
    if (!changes.shows_list) {
        print_failure(err, error_occurred(changes.summary));
        return exit_failure;
    }
    // The CSV is written only after both checks pass. If saving throws, the command fails before
    // it prints any result.
    if (parsed.csv) {
        try {
            model.save_change_list_to(*parsed.csv);
        } catch (const std::exception& e) {
            print_failure(err, error_occurred(e.what()));
            return exit_failure;
        }
    }
    if (parsed.json) {
        print_json(out, changes, prompts.messages());
    } else {
        print_text(out, changes);
    }
    return exit_success;
}

} // namespace platewise::cli
