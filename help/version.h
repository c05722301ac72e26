// help/version.h: the version text shown in the About window.
#pragma once
#include "help/resource_folder.h"

#include <string>
#include <string_view>

namespace platewise::help {

inline constexpr const char* unknown_version = "Unknown";
inline constexpr const char* version_key = "CFBundleShortVersionString";

// The value of "CFBundleShortVersionString" in a property list held in `bytes` (XML or binary);
// "Unknown" when the key is missing or its value is not a text. Throws platewise::Error naming
// `display_name` when the bytes are not a property list whose top level is a dictionary.
std::string version_from_property_list(std::string_view bytes, const std::string& display_name);

// The version of the program whose resources are `resources`: read from the version record when
// running packaged and that file exists, "Unknown" in every other case. A record that exists but
// cannot be read or is damaged throws platewise::Error (the About window then shows its
// information box instead).
std::string read_version(const ResourceFolder& resources);

} // namespace platewise::help
