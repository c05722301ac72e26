// platewise-cli pulls: the window's "Pull List..." action after the same choices as `pair`: one
// plate per shot and clip the edit uses, widened by each shot's handles, written as an ALE, a
// pull EDL and a pull sheet; with --repull-from, only the shots the comparison with that earlier
// cut says must be pulled again.
#include "cli/arguments.h"
#include "cli/cli.h"
#include "cli/model_session.h"
#include "session/app_model.h"
#include "session/export_steps.h"
#include "session/pull_list.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace platewise::cli {

namespace {

using Json = nlohmann::ordered_json;

// The title of the messages about what the files leave out.
constexpr const char* pull_list_title = "Pull List";

// The pair-style modelled arguments plus pulls' own. start_frame stays
// session::default_start_frame unless --start-frame is given, and out is only set once it has been
// checked to name an existing folder.
struct PullsArgs
{
    ModelledArgs modelled;
    std::filesystem::path out;
    long long start_frame = session::default_start_frame;
    std::optional<std::string> repull_from;
    std::optional<std::string> old_marker_file; // the earlier cut's own marker file
    bool force = false;
};

// Accepts only 1 to 9 ASCII digits, with no sign, space, point or exponent. "1001" gives 1001 and
// "0001001" also gives 1001, while "", "-5", "1e3" and "1234567890" are usage errors.
long long parse_start_frame(const std::string& text)
{
    // A plate's first frame is a whole number a file name can carry; nine digits is plenty.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        throw UsageError("--start-frame takes a whole number of frames, not " + text);
    }
    // At most nine digits keeps the value below 10^9, so stoll cannot throw for being out of
    // range.
    return std::stoll(text);
}

// Options may come in any order, so the checks that tie one option to another run only after
// read_arguments has taken every word.
PullsArgs parse_pulls_args(const std::vector<std::string>& args)
{
    PullsArgs parsed;
    ModelledArgs& m = parsed.modelled;
    std::string out;
    // suffix_given makes the two suffix flags exclusive. Repeating the same flag also throws,
    // because the second call finds suffix_given already set.
    bool suffix_given = false;
    const auto set_suffix = [&](bool on) {
        if (suffix_given) {
            throw UsageError("give only one of --handle-suffix and --no-handle-suffix");
        }
        suffix_given = true;
        m.handle_suffix = on;
    };
    CommandSyntax syntax;
    syntax.options = {
        required_option("--tracking", [&](const std::string& value) { m.tracking = value; }),
        required_option("--source", [&](const std::string& value) { m.source = value; }),
        required_option("--out", [&](const std::string& value) { out = value; }),
        value_option("--prefix", [&](const std::string& value) { m.prefix = value; }),
        flag_option("--no-detect-prefix", [&] { m.detect_prefix = false; }),
        flag_option("--no-auto-date-filter", [&] { m.auto_date_filter = false; }),
        date_option(m.date),
        flag_option("--handle-suffix", [&] { set_suffix(true); }),
        flag_option("--no-handle-suffix", [&] { set_suffix(false); }),
        value_option("--markers", [&](const std::string& value) { m.markers = value; }),
        flag_option("--no-group", [&] { m.no_group = true; }),
        value_option("--rate",
                     [&](const std::string& value) {
                         // The text as typed is kept beside the parsed rate, so output can echo
                         // the argument exactly as it was given.
                         m.rate_argument = value;
                         m.rate = parse_rate_argument(value);
                     }),
        value_option("--pair-by",
                     [&](const std::string& value) { m.pair_by = parse_pair_by_argument(value); }),
        value_option(
            "--start-frame",
            [&](const std::string& value) { parsed.start_frame = parse_start_frame(value); }),
        value_option("--repull-from",
                     [&](const std::string& value) { parsed.repull_from = value; }),
        value_option("--marker-file", [&](const std::string& value) { m.marker_file = value; }),
        value_option(
            "--marker-shift",
            [&](const std::string& value) { m.marker_shift = parse_marker_shift_argument(value); }),
        value_option("--old-marker-file",
                     [&](const std::string& value) { parsed.old_marker_file = value; }),
        flag_option("--force", [&] { parsed.force = true; }),
        flag_option("--json", [&] { m.json = true; }),
    };
    // Reported when any of the three required_option entries is absent.
    syntax.missing_required = "pulls needs --tracking, --source and --out";
    const auto unknown = [](const std::string& word) {
        return "unknown argument for pulls: " + word;
    };
    // No bare words are allowed, so a stray operand gets the same "unknown argument" text as an
    // unknown option.
    syntax.max_operands = 0;
    syntax.unknown_option = unknown;
    syntax.extra_operand = unknown;
    read_arguments(args, syntax);
    if (m.marker_shift && !m.marker_file) {
        // A shift of no markers would be accepted and silently do nothing.
        throw UsageError("--marker-shift needs --marker-file");
    }
    // An earlier marker file is only passed to the model inside the --repull-from branch of
    // run_pulls, so without it the option would have no effect.
    if (parsed.old_marker_file && !parsed.repull_from) {
        throw UsageError("--old-marker-file needs --repull-from");
    }
    // The error_code overload does not throw: a path whose status cannot be read counts as not a
    // folder and becomes this usage error.
    std::error_code ec;
    if (!std::filesystem::is_directory(out, ec)) {
        throw UsageError("--out must name an existing folder: " + out);
    }
    parsed.out = out;
    return parsed;
}

