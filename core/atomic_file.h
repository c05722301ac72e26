// core/atomic_file.h: output files are written whole or not at all.
// The content goes to a temporary file in the target's folder, is flushed, and is then renamed
// over the target, so a failure never leaves a half-written or truncated file where the
// user's file was.
#pragma once
#include <filesystem>
#include <string_view>

namespace platewise {

// Replaces (or creates) `target` with exactly `content`. Throws platewise::Error naming the
// file when the folder cannot be written or the rename fails; the temporary file is removed
// on every failure path.
void write_file_atomically(const std::filesystem::path& target, std::string_view content);

} // namespace platewise
