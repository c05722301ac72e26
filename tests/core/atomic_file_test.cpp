/*
 * Checks write_file_atomically. A second write replaces the first whole and leaves only the target
 * in its folder, and a write into a folder that does not exist throws an Error whose message names
 * the file.
 */
#include "core/atomic_file.h"

#include "core/error.h"
#include "tests/support/files.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

namespace platewise {
namespace {

using platewise::testing::read_all;

TEST(AtomicFile, ReplacesWholeAndLeavesNoTemporary)
{
    testing::TempDir dir;
    const auto target = dir.path() / "out.txt";
    write_file_atomically(target, "first\n");
    write_file_atomically(target, "second\n");
    EXPECT_EQ(read_all(target), "second\n");
    // Counting the folder's entries catches any temporary file left beside the target; only
    // out.txt may remain.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST(AtomicFile, MissingFolderFailsWithTheFileName)
{
    testing::TempDir dir;
    const auto target = dir.path() / "missing" / "out.txt";
    try {
        write_file_atomically(target, "x");
        FAIL() << "expected a failure";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("out.txt"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace platewise
