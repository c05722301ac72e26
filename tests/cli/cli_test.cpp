/*
 * Checks that missing or unknown commands exit with exit_usage and print usage only on standard
 * error, and that one_line and error_occurred flatten every CR, LF or CRLF into a single space.
 */
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <sstream>

namespace platewise::cli {
namespace {

TEST(Cli, WrongArgumentsExitTwoWithUsage)
{
    const std::vector<std::vector<std::string>> cases = {{}, {"frobnicate"}};
    for (const auto& args : cases) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(run_cli(args, out, err), exit_usage);
        EXPECT_NE(err.str().find("usage: platewise-cli"), std::string::npos);
        EXPECT_TRUE(out.str().empty());
    }
}

TEST(Cli, OneLineReplacesEveryLineBreak)
{
    EXPECT_EQ(one_line("An error occurred:\nbad"), "An error occurred: bad");
    EXPECT_EQ(one_line("a\r\nb\rc"), "a b c");
    EXPECT_EQ(error_occurred("line 1\nline 2"), "An error occurred: line 1 line 2");
}

} // namespace
} // namespace platewise::cli
