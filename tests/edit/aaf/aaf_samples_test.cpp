// Every sample AAF file gives exactly the drop-frame flag, rate and clips recorded beside it.
#include "edit/aaf/aaf_reader.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace platewise::edit {
namespace {

// Collects the .aaf files directly inside dir, without entering subdirectories, so the large/
// samples are left to their own test. The files are sorted by path so that failures come out in
// the same order whatever order the filesystem lists them in.
std::vector<std::filesystem::path> aaf_files_in(const std::filesystem::path& dir)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() == ".aaf") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

void expect_matches_recorded_result(const std::filesystem::path& aaf)
{
    SCOPED_TRACE(aaf.filename().string());
    // The recorded result sits in an expected/ folder next to the sample, for example
    // aaf/one_clip.aaf pairs with aaf/expected/one_clip.json.
    const auto expected_path = aaf.parent_path() / "expected" / (aaf.stem().string() + ".json");
    std::ifstream in(expected_path);
    ASSERT_TRUE(in) << "no expected result " << expected_path;
    const nlohmann::json expected = nlohmann::json::parse(in);

    const AafReadResult result = read_aaf_events(aaf);
    EXPECT_EQ(result.events.drop_frame, expected.at("drop_frame").get<bool>());
    // A null frame_rate in the JSON means the reader must report no rate at all, not a zero rate.
    if (expected.at("frame_rate").is_null()) {
        EXPECT_FALSE(result.frame_rate.has_value());
    } else {
        ASSERT_TRUE(result.frame_rate.has_value());
        // This compares doubles exactly, so the recorded rate must be the very value the reader
        // computes, such as 23.976.
        EXPECT_EQ(*result.frame_rate, expected.at("frame_rate").get<double>());
    }
    const auto& clips = expected.at("clips");
    // This is an ASSERT and not an EXPECT, so a clip-count mismatch stops the check before the
    // loop indexes past the reader's clips.
    ASSERT_EQ(result.events.clips.size(), clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i) {
        SCOPED_TRACE("clip " + std::to_string(i));
        const Clip& clip = result.events.clips[i];
        EXPECT_EQ(clip.in_tc, clips[i].at("in_tc").get<std::string>());
        EXPECT_EQ(clip.out_tc, clips[i].at("out_tc").get<std::string>());
        ASSERT_TRUE(clip.frame_rate.has_value());
        EXPECT_EQ(*clip.frame_rate, clips[i].at("frame_rate").get<double>());
    }
    // extract_aaf_clips must give the same clips and drop-frame flag as the full read, so the two
    // entry points cannot drift apart.
    const SourceEvents events = extract_aaf_clips(aaf);
    EXPECT_EQ(events.clips, result.events.clips);
    EXPECT_EQ(events.drop_frame, result.events.drop_frame);
}

TEST(AafSamples, EveryRealFileGivesItsRecordedClips)
{
    PW_REQUIRE_TESTDATA();
    const auto files = aaf_files_in(testdata / "aaf");
    // This stops the test from passing with nothing checked when the aaf folder holds no samples.
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        expect_matches_recorded_result(file);
    }
}

TEST(AafSamples, LargeSyntheticEditsGiveTheirRecordedClips)
{
    PW_REQUIRE_TESTDATA();
    // The large samples are optional. Without this check, directory_iterator would throw on the
    // missing folder instead of skipping.
    if (!std::filesystem::is_directory(testdata / "aaf" / "large")) {
        GTEST_SKIP() << "no large AAF samples in " << (testdata / "aaf" / "large");
    }
    for (const auto& file : aaf_files_in(testdata / "aaf" / "large")) {
        expect_matches_recorded_result(file);
    }
}

} // namespace
} // namespace platewise::edit
