/*
 * Entry point of platewise-cli. It uses the first word to pick a command and passes that command
 * only the words after it. Every command's exceptions end up here: a UsageError prints its reason
 * and the usage text on err and returns exit_usage, while any other std::exception becomes a
 * single "An error occurred" line with exit_failure. one_line turns a message into a single line
 * of valid UTF-8 before it is printed, and print_failure and error_occurred build on it.
 */
#include "cli/cli.h"

#include "core/text.h"

#include <exception>

namespace platewise::cli {

namespace {

// The same text is printed on err after an argument mistake and on out when help is asked for.
constexpr const char* usage_text =
    "usage: platewise-cli <command> [arguments]\n"
    "\n"
    "commands:\n"
    "  table WORKBOOK [--prefix-column N] [--json]\n"
    "  events SOURCE [--rate RATE] [--json]\n"
    "  timecode frames COUNT [RATE] [--drop-frame] [--json]\n"
    "  timecode mid IN OUT [RATE] [--drop-frame] [--json]\n"
    "  analyse WORKBOOK [--prefix TEXT] [--no-detect-prefix] [--no-auto-date-filter]\n"
    "          [--date DD-MM-YYYY | --date all] [--search TEXT] [--json]\n"
    "  export --tracking WORKBOOK --source FILE --out DIR [--prefix TEXT]\n"
    "         [--no-detect-prefix] [--no-auto-date-filter] [--date DD-MM-YYYY | --date all]\n"
    "         [--handle-suffix | --no-handle-suffix] [--markers COLOUR] [--no-group] [--log]\n"
    "         [--avid-markers AVIDCOLOUR] [--srt] [--srt-start TIMECODE]\n"
    "         [--rate RATE] [--pair-by MODE] [--marker-file FILE [--marker-shift SHIFT]]\n"
    "         [--force] [--json]\n"
    "  pair --tracking WORKBOOK --source FILE [--prefix TEXT] [--no-detect-prefix]\n"
    "       [--no-auto-date-filter] [--date DD-MM-YYYY | --date all]\n"
    "       [--handle-suffix | --no-handle-suffix] [--markers COLOUR] [--no-group]\n"
    "       [--rate RATE] [--pair-by MODE] [--marker-file FILE [--marker-shift SHIFT]]\n"
    "       [--json]\n"
    "  changes --tracking WORKBOOK --old OLD --new NEW [--prefix TEXT] [--no-detect-prefix]\n"
    "          [--no-auto-date-filter] [--date DD-MM-YYYY | --date all] [--rate RATE]\n"
    "          [--pair-by MODE] [--old-marker-file FILE] [--new-marker-file FILE]\n"
    "          [--marker-shift SHIFT] [--csv FILE] [--json]\n"
    "  pulls --tracking WORKBOOK --source FILE --out DIR [--prefix TEXT] [--no-detect-prefix]\n"
    "        [--no-auto-date-filter] [--date DD-MM-YYYY | --date all]\n"
    "        [--handle-suffix | --no-handle-suffix] [--markers COLOUR] [--no-group]\n"
    "        [--rate RATE] [--pair-by MODE] [--marker-file FILE [--marker-shift SHIFT]]\n"
    "        [--start-frame N] [--repull-from OLD [--old-marker-file FILE]] [--force] [--json]\n"
    "\n"
    "RATE: auto, 23.976, 24, 25, 29.97, 29.97df, 30, 50, 59.94, 59.94df or 60\n"
    "MODE: auto (by shot code when a tenth of the events or half of the list's shots name a\n"
    "      list shot), order or code\n"
    "AVIDCOLOUR: red, green, blue, cyan, magenta, yellow, black, white or group\n"
    "FILE after --marker-file: an Avid marker list (text or XML), a Resolve marker EDL or a\n"
    "Premiere marker export, told apart by content\n"
    "SHIFT: +HH:MM:SS:FF or -HH:MM:SS:FF, added to every marker's timecode\n";

} // namespace

// Each line break, whether CR, LF or the CRLF pair, becomes a single space, and ASCII is copied as
// it is. For example, "a\r\nb" becomes "a b", while "a\n\nb" becomes "a  b" because each LF counts
// on its own.
std::string one_line(std::string_view message)
{
    // Messages name files, and a file name may hold bytes that are not UTF-8: each such byte
    // becomes U+FFFD so that what is printed is always valid UTF-8.
    std::string out;
    out.reserve(message.size());
    for (std::size_t i = 0; i < message.size();) {
        const char c = message[i];
        if (c == '\r') {
            // CR followed by LF is consumed as one break, giving one space rather than two.
            i += i + 1 < message.size() && message[i + 1] == '\n' ? 2 : 1;
            out.push_back(' ');
        } else if (c == '\n') {
            ++i;
            out.push_back(' ');
        } else if (static_cast<unsigned char>(c) < 0x80) {
            ++i;
            out.push_back(c);
        } else {
            // Non-ASCII bytes are decoded and then encoded again. i advances by the decoded
            // length, so every byte is consumed exactly once.
            const text::DecodedChar decoded = text::decode_at(message, i);
            text::append_utf8(out, decoded.code_point);
            i += decoded.length;
        }
    }
    return out;
}

void print_failure(std::ostream& err, std::string_view message)
{
    err << one_line(message) << '\n';
}

// The detail goes through one_line, so the result stays on one line. print_failure applies
// one_line again, which leaves the text unchanged.
std::string error_occurred(std::string_view detail)
{
    return "An error occurred: " + one_line(detail);
}

// Empty arguments are handled before the try: the usage text goes to err and the function returns
// exit_usage.
int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty()) {
        err << usage_text;
        return exit_usage;
    }
    const std::string& command = args.front();
    // rest leaves out the command name, so each run_ function sees only its own arguments.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    try {
        if (command == "table") {
            return run_table(rest, out, err);
        }
        if (command == "events") {
            return run_events(rest, out, err);
        }
        if (command == "timecode") {
            return run_timecode(rest, out, err);
        }
        if (command == "analyse") {
            return run_analyse(rest, out, err);
        }
        if (command == "export") {
            return run_export(rest, out, err);
        }
        if (command == "pair") {
            return run_pair(rest, out, err);
        }
        if (command == "changes") {
            return run_changes(rest, out, err);
        }
        if (command == "pulls") {
            return run_pulls(rest, out, err);
        }
        // Help is matched only as the first word; inside a command, "--help" is just another word
        // for that command's reader.
        if (command == "--help" || command == "-h" || command == "help") {
            out << usage_text;
            return exit_success;
        }
        // An unknown command is thrown rather than printed, so it gets the same message, usage
        // text and exit code as any other usage error.
        throw UsageError("unknown command: " + command);
    } catch (const UsageError& e) {
        // This handler is placed before the std::exception one, so a UsageError gets the usage
        // text and exit_usage instead of the generic failure line.
        err << "platewise-cli: " << one_line(e.what()) << "\n" << usage_text;
        return exit_usage;
    } catch (const std::exception& e) {
        // The commands report their own failures; this is the last guard for a command that
        // let one through, still in the documented one-line form.
        print_failure(err, error_occurred(e.what()));
        return exit_failure;
    }
}

} // namespace platewise::cli
