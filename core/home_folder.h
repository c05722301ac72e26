// core/home_folder.h: the user's home folder, the one lookup every library and the window share.
#pragma once
#include <filesystem>

namespace platewise {

// $HOME when it is set and not empty, else the home folder of the account in the password
// database, else the current folder ("."). Never throws.
std::filesystem::path home_folder();

} // namespace platewise
