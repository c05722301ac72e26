// export/srt.h: SubRip captions ("{base_name}.srt"), the caption file Premiere imports and that
// Resolve puts on a subtitle track without scripting. Each cue: its number from 1, a line
// "HH:MM:SS,mmm --> HH:MM:SS,mmm", its text, an empty line.
//
// The writer takes cues already timed in milliseconds from the timeline start and numbers them
// in the order given; frames_to_milliseconds turns a frame count into those times.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::exporting {

inline constexpr std::string_view srt_suffix = ".srt";

// One cue as the file holds it, times counted from the timeline start.
struct SrtCue
{
    long long start_ms = 0;
    long long end_ms = 0;
    std::string text; // one line: line breaks are replaced by the writer

    bool operator==(const SrtCue&) const = default;
};

// "{base_name}.srt".
std::string srt_name(std::string_view base_name);

// The time `frames` frames after the timeline start at the exact rate: the NTSC rates
// (23.976, 29.97, 47.952, 59.94, 119.88) run at n * 1000/1001 frames a second, not at their
// rounded labels, so an hour of 23.976 frames lasts 3603.6 seconds of clock time. Rounded to
// the nearest millisecond, halves away from zero. A rate that is not positive counts as 25.
long long frames_to_milliseconds(long long frames, double frame_rate);

// "HH:MM:SS,mmm" (hours grow past two digits when needed). A negative time is written as
// 00:00:00,000: SubRip has no negative times.
std::string srt_time(long long milliseconds);

// The whole file: the cues numbered from 1 in the given order, each followed by an empty line;
// a line feed after every line, no byte-order mark. A carriage return or line feed inside a
// cue text becomes one space, since an empty line would end the cue early.
std::string srt_text(const std::vector<SrtCue>& cues);

// Writes srt_text to output_path whole (temporary file, then rename). Throws platewise::Error
// naming the file when it cannot be written; an existing file is then left as it was.
void generate_srt_file(const std::filesystem::path& output_path, const std::vector<SrtCue>& cues);

} // namespace platewise::exporting
