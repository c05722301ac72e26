// cli/cli.h: platewise-cli, the command-line companion. Every command goes through the same
// core code as the window. Exit status: 0 success, 1 failure, 2 wrong arguments.
#pragma once
#include "core/error.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::cli {

inline constexpr int exit_success = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;

// Thrown for wrong arguments; what() is a one-line reason printed before the usage text.
struct UsageError : Error
{
    using Error::Error;
};

// Runs one command line (args without the program name). Never throws.
int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The commands; each gets the words after its name. They throw UsageError for wrong arguments
// and return the exit status otherwise.
int run_table(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int run_events(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int run_timecode(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int run_analyse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int run_export(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int run_pair(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int run_changes(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int run_pulls(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The message as the last line on standard error: every line break becomes one space.
std::string one_line(std::string_view message);
void print_failure(std::ostream& err, std::string_view message);

// "An error occurred: {detail}", the one-line form of the window's error box.
std::string error_occurred(std::string_view detail);

} // namespace platewise::cli
