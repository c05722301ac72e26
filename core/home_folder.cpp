#include "core/home_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platewise {

std::filesystem::path home_folder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    // A service or a sandbox may start the program without HOME; the account still has one.
    if (const passwd* entry = ::getpwuid(::getuid());
        entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return ".";
}

} // namespace platewise
