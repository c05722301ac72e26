/*
 * Whole-file reads and writes in binary mode, so bytes pass unchanged, and a sorted listing of a
 * folder's entry names, for tests that compare exactly what was written.
 */
#include "tests/support/files.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace platewise::testing {

std::string read_all(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // istreambuf_iterator keeps every byte, whitespace included; a stream that failed to open
    // yields an empty range and so an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_all(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::vector<std::string> folder_entries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no fixed order, so sorting makes two listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace platewise::testing
