/*
 * Checks the "timecode" subcommand through run, which puts "timecode" before the given arguments.
 * Conversions are traced to exact output, either as text or as a one-key JSON object. Failed
 * conversions must exit with exit_failure and an "An error occurred: " line, and malformed
 * arguments with exit_usage and the usage text; standard output stays empty in both cases.
 */
#include "cli/cli.h"
#include "tests/cli/cli_run.h"

#include <gtest/gtest.h>

namespace platewise::cli {
namespace {

CliRun run(std::vector<std::string> args)
{
    // args is taken by value, so the insertion leaves the caller's vector alone.
    args.insert(args.begin(), "timecode");
    return run_captured(args);
}

// Across 01:03:00 at 29.97 drop-frame, labels 00 and 01 do not exist. The two ends are therefore
// 58 frames apart, and the midpoint, 29 frames on, is 01:02:59:29.
TEST(TimecodeCommand, PrintsTheConversion)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string expected;
    };
    // 90000 frames at the default 25 fps is 3600 s, 01:00:00:00. 1800 at 29.97 counts 30 per
    // second; with drop-frame, labels 00 and 01 of minute 1 are skipped, giving 00:01:00:02. At
    // 25, drop-frame is ignored and 1800 frames is 72 s. For midpoints, 125 frames apart at 25
    // gives 62.5, shown as 62 (01:00:02:12), and the pair -3 and 0 gives -1.5, shown as -2
    // (-1:59:59:23).
    const Case cases[] = {
        {{"frames", "90000"}, "01:00:00:00\n"},
        {{"frames", "1800", "29.97"}, "00:01:00:00\n"},
        {{"frames", "1800", "29.97", "--drop-frame"}, "00:01:00:02\n"},
        {{"--drop-frame", "frames", "107892", "29.97"}, "01:00:00:00\n"},
        {{"frames", "1800", "25", "--drop-frame"}, "00:01:12:00\n"}, // no drop-frame at 25
        {{"frames", "1e3"}, "00:00:40:00\n"},
        {{"frames", "+24", "25.0"}, "00:00:00:24\n"},
        {{"frames", "none"}, "Unknown\n"},
        {{"frames", "100", "none"}, "00:00:04:00\n"}, // an absent rate counts as 25
        {{"frames", "1e999"}, "Unknown\n"},           // too large for a double: infinite
        {{"frames", "--", "-1"}, "-1:59:59:24\n"},
        {{"--json", "frames", "--", "-1", "25"}, "{\n  \"result\": \"-1:59:59:24\"\n}\n"},
        {{"frames", "86400", "23.976", "--json"}, "{\n  \"result\": \"01:00:00:00\"\n}\n"},
        {{"mid", "01:00:00:00", "01:00:05:00"}, "01:00:02:12\n"},
        {{"mid", "01:00:00:00", "01:00:05:00", "29.97"}, "01:00:02:15\n"},
        {{"mid", "--", "-1:59:59:22", "00:00:00:00"}, "-1:59:59:23\n"},
        {{"mid", "01:02:59:00", "01:03:01:00", "29.97"}, "01:03:00:00\n"},
        {{"mid", "01:02:59:00", "01:03:01:00", "29.97", "--drop-frame"}, "01:02:59:29\n"},
        {{"mid", "--drop-frame", "--json", "01:00:00:00", "01:00:05:00", "29.97"},
         "{\n  \"result\": \"01:00:02:15\"\n}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const CliRun outcome = run(c.args);
        EXPECT_EQ(outcome.status, exit_success) << outcome.err;
        EXPECT_EQ(outcome.out, c.expected);
        EXPECT_EQ(outcome.err, "");
    }
}

// Each argument list parses, but the conversion fails. Even with "--json" the failure is printed
// on standard error as text, and only the last line of standard error is checked.
TEST(TimecodeCommand, ConversionFailuresExitOne)
{
    const std::vector<std::string> cases[] = {
        {"mid", "Unknown", "01:00:05:00"},
        {"mid", "01:00:00:00", "01:00:05:00", "0"},
        {"mid", "01:00:00;00", "01:00:05:00", "--json"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[1]);
        const CliRun outcome = run(args);
        EXPECT_EQ(outcome.status, exit_failure);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(last_line(outcome.err).rfind("An error occurred: ", 0), 0u) << outcome.err;
    }
}

// "-1" counts as an option unless "--" precedes it. "none" is a rate only for frames. "1.", ".5",
// "0x10", "1e" and " 12" are refused, while "1e3" and "+24" are accepted by the conversion test.
TEST(TimecodeCommand, WrongArgumentsExitTwo)
{
    const std::vector<std::string> cases[] = {
        {},
        {"seconds", "12"},
        {"frames"},
        {"frames", "1", "25", "3"},
        {"frames", "abc"},
        {"frames", "1."},
        {"frames", ".5"},
        {"frames", "0x10"},
        {"frames", "1e"},
        {"frames", " 12"},
        {"frames", "-1"}, // an option until it follows "--"
        {"frames", "12", "--fps"},
        {"frames", "12", "--drop"},
        {"frames", "12", "--", "--drop-frame"}, // after "--" it is an operand
        {"mid", "01:00:00:00"},
        {"mid", "01:00:00:00", "01:00:05:00", "none"}, // "none" is for frames only
        {"mid", "a", "b", "25", "26"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.empty() ? "(nothing)" : args.back());
        const CliRun outcome = run(args);
        EXPECT_EQ(outcome.status, exit_usage);
        EXPECT_NE(outcome.err.find("usage: platewise-cli"), std::string::npos);
        EXPECT_EQ(outcome.out, "");
    }
}

} // namespace
} // namespace platewise::cli
