// The three pull files, for two plates of a 23.976 cut:
//
//   ALE (tab-separated; three sections, an empty line before Column and Data):
//     Heading
//     FIELD_DELIM  TABS
//     VIDEO_FORMAT 1080
//     AUDIO_FORMAT 48khz
//     FPS          23.976
//
//     Column
//     Name  Tracks  Start  End  Tape  Source File  Frame Count Start
//
//     Data
//     ABC_010_PL01_v001  V  10:00:09:16  10:00:12:08  A001C003_220101_R1AB  A001C003.mov  1001
//                           ^ source in  ^ out, exclusive                                 ^ first
//                                          frame of the head handle
//   Pull EDL:
//     TITLE: reel1 PULLS
//     FCM: NON-DROP FRAME
//
//     001  A001C003_220101_R1AB V     C        10:00:09:16 10:00:12:08 01:00:00:00 01:00:02:16
//     * FROM CLIP NAME: A001C003
//     * SOURCE FILE: A001C003.mov
//     * LOC: 01:00:00:08 YELLOW  ABC_010
//     * PLATE: ABC_010_PL01_v001 1001-1064
#include "export/pulls.h"

#include "core/atomic_file.h"
#include "export/csv_field.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platewise::exporting {

namespace {

constexpr std::string_view ale_line_end = "\r\n";
constexpr const char* ale_columns[] = {"Name",        "Tracks",           "Start", "End", "Tape",
                                       "Source File", "Frame Count Start"};

// A pull the EDL and the ALE can hold: one with a source range.
bool has_range(const Pull& pull)
{
    return pull.source_in.has_value() && pull.source_out.has_value();
}

bool fits_ale(const Pull& pull)
{
    return has_range(pull) && pull.plate.size() <= ale_name_limit;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty()) {
            text += separator;
        }
        text += part;
    }
    return text;
}

// A field of a tab-separated line: a tab or line break inside would shift every column after it.
std::string ale_field(std::string_view text)
{
    std::string field(text);
    for (char& c : field) {
        if (c == '\t' || c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return field;
}

std::string ale_text(const std::vector<const Pull*>& pulls, const AleHeading& heading)
{
    std::string out;
    out.reserve(256 + pulls.size() * 160); // one growth for the whole text, not a copy per doubling
    const auto line = [&](std::string_view text) { out.append(text).append(ale_line_end); };
    line("Heading");
    line("FIELD_DELIM\tTABS");
    line("VIDEO_FORMAT\t" + ale_field(heading.video_format));
    line("AUDIO_FORMAT\t" + ale_field(heading.audio_format));
    line("FPS\t" + ale_fps(pulls.front()->frame_rate));
    line("");
    line("Column");
    std::string columns;
    for (const char* column : ale_columns) {
        if (!columns.empty()) {
            columns += '\t';
        }
        columns += column;
    }
    line(columns);
    line("");
    line("Data");
    for (const Pull* pull : pulls) {
        std::string row = ale_field(pull->plate);
        row += "\tV\t";
        row += *pull->source_in;
        row += '\t';
        row += *pull->source_out;
        row += '\t';
        row += ale_field(pull->reel.value_or(""));
        row += '\t';
        row += ale_field(pull->source_file.value_or(""));
        row += '\t';
        row += std::to_string(pull->first_frame);
        line(row);
    }
    return out;
}

std::string event_number(std::size_t number)
{
    std::string text = std::to_string(number);
    return text.size() < 3 ? std::string(3 - text.size(), '0') + text : text;
}

// Frame counts from 00:00:00:00 <-> labels, for the pull EDL's record side only; the source
// side is written as the pulls hold it. Drop-frame labels skip frames 0 and 1 (0 to 3 at 60)
// of every minute that is not a tenth one.
struct RecordClock
{
    int nominal = 25;
    bool drop = false;

    long long frames_of_hour() const
    {
        const long long per_hour = 3600LL * nominal;
        return drop ? per_hour - 54LL * (nominal / 15) : per_hour;
    }

    std::string label(long long frames) const
    {
        if (drop) {
            const long long skipped = nominal / 15;
            const long long per_ten = 600LL * nominal - 9 * skipped;
            const long long per_minute = 60LL * nominal - skipped;
            const long long tens = frames / per_ten;
            const long long rest = frames % per_ten;
            frames += 9 * skipped * tens;
            if (rest > skipped) {
                frames += skipped * ((rest - skipped) / per_minute);
            }
        }
        const long long ff = frames % nominal;
        const long long total_seconds = frames / nominal;
        char text[96];
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld%c%02lld", total_seconds / 3600,
                      (total_seconds / 60) % 60, total_seconds % 60, drop ? ';' : ':', ff);
        return text;
    }
};

// A count of frames between two labels as the pull holds them, read at its own counting.
long long label_frames(std::string_view text, int nominal, bool drop)
{
    long long fields[4] = {};
    std::size_t field = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            fields[field] = fields[field] * 10 + (c - '0');
        } else if (field < 3) {
            ++field;
        }
    }
    const long long minutes = fields[0] * 60 + fields[1];
    long long frames = ((minutes * 60) + fields[2]) * nominal + fields[3];
    if (drop) {
        frames -= (nominal / 15) * (minutes - minutes / 10);
    }
    return frames;
}

} // namespace

