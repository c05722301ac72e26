// help/file_copy.h: copying the shipped Resolve scripts, keeping permission bits and times.
// Links are followed everywhere: a link to a file is copied as a file, a link to a folder as a
// folder, so the installed scripts never point back into the application.
#pragma once
#include <cstddef>
#include <filesystem>

namespace platewise::help {

// Copies `source` (a file, links followed) to `target` with its content, permission bits and
// access and modification times, replacing a file there. When `target` is a folder the copy
// goes inside it under the source's own name. Throws platewise::Error naming the file.
void copy_file_with_attributes(const std::filesystem::path& source,
                               const std::filesystem::path& target);

// Copies the folder `source` whole to `target`, which must not exist: every file and folder,
// links followed, each with its permission bits and times. A link that leads nowhere, an entry
// that is neither a file nor a folder, or a link back into a folder being copied throws
// platewise::Error; what was copied before stays.
void copy_folder_tree(const std::filesystem::path& source, const std::filesystem::path& target);

// Copies each entry lying directly in `source_folder` to the entry of the same name in
// `target_folder`, in the order the file system lists them, and returns how many were copied:
// a file replaces a file of its name (or goes inside a folder of its name); a folder first
// removes whatever folder of its name is there, then is copied whole and counts one. Entries
// that are neither (a link leading nowhere) are skipped and not counted. Throws
// platewise::Error on the first failure, such as a folder whose name is taken by a file;
// nothing done before it is undone.
std::size_t copy_folder_entries(const std::filesystem::path& source_folder,
                                const std::filesystem::path& target_folder);

} // namespace platewise::help
