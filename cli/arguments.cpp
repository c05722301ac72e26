/*
 * Builds option table entries and reads a command's words against a CommandSyntax. The reader
 * walks the words once. It hands each option's value to that option's callback, collects operands
 * in order and records which options appeared. After the last word, it checks first for too few
 * operands and then for missing required options.
 */
#include "cli/arguments.h"

#include "cli/cli.h"

#include <algorithm>

namespace platewise::cli {

// Wraps the no-argument callback in one that ignores its string, so the reader can call every
// option's apply the same way. Like value_option below, it fills name, takes_value, required and
// apply in that field order.
OptionSpec flag_option(std::string name, std::function<void()> apply)
{
    return {std::move(name), false, false,
            [apply = std::move(apply)](const std::string&) { apply(); }};
}

OptionSpec value_option(std::string name, std::function<void(const std::string&)> apply)
{
    return {std::move(name), true, false, std::move(apply)};
}

OptionSpec required_option(std::string name, std::function<void(const std::string&)> apply)
{
    return {std::move(name), true, true, std::move(apply)};
}

std::vector<std::string> read_arguments(const std::vector<std::string>& args,
                                        const CommandSyntax& syntax)
{
    std::vector<std::string> operands;
    // seen runs in parallel with syntax.options and is indexed by each option's position, used
    // later for the required-option check.
    std::vector<bool> seen(syntax.options.size(), false);
    bool operands_only = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // "--" ends options only when the syntax allows it and only the first time; any later "--"
        // is read as an operand.
        if (!operands_only && syntax.double_dash_ends_options && word == "--") {
            operands_only = true;
            continue;
        }
        // The length test keeps a lone "-" as an operand. Once operands_only is set, even words
        // that start with a dash are operands.
        if (!operands_only && word.size() > 1 && word.front() == '-') {
            const auto found =
                std::find_if(syntax.options.begin(), syntax.options.end(),
                             [&](const OptionSpec& option) { return option.name == word; });
            if (found == syntax.options.end()) {
                throw UsageError(syntax.unknown_option(word));
            }
            // find_if takes the first entry with a matching name, so if two options share a name,
            // only the earlier one is ever applied or marked as seen.
            seen[static_cast<std::size_t>(found - syntax.options.begin())] = true;
            if (!found->takes_value) {
                found->apply(std::string());
                continue;
            }
            // An option that needs a value but comes last has nothing to read, so it is an error
            // even when everything else is correct.
            if (i + 1 >= args.size()) {
                throw UsageError(word + " needs a value");
            }
            // ++i consumes the value word, so it is never looked at as an option or operand, even
            // when it begins with "-".
            found->apply(args[++i]);
            continue;
        }
        // With max_operands set to 0, the very first operand throws extra_operand for that word.
        if (operands.size() >= syntax.max_operands) {
            throw UsageError(syntax.extra_operand(word));
        }
        operands.push_back(word);
    }
    // These checks come after the loop, so any wrong word reported during reading takes precedence
    // over a missing operand, and a missing operand takes precedence over a missing required
    // option.
    if (operands.size() < syntax.min_operands) {
        throw UsageError(syntax.missing_operand);
    }
    for (std::size_t o = 0; o < syntax.options.size(); ++o) {
        if (syntax.options[o].required && !seen[o]) {
            throw UsageError(syntax.missing_required);
        }
    }
    return operands;
}

} // namespace platewise::cli
