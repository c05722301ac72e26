// The SubCap file this program writes; edit/subcap_reader.cpp reads the same layout back.
#include "export/subcap.h"

#include "core/atomic_file.h"

namespace platewise::exporting {

std::string subcap_text(const std::vector<edit::Clip>& clips,
                        const std::vector<std::string>& shotnames,
                        bool add_handle_suffix,
                        const OrderedMap& handle_data)
{
    std::string out;
    out += subcap_header_line;
    out += "\n\n";
    out += subcap_begin_line;
    out += '\n';
    for (std::size_t i = 0; i < clips.size(); ++i) {
        std::string cue_text = i < shotnames.size() ? shotnames[i] : std::string();
        if (add_handle_suffix && !cue_text.empty()) {
            for (const auto& [shot, handle] : handle_data) {
                if (shot == cue_text) {
                    cue_text += " (handles: " + handle + ")";
                    break;
                }
            }
        }
        out += clips[i].in_tc + " " + clips[i].out_tc + "\n";
        out += cue_text + "\n\n";
    }
    out += subcap_end_line;
    out += '\n';
    return out;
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