std::vector<std::string> pulls_left_out(const std::vector<Pull>& pulls)
{
    std::vector<std::string> no_range;
    std::vector<std::string> long_names;
    for (const Pull& pull : pulls) {
        if (!has_range(pull)) {
            no_range.push_back(pull.plate);
        } else if (pull.plate.size() > ale_name_limit) {
            long_names.push_back(pull.plate);
        }
    }
    std::vector<std::string> messages;
    if (!no_range.empty()) {
        messages.push_back("Left out of the ALE and the pull EDL (no source range the rate can "
                           "hold): " +
                           joined(no_range, ", "));
    }
    if (!long_names.empty()) {
        messages.push_back("Left out of the ALE (name over " + std::to_string(ale_name_limit) +
                           " characters): " + joined(long_names, ", "));
    }
    return messages;
}

std::string ale_fps(double frame_rate)
{
    struct Rate
    {
        double rate;
        const char* text;
    };
    constexpr Rate rates[] = {{23.976, "23.976"}, {24, "24"}, {25, "25"},       {29.97, "29.97"},
                              {30, "30"},         {50, "50"}, {59.94, "59.94"}, {60, "60"}};
    for (const Rate& rate : rates) {
        if (std::abs(frame_rate - rate.rate) < 0.02) {
            return rate.text;
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g", frame_rate);
    return text;
}

std::vector<PullFile> pulls_ale_files(std::string_view base_name,
                                      const std::vector<Pull>& pulls,
                                      const AleHeading& heading)
{
    // One group per FPS text, in the order the rates first come.
    std::vector<std::pair<std::string, std::vector<const Pull*>>> groups;
    for (const Pull& pull : pulls) {
        if (!fits_ale(pull)) {
            continue;
        }
        const std::string fps = ale_fps(pull.frame_rate);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& g) { return g.first == fps; });
        if (group == groups.end()) {
            group = groups.insert(groups.end(), {fps, {}});
        }
        group->second.push_back(&pull);
    }
    std::vector<PullFile> files;
    for (const auto& [fps, members] : groups) {
        std::string name(base_name);
        if (groups.size() == 1) {
            name += pulls_ale_suffix;
        } else {
            name += "_pulls_" + fps + ".ale";
        }
        files.push_back({std::move(name), ale_text(members, heading)});
    }
    return files;
}

std::string pulls_edl_text(std::string_view title, const std::vector<Pull>& pulls)
{
    const Pull* first = nullptr;
    for (const Pull& pull : pulls) {
        if (has_range(pull)) {
            first = &pull;
            break;
        }
    }
    RecordClock clock;
    if (first != nullptr) {
        clock.nominal = static_cast<int>(std::lround(first->frame_rate));
        clock.drop = first->drop_frame;
    }
    std::string out;
    out.reserve(256 + pulls.size() * 320);
    out.append("TITLE: ").append(title).push_back('\n');
    out += clock.drop ? "FCM: DROP FRAME\n" : "FCM: NON-DROP FRAME\n";
    out += '\n';
    long long record = clock.frames_of_hour();
    std::size_t number = 0;
    for (const Pull& pull : pulls) {
        if (!has_range(pull)) {
            continue;
        }
        const int nominal = static_cast<int>(std::lround(pull.frame_rate));
        const long long length = label_frames(*pull.source_out, nominal, pull.drop_frame) -
                                 label_frames(*pull.source_in, nominal, pull.drop_frame);
        // The whole reel name, as Media Composer writes long reel names: a lab matches its
        // media by it, and a name cut to CMX's 8 characters matches another camera roll or
        // none. The field cannot hold white space, so a blank in the name becomes "_".
        std::string reel = pull.reel.value_or("");
        for (char& c : reel) {
            if (c == ' ' || c == '\t') {
                c = '_';
            }
        }
        if (reel.empty()) {
            reel = "AX"; // the field cannot be empty; AX is the usual "no tape" reel
        }
        if (reel.size() < 8) {
            reel.append(8 - reel.size(), ' ');
        }
        out.append(event_number(++number)).append("  ").append(reel).append(" V     C        ");
        out.append(*pull.source_in).append(" ").append(*pull.source_out).append(" ");
        out.append(clock.label(record)).append(" ").append(clock.label(record + length));
        out += '\n';
        if (pull.clip) {
            out += "* FROM CLIP NAME: " + *pull.clip + "\n";
        }
        if (pull.source_file) {
            out += "* SOURCE FILE: " + *pull.source_file + "\n";
        }
        out += "* LOC: " + clock.label(record + pull.head) + " YELLOW  " + pull.shot + "\n";
        out += "* PLATE: " + pull.plate + " " + std::to_string(pull.first_frame) + "-" +
               std::to_string(pull.last_frame) + "\n";
        out += '\n';
        record += length;
    }
    return out;
}

std::string pulls_csv_text(const std::vector<Pull>& pulls)
{
    std::string out;
    out.reserve(256 + pulls.size() * 200);
    out += "\xEF\xBB\xBF"; // a spreadsheet reads the names as UTF-8 only with it
    for (std::size_t c = 0; c < std::size(pull_columns); ++c) {
        out += c == 0 ? "" : ",";
        out += pull_columns[c];
    }
    out += "\r\n";
    for (const Pull& pull : pulls) {
        const auto text = [&](const std::string& field) {
            append_csv_field(out, field, false);
            out += ',';
        };
        const auto number = [&](long long value) {
            append_csv_field(out, std::to_string(value), true);
            out += ',';
        };
        text(pull.shot);
        text(pull.plate);
        number(pull.version);
        text(pull.reel.value_or(""));
        text(pull.clip.value_or(""));
        text(pull.source_in.value_or(""));
        text(pull.source_out.value_or(""));
        number(pull.head);
        number(pull.tail);
        number(pull.first_frame);
        number(pull.cut_in);
        number(pull.cut_out);
        number(pull.last_frame);
        text(pull.reason.value_or(""));
        append_csv_field(out, joined(pull.notes, "; "), false);
        out += "\r\n";
    }
    return out;
}

} // namespace platewise::exporting
