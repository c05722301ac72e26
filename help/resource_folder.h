// help/resource_folder.h: where the application's resources live and whether it runs packaged.
// The resource folder holds "icon.icns", "Platewise - Documentation.pdf" and "davinci scripts".
// When packaged, its parent folder holds the version record "Info.plist". Every function that
// uses resources takes the folder as a parameter; locating it is only done once, at start-up.
#pragma once
#include <filesystem>

namespace platewise::help {

inline constexpr const char* icon_file_name = "icon.icns";
inline constexpr const char* manual_file_name = "Platewise - Documentation.pdf";
inline constexpr const char* scripts_folder_name = "davinci scripts";
inline constexpr const char* version_record_name = "Info.plist";

struct ResourceFolder
{
    std::filesystem::path folder;
    bool packaged = false; // true inside the macOS bundle and in an installed Linux prefix
};

// Where the resources are for a program started from `executable`:
// - ".../X.app/Contents/MacOS/platewise": the bundle's Contents/Resources, packaged;
// - "<prefix>/bin/platewise" with "<prefix>/share/platewise/resources" present: that folder,
//   packaged (the install puts the version record beside it);
// - anything else is a development build: the executable's own folder, not packaged.
// Looks at the file system only for the installed-prefix test; never throws.
ResourceFolder locate_resource_folder(const std::filesystem::path& executable);

// The running program's own executable file. Throws platewise::Error when the system will not
// say (which no supported system does in practice).
std::filesystem::path running_executable();

// The version record of a packaged program ("Info.plist" beside the resource folder), or an
// empty path when there is none.
std::filesystem::path version_record_path(const ResourceFolder& resources);

} // namespace platewise::help
