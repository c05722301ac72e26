/*
 * Finds the resource folder from the executable's location, and names the running executable and
 * the version record. locate_resource_folder tests the macOS bundle layout before the
 * installed-prefix layout and otherwise falls back to the executable's own folder;
 * version_record_path builds on its result.
 */
#include "help/resource_folder.h"

#include "core/error.h"

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#else
#include <unistd.h>
#endif

namespace platewise::help {

namespace fs = std::filesystem;

ResourceFolder locate_resource_folder(const fs::path& executable)
{
    std::error_code ec;
    // Resolving links finds the real location of a linked executable; when resolution fails, the
    // path as given is still examined.
    fs::path exe = fs::weakly_canonical(executable, ec);
    if (ec) {
        exe = executable;
    }
    const fs::path exe_dir = exe.parent_path();
    if (exe_dir.filename() == "MacOS" && exe_dir.parent_path().filename() == "Contents") {
        return {exe_dir.parent_path() / "Resources", true};
    }
    if (exe_dir.filename() == "bin") {
        const fs::path installed = exe_dir.parent_path() / "share" / "platewise" / "resources";
        if (fs::is_directory(installed, ec)) {
            return {installed, true};
        }
    }
    return {exe_dir, false};
}

fs::path running_executable()
{
#if defined(__APPLE__)
    std::uint32_t size = 0;
    // The first call only reports the required size in `size`; the second fills the
    // zero-initialised buffer, one byte longer so a terminator always remains.
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> buffer(size + 1, '\0');
    if (_NSGetExecutablePath(buffer.data(), &size) != 0) {
        throw Error("The location of the running program is unknown.");
    }
    return fs::path(buffer.data());
#else
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        throw Error("The location of the running program is unknown: " + ec.message());
    }
    return self;
#endif
}

fs::path version_record_path(const ResourceFolder& resources)
{
    if (!resources.packaged) {
        return {};
    }
    return resources.folder.parent_path() / version_record_name;
}

} // namespace platewise::help
