/*
 * Tests the help actions. install_resolve_scripts copies each top-level entry of the shipped
 * "davinci scripts" folder into Resolve's script folder under a home folder, and asks and reports
 * through prompts. copy_file_with_attributes and copy_folder_tree keep permission bits and
 * modification times. open_documentation and open_bug_report pass a path or an address to a
 * DesktopOpener and report any failure. ScriptedPrompts is told in advance, in order, which kind
 * of question or message to expect and which answer to give, and it records every prompt. That
 * lets each test check both the sequence of dialogs and their exact texts.
 */
#include "help/help_actions.h"

#include "core/error.h"
#include "help/file_copy.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace platewise::help {
namespace {

namespace fs = std::filesystem;
using platewise::testing::PromptKind;
using platewise::testing::ScriptedPrompts;
using platewise::testing::TempDir;

// Text of the error shown when the shipped scripts folder does not exist.
constexpr const char* bundle_error = "Resolve scripts folder not found in application bundle.";
// Text shown after the user declines to overwrite an existing installation.
constexpr const char* skipped_text = "Existing Platewise scripts were kept unchanged.\n\n"
                                     "Scripts are available in Resolve under:\n"
                                     "Workspace → Scripts → Utility → Platewise";

// Creates the parent folders first so tests can place a file at any depth in one call; binary mode
// keeps the bytes exactly as given.
void write(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Reads the whole file in binary so comparisons are byte for byte.
std::string read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Records every document path and web address it is asked to open, in order; with fail set it
// throws Error instead, and the tests later look for that message inside prompt texts.
class RecordingOpener : public DesktopOpener
{
public:
    std::vector<fs::path> documents;
    std::vector<std::string> addresses;
    bool fail = false;
    void open_document(const fs::path& file) override
    {
        if (fail) {
            throw Error("no application could be started");
        }
        documents.push_back(file);
    }
    void open_web_address(const std::string& address) override
    {
        if (fail) {
            throw Error("no web browser could be started");
        }
        addresses.push_back(address);
    }
};

// A resource folder with "davinci scripts" and a home folder, both temporary.
class InstallerTest : public ::testing::Test
{
protected:
    // Members are initialised in declaration order, so temp exists before resources, shipped, home
    // and target are built from its path; target comes from resolve_script_folder(home) before
    // SetUp has created any folder.
    TempDir temp;
    fs::path resources = temp.path() / "Resources";
    fs::path shipped = resources / "davinci scripts";
    fs::path home = temp.path() / "home";
    fs::path target = resolve_script_folder(home);
    ScriptedPrompts prompts;

    // Only shipped and home are created here; Resolve's base folder is added by with_resolve, so a
    // test without that call sees no Resolve installation.
    void SetUp() override
    {
        fs::create_directories(shipped);
        fs::create_directories(home);
    }
    void with_resolve() { fs::create_directories(resolve_base_folder(home)); }
    // One Platewise folder with a nested lib folder, which counts as a single top-level item.
    void ship_platewise_folder()
    {
        write(shipped / "Platewise" / "Import Markers.py", "print('import')\n");
        write(shipped / "Platewise" / "lib" / "helpers.py", "X = 1\n");
    }
    void install() { install_resolve_scripts(resources, home, prompts); }
    // Needs at least one recorded prompt, since back() on an empty vector is undefined.
    const testing::PromptRecord& last() const { return prompts.records().back(); }
};

// With Resolve present and no earlier install, the run is exactly one ok_cancel confirmation
// followed by one info message, and the whole Platewise folder counts as 1 item.
TEST_F(InstallerTest, FreshInstallCopiesFolderAsOneItem)
{
    with_resolve();
    ship_platewise_folder();
    prompts.expect_question(PromptKind::ok_cancel, true);
    prompts.expect_message(PromptKind::info);
    install();

    ASSERT_EQ(prompts.records().size(), 2u);
    EXPECT_EQ(prompts.records()[0].title, "Install Platewise Scripts");
    EXPECT_EQ(prompts.records()[0].text,
              "This will install Platewise scripts to DaVinci Resolve.\n\nThe scripts will be "
              "installed to:\nWorkspace → Scripts → Utility → Platewise\n\nAfter installation, you "
              "can access the scripts from within DaVinci Resolve to help with your Platewise "
              "workflow.\n\nDo you want to proceed with the installation?");
    EXPECT_EQ(last().title, "Installation Complete");
    EXPECT_EQ(last().text, "Successfully installed 1 item(s) to DaVinci Resolve.\n\nPlatewise "
                           "scripts are now available in Resolve under:\nWorkspace → Scripts → "
                           "Utility → Platewise");
    EXPECT_EQ(last().informative_text,
              "DaVinci Resolve runs these scripts with a Python 3 installed for all users of this "
              "computer (from python.org on macOS and Windows, the system's python3 on Linux). "
              "Choose them in Resolve from Workspace → Scripts → Utility → Platewise.");
    EXPECT_EQ(last().action_text, ""); // no button besides OK
    EXPECT_EQ(read(target / "Platewise" / "Import Markers.py"), "print('import')\n");
    EXPECT_EQ(read(target / "Platewise" / "lib" / "helpers.py"), "X = 1\n");
}

// Platewise, README.txt and .hidden make 3 entries, so dot files are not skipped; substr(0, 53)
// takes just the first line, which is 52 characters plus its newline.
TEST_F(InstallerTest, CountsEveryTopLevelEntryIncludingDotFiles)
{
    with_resolve();
    ship_platewise_folder();
    write(shipped / "README.txt", "read me\n");
    write(shipped / ".hidden", "dot\n");
    prompts.expect_question(PromptKind::ok_cancel, true);
    prompts.expect_message(PromptKind::info);
    install();
    EXPECT_EQ(last().text.substr(0, 53), "Successfully installed 3 item(s) to DaVinci Resolve.\n");
    EXPECT_EQ(read(target / ".hidden"), "dot\n");
}

// Without Resolve's base folder, a yes_no question comes first; answering No stops before anything
// is created, so home stays empty.
TEST_F(InstallerTest, WithoutResolveNoCreatesNothing)
{
    ship_platewise_folder();
    prompts.expect_question(PromptKind::yes_no, false);
    install();
    ASSERT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(last().title, "Resolve Installation Not Found");
    EXPECT_EQ(last().text, "DaVinci Resolve installation not found. Do you want to continue?\n\n"
                           "The scripts will be installed to:\n" +
                               target.string());
    EXPECT_TRUE(fs::is_empty(home));
}

// Answering Yes leads on to the usual confirmation, and the install creates every missing folder
// down to target.
TEST_F(InstallerTest, WithoutResolveYesCreatesTheWholeChain)
{
    ship_platewise_folder();
    prompts.expect_question(PromptKind::yes_no, true);
    prompts.expect_question(PromptKind::ok_cancel, true);
    prompts.expect_message(PromptKind::info);
    install();
    EXPECT_EQ(last().title, "Installation Complete");
    EXPECT_TRUE(fs::is_regular_file(target / "Platewise" / "Import Markers.py"));
}

// Even after Cancel the target folder exists and is empty, so it is created before the install
// question is asked.
TEST_F(InstallerTest, CancelAtFirstInstallStillLeavesTheScriptFolder)
{
    with_resolve();
    ship_platewise_folder();
    prompts.expect_question(PromptKind::ok_cancel, false);
    install();
    EXPECT_EQ(prompts.records().size(), 1u);
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_TRUE(fs::is_empty(target));
}

// With nothing to copy, the warning comes only after the confirmation, and target has already been
// created.
TEST_F(InstallerTest, EmptyShippedFolderWarnsAfterCreatingTheTarget)
{
    with_resolve();
    prompts.expect_question(PromptKind::ok_cancel, true);
    prompts.expect_message(PromptKind::warning);
    install();
    EXPECT_EQ(last().title, "No Files Found");
    EXPECT_EQ(last().text, "No files were found to install.");
    EXPECT_TRUE(fs::is_directory(target));
}

// SetUp made shipped empty, so fs::remove deletes it; the error appears with no question first,
// and target is not created.
TEST_F(InstallerTest, MissingShippedFolderIsAnError)
{
    fs::remove(shipped);
    with_resolve();
    prompts.expect_message(PromptKind::error);
    install();
    EXPECT_EQ(last().title, "Error");
    EXPECT_EQ(last().text, bundle_error);
    EXPECT_FALSE(fs::exists(target));
}

// When Platewise already exists in target, the first question asks about overwriting; Cancel gives
// an info message and leaves the old files untouched.
TEST_F(InstallerTest, ExistingInstallationCancelKeepsIt)
{
    with_resolve();
    ship_platewise_folder();
    write(target / "Platewise" / "old.py", "old\n");
    prompts.expect_question(PromptKind::ok_cancel, false);
    prompts.expect_message(PromptKind::info);
    install();
    EXPECT_EQ(prompts.records()[0].title, "Platewise Scripts Already Installed");
    EXPECT_EQ(prompts.records()[0].text,
              "Platewise scripts are already installed in DaVinci Resolve.\n\nDo you want to "
              "overwrite the existing installation?");
    EXPECT_EQ(last().title, "Installation Skipped");
    EXPECT_EQ(last().text, skipped_text);
    EXPECT_TRUE(fs::exists(target / "Platewise" / "old.py"));
    EXPECT_FALSE(fs::exists(target / "Platewise" / "Import Markers.py"));
}

// OK removes the old Platewise folder as a whole rather than merging, since stale.py is gone,
// while other entries in target are left as they were.
TEST_F(InstallerTest, ExistingInstallationOkReplacesTheFolderWhole)
{
    with_resolve();
    ship_platewise_folder();
    write(target / "Platewise" / "stale.py", "stale\n");
    write(target / "Platewise" / "Import Markers.py", "old version\n");
    write(target / "Someone Else.py", "theirs\n");
    prompts.expect_question(PromptKind::ok_cancel, true);
    prompts.expect_message(PromptKind::info);
    install();
    EXPECT_EQ(last().title, "Installation Complete");
    EXPECT_FALSE(fs::exists(target / "Platewise" / "stale.py"));
    EXPECT_EQ(read(target / "Platewise" / "Import Markers.py"), "print('import')\n");
    EXPECT_EQ(read(target / "Someone Else.py"), "theirs\n");
}

// A regular file named Platewise blocks the folder copy; the error text begins with the given
// prefix (rfind at 0 checks that), and the file in the way is left as it was.
TEST_F(InstallerTest, FolderOverAFileFailsWithInstallationError)
{
    with_resolve();
    ship_platewise_folder();
    write(target / "Platewise", "a file in the way\n");
    prompts.expect_question(PromptKind::ok_cancel, true); // "already installed": OK
    prompts.expect_message(PromptKind::error);
    install();
    EXPECT_EQ(last().title, "Installation Error");
    EXPECT_EQ(last().text.rfind("Failed to install Resolve scripts:\n", 0), 0u) << last().text;
    EXPECT_EQ(read(target / "Platewise"), "a file in the way\n");
}

// A shipped file whose name matches an existing folder in target is copied into that folder, not
// over it.
TEST_F(InstallerTest, FileOverAFolderGoesInsideIt)
{
    with_resolve();
    write(shipped / "notes.txt", "new notes\n");
    fs::create_directories(target / "notes.txt");
    prompts.expect_question(PromptKind::ok_cancel, true);
    prompts.expect_message(PromptKind::info);
    install();
    EXPECT_EQ(last().title, "Installation Complete");
    EXPECT_EQ(read(target / "notes.txt" / "notes.txt"), "new notes\n");
}

// Links in the shipped tree are copied as the files and folders they point to; the dangling
// top-level link is neither copied nor counted, so only Platewise and linked.py make 2 items.
TEST_F(InstallerTest, LinksAreFollowedAndDanglingOnesSkipped)
{
    with_resolve();
    write(temp.path() / "elsewhere" / "tool.py", "tool\n");
    write(temp.path() / "elsewhere" / "shared" / "common.py", "common\n");
    fs::create_directories(shipped / "Platewise");
    fs::create_symlink(temp.path() / "elsewhere" / "tool.py", shipped / "Platewise" / "tool.py");
    fs::create_directory_symlink(temp.path() / "elsewhere" / "shared",
                                 shipped / "Platewise" / "shared");
    fs::create_symlink(temp.path() / "elsewhere" / "tool.py", shipped / "linked.py");
    fs::create_symlink(temp.path() / "nowhere", shipped / "broken");
    prompts.expect_question(PromptKind::ok_cancel, true);
    prompts.expect_message(PromptKind::info);
    install();
    EXPECT_EQ(last().text.substr(0, 53), "Successfully installed 2 item(s) to DaVinci Resolve.\n");
    for (const fs::path& copy : {target / "Platewise" / "tool.py", target / "linked.py",
                                 target / "Platewise" / "shared" / "common.py"}) {
        SCOPED_TRACE(copy.string());
        EXPECT_FALSE(fs::is_symlink(copy));
        EXPECT_TRUE(fs::is_regular_file(copy));
    }
    EXPECT_FALSE(fs::is_symlink(target / "Platewise" / "shared"));
    // symlink_status is used so that even a dangling link left at target would count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(target / "broken")));
}

// The loop link points back at its own ancestor, so a copy that follows links must detect it and
// end with an Installation Error.
TEST_F(InstallerTest, LinkLoopInsideAFolderFailsInsteadOfRecursingForever)
{
    with_resolve();
    ship_platewise_folder();
    fs::create_directory_symlink(shipped / "Platewise", shipped / "Platewise" / "lib" / "loop");
    prompts.expect_question(PromptKind::ok_cancel, true);
    prompts.expect_message(PromptKind::error);
    install();
    EXPECT_EQ(last().title, "Installation Error");
}

TEST(CopyFileWithAttributes, KeepsPermissionBitsAndTimes)
{
    TempDir temp;
    const fs::path source = temp.path() / "script.py";
    write(source, "#!/usr/bin/env python3\n");
    fs::permissions(source, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_exec);
    // Ten days in the past, so a copy that simply took the current time could not match.
    const fs::file_time_type when = fs::file_time_type::clock::now() - std::chrono::hours(240);
    fs::last_write_time(source, when);
    struct Case
    {
        const char* name;
        fs::path target;
    };
    write(temp.path() / "existing.py", "to be replaced, and longer than the source\n");
    // The existing target is longer than the source, so an exact read-back shows it was truncated
    // and not partly overwritten.
    const Case cases[] = {
        {"new file", temp.path() / "copy.py"},
        {"replaces a file", temp.path() / "existing.py"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        copy_file_with_attributes(source, c.target);
        EXPECT_EQ(read(c.target), "#!/usr/bin/env python3\n");
        EXPECT_EQ(fs::status(c.target).permissions(), fs::status(source).permissions());
        EXPECT_EQ(fs::last_write_time(c.target), when);
    }

    // A folder tree keeps the bits of its folders too, even ones that forbid writing.
    const fs::path tree = temp.path() / "tree";
    write(tree / "inner" / "a.txt", "a");
    // The time is set after a.txt is written, since adding a file to a folder changes the folder's
    // modification time.
    fs::last_write_time(tree / "inner", when);
    // The copied inner folder must end up read-only while still holding a.txt, with the same time
    // as the source folder.
    fs::permissions(tree / "inner", fs::perms::owner_read | fs::perms::owner_exec);
    copy_folder_tree(tree, temp.path() / "tree copy");
    EXPECT_EQ(read(temp.path() / "tree copy" / "inner" / "a.txt"), "a");
    EXPECT_EQ(fs::status(temp.path() / "tree copy" / "inner").permissions(),
              fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(fs::last_write_time(temp.path() / "tree copy" / "inner"), when);
    for (const fs::path& folder : {tree / "inner", temp.path() / "tree copy" / "inner"}) {
        fs::permissions(folder, fs::perms::owner_all); // so TempDir can clean up
    }
}

// Three steps share one opener and one prompts object. With no manual, an error prompt appears and
// nothing is opened. Once the manual exists, it is opened by its full path and no new prompt is
// added, so the count stays at 1. When the opener throws, its message follows "Could not open
// documentation: ".
TEST(OpenDocumentation, OpensTheManualOrSaysWhy)
{
    TempDir temp;
    ScriptedPrompts prompts;
    RecordingOpener opener;

    prompts.expect_message(PromptKind::error);
    open_documentation(temp.path(), opener, prompts);
    EXPECT_EQ(prompts.records().back().title, "Error");
    EXPECT_EQ(prompts.records().back().text, "Documentation file not found");
    EXPECT_TRUE(opener.documents.empty());

    const fs::path manual = temp.path() / "Platewise - Documentation.pdf";
    write(manual, "%PDF-1.4\n");
    open_documentation(temp.path(), opener, prompts);
    ASSERT_EQ(opener.documents.size(), 1u);
    EXPECT_EQ(opener.documents[0], manual);
    EXPECT_EQ(prompts.records().size(), 1u);

    opener.fail = true;
    prompts.expect_message(PromptKind::error);
    open_documentation(temp.path(), opener, prompts);
    EXPECT_EQ(prompts.records().back().text,
              "Could not open documentation: no application could be started");
}

// On success the address from bug_report_url is opened once, it starts with "http", and no prompt
// appears.
TEST(OpenBugReport, OpensTheConfiguredAddress)
{
    RecordingOpener opener;
    ScriptedPrompts prompts;
    open_bug_report(opener, prompts);
    ASSERT_EQ(opener.addresses.size(), 1u);
    EXPECT_EQ(opener.addresses[0], bug_report_url());
    EXPECT_EQ(opener.addresses[0].rfind("http", 0), 0u);
    EXPECT_TRUE(prompts.records().empty());
}

// Without a browser the user learns it, and gets the address to open by hand.
TEST(OpenBugReport, SaysSoWhenNoBrowserStarts)
{
    // The single error prompt gives the address to copy by hand, then a blank line, then the
    // opener's own exception message.
    RecordingOpener opener;
    opener.fail = true;
    ScriptedPrompts prompts;
    prompts.expect_message(PromptKind::error);
    open_bug_report(opener, prompts);
    ASSERT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(prompts.records()[0].title, "Report a Bug");
    EXPECT_EQ(prompts.records()[0].text,
              "No web browser could be opened. The bug-report form is at:\n" +
                  std::string(bug_report_url()) + "\n\nno web browser could be started");
}

} // namespace
} // namespace platewise::help
