#include "edit/source_reader.h"

#include "tests/support/testdata.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace platewise::edit {
namespace {

using platewise::testing::TempDir;

// The shared sample is linked, not copied, under names that steer the reader choice.
TEST(ReadSourceEvents, ChoosesTheAafReaderByExtensionAndThroughTheChain)
{
    PW_REQUIRE_TESTDATA();
    const auto sample = testdata / "aaf" / "30fps.aaf";
    std::ifstream expected_file(testdata / "aaf" / "expected" / "30fps.json");
    const auto expected = nlohmann::json::parse(expected_file);

    TempDir dir;
    for (const char* name : {"cut.AAF", "cut.bin", "cut"}) {
        SCOPED_TRACE(name);
        std::filesystem::create_symlink(sample, dir.path() / name);
        const SourceRead read = read_source_events(dir.path() / name);
        EXPECT_EQ(read.reader, SourceKind::aaf);
        EXPECT_EQ(read.frame_rate, expected["frame_rate"].get<double>());
        EXPECT_EQ(read.events.drop_frame, expected["drop_frame"].get<bool>());
        ASSERT_EQ(read.events.clips.size(), expected["clips"].size());
        EXPECT_EQ(read.events.clips.front().in_tc, expected["clips"][0]["in_tc"]);
        EXPECT_EQ(read.encoding, std::nullopt);
    }
}

TEST(ReadSourceEvents, ReaderChosenByExtensionKeepsItsOwnFailure)
{
    TempDir dir;
    const auto path = dir.path() / "cut.aaf";
    std::ofstream(path) << "01:00:00:00 01:00:01:00\n"; // SubCap text, but named .aaf
    EXPECT_THROW(read_source_events(path), Error);

    // The same text under an unknown extension ends with the SubCap reader.
    const auto other = dir.path() / "cut.xml";
    std::ofstream(other) << "01:00:00:00 01:00:01:00\n";
    const SourceRead read = read_source_events(other);
    EXPECT_EQ(read.reader, SourceKind::subcap);
    EXPECT_EQ(read.events.clips.size(), 1u);
    EXPECT_FALSE(read.events.drop_frame);
    EXPECT_EQ(read.frame_rate, std::nullopt);
}

} // namespace
} // namespace platewise::edit
