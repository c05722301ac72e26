/*
 * Checks how typed_path turns typed text into a file path, using real files in a temporary folder.
 * Text with spaces around it yields a path only when it names an existing file other than the
 * chosen one. A folder or a missing file yields a note instead, and the note adds "Still in use"
 * with the chosen file's name only when a chosen path is given.
 */
#include "session/path_fields.h"

#include "tests/support/files.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

namespace platewise::session {
namespace {

using platewise::testing::TempDir;
using platewise::testing::write_all;

TEST(TypedPath, TakesOnlyAFileOtherThanTheChosenOne)
{
    TempDir dir;
    const std::filesystem::path file = dir.path() / "cut.edl";
    const std::filesystem::path chosen = dir.path() / "old.edl";
    // Both files are written empty, because only whether they exist matters here.
    write_all(file, "");
    write_all(chosen, "");
    // Nothing is ever written here, so this path names no file.
    const std::string missing = (dir.path() / "gone.edl").string();
    struct Case
    {
        const char* what;
        std::string text;
        std::string chosen;
        std::optional<std::filesystem::path> path;
        std::string note;
    };
    // Blank text and the chosen path typed again both give neither a path nor a note.
    const Case cases[] = {
        {"an empty text", "  ", chosen.string(), std::nullopt, ""},
        {"the chosen path itself", " " + chosen.string() + " ", chosen.string(), std::nullopt, ""},
        {"a file, spaces around it", " " + file.string() + "\t", chosen.string(), file, ""},
        {"a folder, with a file in use", dir.path().string(), chosen.string(), std::nullopt,
         "This is a folder: type the path of a file. Still in use: old.edl."},
        {"a folder, nothing in use", dir.path().string(), "", std::nullopt,
         "This is a folder: type the path of a file."},
        {"a missing file, with a file in use", missing, chosen.string(), std::nullopt,
         "There is no file at this path. Still in use: old.edl."},
        {"a missing file, nothing in use", missing, "", std::nullopt,
         "There is no file at this path."},
    };
    for (const Case& c : cases) {
        // Tags any failure in the loop with the case's description.
        SCOPED_TRACE(c.what);
        const TypedPath typed = typed_path(c.text, c.chosen);
        EXPECT_EQ(typed.path, c.path);
        EXPECT_EQ(typed.note, c.note);
    }
}

} // namespace
} // namespace platewise::session
