// export/pulls.h: the pull list a lab or a VFX vendor receives: which frames of which clip make
// each plate, with its handles and its VFX frame numbers, written as an Avid Log Exchange file
// ("{base}_pulls.ale"), a pull EDL ("{base}_pulls.edl") and a pull sheet ("{base}_pulls.csv").
//
// The writers take pulls already computed and worded (the pairing decides them); they know
// nothing of events or handle texts. Every timecode is written as the record holds it: a
// drop-frame pull's labels already carry ";" before their frames.
#pragma once
#include "core/error.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::exporting {

// One plate to pull: a stretch of one clip widened by the shot's handles.
struct Pull
{
    std::string shot;
    std::string plate;    // the plate name, "{shot}_PL01_v001" by default
    int plate_number = 1; // PL01, PL02, ... for a shot on several clips, in cut order
    int version = 1;
    std::optional<std::string> reel;        // the tape or reel name of the source media
    std::optional<std::string> clip;        // the clip name
    std::optional<std::string> source_file; // an EDL event's "* SOURCE FILE:" text
    // The widened range as labels at the source's rate, out exclusive; none (with a note) for a
    // shot whose events give no source range, or a range the rate's labels cannot hold.
    std::optional<std::string> source_in;
    std::optional<std::string> source_out;
    long long head = 0;
    long long tail = 0;
    long long first_frame = 1001;
    long long cut_in = 1001;
    long long cut_out = 1001;
    long long last_frame = 1001;
    std::optional<std::string> reason; // re-pulls only: "head short 14", "other clip", "new"
    std::vector<std::string> notes;
    double frame_rate = 25.0; // the source's, which its labels count at
    bool drop_frame = false;  // the labels are drop-frame ones

    bool operator==(const Pull&) const = default;
};

inline constexpr std::string_view pulls_ale_suffix = "_pulls.ale";
inline constexpr std::string_view pulls_edl_suffix = "_pulls.edl";
inline constexpr std::string_view pulls_csv_suffix = "_pulls.csv";

// The longest name the ALE's Name column takes; a longer one is left out, never cut.
inline constexpr std::size_t ale_name_limit = 32;

// The Heading values a preference may change.
struct AleHeading
{
    std::string video_format = "1080";
    std::string audio_format = "48khz";
};

// One file to write: its name in the output folder and its whole content.
struct PullFile
{
    std::string name;
    std::string content;

    bool operator==(const PullFile&) const = default;
};

// What the files could not hold, one sentence per reason, naming the plates: "Left out of the
// ALE (name over 32 characters): ...". Empty when every pull is written.
std::vector<std::string> pulls_left_out(const std::vector<Pull>& pulls);

// "23.976", "24", "25", "29.97", "30", "50", "59.94", "60": the ALE's FPS value for a rate.
std::string ale_fps(double frame_rate);

// The ALE files for these pulls: one, "{base}_pulls.ale", when every written pull runs at one
// rate; else one per rate, "{base}_pulls_{FPS}.ale", in the order the rates first come. Pulls
// without a source range and names over ale_name_limit are left out (pulls_left_out says so).
// No file when no pull can be written.
std::vector<PullFile> pulls_ale_files(std::string_view base_name,
                                      const std::vector<Pull>& pulls,
                                      const AleHeading& heading = {});

// The pull EDL: a title and FCM line (the first written pull's), then one event per pull with a
// source range, the reel field holding the whole reel name, records laid end to end from
// 01:00:00:00, and comment lines naming the clip, the source file and (in a LOC at the cut in)
// the shot.
std::string pulls_edl_text(std::string_view title, const std::vector<Pull>& pulls);

// The pull sheet: a header row and one row per pull with every field of the command line's
// JSON, notes joined by "; ". UTF-8 with a byte-order mark, RFC 4180 quoting, CR LF.
std::string pulls_csv_text(const std::vector<Pull>& pulls);

// The columns of the pull sheet, in order.
inline constexpr const char* pull_columns[] = {
    "shot", "plate",       "version", "reel",    "clip",       "source_in", "source_out", "head",
    "tail", "first_frame", "cut_in",  "cut_out", "last_frame", "reason",    "notes"};

} // namespace platewise::exporting
