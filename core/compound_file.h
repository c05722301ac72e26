// core/compound_file.h: read-only access to a Microsoft compound file (the "structured
// storage" container of AAF files and legacy .xls workbooks), with 512- or 4096-byte sectors.
//
// The file is mapped, not read: only the sectors a caller asks for are touched. Every chain,
// size and directory link is checked before it is followed, so a damaged or hostile file ends
// in a CompoundFileError, never in a loop, a read outside the file or an allocation larger than
// the file itself. The error's text is format-neutral: the reader of the format inside (AAF,
// .xls) adds its own naming of the file.
#pragma once
#include "core/error.h"

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platewise {

// Every failure of the container reader. what() is the bare cause ("the directory is empty"),
// without the file's name or format: each reader of a format that lives in this container
// names the file its own way. no_signature is set when the bytes are no compound file at all.
struct CompoundFileError : Error
{
    CompoundFileError(const std::string& reason, bool no_signature_)
        : Error(reason)
        , no_signature(no_signature_)
    {}
    bool no_signature;
};

// A directory entry's 16-byte class id, in its stored byte layout.
using ClassId = std::array<std::uint8_t, 16>;

// UTF-16 text (directory names, AAF strings) as UTF-8; unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

class CompoundFile
{
public:
    using EntryId = std::uint32_t;
    static constexpr EntryId root_entry = 0;

    // Maps the file. Throws Error when it cannot be read or is not a compound file.
    explicit CompoundFile(const std::filesystem::path& path);
    // The same over bytes already in memory; display_name is used in messages.
    CompoundFile(std::vector<std::uint8_t> bytes, std::string display_name);
    ~CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    const std::string& display_name() const { return display_name_; }
    std::uint32_t sector_size() const { return sector_size_; }

    // Directory entries are numbered from 0 (the root) to entry_count() - 1.
    std::size_t entry_count() const { return entries_.size(); }
    bool is_storage(EntryId entry) const;
    bool is_stream(EntryId entry) const;
    ClassId class_id(EntryId entry) const;
    std::u16string name(EntryId entry) const;
    // The slash-separated path of an entry from the root, for messages.
    std::string path(EntryId entry) const;

    // The child of a storage with exactly this name (case-sensitive), or none.
    // Throws Error when the storage's directory tree is damaged.
    std::optional<EntryId> child(EntryId storage, std::u16string_view name) const;
    // The children of a storage, in no particular order.
    const std::vector<EntryId>& children(EntryId storage) const;

    // The whole content of a stream. Throws Error when its sectors cannot be followed.
    std::vector<std::uint8_t> read_stream(EntryId stream) const;
    // The size of a stream, checked to fit inside the file, so that it is safe to allocate.
    std::size_t stream_size(EntryId stream) const;
    // Reads a stream into `out`, whose size must be stream_size().
    void read_stream_into(EntryId stream, std::span<std::uint8_t> out) const;

    // The mini stream's cutoff size and whether the header declares any mini FAT sectors.
    std::uint32_t mini_stream_cutoff() const { return mini_stream_cutoff_; }
    bool declares_mini_fat() const { return declared_mini_fat_sectors_ != 0; }
    // The first `size` bytes of the mini stream (the root entry's content), whichever streams
    // they belong to. Throws CompoundFileError when the mini stream is shorter or damaged.
    std::vector<std::uint8_t> mini_stream_prefix(std::size_t size) const;

    // Checks every used directory entry's name field: a length of 2 to 64 bytes, even, ending
    // in a NUL unit. Throws CompoundFileError naming the first entry that fails. Readers here
    // clamp such names; the check is for handing the file to a library that trusts them.
    void check_directory_names() const;

private:
    struct Mapping;
    struct DirEntry
    {
        static constexpr std::uint32_t none = 0xFFFFFFFF;
        static constexpr std::uint32_t no_listing = 0xFFFFFFFF;
        bool decoded = false;
        std::u16string_view name; // into names_, which never moves
        std::uint8_t type = 0;
        std::uint32_t left = none;
        std::uint32_t right = none;
        std::uint32_t child = none;
        ClassId class_id{};
        std::uint32_t first_sector = none;
        std::uint64_t size = 0;
        std::uint32_t listing = no_listing; // index into listings_ once the children are listed
    };
    struct Listing
    {
        std::vector<EntryId> children;
        // For large storages (sets of thousands of mobs or clips).
        std::unordered_map<std::u16string_view, EntryId> by_name;
    };

    void load_header();
    std::span<const std::uint8_t> bytes(std::uint64_t offset, std::uint64_t size) const;
    std::span<const std::uint8_t> sector(std::uint32_t index) const;
    std::uint32_t fat_next(std::uint32_t sector_index) const;
    std::uint32_t mini_fat_next(std::uint32_t mini_index) const;
    std::vector<std::uint32_t> whole_chain(std::uint32_t first, const char* what) const;
    const DirEntry& entry(EntryId id) const;
    void load_mini_stream() const;
    [[noreturn]] void fail(std::string_view what) const;

    std::unique_ptr<Mapping> mapping_;
    std::string display_name_;
    std::span<const std::uint8_t> data_;
    std::uint32_t sector_shift_ = 9;
    std::uint32_t sector_size_ = 512;
    std::uint32_t mini_sector_shift_ = 6;
    std::uint32_t mini_stream_cutoff_ = 4096;
    std::uint32_t sector_count_ = 0; // sectors that lie (at least partly) inside the file
    bool major_version_3_ = true;
    std::vector<std::uint32_t> fat_sectors_;
    std::vector<std::uint32_t> mini_fat_sectors_;
    std::vector<std::uint32_t> directory_sectors_;
    std::uint32_t first_mini_fat_sector_ = 0;
    std::uint32_t declared_mini_fat_sectors_ = 0;

    // Filled on demand.
    mutable std::vector<std::uint32_t> mini_stream_sectors_;
    mutable bool mini_stream_loaded_ = false;
    mutable std::uint64_t mini_stream_size_ = 0;
    mutable std::vector<DirEntry> entries_;
    mutable std::u16string names_;
    mutable std::deque<Listing> listings_;
    mutable std::vector<EntryId> parent_; // no_parent until a storage's children are listed
};

} // namespace platewise
