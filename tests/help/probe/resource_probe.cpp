// pw_resource_probe: checks an installed Platewise from the inside. scripts/check-install.sh
// copies it beside the installed program; run from there it locates the resource folder exactly
// as the program does and checks that the manual, the icon and the Resolve scripts are there
// and that the version record reads. Prints what it found; exits 1 on the first thing missing.
#include "help/icns.h"
#include "help/resource_folder.h"
#include "help/version.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool check(bool ok, const std::string& what)
{
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    return ok;
}

} // namespace

int main()
{
    using namespace platewise::help;
    try {
        const ResourceFolder resources = locate_resource_folder(running_executable());
        std::printf("resource folder: %s (%s)\n", resources.folder.c_str(),
                    resources.packaged ? "packaged" : "development build");
        bool ok = check(resources.packaged, "runs as the installed application");

        const fs::path manual = resources.folder / manual_file_name;
        ok = check(fs::is_regular_file(manual) && read_file(manual).rfind("%PDF-", 0) == 0,
                   "manual " + manual.string()) &&
             ok;

        const fs::path icon = resources.folder / icon_file_name;
        bool icon_ok = false;
        if (fs::is_regular_file(icon)) {
            const auto entries = parse_icns(read_file(icon), icon.string());
            const IcnsEntry* best = largest_png_entry(entries);
            icon_ok = best != nullptr && png_size(best->data)->width >= 512;
        }
        ok = check(icon_ok, "icon " + icon.string()) && ok;

        const fs::path scripts = resources.folder / scripts_folder_name / "Platewise";
        bool scripts_ok = fs::is_directory(scripts);
        if (scripts_ok) {
            scripts_ok = false;
            for (const auto& entry : fs::directory_iterator(scripts)) {
                scripts_ok = scripts_ok || entry.path().extension() == ".py";
            }
        }
        ok = check(scripts_ok, "Resolve scripts " + scripts.string()) && ok;

        const std::string version = read_version(resources);
        ok = check(version != unknown_version, "version " + version) && ok;
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::printf("FAIL %s\n", e.what());
        return 1;
    }
}
