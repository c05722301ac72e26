/*
 * Reads the arguments shared by the commands that drive the application model as the window does,
 * and replays them on a model. parse_modelled_args feeds the words through option callbacks that
 * fill a ModelledArgs, turning bad values into UsageError, then checks options that depend on each
 * other. apply_modelled_actions calls the model's window actions in a user's order, reading the
 * model's state between calls so that clicks on disabled boxes are skipped. The remaining helpers
 * check dates, build start-up preferences and turn collected messages and ordered maps into JSON.
 */
#include "cli/model_session.h"

#include "cli/arguments.h"
#include "export/avid_markers.h"
#include "session/edit_system_outputs.h"

namespace platewise::cli {

namespace {

// --handle-suffix and --no-handle-suffix are one check box: given twice, even the same way,
// is a wrong argument.
void set_handle_suffix(ModelledArgs& parsed, bool on)
{
    // A set optional means one of the two flags was already given.
    if (parsed.handle_suffix) {
        throw UsageError("give only one of --handle-suffix and --no-handle-suffix");
    }
    parsed.handle_suffix = on;
}

} // namespace

// Errors from the rate parser are rethrown as UsageError with the same message, so they count as
// wrong arguments.
edit::RateChoice parse_rate_argument(const std::string& text)
{
    try {
        return edit::rate_choice_from_argument(text);
    } catch (const Error& e) {
        throw UsageError(e.what());
    }
}

session::PairBy parse_pair_by_argument(const std::string& text)
{
    if (const std::optional<session::PairBy> mode = session::pair_by_from_argument(text)) {
        return *mode;
    }
    throw UsageError("--pair-by takes auto, order or code, not " + text);
}

session::MarkerShift parse_marker_shift_argument(const std::string& text)
{
    const std::optional<session::MarkerShift> shift = session::marker_shift_from_text(text);
    // An explicit sign is required here, even where the text would parse without one.
    if (!shift || (!text.starts_with('+') && !text.starts_with('-'))) {
        throw UsageError("--marker-shift takes +HH:MM:SS:FF or -HH:MM:SS:FF, not " + text);
    }
    return *shift;
}

ModelledArgs parse_modelled_args(const std::vector<std::string>& args,
                                 const std::string& command,
                                 bool with_output)
{
    ModelledArgs parsed;
    // --out is kept as text until every word is read, then checked as a folder.
    std::string out;
    CommandSyntax syntax;
    // The callbacks capture `parsed` and `out` by reference and run inside read_arguments, below,
    // while both are alive.
    syntax.options = {
        required_option("--tracking", [&](const std::string& value) { parsed.tracking = value; }),
        required_option("--source", [&](const std::string& value) { parsed.source = value; }),
        value_option("--prefix", [&](const std::string& value) { parsed.prefix = value; }),
        flag_option("--no-detect-prefix", [&] { parsed.detect_prefix = false; }),
        flag_option("--no-auto-date-filter", [&] { parsed.auto_date_filter = false; }),
        date_option(parsed.date),
        flag_option("--handle-suffix", [&] { set_handle_suffix(parsed, true); }),
        flag_option("--no-handle-suffix", [&] { set_handle_suffix(parsed, false); }),
        flag_option("--json", [&] { parsed.json = true; }),
        value_option("--markers", [&](const std::string& value) { parsed.markers = value; }),
        flag_option("--no-group", [&] { parsed.no_group = true; }),
        value_option("--rate",
                     [&](const std::string& value) {
                         // The raw text is kept beside the parsed choice.
                         parsed.rate_argument = value;
                         parsed.rate = parse_rate_argument(value);
                     }),
        value_option(
            "--pair-by",
            [&](const std::string& value) { parsed.pair_by = parse_pair_by_argument(value); }),
        value_option("--marker-file",
                     [&](const std::string& value) { parsed.marker_file = value; }),
        value_option("--marker-shift",
                     [&](const std::string& value) {
                         parsed.marker_shift = parse_marker_shift_argument(value);
                     }),
    };
    // The export-only options are added only with with_output; for other commands they are unknown
    // arguments.
    if (with_output) {
        syntax.options.push_back(
            required_option("--out", [&](const std::string& value) { out = value; }));
        syntax.options.push_back(flag_option("--log", [&] { parsed.log = true; }));
        syntax.options.push_back(flag_option("--force", [&] { parsed.force = true; }));
        syntax.options.push_back(value_option("--avid-markers", [&](const std::string& value) {
            // Accepts a colour name that is_avid_marker_colour recognises, or the value
            // avid_colour_group names.
            if (!exporting::is_avid_marker_colour(value) && value != session::avid_colour_group) {
                throw UsageError("--avid-markers takes red, green, blue, cyan, magenta, yellow, "
                                 "black, white or group, not " +
                                 value);
            }
            parsed.avid_markers = value;
        }));
        syntax.options.push_back(flag_option("--srt", [&] { parsed.srt = true; }));
        syntax.options.push_back(value_option("--srt-start", [&](const std::string& value) {
            if (!session::is_srt_start_text(value)) {
                throw UsageError("--srt-start takes a timecode HH:MM:SS:FF, not " + value);
            }
            parsed.srt_start = value;
        }));
        syntax.missing_required = command + " needs --tracking, --source and --out";
    } else {
        syntax.missing_required = command + " needs --tracking and --source";
    }
    // These commands take no operands: any word that is not one of their options is wrong
    // in the same way.
    const auto unknown = [&command](const std::string& word) {
        return "unknown argument for " + command + ": " + word;
    };
    // No operands are allowed, so any plain word reaches extra_operand and gets the same message
    // as an unknown option.
    syntax.max_operands = 0;
    syntax.unknown_option = unknown;
    syntax.extra_operand = unknown;
    // The returned operands are ignored, since none are allowed.
    read_arguments(args, syntax);
    // These checks run after every word is read, so the order the options are given in does not
    // matter.
    if (parsed.marker_shift && !parsed.marker_file) {
        // A shift of no markers would be accepted and silently do nothing.
        throw UsageError("--marker-shift needs --marker-file");
    }
    if (parsed.srt_start && !parsed.srt) {
        // Without the captions the start would be set and silently never used.
        throw UsageError("--srt-start needs --srt");
    }
    if (with_output) {
        std::error_code ec;
        // The error_code overload makes a path that cannot be inspected count as not a folder,
        // instead of throwing.
        if (!std::filesystem::is_directory(out, ec)) {
            throw UsageError("--out must name an existing folder: " + out);
        }
        parsed.out = out;
    }
    return parsed;
}

void apply_modelled_actions(session::AppModel& model, const ModelledArgs& args)
{
    // A reference, so the enabled flags read further down reflect the actions already taken.
    const session::AppState& state = model.state();
    model.source_file_chosen(args.source);
    // The shift is given to the model before the marker file is chosen, so it is in place when the
    // file is taken.
    if (args.marker_file) {
        if (args.marker_shift) {
            model.marker_shift_chosen(args.marker_shift);
        }
        model.marker_file_chosen(*args.marker_file);
    }
    // Without --rate the model keeps its own rate choice.
    if (args.rate) {
        model.choose_timeline_rate(args.rate);
    }
    model.excel_file_chosen(args.tracking);
    apply_prefix_and_date(model, args.prefix, args.date);
    // Applied after both files, since choosing either sets pairing back to automatic. Automatic
    // itself is not chosen again.
    if (args.pair_by != session::PairBy::automatic) {
        model.choose_pair_by(args.pair_by);
    }
    // --handle-suffix or --no-handle-suffix is dropped without a message when the model has the
    // box disabled.
    if (args.handle_suffix && state.enabled.handle_suffix_check) {
        model.handle_suffix_clicked(*args.handle_suffix);
    }
    // The marker options as the window's clicks: ticking the marker box runs the enabling
    // rules, which decide whether grouping is on; the group and log boxes count only when
    // those rules left them enabled.
    if (args.markers) {
        model.marker_color_picked(*args.markers);
        model.resolve_markers_clicked(true);
    }
    if (args.no_group && state.enabled.group_handles_check) {
        model.group_handles_clicked(false);
    }
    if (args.log && state.enabled.generate_log_check) {
        model.generate_log_clicked(true);
    }
    // The Avid colour picked before the box is ticked, as for the Resolve markers; with the
    // Resolve markers grouped the Avid list follows the groups whatever colour was picked.
    if (args.avid_markers) {
        model.avid_marker_color_picked(*args.avid_markers);
        model.avid_markers_clicked(true);
    }
    if (args.srt) {
        model.srt_clicked(true);
        // The start is edited only after the captions are ticked. Parsing has already rejected
        // --srt-start without --srt.
        if (args.srt_start) {
            model.srt_start_edited(*args.srt_start);
        }
    }
}

OptionSpec date_option(std::optional<std::string>& date)
{
    return value_option("--date", [&date](const std::string& value) {
        // Only the shape is checked, so "99-99-9999" passes here.
        if (value != "all" && !is_dmy_argument(value)) {
            throw UsageError("--date takes DD-MM-YYYY or all, not " + value);
        }
        date = value;
    });
}

bool is_dmy_argument(const std::string& text)
{
    // Ten characters, with dashes at the third and sixth positions.
    if (text.size() != 10 || text[2] != '-' || text[5] != '-') {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i != 2 && i != 5 && (text[i] < '0' || text[i] > '9')) {
            return false;
        }
    }
    return true;
}

