/*
 * Runs the "events" command, which reads an EDL or AAF cut and reports the reader used, the
 * drop-frame flag, the frame rate, the encoding and each clip's timecodes and rate, as JSON or as
 * text. run puts "events" in front of the words and captures the run with run_captured; the
 * fixture's write puts text files into a temporary directory and returns their paths. The tests
 * check the JSON values and key order, the text layout, the choice of reader by extension,
 * one-line failures with exit_failure, usage errors, the "--" separator and, over the shared
 * samples, every reading against the JSON recorded beside it.
 */
#include "cli/cli.h"
#include "tests/cli/cli_run.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace platewise::cli {
namespace {

// args is taken by value, so putting "events" in front never changes the caller's vector.
CliRun run(std::vector<std::string> args)
{
    args.insert(args.begin(), "events");
    return run_captured(args);
}

class EventsCommand : public ::testing::Test
{
protected:
    // Binary mode writes the text byte for byte, so CRLF line endings reach the reader unchanged.
    std::string write(const std::string& name, const std::string& text)
    {
        const auto path = dir_.path() / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    testing::TempDir dir_;
};

// CRLF line endings and DROP FRAME; the clips report the record columns, and 01:00:07:29 has a
// frame 29, which fits the 29.97 rate.
const std::string two_events = "TITLE: CUT\r\nFCM: DROP FRAME\r\n"
                               "001  AX  V  C  00:00:00:00 00:00:05:00 01:00:00:00 01:00:05:00\r\n"
                               "002  AX  V  C  00:00:00:00 00:00:05:00 01:00:05:00 01:00:07:29\r\n";

TEST_F(EventsCommand, JsonGivesTheReaderFlagRateAndClips)
{
    const CliRun outcome = run({write("cut.edl", two_events), "--json"});
    ASSERT_EQ(outcome.status, exit_success) << outcome.err;
    const auto doc = nlohmann::ordered_json::parse(outcome.out);
    // The drop-frame flag goes with 29.97 for the cut and for each clip, and an EDL with no
    // encoding gives null.
    const nlohmann::ordered_json expected = nlohmann::ordered_json::parse(R"({
        "reader": "edl", "drop_frame": true, "frame_rate": 29.97, "encoding": null,
        "clips": [{"in_tc": "01:00:00:00", "out_tc": "01:00:05:00", "frame_rate": 29.97},
                  {"in_tc": "01:00:05:00", "out_tc": "01:00:07:29", "frame_rate": 29.97}]})");
    EXPECT_EQ(doc, expected);
    // Keys in the documented order.
    std::vector<std::string> keys;
    // ordered_json iterates keys in the order they were written, so this list is the printed
    // order.
    for (const auto& item : doc.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"reader", "drop_frame", "frame_rate", "encoding",
                                              "clips"}));
}

TEST_F(EventsCommand, TextListsTheClips)
{
    const CliRun outcome = run({write("cut.edl", two_events)});
    ASSERT_EQ(outcome.status, exit_success) << outcome.err;
    // Labels are padded to one width, booleans print as yes/no, a null encoding as "none", and the
    // clip rows are numbered from 1 under an unnumbered header.
    EXPECT_EQ(outcome.out, "Reader:      edl\n"
                           "Drop frame:  yes\n"
                           "Frame rate:  29.97\n"
                           "Encoding:    none\n"
                           "2 clips\n"
                           "\n"
                           "   In           Out          Rate\n"
                           "1  01:00:00:00  01:00:05:00  29.97\n"
                           "2  01:00:05:00  01:00:07:29  29.97\n");
}

TEST_F(EventsCommand, ChoosesTheReaderByExtension)
{
    // Upper-case extensions count, and an unknown extension tries the EDL reader first.
    for (const char* name : {"CUT.EDL", "cut.list", "cut"}) {
        // All three names must reach the EDL reader: upper-case .EDL, an unknown extension and no
        // extension at all.
        SCOPED_TRACE(name);
        // --json comes before the path here, so option order is free.
        const CliRun outcome = run({"--json", write(name, two_events)});
        ASSERT_EQ(outcome.status, exit_success) << outcome.err;
        EXPECT_EQ(nlohmann::json::parse(outcome.out)["reader"], "edl");
    }
}

