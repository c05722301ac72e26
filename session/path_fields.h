// session/path_fields.h: the main window's two path fields and the choosers behind them: the
// choosers' file filters, and what a path typed into a field counts as. A typed path is taken
// only when it names a file; otherwise the line under the field says why, and the file in use
// stays in use.
#pragma once
#include "core/prompts.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platewise::session {

inline constexpr const char* source_chooser_title = "Select Source File";
inline constexpr const char* tracking_chooser_title = "Select Tracking List File";
inline constexpr const char* marker_chooser_title = "Select Marker File";
inline constexpr const char* earlier_marker_chooser_title = "Select the Earlier Cut's Marker File";

std::vector<FileFilter> source_file_filters();
std::vector<FileFilter> tracking_file_filters();
// Marker files are told apart by their content, so the filters only narrow the listing.
std::vector<FileFilter> marker_file_filters();

// The note and the path of a confirmed field text.
struct TypedPath
{
    std::optional<std::filesystem::path> path; // a file other than the chosen one
    std::string note;                          // why not, when the text names none; else empty
};

// What a confirmed field text names, with `chosen` the path in use: none for an empty text or
// the chosen path itself (no note), a folder or a missing file (the note says which, and names
// the file that stays in use when there is one). Never throws.
TypedPath typed_path(const std::string& text, const std::string& chosen);

} // namespace platewise::session
