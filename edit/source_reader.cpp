#include "edit/source_reader.h"

#include "core/text.h"
#include "edit/aaf/aaf_reader.h"
#include "edit/edl_reader.h"
#include "edit/subcap_reader.h"

namespace platewise::edit {

namespace {

SourceRead read_edl(const std::filesystem::path& source_file, SourceRanges ranges)
{
    SourceRead result;
    result.reader = SourceKind::edl;
    result.events = edit::extract_edl_clips(source_file, ranges);
    // A file without events fails above, and every clip carries the one rate of the file.
    result.frame_rate = result.events.clips.front().frame_rate;
    return result;
}

SourceRead read_aaf(const std::filesystem::path& source_file, SourceRanges ranges)
{
    edit::AafReadResult aaf = edit::read_aaf_events(source_file, ranges);
    SourceRead result;
    result.reader = SourceKind::aaf;
    result.events = std::move(aaf.events);
    // None for a file without a top-level composition: no rate is detected then.
    result.frame_rate = aaf.frame_rate;
    result.positions = std::move(aaf.positions);
    return result;
}

SourceRead read_subcap(const std::filesystem::path& source_file)
{
    SubcapSource subcap = read_subcap_file(source_file);
    SourceRead result;
    result.reader = SourceKind::subcap;
    result.events.clips = std::move(subcap.clips);
    result.events.drop_frame = false;
    result.encoding = std::move(subcap.encoding);
    return result;
}

} // namespace

const char* to_string(SourceKind kind)
{
    switch (kind) {
    case SourceKind::edl:
        return "edl";
    case SourceKind::aaf:
        return "aaf";
    case SourceKind::subcap:
        return "subcap";
    }
    return "subcap";
}

std::string source_extension(const std::filesystem::path& source_file)
{
    return text::to_lower(source_file.filename().extension().string());
}

std::string source_base_name(const std::filesystem::path& source_file)
{
    return source_file.filename().stem().string();
}

SourceRead read_source_events(const std::filesystem::path& source_file, SourceRanges ranges)
{
    const std::string extension = source_extension(source_file);
    if (extension == ".txt") {
        return read_subcap(source_file);
    }
    if (extension == ".edl") {
        return read_edl(source_file, ranges);
    }
    if (extension == ".aaf") {
        return read_aaf(source_file, ranges);
    }
    // Unknown or no extension: each reader in turn; any failure of the first two only means
    // "not this kind of file".
    try {
        return read_edl(source_file, ranges);
    } catch (const std::exception&) {
    }
    try {
        return read_aaf(source_file, ranges);
    } catch (const std::exception&) {
    }
    return read_subcap(source_file);
}

} // namespace platewise::edit
