// The SubCap file this program writes; edit/subcap_reader.cpp reads the same layout back.
#include "export/subcap.h"

#include "core/atomic_file.h"

namespace platewise::exporting {

std::string cue_text(std::string_view shot_name,
                     bool add_handle_suffix,
                     const OrderedMapIndex& handle_data)
{
    std::string text(shot_name);
    if (add_handle_suffix && !text.empty()) {
        if (const std::string* handle = handle_data.find(shot_name)) {
            text += handle_suffix(*handle);
        }
    }
    return text;
}

std::string handle_suffix(std::string_view handle)
{
    std::string suffix = " (handles: ";
    suffix += handle;
    suffix += ')';
    return suffix;
}

std::string subcap_text(const std::vector<Cue>& cues)
{
    std::string out;
    out += subcap_header_line;
    out += "\n\n";
    out += subcap_begin_line;
    out += '\n';
    for (const Cue& cue : cues) {
        out += cue.in_tc + " " + cue.out_tc + "\n";
        out += cue.text + "\n\n";
    }
    out += subcap_end_line;
    out += '\n';
    return out;
}

std::string subcap_text(const std::vector<edit::Clip>& clips,
                        const std::vector<std::string>& shotnames,
                        bool add_handle_suffix,
                        const OrderedMap& handle_data)
{
    const OrderedMapIndex handles(handle_data);
    std::vector<Cue> cues;
    cues.reserve(clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const std::string_view name = i < shotnames.size() ? shotnames[i] : std::string_view();
        cues.push_back(
            {clips[i].in_tc, clips[i].out_tc, cue_text(name, add_handle_suffix, handles)});
    }
    return subcap_text(cues);
}

void generate_subcap_file(const std::filesystem::path& output_path, const std::vector<Cue>& cues)
{
    write_file_atomically(output_path, subcap_text(cues));
}

void generate_subcap_file(const std::filesystem::path& output_path,
                          const std::vector<edit::Clip>& clips,
                          const std::vector<std::string>& shotnames,
                          bool add_handle_suffix,
                          const OrderedMap& handle_data)
{
    write_file_atomically(output_path,
                          subcap_text(clips, shotnames, add_handle_suffix, handle_data));
}

} // namespace platewise::exporting
