// fuzz/scratch_file.h: for parsers that only open by path, the input is written to one file per
// fuzzing process and rewritten for every input.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace platewise::fuzzing {

inline std::filesystem::path scratch_folder()
{
    static const std::filesystem::path folder = [] {
        auto dir = std::filesystem::temp_directory_path() /
                   ("platewise-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir;
    }();
    return folder;
}

// Writes the bytes to "input{extension}" in the scratch folder and returns its path.
inline std::filesystem::path scratch_file(const std::string& extension,
                                          const std::uint8_t* data,
                                          std::size_t size)
{
    const std::filesystem::path path = scratch_folder() / ("input" + extension);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

} // namespace platewise::fuzzing
