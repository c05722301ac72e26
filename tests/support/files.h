// tests/support/files.h: whole-file reads and writes for tests that check what was written.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platewise::testing {

// The file's bytes exactly (empty when it cannot be opened).
std::string read_all(const std::filesystem::path& path);

// Replaces the file with exactly these bytes.
void write_all(const std::filesystem::path& path, std::string_view bytes);

// The names of the folder's entries, sorted.
std::vector<std::string> folder_entries(const std::filesystem::path& folder);

} // namespace platewise::testing
