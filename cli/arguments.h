// cli/arguments.h: the one argument reader every platewise-cli command uses. A command
// declares its syntax as a table (its options, whether each takes a value and what to do
// with it, how many operands it accepts, and its wording for each kind of wrong argument);
// read_arguments() applies the rules all commands share, so that which error wins for mixed
// bad input is the same everywhere:
//   1. The words are read from left to right and the first wrong word wins: an unknown
//      option, an option without its value, a value its option refuses, an operand too many.
//   2. An option's value is the next word, whatever it looks like ("--prefix -x" is fine).
//      "--name=value" is not a form of its own: it is an unknown option.
//   3. A word of more than one character that begins with "-" is an option; "-" alone is an
//      operand. Where the syntax allows it, "--" ends the options and every later word is an
//      operand.
//   4. After the last word: too few operands, then a required option that was not given.
// Everything a command checks beyond this (how its operands combine, whether a folder exists)
// follows, in the command's own order.
#pragma once
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace platewise::cli {

struct OptionSpec
{
    std::string name; // with its dashes: "--rate"
    bool takes_value = false;
    bool required = false;
    // Called with the value (empty for a flag) each time the option appears; throws
    // UsageError for a value the option refuses. A later appearance overrides an earlier one
    // unless the callback says otherwise.
    std::function<void(const std::string&)> apply;
};

// A flag: no value.
OptionSpec flag_option(std::string name, std::function<void()> apply);
// An option that takes the next word as its value.
OptionSpec value_option(std::string name, std::function<void(const std::string&)> apply);
// The same, and the command cannot run without it.
OptionSpec required_option(std::string name, std::function<void(const std::string&)> apply);

struct CommandSyntax
{
    std::vector<OptionSpec> options;
    bool double_dash_ends_options = false;
    std::size_t min_operands = 0;
    std::size_t max_operands = std::numeric_limits<std::size_t>::max();
    // The reasons printed before the usage text; each gets the offending word.
    std::function<std::string(const std::string& word)> unknown_option;
    std::function<std::string(const std::string& word)> extra_operand;
    std::string missing_operand;  // fewer than min_operands
    std::string missing_required; // a required option absent
};

// Reads `args` (the words after the command's name) by `syntax`, calling each option's
// callback, and returns the operands in order. Throws UsageError for wrong arguments.
std::vector<std::string> read_arguments(const std::vector<std::string>& args,
                                        const CommandSyntax& syntax);

} // namespace platewise::cli
