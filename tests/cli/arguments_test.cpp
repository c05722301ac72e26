#include "cli/arguments.h"

#include "cli/cli.h"

#include <gtest/gtest.h>

#include <optional>

namespace platewise::cli {
namespace {

// What one reading produced: the options seen (name=value, in order) and the operands, or the
// reason of the wrong argument.
struct Reading
{
    std::vector<std::string> applied;
    std::vector<std::string> operands;
    std::optional<std::string> error;
};

// A small syntax with every kind of rule: a flag, a value option whose value may be refused,
// a required option, one or two operands and "--".
Reading read(const std::vector<std::string>& args, bool double_dash = true)
{
    Reading reading;
    CommandSyntax syntax;
    syntax.options = {
        flag_option("--json", [&] { reading.applied.push_back("--json"); }),
        value_option("--rate",
                     [&](const std::string& value) {
                         if (value == "bad") {
                             throw UsageError("refused " + value);
                         }
                         reading.applied.push_back("--rate=" + value);
                     }),
        required_option(
            "--in", [&](const std::string& value) { reading.applied.push_back("--in=" + value); }),
    };
    syntax.double_dash_ends_options = double_dash;
    syntax.min_operands = 1;
    syntax.max_operands = 2;
    syntax.unknown_option = [](const std::string& word) { return "unknown " + word; };
    syntax.extra_operand = [](const std::string& word) { return "extra " + word; };
    syntax.missing_operand = "no operand";
    syntax.missing_required = "no --in";
    try {
        reading.operands = read_arguments(args, syntax);
    } catch (const UsageError& e) {
        reading.error = e.what();
    }
    return reading;
}

TEST(Arguments, ReadsOptionsAndOperandsInAnyOrder)
{
    const Reading reading = read({"a", "--rate", "-5", "--json", "--in", "x", "-", "--rate", "7"});
    EXPECT_FALSE(reading.error) << *reading.error;
    // A value is the next word whatever it looks like; "-" alone is an operand; a repeated
    // option is applied again.
    EXPECT_EQ(reading.applied,
              (std::vector<std::string>{"--rate=-5", "--json", "--in=x", "--rate=7"}));
    EXPECT_EQ(reading.operands, (std::vector<std::string>{"a", "-"}));
}

TEST(Arguments, DoubleDashEndsOptionsWhereTheSyntaxSaysSo)
{
    const Reading operands = read({"--in", "x", "--", "-5", "--json"});
    EXPECT_FALSE(operands.error) << *operands.error;
    EXPECT_EQ(operands.operands, (std::vector<std::string>{"-5", "--json"}));
    EXPECT_EQ(operands.applied, (std::vector<std::string>{"--in=x"}));

    EXPECT_EQ(read({"--in", "x", "--", "a"}, false).error, "unknown --");
}

TEST(Arguments, FirstWrongWordWinsThenMissingOperandThenMissingOption)
{
    const struct
    {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--bogus", "--rate"}, "unknown --bogus"},
        {{"--rate"}, "--rate needs a value"},
        {{"--rate", "bad", "--bogus"}, "refused bad"},
        {{"a", "b", "c", "--bogus"}, "extra c"},
        {{"a", "--rate=25", "--in", "x"}, "unknown --rate=25"},
        {{"-5", "--in", "x"}, "unknown -5"},
        {{}, "no operand"},
        {{"--json"}, "no operand"},
        {{"a"}, "no --in"},
        {{"a", "--", "--in"}, "no --in"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read(c.args).error, c.error) << testing::PrintToString(c.args);
    }
}

} // namespace
} // namespace platewise::cli
