// tracking/list_length.h: the length a tracking list gives each shot, from a column such as
// "Frames", "Cut Length" or "Duration". The pairing compares it with the edit's own event
// lengths, which confirms or refutes every pairing. A duration written as a timecode
// (00:00:02:03) can only be counted at the pairing's rate, so it is kept as written here.
#pragma once
#include "tracking/workbook_names.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::tracking {

inline constexpr long long most_list_frames = 1'000'000;

struct ListLength
{
    long long frames = 0; // a frame count, 1 to most_list_frames; 0 for a duration
    std::string duration; // "HH:MM:SS:FF", two digits a field; empty for a frame count

    bool operator==(const ListLength&) const = default;
};

// True when the heading, trimmed and lower-cased, is one of "frames", "frame count",
// "frame length", "cut length", "cut duration", "cut frames", "duration", "length", "dur" or
// "shot length", with any amount of white space between its words.
bool is_length_heading(std::string_view heading);

// The first column whose name is a length heading; none without one.
std::optional<std::size_t> find_length_column(const std::vector<std::string>& columns);

// A cell's length: a whole number from 1 to most_list_frames (a number, or ASCII digits
// optionally followed by "f", "fr" or "frames"), or a duration "HH:MM:SS:FF" (fields of one or
// two digits, minutes and seconds below 60, ";" also taken before the frames as drop-frame
// lists write it). None for anything else. Never throws.
std::optional<ListLength> list_length(const CellValue& value);

} // namespace platewise::tracking
