// export/overview_log.h: the overview log written beside the colour-grouped marker EDL
// ("{base_name}_ResolveMarkers+.log"), saying which marker colour stands for which handle
// length. Handle maps are vectors of pairs because their order is the order of the log's lines.
#pragma once
#include "core/ordered_map.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace platewise::exporting {

inline constexpr std::string_view handle_log_suffix = "_ResolveMarkers+.log";

// The local date and time written into the log's first line.
struct LocalDateTime
{
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31
    int hour = 0;  // 0..23
    int minute = 0;
    int second = 0;
};

// The machine's local date and time now. Throws platewise::Error when the clock cannot be read.
LocalDateTime current_local_date_time();

// "{base_name}_ResolveMarkers+.log".
std::string handle_log_name(std::string_view base_name);

// The overview log: a dated header and one "{colour}: {handle}" line per group, in map order.
std::string handle_groups_log_content(const OrderedMap& filtered_handle_groups,
                                      const LocalDateTime& generated_at);

// Writes "{base_name}_ResolveMarkers+.log" in output_dir whole, replacing any file there,
// ending with `appendix` (another output's section; empty: the log alone). The overload
// without a time reads the local clock once. Throws platewise::Error naming the file when it
// cannot be written; an existing file is then left as it was.
void generate_handle_groups_log(const std::filesystem::path& output_dir,
                                std::string_view base_name,
                                const OrderedMap& filtered_handle_groups,
                                const LocalDateTime& generated_at,
                                std::string_view appendix = {});
void generate_handle_groups_log(const std::filesystem::path& output_dir,
                                std::string_view base_name,
                                const OrderedMap& filtered_handle_groups);

} // namespace platewise::exporting
