// help/help_actions.h: the Help menu's actions: the manual, the DaVinci Resolve scripts and
// the bug-report form. Each is one user action: it reports everything it has to say through
// Prompts and lets no exception out. The resource folder and the home folder are parameters,
// so tests point them at temporary folders.
#pragma once
#include "core/prompts.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace platewise::help {

// Hands documents and web addresses to the desktop (the Qt implementation is
// help/ui/qt_desktop_opener.h). Implementations start programs with an argument list, never
// through a shell.
class DesktopOpener
{
public:
    virtual ~DesktopOpener() = default;
    // Opens the file with the user's default application. Throws platewise::Error when no
    // application could be started; what the application then does is not examined.
    virtual void open_document(const std::filesystem::path& file) = 0;
    // Opens the address in the default web browser. Throws platewise::Error when no browser
    // could be started; what the browser then does is not examined.
    virtual void open_web_address(const std::string& address) = 0;
};

// The address of the bug-report form, fixed when the program is built (PW_BUG_REPORT_URL).
std::string_view bug_report_url();

// DaVinci Resolve's per-user folder under `home`; its presence means Resolve is installed.
std::filesystem::path resolve_base_folder(const std::filesystem::path& home);
// Resolve's per-user "Utility" script folder under `home`, where the scripts are installed.
std::filesystem::path resolve_script_folder(const std::filesystem::path& home);

// Opens "Platewise - Documentation.pdf" from the resource folder; an error box when it is
// missing or cannot be opened.
void open_documentation(const std::filesystem::path& resource_folder,
                        DesktopOpener& opener,
                        Prompts& prompts);

// Copies each entry of the resource folder's "davinci scripts" into Resolve's script folder
// under `home`, after the questions the user must answer, and reports the outcome.
void install_resolve_scripts(const std::filesystem::path& resource_folder,
                             const std::filesystem::path& home,
                             Prompts& prompts);

inline constexpr const char* bug_report_failed_title = "Report a Bug";
inline constexpr const char* bug_report_failed_text =
    "No web browser could be opened. The bug-report form is at:\n";

// Opens the bug-report form in the browser; when no browser starts, says so with the address,
// which the user can then open by hand.
void open_bug_report(DesktopOpener& opener, Prompts& prompts);

} // namespace platewise::help
