// The preferences file, loaded and merged on saving as the application does at start.
#include "fuzz/scratch_file.h"
#include "prefs/preferences_manager.h"

#include <exception>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using platewise::prefs::PreferencesManager;
    const auto home = platewise::fuzzing::scratch_folder() / "home";
    const PreferencesManager manager("Platewise", home);
    {
        std::ofstream out(manager.prefs_file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        (void)manager.load_preferences();
    } catch (const std::exception&) {
    }
    return 0;
}
