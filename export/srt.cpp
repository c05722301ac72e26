// SubRip captions as this program writes them:
//
//   1
//   00:00:00,000 --> 00:00:05,005     <- start and end from the timeline start, "," before ms
//   ABC_010_0010 (handles: 8+8)       <- the cue text, one line
//                                     <- an empty line ends the cue
//   2
//   ...
#include "export/srt.h"

#include "core/atomic_file.h"

#include <cmath>
#include <cstdio>

namespace platewise::exporting {

namespace {

constexpr std::string_view time_separator = " --> ";

// Below this distance from n * 1000/1001 a rate is taken as that NTSC rate.
constexpr double ntsc_tolerance = 0.01;

// Beyond this many frames (millions of hours) the whole-number product could overflow.
constexpr long long max_exact_frames = 1'000'000'000'000LL;

// frames * 1000 * denominator / numerator, rounded half away from zero, in whole numbers so
// that no rounding of the rate's binary fraction moves a cue by a millisecond.
long long scaled_round(long long frames, long long numerator, long long denominator)
{
    if (frames > max_exact_frames || frames < -max_exact_frames) {
        return std::llround(static_cast<double>(frames) * 1000.0 *
                            static_cast<double>(denominator) / static_cast<double>(numerator));
    }
    const long long scaled = frames * 1000 * denominator;
    long long result = scaled / numerator;
    const long long remainder = scaled % numerator;
    if (remainder * 2 >= numerator) {
        result += 1;
    } else if (remainder * 2 <= -numerator) {
        result -= 1;
    }
    return result;
}

} // namespace

std::string srt_name(std::string_view base_name)
{
    return std::string(base_name) + std::string(srt_suffix);
}

long long frames_to_milliseconds(long long frames, double frame_rate)
{
    if (!(frame_rate > 0) || !std::isfinite(frame_rate)) {
        frame_rate = 25.0;
    }
    const double nominal = std::round(frame_rate);
    if (nominal >= 1 && std::fabs(frame_rate - nominal) < 1e-9) {
        return scaled_round(frames, static_cast<long long>(nominal), 1);
    }
    const double ntsc_nominal = std::round(frame_rate * 1001.0 / 1000.0);
    if (ntsc_nominal >= 1 &&
        std::fabs(frame_rate - ntsc_nominal * 1000.0 / 1001.0) < ntsc_tolerance) {
        return scaled_round(frames, static_cast<long long>(ntsc_nominal) * 1000, 1001);
    }
    // Any other rate (12.5, 47.95...) as given.
    return std::llround(static_cast<double>(frames) * 1000.0 / frame_rate);
}

std::string srt_time(long long milliseconds)
{
    if (milliseconds < 0) {
        milliseconds = 0;
    }
    const long long ms = milliseconds % 1000;
    const long long total_seconds = milliseconds / 1000;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld,%03lld", total_seconds / 3600,
                  total_seconds / 60 % 60, total_seconds % 60, ms);
    return buffer;
}

std::string srt_text(const std::vector<SrtCue>& cues)
{
    std::string out;
    for (std::size_t i = 0; i < cues.size(); ++i) {
        const SrtCue& cue = cues[i];
        out.append(std::to_string(i + 1)).push_back('\n');
        out.append(srt_time(cue.start_ms)).append(time_separator).append(srt_time(cue.end_ms));
        out.push_back('\n');
        const std::size_t text_at = out.size();
        out.append(cue.text);
        for (std::size_t c = text_at; c < out.size(); ++c) {
            if (out[c] == '\r' || out[c] == '\n') {
                out[c] = ' ';
            }
        }
        out.append("\n\n");
    }
    return out;
}

void generate_srt_file(const std::filesystem::path& output_path, const std::vector<SrtCue>& cues)
{
    write_file_atomically(output_path, srt_text(cues));
}

} // namespace platewise::exporting
