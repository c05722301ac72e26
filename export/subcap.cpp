// The SubCap file this program writes; edit/subcap_reader.cpp reads the same layout back.
#include "export/subcap.h"

#include "core/atomic_file.h"

namespace platewise::exporting {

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

void generate_subcap_file(const std::filesystem::path& output_path, const std::vector<Cue>& cues)
{
    write_file_atomically(output_path, subcap_text(cues));
}

} // namespace platewise::exporting
