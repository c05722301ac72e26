/*
 * Tests read_version and the resource-folder lookup. read_version reads CFBundleShortVersionString
 * from the Info.plist next to a packaged resource folder. It returns "Unknown" for a development
 * build, a missing record, a missing key or a non-text value, and throws Error when the record
 * exists but cannot be read or parsed. locate_resource_folder maps an executable path to its
 * resource folder and packaged flag for a bundle, an installed prefix, a bare bin folder and a
 * build tree. Records are written both as XML and, through libplist, as binary plists.
 */
#include "help/version.h"

#include "core/error.h"
#include "help/resource_folder.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <fstream>
#include <string>

namespace platewise::help {
namespace {

namespace fs = std::filesystem;
using platewise::testing::TempDir;

constexpr const char* xml_with_version = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>CFBundleName</key><string>Platewise</string>
    <key>CFBundleShortVersionString</key><string>2.4.1</string>
</dict>
</plist>
)";

constexpr const char* xml_without_version = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleName</key><string>Platewise</string></dict></plist>
)";

std::string binary_plist_with_version(const char* version)
{
    // The dictionary owns its string child, so plist_free on the root releases both. The buffer
    // from plist_to_bin is released separately with plist_to_bin_free.
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "CFBundleShortVersionString", plist_new_string(version));
    char* data = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &data, &length);
    // The bytes are copied out before the buffer is freed. The length form is needed because a
    // binary plist contains NUL bytes.
    std::string bytes(data, length);
    plist_to_bin_free(data);
    plist_free(root);
    return bytes;
}

void write(const fs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// A packaged layout: <root>/Contents/Resources with the version record in <root>/Contents.
struct PackagedFolder
{
    TempDir temp;
    ResourceFolder resources;
    // The resources folder is created but Info.plist is not, so each case decides whether a record
    // exists.
    PackagedFolder()
    {
        resources = {temp.path() / "Contents" / "Resources", true};
        fs::create_directories(resources.folder);
    }
    fs::path record() const { return temp.path() / "Contents" / "Info.plist"; }
};

TEST(ReadVersion, DevelopmentBuildIsUnknownEvenBesideARecord)
{
    PackagedFolder layout;
    write(layout.record(), xml_with_version);
    // Same folder, but the false flag means the record beside it is never consulted.
    EXPECT_EQ(read_version({layout.resources.folder, false}), "Unknown");
}

TEST(ReadVersion, PackagedReadsTheRecord)
{
    struct Case
    {
        const char* name;
        std::string content;
        const char* expected;
    };
    const Case cases[] = {
        {"xml", xml_with_version, "2.4.1"},
        {"binary", binary_plist_with_version("3.0"), "3.0"},
        {"key missing", xml_without_version, "Unknown"},
        // A number where text belongs is not a version either.
        {"not a text",
         "<plist version=\"1.0\"><dict><key>CFBundleShortVersionString</key><integer>7</integer>"
         "</dict></plist>",
         "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackagedFolder layout;
        write(layout.record(), c.content);
        EXPECT_EQ(read_version(layout.resources), c.expected);
    }
}

TEST(ReadVersion, PackagedWithoutRecordIsUnknown)
{
    PackagedFolder layout;
    // A missing record counts as Unknown, while a damaged one throws.
    EXPECT_EQ(read_version(layout.resources), "Unknown");
}

TEST(ReadVersion, DamagedRecordThrows)
{
    struct Case
    {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"not a plist", "CFBundleShortVersionString = 1.0"},
        {"cut short", std::string(xml_with_version).substr(0, 180)},
        {"truncated binary", binary_plist_with_version("3.0").substr(0, 20)},
        {"top level is not a dictionary",
         "<plist version=\"1.0\"><array><string>1.0</string></array></plist>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackagedFolder layout;
        write(layout.record(), c.content);
        EXPECT_THROW(read_version(layout.resources), Error);
    }
}

TEST(ReadVersion, UnreadableRecordThrows)
{
    PackagedFolder layout;
    // A folder where the file should be exists but cannot be read as one.
    fs::create_directory(layout.record());
    EXPECT_THROW(read_version(layout.resources), Error);
}

TEST(LocateResourceFolder, FollowsTheLayoutOfTheExecutable)
{
    TempDir temp;
    const fs::path bundle = temp.path() / "Platewise.app" / "Contents";
    fs::create_directories(bundle / "MacOS");
    const fs::path prefix = temp.path() / "prefix";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share" / "platewise" / "resources");
    const fs::path bare_prefix = temp.path() / "bare";
    fs::create_directories(bare_prefix / "bin");
    // In a build tree the executable sits directly in the folder used for resources.
    const fs::path build = temp.path() / "build" / "app";
    fs::create_directories(build);

    struct Case
    {
        const char* name;
        fs::path executable;
        fs::path folder;
        bool packaged;
    };
    const Case cases[] = {
        {"bundle", bundle / "MacOS" / "platewise", bundle / "Resources", true},
        {"installed prefix", prefix / "bin" / "platewise",
         prefix / "share" / "platewise" / "resources", true},
        // A bin folder alone is not an installation: nothing was installed beside it.
        {"bin without resources", bare_prefix / "bin" / "platewise", bare_prefix / "bin", false},
        {"build tree", build / "platewise", build, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ResourceFolder found = locate_resource_folder(c.executable);
        // Both sides are normalised before comparing, since the found path may be spelled
        // differently, for example through a parent folder.
        EXPECT_EQ(fs::weakly_canonical(found.folder), fs::weakly_canonical(c.folder));
        EXPECT_EQ(found.packaged, c.packaged);
    }
    // The bundle's record is Info.plist in the parent of Resources; a development build has no
    // record path at all.
    EXPECT_EQ(version_record_path({bundle / "Resources", true}), bundle / "Info.plist");
    EXPECT_TRUE(version_record_path({build, false}).empty());
}

TEST(LocateResourceFolder, RunningExecutableIsThisTest)
{
    const fs::path self = running_executable();
    // Checks that running_executable resolves to the running test binary as an existing regular
    // file.
    EXPECT_TRUE(fs::is_regular_file(self)) << self;
}

} // namespace
} // namespace platewise::help
