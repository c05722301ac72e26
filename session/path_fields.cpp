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

TypedPath typed_path(const std::string& text, const std::string& chosen)
{
    const std::string trimmed = text::trim(text);
    if (trimmed.empty() || trimmed == chosen) {
        return {};
    }
    const std::filesystem::path path(trimmed);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) {
        return {std::nullopt, path_folder_note};
    }
    if (!std::filesystem::exists(status)) {
        std::string note = path_missing_note;
        if (!chosen.empty()) {
            note += " Still in use: " + std::filesystem::path(chosen).filename().string() + ".";
        }
        return {std::nullopt, std::move(note)};
    }
    return {path, {}};
}

} // namespace platewise::session
