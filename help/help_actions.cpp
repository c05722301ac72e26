/*
 * Carries out three user actions: opening the manual, installing the shipped Resolve scripts into
 * the user's Resolve script folder, and opening the bug report address. Each action reaches the
 * user only through Prompts and the desktop only through DesktopOpener, and catches every
 * std::exception, so each outcome, a failure included, ends as a dialog rather than an exception
 * leaving the function. Installing first checks for the shipped folder, asks before going on when
 * no Resolve folder is found, asks again before a first or a repeated install, then hands the copy
 * to copy_folder_entries and reports the count it returns.
 */
#include "help/help_actions.h"

#include "core/error.h"
#include "help/file_copy.h"
#include "help/resource_folder.h"

#include <exception>
#include <system_error>

namespace platewise::help {

namespace fs = std::filesystem;

namespace {

// The manual's own title serves both the missing-file message and the failed-open message below.
constexpr const char* manual_missing_title = "Error";
constexpr const char* manual_missing_text = "Documentation file not found";
constexpr const char* manual_failed_prefix = "Could not open documentation: ";

constexpr const char* scripts_missing_title = "Error";
constexpr const char* scripts_missing_text =
    "Resolve scripts folder not found in application bundle.";
// no_resolve_text ends in a line break because the script folder's path is added after it.
constexpr const char* no_resolve_title = "Resolve Installation Not Found";
constexpr const char* no_resolve_text =
    "DaVinci Resolve installation not found. Do you want to continue?\n\n"
    "The scripts will be installed to:\n";
constexpr const char* already_installed_title = "Platewise Scripts Already Installed";
constexpr const char* already_installed_text =
    "Platewise scripts are already installed in DaVinci Resolve.\n\n"
    "Do you want to overwrite the existing installation?";
constexpr const char* skipped_title = "Installation Skipped";
constexpr const char* skipped_text = "Existing Platewise scripts were kept unchanged.\n\n"
                                     "Scripts are available in Resolve under:\n"
                                     "Workspace → Scripts → Utility → Platewise";
constexpr const char* install_title = "Install Platewise Scripts";
constexpr const char* install_text =
    "This will install Platewise scripts to DaVinci Resolve.\n\n"
    "The scripts will be installed to:\n"
    "Workspace → Scripts → Utility → Platewise\n\n"
    "After installation, you can access the scripts from within DaVinci Resolve to help with "
    "your Platewise workflow.\n\n"
    "Do you want to proceed with the installation?";
constexpr const char* complete_title = "Installation Complete";
constexpr const char* complete_text_before_count = "Successfully installed ";
constexpr const char* complete_text_after_count =
    " item(s) to DaVinci Resolve.\n\n"
    "Platewise scripts are now available in Resolve under:\n"
    "Workspace → Scripts → Utility → Platewise";
// Below the fixed text, smaller: Resolve lists the scripts whatever Python there is, but runs
// them only with a Python 3 installed for all users.
constexpr const char* complete_python_note =
    "DaVinci Resolve runs these scripts with a Python 3 installed for all users of this "
    "computer (from python.org on macOS and Windows, the system's python3 on Linux). Choose "
    "them in Resolve from Workspace → Scripts → Utility → Platewise.";
constexpr const char* nothing_title = "No Files Found";
constexpr const char* nothing_text = "No files were found to install.";
constexpr const char* install_failed_title = "Installation Error";
constexpr const char* install_failed_prefix = "Failed to install Resolve scripts:\n";

// The folder Resolve lists under Workspace > Scripts > Utility; its presence in the script
// folder means an earlier installation.
constexpr const char* installed_entry_name = "Platewise";

// fs::exists follows links, so a link that leads nowhere counts as absent; an error while checking
// throws Error, which the caller's catch turns into a message.
bool exists_following_links(const fs::path& path)
{
    std::error_code ec;
    const bool found = fs::exists(path, ec);
    if (ec) {
        throw Error("Cannot check " + path.string() + ": " + ec.message());
    }
    return found;
}

} // namespace

// The address is fixed at build time by PW_BUG_REPORT_URL.
std::string_view bug_report_url()
{
    return PW_BUG_REPORT_URL;
}

// Built from home alone in the macOS layout; nothing here checks that the folder exists.
fs::path resolve_base_folder(const fs::path& home)
{
    return home / "Library" / "Application Support" / "Blackmagic Design" / "DaVinci Resolve";
}

fs::path resolve_script_folder(const fs::path& home)
{
    return resolve_base_folder(home) / "Fusion" / "Scripts" / "Utility";
}

void open_documentation(const fs::path& resource_folder, DesktopOpener& opener, Prompts& prompts)
{
    try {
        const fs::path manual = resource_folder / manual_file_name;
        // A missing manual gets its own message and the opener is never called.
        if (!exists_following_links(manual)) {
            prompts.show_error(manual_missing_title, manual_missing_text);
            return;
        }
        opener.open_document(manual);
    } catch (const std::exception& e) {
        prompts.show_error(manual_missing_title, manual_failed_prefix + std::string(e.what()));
    }
}

void install_resolve_scripts(const fs::path& resource_folder,
                             const fs::path& home,
                             Prompts& prompts)
{
    try {
        const fs::path shipped = resource_folder / scripts_folder_name;
        if (!exists_following_links(shipped)) {
            prompts.show_error(scripts_missing_title, scripts_missing_text);
            return;
        }
        const fs::path target = resolve_script_folder(home);
        // The base Resolve folder, not the script folder, decides whether Resolve looks installed;
        // when it is absent the user sees the target path and may stop before anything is created.
        if (!exists_following_links(resolve_base_folder(home))) {
            if (!prompts.ask_yes_no(no_resolve_title, no_resolve_text + target.string())) {
                return;
            }
        }
        // Made before the questions below, so it stays even when the user cancels there.
        std::error_code ec;
        // Creates every missing level down to Utility; an existing folder is not an error.
        fs::create_directories(target, ec);
        if (ec) {
            throw Error("Cannot create folder " + target.string() + ": " + ec.message());
        }
        // The Platewise entry decides which question is asked: replace an earlier install, or
        // install for the first time.
        if (exists_following_links(target / installed_entry_name)) {
            if (!prompts.ask_ok_cancel(already_installed_title, already_installed_text)) {
                // Declining a reinstall says the old scripts were kept; declining a first install
                // below returns with no message.
                prompts.show_info(skipped_title, skipped_text);
                return;
            }
        } else if (!prompts.ask_ok_cancel(install_title, install_text)) {
            return;
        }
        // Entries are copied over whatever has the same name, so a reinstall replaces the
        // Platewise folder whole; the count is of top-level entries, e.g. a folder and one file
        // give 2.
        const std::size_t count = copy_folder_entries(shipped, target);
        // Zero means the shipped folder held nothing copyable, such as only links that lead
        // nowhere, and gives a warning rather than the success message.
        if (count > 0) {
            prompts.show_info_with_action(complete_title,
                                          complete_text_before_count + std::to_string(count) +
                                              complete_text_after_count,
                                          complete_python_note, std::string());
        } else {
            prompts.show_warning(nothing_title, nothing_text);
        }
    } catch (const std::exception& e) {
        // Any throw from the checks or the copy lands here; entries copied before the failure stay
        // in place.
        prompts.show_error(install_failed_title, install_failed_prefix + std::string(e.what()));
    }
}

void open_bug_report(DesktopOpener& opener, Prompts& prompts)
{
    // The one catch of this user action.
    try {
        // Any failure of the opener is caught below and reported with the address.
        opener.open_web_address(std::string(bug_report_url()));
    } catch (const std::exception& e) {
        // The message holds the fixed text, the address itself, a blank line and the reason, so
        // the address still reaches the user when it cannot be opened.
        prompts.show_error(bug_report_failed_title, std::string(bug_report_failed_text) +
                                                        std::string(bug_report_url()) + "\n\n" +
                                                        e.what());
    }
}

} // namespace platewise::help
