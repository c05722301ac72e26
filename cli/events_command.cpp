// platewise-cli events SOURCE [--rate RATE] [--json]: the events a source gives, read exactly as
// the export command reads them (the reader chosen by extension, the same chain for other
// extensions), so that support can see what an export would pair with the shot names.
#include "cli/arguments.h"
#include "cli/cli.h"
#include "cli/model_session.h"
#include "edit/source_reader.h"
#include "edit/timeline_rate.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace platewise::cli {

namespace {

// The parsed command line; `rate` keeps its default-constructed value unless --rate is given, and
// run_events tests it to tell whether the reader's own rate is in use.
struct EventsArgs
{
    std::string source;
    edit::RateChoice rate;
    bool json = false;
};

// read_arguments runs the option callbacks, which fill `out` by reference, and returns the
// operands. With exactly one operand allowed, front() is the source. A bad --rate value throws
// UsageError from parse_rate_argument. Because "--" ends the options, a source whose name starts
// with a dash can be given after it.
EventsArgs parse_args(const std::vector<std::string>& args)
{
    EventsArgs out;
    CommandSyntax syntax;
    syntax.options = {
        flag_option("--json", [&] { out.json = true; }),
        value_option("--rate",
                     [&](const std::string& value) { out.rate = parse_rate_argument(value); }),
    };
    syntax.double_dash_ends_options = true;
    syntax.min_operands = 1;
    syntax.max_operands = 1;
    syntax.unknown_option = [](const std::string& word) {
        return "events: unknown option " + word;
    };
    syntax.extra_operand = [](const std::string&) {
        return std::string("events: more than one source given");
    };
    syntax.missing_operand = "events: no source given";
    out.source = read_arguments(args, syntax).front();
    return out;
}

// A missing rate becomes JSON null rather than an absent key, so every document and every clip
// carries the same keys.
nlohmann::ordered_json rate_json(const std::optional<double>& rate)
{
    return rate ? nlohmann::ordered_json(*rate) : nlohmann::ordered_json();
}

void print_json(std::ostream& out, const edit::SourceRead& read)
{
    nlohmann::ordered_json doc;
    doc["reader"] = edit::to_string(read.reader);
    doc["drop_frame"] = read.events.drop_frame;
    doc["frame_rate"] = rate_json(read.frame_rate);
    doc["encoding"] =
        read.encoding ? nlohmann::ordered_json(*read.encoding) : nlohmann::ordered_json();
    nlohmann::ordered_json clips = nlohmann::ordered_json::array();
    for (const edit::Clip& clip : read.events.clips) {
        nlohmann::ordered_json item;
        item["in_tc"] = clip.in_tc;
        item["out_tc"] = clip.out_tc;
        item["frame_rate"] = rate_json(clip.frame_rate);
        clips.push_back(std::move(item));
    }
    doc["clips"] = std::move(clips);
    // The replace handler writes invalid UTF-8 in timecodes or the encoding as replacement
    // characters, so dump does not throw on them.
    out << doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

// %g gives the shortest form, so 25.0 prints as "25" and 23.976 as "23.976".
std::string rate_text(const std::optional<double>& rate)
{
    if (!rate) {
        return "none";
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", *rate);
    return buffer;
}

// Pads on the right and never truncates: text already as wide as `width` or wider is returned
// unchanged.
std::string padded(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// `detected_rate`: the rate in use is the one the reader detected (no --rate).
void print_text(std::ostream& out, const edit::SourceRead& read, bool detected_rate)
{
    const std::vector<edit::Clip>& clips = read.events.clips;
    out << "Reader:      " << edit::to_string(read.reader) << '\n';
    out << "Drop frame:  " << (read.events.drop_frame ? "yes" : "no") << '\n';
    // A typing slip the rate detection passed over says so on the rate line.
    const std::optional<std::string> slip =
        detected_rate ? edit::rate_slip_note(read) : std::nullopt;
    // The slip note is looked up only when the rate was detected. When --rate chose the rate, the
    // plain rate is printed.
    out << "Frame rate:  " << (slip ? *slip : rate_text(read.frame_rate)) << '\n';
    out << "Encoding:    " << (read.encoding ? *read.encoding : "none") << '\n';
    out << clips.size() << (clips.size() == 1 ? " clip" : " clips") << '\n';
    if (clips.empty()) {
        return;
    }
    // The digits of the highest clip number. With 12 clips the width is 2, so numbers right-align
    // as " 9" and "12".
    const std::size_t number_width = std::to_string(clips.size()).size();
    // These starting widths are the lengths of the headers "In" and "Out", so the headers always
    // fit their columns.
    std::size_t in_width = 2;
    std::size_t out_width = 3;
    for (const edit::Clip& clip : clips) {
        in_width = std::max(in_width, clip.in_tc.size());
        out_width = std::max(out_width, clip.out_tc.size());
    }
    // The header starts with blanks over the number column, so "In" lines up with the clip
    // timecodes.
    out << '\n'
        << std::string(number_width, ' ') << "  " << padded("In", in_width) << "  "
        << padded("Out", out_width) << "  Rate\n";
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        out << std::string(number_width - number.size(), ' ') << number << "  "
            << padded(clips[i].in_tc, in_width) << "  " << padded(clips[i].out_tc, out_width)
            << "  " << rate_text(clips[i].frame_rate) << '\n';
    }
}

} // namespace

int run_events(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // parse_args runs outside the try, so a UsageError leaves this command uncaught, as cli.h
    // requires of the commands.
    const EventsArgs parsed = parse_args(args);
    edit::SourceRead read;
    try {
        // Any exception from reading the source or applying the rate becomes one failure line on
        // standard error and exit status 1.
        read = edit::apply_timeline_rate(edit::read_source_events(parsed.source), parsed.rate);
    } catch (const std::exception& e) {
        print_failure(err, error_occurred(e.what()));
        return exit_failure;
    }
    if (parsed.json) {
        print_json(out, read);
    } else {
        // `!parsed.rate` is true when no --rate was given, which is when a rate slip note may
        // replace the rate line.
        print_text(out, read, !parsed.rate);
    }
    return exit_success;
}

} // namespace platewise::cli