TEST_F(EventsCommand, ReaderFailuresExitOne)
{
    struct Case
    {
        std::string path;
        std::string message;
    };
    // The first file has a title but no events, so the reader finds no clips; for the missing
    // file, only the message's start is fixed.
    const Case cases[] = {
        {write("empty.edl", "TITLE: NOTHING\n"),
         "An error occurred: Error parsing EDL file: No valid clips found in EDL file"},
        {(dir_.path() / "missing.edl").string(), "An error occurred: Error parsing EDL file: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const CliRun outcome = run({c.path, "--json"});
        EXPECT_EQ(outcome.status, exit_failure);
        EXPECT_EQ(outcome.out, "");
        ASSERT_FALSE(outcome.err.empty());
        // Standard error must end in a line break and hold no other, so the message is exactly one
        // line.
        EXPECT_EQ(outcome.err.back(), '\n');
        EXPECT_EQ(outcome.err.rfind(c.message, 0), 0u) << outcome.err;
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line only";
    }
}

TEST_F(EventsCommand, WrongArgumentsExitTwo)
{
    // Cases: no source, two sources, and an unknown option.
    const std::vector<std::string> cases[] = {{}, {"a.edl", "b.edl"}, {"a.edl", "--frames"}};
    for (const auto& args : cases) {
        const CliRun outcome = run(args);
        EXPECT_EQ(outcome.status, exit_usage);
        EXPECT_NE(outcome.err.find("usage: platewise-cli"), std::string::npos);
    }
}

TEST_F(EventsCommand, ASourceNamedLikeAnOptionFollowsTheSeparator)
{
    // A name beginning with "-" would be read as an option unless it follows "--".
    const std::string path = write("-cut.edl", two_events);
    const auto cwd = std::filesystem::current_path();
    // The working directory is process-wide, so it is changed only for the run and restored before
    // the check, letting the relative name resolve.
    std::filesystem::current_path(dir_.path());
    const CliRun outcome = run({"--json", "--", "-cut.edl"});
    std::filesystem::current_path(cwd);
    EXPECT_EQ(outcome.status, exit_success) << outcome.err;
}

TEST_F(EventsCommand, RealEdl)
{
    PW_REQUIRE_TESTDATA();
    const CliRun outcome =
        run({(testdata / "edl" / "otio-cmx3600-adapter" / "25fps.edl").string(), "--json"});
    ASSERT_EQ(outcome.status, exit_success) << outcome.err;
    const auto doc = nlohmann::json::parse(outcome.out);
    EXPECT_EQ(doc["frame_rate"], 25.0);
    EXPECT_EQ(doc["drop_frame"], false);
    EXPECT_EQ(doc["clips"].size(), 4u);
}

TEST_F(EventsCommand, RealAaf)
{
    PW_REQUIRE_TESTDATA();
    struct Case
    {
        std::filesystem::path source;
        nlohmann::json frame_rate; // null without a top-level composition
        std::size_t clips;
    };
    // A copy under an unknown extension reaches the AAF reader after the EDL reader fails.
    const auto renamed = dir_.path() / "cut.bin";
    // Copied under an unknown extension, the file is first tried as an EDL, and only when that
    // fails is it read as AAF, as the reader "aaf" checked below shows.
    std::filesystem::copy_file(testdata / "aaf" / "one_clip.aaf", renamed);
    const Case cases[] = {
        {testdata / "aaf" / "one_clip.aaf", 24.0, 1},
        {testdata / "aaf" / "marker-over-audio.aaf", nullptr, 0},
        {renamed, 24.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.string());
        const CliRun outcome = run({c.source.string(), "--json"});
        ASSERT_EQ(outcome.status, exit_success) << outcome.err;
        const auto doc = nlohmann::json::parse(outcome.out);
        EXPECT_EQ(doc["reader"], "aaf");
        EXPECT_EQ(doc["drop_frame"], false);
        EXPECT_EQ(doc["frame_rate"], c.frame_rate);
        EXPECT_EQ(doc["clips"].size(), c.clips);
    }
}

// Every shared sample EDL and AAF file prints the reading recorded beside it: reader, flag,
// encoding and timecodes exactly, rates as numbers; a failure by its status and last line.
TEST_F(EventsCommand, EverySharedSamplePrintsItsRecordedReading)
{
    PW_REQUIRE_TESTDATA();
    struct Sample
    {
        std::filesystem::path source;
        std::filesystem::path expected;
    };
    std::vector<Sample> samples;
    const auto edl_root = testdata / "edl";
    // The tree is walked recursively for .edl files only, so the recorded .json files under
    // edl/expected are never taken as samples; each sample's record sits at the same relative path
    // there.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(edl_root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".edl") {
            const auto relative = entry.path().lexically_relative(edl_root);
            samples.push_back(
                {entry.path(), edl_root / "expected" / (relative.generic_string() + ".json")});
        }
    }
    // The two AAF folders are scanned one level deep each, and a folder that does not exist is
    // skipped.
    for (const auto& dir : {testdata / "aaf", testdata / "aaf" / "large"}) {
        if (!std::filesystem::is_directory(dir)) {
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().extension() == ".aaf") {
                samples.push_back(
                    {entry.path(), dir / "expected" / (entry.path().stem().string() + ".json")});
            }
        }
    }
    // Without at least one sample, the loop below would pass while checking nothing.
    ASSERT_FALSE(samples.empty());
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.source.string());
        std::ifstream in(sample.expected);
        ASSERT_TRUE(in) << "no recorded reading " << sample.expected;
        const auto expected = nlohmann::json::parse(in);
        const CliRun outcome = run({sample.source.string(), "--json"});
        // A record with exit_status is a sample expected to fail: the status, the empty standard
        // output and the last line of standard error are compared.
        if (expected.contains("exit_status")) {
            EXPECT_EQ(outcome.status, expected.at("exit_status").get<int>());
            EXPECT_EQ(outcome.out, "");
            // The recorded readings predate the sound-only message: an EDL of sound events only
            // now names itself and says what to choose instead of finding "no valid clips".
            const std::string recorded = expected.at("stderr_last_line").get<std::string>();
            const std::string sound_only = "An error occurred: Error parsing EDL file: \"" +
                                           sample.source.filename().string() +
                                           "\" holds only sound events: choose the picture EDL";
            // Only this exact pair is let through; any other difference fails at the next check.
            if (recorded ==
                    "An error occurred: Error parsing EDL file: No valid clips found in EDL file" &&
                outcome.last_err_line() == sound_only) {
                continue;
            }
            EXPECT_EQ(outcome.last_err_line(), recorded);
            continue;
        }
        ASSERT_EQ(outcome.status, exit_success) << outcome.err;
        const auto doc = nlohmann::json::parse(outcome.out);
        // The AAF records leave out what every AAF reading has: its reader and no encoding.
        const bool aaf = sample.source.extension() == ".aaf";
        // For AAF samples, the reader and the encoding are fixed values rather than read from the
        // record.
        EXPECT_EQ(doc.at("reader"), aaf ? nlohmann::json("aaf") : expected.at("reader"));
        EXPECT_EQ(doc.at("encoding"), aaf ? nlohmann::json() : expected.at("encoding"));
        EXPECT_EQ(doc.at("drop_frame"), expected.at("drop_frame"));
        EXPECT_EQ(doc.at("frame_rate"), expected.at("frame_rate"));
        const auto& clips = expected.at("clips");
        ASSERT_EQ(doc.at("clips").size(), clips.size());
        // Only the timecodes and the rate of each clip are compared, one by one, in order.
        for (std::size_t i = 0; i < clips.size(); ++i) {
            SCOPED_TRACE("clip " + std::to_string(i + 1));
            EXPECT_EQ(doc["clips"][i].at("in_tc"), clips[i].at("in_tc"));
            EXPECT_EQ(doc["clips"][i].at("out_tc"), clips[i].at("out_tc"));
            EXPECT_EQ(doc["clips"][i].at("frame_rate"), clips[i].at("frame_rate"));
        }
    }
}

TEST_F(EventsCommand, DamagedAafExitsOne)
{
    // The file has a .aaf extension but not the compound-file signature; the message names the
    // file by its base name only.
    const CliRun outcome = run({write("cut.aaf", "not a compound file"), "--json"});
    EXPECT_EQ(outcome.status, exit_failure);
    EXPECT_EQ(outcome.err, "An error occurred: AAF file \"cut.aaf\": not an AAF file "
                           "(no compound-file signature)\n");
}

} // namespace
} // namespace platewise::cli
