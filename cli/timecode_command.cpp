#include "cli/cli.h"

namespace platewise::cli {

// TODO(cli): the timecode command arrives with the subsystem it shows; until then it is refused.
int run_timecode(const std::vector<std::string>&, std::ostream&, std::ostream& err)
{
    print_failure(err, "The timecode command is not available yet");
    return exit_failure;
}

} // namespace platewise::cli