template <typename T> Json optional_json(const std::optional<T>& value)
{
    return value ? Json(*value) : Json();
}

// One object per pull in a fixed key order, since ordered_json keeps insertion order. Absent reel,
// clip, source in/out and reason become null.
Json pulls_json(const std::vector<exporting::Pull>& pulls)
{
    Json list = Json::array();
    for (const exporting::Pull& pull : pulls) {
        list.push_back({{"shot", pull.shot},
                        {"plate", pull.plate},
                        {"version", pull.version},
                        {"reel", optional_json(pull.reel)},
                        {"clip", optional_json(pull.clip)},
                        {"source_in", optional_json(pull.source_in)},
                        {"source_out", optional_json(pull.source_out)},
                        {"head", pull.head},
                        {"tail", pull.tail},
                        {"first_frame", pull.first_frame},
                        {"cut_in", pull.cut_in},
                        {"cut_out", pull.cut_out},
                        {"last_frame", pull.last_frame},
                        {"reason", optional_json(pull.reason)},
                        {"notes", pull.notes}});
    }
    return list;
}

std::string padded(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// One aligned line per pull, then what was left out and the files written.
void print_text(std::ostream& out,
                const session::PullList& list,
                const std::vector<std::string>& written)
{
    // The header row, whose eight cells match the eight cells pushed for each pull; widths below
    // are sized from it.
    std::vector<std::vector<std::string>> lines = {
        {"Plate", "Reel", "Clip", "In", "Out", "Frames", "Reason", "Notes"}};
    for (const exporting::Pull& pull : list.pulls) {
        // Notes joined with "; ": {"a", "b"} gives "a; b", and no notes gives an empty cell.
        std::string notes;
        for (const std::string& note : pull.notes) {
            notes += (notes.empty() ? "" : "; ") + note;
        }
        // The Frames cell is the plate's frame range, first to last, such as "1001-1100". A
        // missing reel, clip, in or out shows "-", and a missing reason shows nothing.
        lines.push_back({pull.plate, pull.reel.value_or("-"), pull.clip.value_or("-"),
                         pull.source_in.value_or("-"), pull.source_out.value_or("-"),
                         std::to_string(pull.first_frame) + "-" + std::to_string(pull.last_frame),
                         pull.reason.value_or(""), notes});
    }
    // Every row has as many cells as the header, so widths[c] is in range for all of them.
    std::vector<std::size_t> widths(lines[0].size(), 0);
    for (const auto& line : lines) {
        for (std::size_t c = 0; c < line.size(); ++c) {
            widths[c] = std::max(widths[c], line[c].size());
        }
    }
    // Cells are two spaces apart, each padded to its column's width. The trailing spaces are then
    // trimmed, so empty Reason or Notes cells leave no blanks at the line end.
    for (const auto& line : lines) {
        std::string text;
        for (std::size_t c = 0; c < line.size(); ++c) {
            text += (c == 0 ? "" : "  ") + padded(line[c], widths[c]);
        }
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        out << text << '\n';
    }
    for (const std::string& message : list.messages) {
        out << '\n' << message << '\n';
    }
    out << "\nWritten:\n";
    for (const std::string& name : written) {
        out << "  " << name << '\n';
    }
}

} // namespace

