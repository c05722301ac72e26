// platewise-cli timecode frames COUNT [RATE] [--drop-frame] [--json]
// platewise-cli timecode mid IN OUT [RATE] [--drop-frame] [--json]
// The timecode arithmetic on its own, for checking a marker position by hand; --drop-frame
// asks for drop-frame labels as a drop-frame source gets them. Options come before "--";
// after it every word is an operand, so a negative COUNT or RATE follows "--".
#include "cli/arguments.h"
#include "cli/cli.h"
#include "edit/timecode.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <optional>

namespace platewise::cli {

namespace {

struct TimecodeArgs
{
    std::string mode; // "frames" or "mid"
    std::vector<std::string> operands;
    bool drop_frame = false;
    bool json = false;
};

TimecodeArgs parse_args(const std::vector<std::string>& args)
{
    TimecodeArgs out;
    CommandSyntax syntax;
    syntax.options = {
        flag_option("--json", [&] { out.json = true; }),
        flag_option("--drop-frame", [&] { out.drop_frame = true; }),
    };
    syntax.double_dash_ends_options = true;
    syntax.min_operands = 1;
    syntax.unknown_option = [](const std::string& word) {
        return "timecode: unknown option " + word +
               " (put an operand that begins with \"-\" after \"--\")";
    };
    syntax.extra_operand = [](const std::string&) { return std::string(); };
    syntax.missing_operand = "timecode: say frames or mid";
    std::vector<std::string> operands = read_arguments(args, syntax);
    out.mode = operands.front();
    out.operands.assign(operands.begin() + 1, operands.end());
    if (out.mode == "frames") {
        if (out.operands.empty() || out.operands.size() > 2) {
            throw UsageError("timecode frames: needs COUNT and an optional RATE");
        }
    } else if (out.mode == "mid") {
        if (out.operands.size() < 2 || out.operands.size() > 3) {
            throw UsageError("timecode mid: needs IN, OUT and an optional RATE");
        }
    } else {
        throw UsageError("timecode: unknown mode " + out.mode + " (frames or mid)");
    }
    return out;
}

bool is_ascii_digit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal number: optional sign, digits, optional "." and digits, optional exponent.
bool is_decimal_number(const std::string& text)
{
    std::size_t pos = 0;
    const auto digits = [&] {
        const std::size_t start = pos;
        while (pos < text.size() && is_ascii_digit(text[pos])) {
            ++pos;
        }
        return pos > start;
    };
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        ++pos;
    }
    if (!digits()) {
        return false;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        if (!digits()) {
            return false;
        }
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            ++pos;
        }
        if (!digits()) {
            return false;
        }
    }
    return pos == text.size();
}

// The value of a checked decimal number; one too large for a double is an infinity, as it
// would be for any reader of decimal text.
double number_value(const std::string& text, const char* what)
{
    if (!is_decimal_number(text)) {
        throw UsageError(std::string("timecode: ") + what + " must be a decimal number, not \"" +
                         text + "\"");
    }
    return std::strtod(text.c_str(), nullptr);
}

std::optional<double> number_or_none(const std::string& text, const char* what)
{
    if (text == "none") {
        return std::nullopt;
    }
    return number_value(text, what);
}

void print_result(std::ostream& out, const std::string& result, bool json)
{
    if (json) {
        nlohmann::ordered_json doc;
        doc["result"] = result;
        out << doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    } else {
        out << result << '\n';
    }
}

} // namespace

int run_timecode(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const TimecodeArgs parsed = parse_args(args);
    const std::vector<std::string>& operands = parsed.operands;
    if (parsed.mode == "frames") {
        const std::optional<double> count = number_or_none(operands[0], "COUNT");
        const std::optional<double> rate =
            operands.size() > 1 ? number_or_none(operands[1], "RATE") : std::optional(25.0);
        print_result(out, edit::frames_to_timecode(count, rate, parsed.drop_frame), parsed.json);
        return exit_success;
    }
    const double rate = operands.size() > 2 ? number_value(operands[2], "RATE") : 25.0;
    std::string result;
    try {
        result = edit::compute_mid_timecode(operands[0], operands[1], rate, parsed.drop_frame);
    } catch (const std::exception& e) {
        print_failure(err, error_occurred(e.what()));
        return exit_failure;
    }
    print_result(out, result, parsed.json);
    return exit_success;
}

} // namespace platewise::cli
