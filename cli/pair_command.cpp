// platewise-cli pair: what the window's Pairing tab shows after the same actions as `export`,
// without asking anything or writing any file: which event receives which shot name, with the
// cue text and marker the export would write and the warnings.
#include "cli/cli.h"
#include "cli/model_session.h"
#include "session/app_model.h"
#include "session/pairing.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace platewise::cli {

namespace {

using Json = nlohmann::ordered_json;

// The title of the Pairing tab's own warnings (a slip of list order, a list the edit does not
// name) when they are given as messages.
constexpr const char* slip_message_title = "Pairing";
// The title of the whole-hour offset of a marker file, given as a message.
constexpr const char* marker_file_message_title = "Marker file";

template <typename T> Json optional_json(const std::optional<T>& value)
{
    return value ? Json(*value) : Json();
}

// What the marker file held: null without one.
Json marker_file_json(const session::PairingState& view)
{
    if (!view.markers || !view.marker_counts) {
        return Json();
    }
    const session::MarkerFileCounts& counts = *view.marker_counts;
    return {{"file", view.markers->file.filename().string()},
            {"format", edit::to_string(view.markers->markers.format)},
            {"markers", counts.markers},
            {"placed", counts.placed},
            {"passed_over", counts.passed_over}};
}

void print_json(std::ostream& out,
                const ModelledArgs& args,
                const session::PairingState& view,
                const session::Pairing& pairing,
                const std::string& summary,
                const std::vector<CollectedMessage>& messages)
{
    Json events = Json::array();
    const bool by_code = pairing.paired_by == session::PairBy::code;
    for (const session::PairingRow& row : pairing.rows) {
        events.push_back(
            {{"number", row.number},
             {"in_tc", row.in_tc},
             {"out_tc", row.out_tc},
             {"frames", optional_json(row.frames)},
             {"list_frames", optional_json(row.list_frames)},
             {"shot", optional_json(row.shot)},
             // Where the shot this event was paired by came from: nothing in list order,
             // where the event's own code is edit_code beside the shot it was given.
             {"code_source",
              by_code && row.code_source ? Json(edit::to_string(*row.code_source)) : Json()},
             {"code_text", by_code ? optional_json(row.code_text) : Json()},
             {"cue_text", row.cue_text},
             {"marker_color", optional_json(row.marker_color)},
             {"marker_tc", optional_json(row.marker_tc)},
             {"edit_code", optional_json(row.edit_code)},
             {"warnings", row.warning_texts()}});
    }
    const Json document = {
        {"rate", args.rate_argument},
        {"frame_rate", optional_json(pairing.frame_rate)},
        {"drop_frame", pairing.drop_frame},
        {"paired_by", session::to_string(pairing.paired_by)},
        {"summary", summary},
        {"events", std::move(events)},
        {"unpaired_shots", pairing.unpaired_shots},
        {"marker_file", marker_file_json(view)},
        {"messages", messages_json(messages)},
    };
    out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

std::string padded(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// One aligned line per event: #, in, out, frames, cue text, marker, warnings.
void print_text(std::ostream& out, const session::Pairing& pairing, const std::string& summary)
{
    out << summary << '\n';
    if (pairing.wrong_list) {
        out << session::wrong_list_text << '\n';
    }
    if (pairing.slip) {
        out << session::slip_sentence(*pairing.slip) << '\n';
    }
    struct Line
    {
        std::string cells[7];
    };
    std::vector<Line> lines;
    lines.push_back({{"#", "In", "Out", "Frames", "Cue", "Marker", "Notes"}});
    for (const session::PairingRow& row : pairing.rows) {
        std::string marker;
        if (row.marker_color && row.marker_tc) {
            marker = *row.marker_color + " " + *row.marker_tc;
        }
        lines.push_back({{std::to_string(row.number), row.in_tc, row.out_tc,
                          row.frames ? std::to_string(*row.frames) : std::string("-"), row.cue_text,
                          marker, row.notes()}});
    }
    std::size_t widths[7] = {};
    for (const Line& line : lines) {
        for (std::size_t c = 0; c < 7; ++c) {
            widths[c] = std::max(widths[c], line.cells[c].size());
        }
    }
    out << '\n';
    for (const Line& line : lines) {
        std::string text;
        for (std::size_t c = 0; c < 7; ++c) {
            text += c == 0 ? std::string(widths[0] - line.cells[0].size(), ' ') + line.cells[0]
                           : "  " + padded(line.cells[c], widths[c]);
        }
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        out << text << '\n';
    }
    if (!pairing.unpaired_shots.empty()) {
        out << (pairing.paired_by == session::PairBy::code ? "\nShot names not in the edit:\n"
                                                           : "\nShot names left over:\n");
        for (const std::string& shot : pairing.unpaired_shots) {
            out << "  " << shot << '\n';
        }
    }
}

} // namespace

int run_pair(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const ModelledArgs parsed = parse_modelled_args(args, "pair", false);

    CollectingPrompts prompts; // nothing is asked: every message is collected
    BatchHost host(err);
    session::AppModel model(prompts, host,
                            session_preferences(parsed.detect_prefix, parsed.auto_date_filter));
    apply_modelled_actions(model, parsed);

    const session::PairingState& view = model.state().pairing;
    if (!view.shows_list) {
        // The source or the workbook cannot be read: reported as the export would report it.
        print_failure(err, error_occurred(view.summary));
        return exit_failure;
    }
    if (parsed.json) {
        // The slip is the tab's warning under its summary: here, the last of the messages.
        std::vector<CollectedMessage> messages = prompts.messages();
        if (view.pairing.wrong_list) {
            messages.push_back({"warning", slip_message_title, session::wrong_list_text});
        }
        if (view.pairing.slip) {
            messages.push_back(
                {"warning", slip_message_title, session::slip_sentence(*view.pairing.slip)});
        }
        if (view.marker_counts && view.marker_counts->hour_offset) {
            messages.push_back({"warning", marker_file_message_title,
                                session::hour_offset_question(*view.marker_counts->hour_offset)});
        }
        print_json(out, parsed, view, view.pairing, view.summary, messages);
    } else {
        print_text(out, view.pairing, view.summary);
    }
    return exit_success;
}

} // namespace platewise::cli
