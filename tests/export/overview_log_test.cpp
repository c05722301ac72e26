/*
 * Tests the handle-group overview log. handle_groups_log_content builds the text from an
 * OrderedMap and a LocalDateTime. generate_handle_groups_log writes that text to
 * "<base>_ResolveMarkers+.log" in a folder, and takes the time from current_local_date_time when
 * none is passed. Each map entry is a handle and its colour, printed as "colour: handle" in
 * insertion order.
 */
#include "export/overview_log.h"

#include "core/error.h"
#include "tests/support/files.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <fstream>

namespace platewise::exporting {
namespace {

using platewise::testing::folder_entries;
using platewise::testing::read_all;

TEST(HandleGroupsLogContent, ListsTheGroupsInMapOrderUnderADatedHeader)
{
    const OrderedMap groups = {{"10+10", "Blue"}, {"8+8", "Cyan"}, {"4 | 4", "Orange ish"}};
    // The date prints day-month-year with zero padding, so {2024, 3, 5, 7, 8, 9} reads "05-03-2024
    // at 07:08:09"; an empty map leaves only the header lines.
    EXPECT_EQ(handle_groups_log_content(groups, LocalDateTime{2024, 3, 5, 7, 8, 9}),
              "@ Generated on 05-03-2024 at 07:08:09 with Platewise\n"
              "\n"
              "The following marker colors were assigned to the handle groups:\n"
              "Blue: 10+10\n"
              "Cyan: 8+8\n"
              "Orange ish: 4 | 4\n");
    EXPECT_EQ(handle_groups_log_content({}, LocalDateTime{2031, 12, 31, 23, 59, 58}),
              "@ Generated on 31-12-2031 at 23:59:58 with Platewise\n"
              "\n"
              "The following marker colors were assigned to the handle groups:\n");
}

TEST(HandleGroupsLog, WritesTheContentWholeAndReplacesAnOldFile)
{
    testing::TempDir dir;
    const OrderedMap groups = {{"8+8", "Green"}};
    // A longer file is seeded first, so a write that only overwrote from the start would leave its
    // tail behind; the check wants exactly the new text and no other entry.
    std::ofstream(dir.path() / "Reel1_ResolveMarkers+.log")
        << "an older, longer file that must not survive in part\n";
    generate_handle_groups_log(dir.path(), "Reel1", groups, LocalDateTime{2024, 3, 5, 7, 8, 9});
    EXPECT_EQ(read_all(dir.path() / "Reel1_ResolveMarkers+.log"),
              "@ Generated on 05-03-2024 at 07:08:09 with Platewise\n\n"
              "The following marker colors were assigned to the handle groups:\n"
              "Green: 8+8\n");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"Reel1_ResolveMarkers+.log"});
}

TEST(HandleGroupsLog, WithoutATimeTakesTheLocalClockOnce)
{
    testing::TempDir dir;
    const OrderedMap groups = {{"8+8", "Green"}};
    const LocalDateTime before = current_local_date_time();
    generate_handle_groups_log(dir.path(), "Reel1", groups);
    const LocalDateTime after = current_local_date_time();
    const std::string written = read_all(dir.path() / "Reel1_ResolveMarkers+.log");
    // Either sample may match if the clock ticks between them; a log built from two different
    // readings would match neither.
    EXPECT_TRUE(written == handle_groups_log_content(groups, before) ||
                written == handle_groups_log_content(groups, after))
        << written;
}

TEST(HandleGroupsLog, AFolderThatCannotBeWrittenFails)
{
    testing::TempDir dir;
    std::ofstream(dir.path() / "plain file") << "x";
    // A missing folder and a path that is a regular file must both throw Error.
    for (const auto& folder : {dir.path() / "missing", dir.path() / "plain file"}) {
        SCOPED_TRACE(folder.string());
        EXPECT_THROW(generate_handle_groups_log(folder, "R", {{"8", "Blue"}}), Error);
    }
}

} // namespace
} // namespace platewise::exporting