session::StartupPreferences session_preferences(bool detect_prefix, bool auto_date_filter)
{
    session::StartupPreferences preferences;
    preferences.auto_detect_prefix = detect_prefix;
    preferences.auto_enable_date_filter = auto_date_filter;
    return preferences;
}

void apply_prefix_and_date(session::AppModel& model,
                           const std::optional<std::string>& prefix,
                           const std::optional<std::string>& date)
{
    const session::AppState& state = model.state();
    // The prefix is entered only when it differs from what the model already shows, for example
    // after prefix detection.
    if (prefix && *prefix != state.prefix_entry) {
        model.prefix_entered(*prefix);
    }
    // "all" turns the date filter off if it is on. A date turns it on if needed, then picks the
    // date. No --date leaves both controls alone.
    if (date == "all") {
        if (state.date_filter_var) {
            model.date_filter_clicked(false);
        }
    } else if (date) {
        if (!state.date_filter_var) {
            model.date_filter_clicked(true);
        }
        model.date_picked(*date);
    }
}

nlohmann::ordered_json messages_json(const std::vector<CollectedMessage>& messages)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const CollectedMessage& message : messages) {
        // ordered_json keeps each message's keys in kind, title, text order.
        out.push_back({{"kind", message.kind}, {"title", message.title}, {"text", message.text}});
    }
    return out;
}

nlohmann::ordered_json pairs_json(const OrderedMap& map)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& [key, value] : map) {
        // Each entry becomes a two-element array, in the map's own iteration order.
        out.push_back(nlohmann::ordered_json::array({key, value}));
    }
    return out;
}

} // namespace platewise::cli
