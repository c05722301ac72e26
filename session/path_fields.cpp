/*
 * Supplies the file filters for the source, tracking and marker choosers, and decides what a
 * confirmed path-field text names. Each filter function builds a fresh list on every call.
 * typed_path trims the text, asks the file system once for its status, and returns either a path
 * or a note, never both.
 */
#include "session/path_fields.h"

#include "core/text.h"

#include <system_error>

namespace platewise::session {

namespace {

constexpr const char* path_missing_note = "There is no file at this path.";
constexpr const char* path_folder_note = "This is a folder: type the path of a file.";

} // namespace

std::vector<FileFilter> source_file_filters()
{
    // The first entry joins the patterns of the three entries after it, so one filter lists every
    // supported kind at once.
    return {{"All supported files", "*.edl *.aaf *.txt"},
            {"EDL files", "*.edl"},
            {"AAF files", "*.aaf"},
            {"SubCap files", "*.txt"},
            {"All files", "*.*"}};
}

std::vector<FileFilter> tracking_file_filters()
{
    return {{"Tracking lists", "*.xlsx *.xls *.csv *.tsv"}};
}

std::vector<FileFilter> marker_file_filters()
{
    return {{"Marker files", "*.txt *.xml *.edl *.csv"},
            {"Marker lists", "*.txt"},
            {"Marker XML", "*.xml"},
            {"Marker EDLs", "*.edl"},
            {"Marker tables", "*.csv"},
            {"All files", "*.*"}};
}

TypedPath typed_path(const std::string& text, const std::string& chosen)
{
    const std::string trimmed = text::trim(text);
    // An empty text, or the path already in use, gives an empty result with no note, so confirming
    // an unchanged field changes nothing.
    if (trimmed.empty() || trimmed == chosen) {
        return {};
    }
    const std::filesystem::path path(trimmed);
    std::error_code error;
    // This overload reports failure through `error` instead of throwing. The status it returns
    // then counts as neither a folder nor existing, so the text gets the missing-file note.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    const bool folder = std::filesystem::is_directory(status);
    // Anything that exists and is not a folder counts as a file here.
    if (!folder && std::filesystem::exists(status)) {
        return {path, {}};
    }
    // Either way the file in use stays in use: the note says which.
    std::string note = folder ? path_folder_note : path_missing_note;
    if (!chosen.empty()) {
        // Example: with chosen "/cuts/reel1.edl", the note gains " Still in use: reel1.edl."
        note += " Still in use: " + std::filesystem::path(chosen).filename().string() + ".";
    }
    return {std::nullopt, std::move(note)};
}

} // namespace platewise::session
