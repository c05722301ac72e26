// tests/cli/cli_run.h: one platewise-cli run with its standard output, standard error and exit
// status captured, as the command tests check them.
#pragma once
#include "cli/cli.h"

#include <sstream>
#include <string>
#include <vector>

namespace platewise::cli {

// The text's last line without its line break (a failure's message is the last line on
// standard error).
inline std::string last_line(const std::string& text)
{
    std::string trimmed = text;
    if (!trimmed.empty() && trimmed.back() == '\n') {
        trimmed.pop_back();
    }
    const std::size_t newline = trimmed.rfind('\n');
    return newline == std::string::npos ? trimmed : trimmed.substr(newline + 1);
}

struct CliRun
{
    int status;
    std::string out;
    std::string err;

    std::string last_err_line() const { return last_line(err); }
};

// Runs one command line (without the program name).
inline CliRun run_captured(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = run_cli(args, out, err);
    return {status, out.str(), err.str()};
}

} // namespace platewise::cli
