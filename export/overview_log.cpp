// The overview log:
//
//   @ Generated on 05-03-2024 at 07:08:09 with Platewise
//
//   The following marker colors were assigned to the handle groups:
//   Green: 8+8
//
// One line per handle group, "{colour}: {handle}", in the groups' order.
#include "export/overview_log.h"

#include "core/atomic_file.h"
#include "core/error.h"

#include <cstdio>
#include <ctime>

namespace platewise::exporting {

namespace {

constexpr std::string_view log_generated_start = "@ Generated on ";
constexpr std::string_view log_generated_middle = " at ";
constexpr std::string_view log_generated_end = " with Platewise";
constexpr std::string_view log_heading =
    "The following marker colors were assigned to the handle groups:";

// Pads to at least two digits with leading zeros, so 7 gives "07"; a wider value such as 123 is
// written in full, because the buffer holds any int's text.
std::string two_digits(int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

} // namespace

LocalDateTime current_local_date_time()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own tm rather than a shared static one, and its null return,
    // meaning the time could not be converted, becomes an Error.
    if (::localtime_r(&now, &local) == nullptr) {
        throw Error("Cannot read the local date and time");
    }
    // tm counts years from 1900 and months from 0, so both are shifted; tm_mon 0 becomes month 1.
    return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                         local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string handle_log_name(std::string_view base_name)
{
    return std::string(base_name) + std::string(handle_log_suffix);
}

std::string handle_groups_log_content(const OrderedMap& filtered_handle_groups,
                                      const LocalDateTime& generated_at)
{
    std::string out;
    out.append(log_generated_start);
    // The date is written day, month, then four-digit year, joined by dashes, and the time is
    // written hours, minutes, then seconds, joined by colons.
    out.append(two_digits(generated_at.day)).push_back('-');
    out.append(two_digits(generated_at.month)).push_back('-');
    char year[16];
    std::snprintf(year, sizeof year, "%04d", generated_at.year);
    out.append(year);
    out.append(log_generated_middle);
    out.append(two_digits(generated_at.hour)).push_back(':');
    out.append(two_digits(generated_at.minute)).push_back(':');
    out.append(two_digits(generated_at.second));
    out.append(log_generated_end).push_back('\n');
    out.push_back('\n');
    out.append(log_heading).push_back('\n');
    // Each pair holds the handle first and the colour second, but the line puts the colour first;
    // for example, handle 8+8 with colour Green gives "Green: 8+8".
    for (const auto& [handle, colour] : filtered_handle_groups) {
        out.append(colour).append(": ").append(handle).push_back('\n');
    }
    return out;
}

void generate_handle_groups_log(const std::filesystem::path& output_dir,
                                std::string_view base_name,
                                const OrderedMap& filtered_handle_groups,
                                const LocalDateTime& generated_at,
                                std::string_view appendix)
{
    // The appendix follows the last group line with no separator added here, so any line break
    // between them has to come from the appendix text itself.
    write_file_atomically(output_dir / handle_log_name(base_name),
                          handle_groups_log_content(filtered_handle_groups, generated_at) +
                              std::string(appendix));
}

void generate_handle_groups_log(const std::filesystem::path& output_dir,
                                std::string_view base_name,
                                const OrderedMap& filtered_handle_groups)
{
    // The clock is read once here, so the header shows the time of this call.
    generate_handle_groups_log(output_dir, base_name, filtered_handle_groups,
                               current_local_date_time());
}

} // namespace platewise::exporting
