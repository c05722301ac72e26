/*
 * Reads the program's version text from a property-list version record. read_version finds the
 * record, checks its size, loads it whole and passes the bytes to version_from_property_list,
 * which parses them with libplist and picks out the version key. A missing record or key gives the
 * unknown-version text. A record that cannot be read, is too large or does not parse to a
 * dictionary throws platewise::Error.
 */
#include "help/version.h"

#include "core/error.h"

#include <plist/plist.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

namespace platewise::help {

namespace fs = std::filesystem;

namespace {

// A version record is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t max_record_size = 4 * 1024 * 1024;

struct PlistDeleter
{
    // Lets a unique_ptr release a libplist tree with plist_free.
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistHandle = std::unique_ptr<void, PlistDeleter>;

} // namespace

std::string version_from_property_list(std::string_view bytes, const std::string& display_name)
{
    const auto length = static_cast<std::uint32_t>(bytes.size());
    plist_t root = nullptr;
    // plist_from_memory changed its signature between libplist releases; the two explicit
    // readers did not.
    if (length >= 8 && plist_is_binary(bytes.data(), length)) {
        plist_from_bin(bytes.data(), length, &root);
    } else if (length > 0) {
        plist_from_xml(bytes.data(), length, &root);
    }
    // Taken over before any check, so the tree is freed on every exit, including the throw. A null
    // root never reaches the deleter, because unique_ptr skips it.
    const PlistHandle handle(root);
    if (root == nullptr || plist_get_node_type(root) != PLIST_DICT) {
        throw Error(display_name + " is not a valid property list.");
    }
    const plist_t value = plist_dict_get_item(root, version_key);
    if (value == nullptr || plist_get_node_type(value) != PLIST_STRING) {
        return unknown_version;
    }
    std::uint64_t size = 0;
    const char* text = plist_get_string_ptr(value, &size);
    // Copied with the reported size rather than up to the first NUL.
    return text == nullptr ? std::string(unknown_version) : std::string(text, size);
}

std::string read_version(const ResourceFolder& resources)
{
    const fs::path record = version_record_path(resources);
    std::error_code ec;
    // A record whose existence cannot even be checked counts as absent: the error lands in ec,
    // exists gives false, and the unknown version is returned.
    if (record.empty() || !fs::exists(record, ec)) {
        return unknown_version;
    }
    const std::uintmax_t size = fs::file_size(record, ec);
    if (ec) {
        throw Error("Cannot read " + record.string() + ": " + ec.message());
    }
    if (size > max_record_size) {
        throw Error(record.string() + " is too large to be a version record.");
    }
    std::ifstream in(record, std::ios::binary);
    if (!in) {
        throw Error("Cannot open " + record.string());
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw Error("Cannot read " + record.string());
    }
    return version_from_property_list(bytes, record.string());
}

} // namespace platewise::help