// The order matters: the model is given the same actions as pair, then the earlier cut if any,
// before the list is made. Every file is checked for existence before any is written, and writing
// happens before anything is printed on the output stream.
int run_pulls(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const PullsArgs parsed = parse_pulls_args(args);

    CollectingPrompts prompts; // nothing is asked: every message is collected
    BatchHost host(err);
    session::AppModel model(
        prompts, host,
        session_preferences(parsed.modelled.detect_prefix, parsed.modelled.auto_date_filter));
    apply_modelled_actions(model, parsed.modelled);
    if (parsed.repull_from) {
        if (parsed.old_marker_file) {
            // The earlier marker file is passed to the model before the earlier cut itself is
            // chosen.
            model.earlier_marker_file_chosen(*parsed.old_marker_file);
        }
        model.earlier_cut_chosen(*parsed.repull_from);
    }

    session::PullListRequest request;
    request.options.start_frame = parsed.start_frame;
    // Marks the request as a re-pull whenever --repull-from was given, matching the model choices
    // made above.
    request.repull = parsed.repull_from.has_value();
    session::PullList list;
    try {
        list = session::make_pull_list(model.state(), request);
    } catch (const std::exception& e) {
        print_failure(err, error_occurred(e.what()));
        return exit_failure;
    }

    // The overwrite question, answered Cancel without --force as the export's is.
    std::vector<std::string> existing;
    // A failed existence check leaves ec set and returns false, so that file counts as not
    // existing.
    for (const exporting::PullFile& file : list.files) {
        std::error_code ec;
        if (std::filesystem::exists(parsed.out / file.name, ec)) {
            existing.push_back(file.name);
        }
    }
    // Without --force, any existing file stops the run before a single file is written, and the
    // overwrite question goes to err. With --force, existing files are written over.
    if (!existing.empty() && !parsed.force) {
        print_failure(err, session::overwrite_question(existing));
        return exit_failure;
    }
    std::vector<std::string> written;
    try {
        // Each file is written in its own call so that written names only the files already done.
        // If one throws, the files before it stay on disk and the run reports failure with nothing
        // printed on the output stream.
        for (const exporting::PullFile& file : list.files) {
            session::write_pull_files(parsed.out, {file});
            written.push_back(file.name);
        }
    } catch (const std::exception& e) {
        print_failure(err, error_occurred(e.what()));
        return exit_failure;
    }

    if (parsed.modelled.json) {
        // The collected prompt messages come first, then each of the pull list's own messages as a
        // warning titled "Pull List".
        std::vector<CollectedMessage> messages = prompts.messages();
        for (const std::string& text : list.messages) {
            messages.push_back({"warning", pull_list_title, text});
        }
        const Json document = {{"pulls", pulls_json(list.pulls)},
                               {"written", written},
                               {"messages", messages_json(messages)}};
        out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    } else {
        print_text(out, list, written);
    }
    return exit_success;
}

} // namespace platewise::cli
