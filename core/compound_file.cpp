// core/compound_file.cpp: the compound-file container.
//
// Layout, as far as it is used here (all integers little-endian):
//
//   offset 0x00  d0 cf 11 e0 a1 b1 1a e1     signature
//   offset 0x1A  uint16 major version         3 (512-byte sectors) or 4 (4096-byte sectors)
//   offset 0x1E  uint16 sector shift          9 or 12
//   offset 0x20  uint16 mini sector shift     6 (64-byte mini sectors)
//   offset 0x2C  uint32 FAT sector count
//   offset 0x30  uint32 first directory sector
//   offset 0x38  uint32 mini stream cutoff    4096: smaller streams live in the mini stream
//   offset 0x3C  uint32 first mini FAT sector, 0x40 uint32 mini FAT sector count
//   offset 0x44  uint32 first DIFAT sector,    0x48 uint32 DIFAT sector count
//   offset 0x4C  109 x uint32                 the first FAT sector numbers
//
// Sector n starts at byte (n + 1) * sector size. The FAT links sectors into chains; the
// directory is a chain of 128-byte entries (name, type, left/right sibling, child, class id,
// first sector, size). A storage's children form a binary tree through the sibling links.
#include "core/compound_file.h"

#include "core/file_read.h"
#include "core/little_endian.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>
#include <unordered_map>
#include <utility>

namespace platewise {

namespace {

constexpr std::uint8_t signature[] = {0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1};
constexpr std::uint32_t header_size = 512;
constexpr std::uint32_t end_of_chain = 0xFFFFFFFE;
constexpr std::uint32_t max_regular_sector = 0xFFFFFFFA;
constexpr std::uint32_t no_stream = 0xFFFFFFFF;
constexpr std::uint32_t dir_entry_size = 128;
constexpr std::uint32_t no_parent = 0xFFFFFFFF;
constexpr std::uint32_t header_difat_entries = 109;

enum : std::uint8_t
{
    type_storage = 1,
    type_stream = 2,
    type_root = 5,
};

// Whether a chain visits a sector twice. Most chains are a sector or two long.
bool has_repeats(std::span<const std::uint32_t> visited)
{
    if (visited.size() <= 8) {
        for (std::size_t i = 0; i < visited.size(); ++i) {
            for (std::size_t j = i + 1; j < visited.size(); ++j) {
                if (visited[i] == visited[j]) {
                    return true;
                }
            }
        }
        return false;
    }
    std::vector<std::uint32_t> chain(visited.begin(), visited.end());
    std::sort(chain.begin(), chain.end());
    return std::adjacent_find(chain.begin(), chain.end()) != chain.end();
}

// The sectors a stream's chain visits; short chains (nearly all) stay off the heap.
class VisitedSectors
{
public:
    void push_back(std::uint32_t sector)
    {
        if (count_ < inline_size) {
            inline_[count_] = sector;
        } else {
            if (overflow_.empty()) {
                overflow_.assign(inline_.begin(), inline_.end());
            }
            overflow_.push_back(sector);
        }
        ++count_;
    }
    bool has_repeats() const
    {
        if (count_ <= inline_size) {
            return platewise::has_repeats(std::span<const std::uint32_t>(inline_.data(), count_));
        }
        return platewise::has_repeats(overflow_);
    }

private:
    static constexpr std::size_t inline_size = 8;
    std::array<std::uint32_t, inline_size> inline_{};
    std::vector<std::uint32_t> overflow_;
    std::size_t count_ = 0;
};

} // namespace

std::string utf16_to_utf8(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

struct CompoundFile::Mapping
{
    void* address = nullptr;
    std::size_t size = 0;
    std::vector<std::uint8_t> owned;

    Mapping() = default;
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping()
    {
        if (address != nullptr) {
            ::munmap(address, size);
        }
    }
};

CompoundFile::CompoundFile(const std::filesystem::path& path)
    : mapping_(std::make_unique<Mapping>())
    , display_name_(path.filename().string())
{
    // Opened without blocking and judged on the descriptor: a named pipe or a device fails here
    // instead of hanging the reader or mapping something that is not a file.
    std::optional<RegularFile> file;
    try {
        file.emplace(RegularFile::open(path));
    } catch (const FileReadError& e) {
        if (e.kind == FileReadError::Kind::folder || e.kind == FileReadError::Kind::not_regular) {
            fail("not a regular file (" + std::string(e.what()) + ")");
        }
        fail("cannot open the file (" + std::string(e.what()) + ")");
    }
    const auto size = static_cast<std::size_t>(file->size());
    if (size >= header_size) {
        int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
        // One batched fault-in instead of one page fault per touched page: the walk touches
        // directory and property sectors spread over the whole file.
        flags |= MAP_POPULATE;
#endif
        void* address = ::mmap(nullptr, size, PROT_READ, flags, file->descriptor(), 0);
        if (address == MAP_FAILED) {
            fail(std::string("cannot read the file (") + std::strerror(errno) + ")");
        }
        mapping_->address = address;
        mapping_->size = size;
        data_ = std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(address), size);
    }
    load_header();
}

CompoundFile::CompoundFile(std::vector<std::uint8_t> bytes, std::string display_name)
    : mapping_(std::make_unique<Mapping>())
    , display_name_(std::move(display_name))
{
    mapping_->owned = std::move(bytes);
    data_ = mapping_->owned;
    load_header();
}

CompoundFile::~CompoundFile() = default;

void CompoundFile::fail(std::string_view what) const
{
    throw CompoundFileError(std::string(what), false);
}

void CompoundFile::check_directory_names() const
{
    const std::uint32_t per_sector = sector_size_ / dir_entry_size;
    for (std::size_t id = 0; id < entries_.size(); ++id) {
        const auto raw = sector(directory_sectors_[id / per_sector])
                             .subspan((id % per_sector) * dir_entry_size, dir_entry_size);
        if (raw[0x42] == 0) {
            continue; // an unused slot: all zeros in every real file
        }
        // The length counts the terminating NUL, in bytes: 2 to 64, even, the last unit 0.
        const std::uint16_t name_bytes = read_u16_le(raw, 0x40);
        if (name_bytes < 2 || name_bytes > 64 || name_bytes % 2 != 0 ||
            read_u16_le(raw, name_bytes - 2) != 0) {
            fail("directory entry " + std::to_string(id) + " has a name of invalid length (" +
                 std::to_string(name_bytes) + " bytes)");
        }
    }
}

std::span<const std::uint8_t> CompoundFile::bytes(std::uint64_t offset, std::uint64_t size) const
{
    if (offset > data_.size() || size > data_.size() - offset) {
        fail("the file is truncated (a sector lies beyond its end)");
    }
    return data_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
}

std::span<const std::uint8_t> CompoundFile::sector(std::uint32_t index) const
{
    if (index >= sector_count_) {
        fail("a sector chain points outside the file");
    }
    return bytes((static_cast<std::uint64_t>(index) + 1) << sector_shift_, sector_size_);
}

void CompoundFile::load_header()
{
    if (data_.size() < header_size ||
        !std::equal(std::begin(signature), std::end(signature), data_.begin())) {
        throw CompoundFileError("no compound-file signature", true);
    }
    const auto header = data_.first(header_size);
    const std::uint16_t major = read_u16_le(header, 0x1A);
    sector_shift_ = read_u16_le(header, 0x1E);
    mini_sector_shift_ = read_u16_le(header, 0x20);
    if (!((major == 3 && sector_shift_ == 9) || (major == 4 && sector_shift_ == 12))) {
        fail("unsupported compound-file version " + std::to_string(major) + " with sector size 2^" +
             std::to_string(sector_shift_));
    }
    if (mini_sector_shift_ != 6) {
        fail("unsupported mini sector size 2^" + std::to_string(mini_sector_shift_));
    }
    major_version_3_ = major == 3;
    sector_size_ = 1u << sector_shift_;
    // A last sector cut short still counts: reads check their own byte range.
    sector_count_ = static_cast<std::uint32_t>(
        std::min<std::uint64_t>((data_.size() - 1) / sector_size_, max_regular_sector));
    mini_stream_cutoff_ = read_u32_le(header, 0x38);
    if (mini_stream_cutoff_ != 4096) {
        fail("unsupported mini stream cutoff " + std::to_string(mini_stream_cutoff_));
    }

    // Sector counts: this reader follows chains and needs only the FAT's, but other readers of
    // the same file size their tables by the others (the .xls library allocated gigabytes for a
    // mini FAT count of 16 million in a 5 KB file). None may claim more sectors than the file has.
    const std::pair<std::size_t, const char*> counts[] = {
        {0x28, "directory"}, {0x2C, "FAT"}, {0x40, "mini FAT"}, {0x48, "DIFAT"}};
    for (const auto& [offset, what] : counts) {
        if (read_u32_le(header, offset) > sector_count_) {
            fail(std::string("the header declares more ") + what + " sectors than the file holds");
        }
    }

    // The FAT sector list: 109 entries in the header, the rest in the DIFAT chain.
    const std::uint32_t fat_count = read_u32_le(header, 0x2C);
    fat_sectors_.reserve(fat_count);
    for (std::uint32_t i = 0; i < header_difat_entries && fat_sectors_.size() < fat_count; ++i) {
        fat_sectors_.push_back(read_u32_le(header, 0x4C + 4 * i));
    }
    std::uint32_t difat = read_u32_le(header, 0x44);
    const std::uint32_t per_difat = sector_size_ / 4 - 1;
    std::uint32_t difat_steps = 0;
    while (fat_sectors_.size() < fat_count) {
        if (difat > max_regular_sector || ++difat_steps > sector_count_) {
            fail("the DIFAT chain is broken or loops");
        }
        const auto block = sector(difat);
        for (std::uint32_t i = 0; i < per_difat && fat_sectors_.size() < fat_count; ++i) {
            fat_sectors_.push_back(read_u32_le(block, 4 * i));
        }
        difat = read_u32_le(block, 4 * per_difat);
    }
    for (const std::uint32_t s : fat_sectors_) {
        if (s >= sector_count_) {
            fail("a FAT sector lies outside the file");
        }
    }

    directory_sectors_ = whole_chain(read_u32_le(header, 0x30), "directory");
    if (directory_sectors_.empty()) {
        fail("the directory is empty");
    }
    first_mini_fat_sector_ = read_u32_le(header, 0x3C);
    declared_mini_fat_sectors_ = read_u32_le(header, 0x40);
    if (first_mini_fat_sector_ != end_of_chain && first_mini_fat_sector_ != no_stream) {
        mini_fat_sectors_ = whole_chain(first_mini_fat_sector_, "mini FAT");
    }

    const std::size_t entry_count =
        directory_sectors_.size() * static_cast<std::size_t>(sector_size_ / dir_entry_size);
    entries_.resize(entry_count);
    // Room for every name a directory of this size can hold, so that views never move.
    names_.reserve(entry_count * 32);
    parent_.assign(entry_count, no_parent);
    if (entry(root_entry).type != type_root) {
        fail("the first directory entry is not the root storage");
    }
}

std::uint32_t CompoundFile::fat_next(std::uint32_t sector_index) const
{
    const std::uint32_t per_sector = sector_size_ / 4;
    const std::uint32_t fat_index = sector_index / per_sector;
    if (fat_index >= fat_sectors_.size()) {
        fail("a sector chain points outside the allocation table");
    }
    return read_u32_le(sector(fat_sectors_[fat_index]), 4 * (sector_index % per_sector));
}

std::uint32_t CompoundFile::mini_fat_next(std::uint32_t mini_index) const
{
    const std::uint32_t per_sector = sector_size_ / 4;
    const std::uint32_t fat_index = mini_index / per_sector;
    if (fat_index >= mini_fat_sectors_.size()) {
        fail("a mini sector chain points outside the mini allocation table");
    }
    return read_u32_le(sector(mini_fat_sectors_[fat_index]), 4 * (mini_index % per_sector));
}

// A chain whose length is not known beforehand: followed to its end mark. No chain can hold
// more sectors than the file, so a longer walk means a loop.
std::vector<std::uint32_t> CompoundFile::whole_chain(std::uint32_t first, const char* what) const
{
    std::vector<std::uint32_t> chain;
    for (std::uint32_t s = first; s != end_of_chain; s = fat_next(s)) {
        if (s >= sector_count_) {
            fail(std::string("the ") + what + " sector chain points outside the file");
        }
        if (chain.size() >= sector_count_) {
            fail(std::string("the ") + what + " sector chain loops");
        }
        chain.push_back(s);
    }
    return chain;
}

const CompoundFile::DirEntry& CompoundFile::entry(EntryId id) const
{
    if (id >= entries_.size()) {
        fail("a directory link points outside the directory");
    }
    DirEntry& e = entries_[id];
    if (e.decoded) {
        return e;
    }
    const std::uint32_t per_sector = sector_size_ / dir_entry_size;
    const auto raw = sector(directory_sectors_[id / per_sector])
                         .subspan((id % per_sector) * dir_entry_size, dir_entry_size);
    const std::uint16_t name_bytes = std::min<std::uint16_t>(read_u16_le(raw, 0x40), 64);
    const std::size_t name_start = names_.size();
    for (std::uint16_t i = 0; i + 1 < name_bytes; i += 2) {
        const char16_t c = static_cast<char16_t>(read_u16_le(raw, i));
        if (c == 0) {
            break;
        }
        names_.push_back(c);
    }
    e.name = std::u16string_view(names_.data() + name_start, names_.size() - name_start);
    e.type = raw[0x42];
    e.left = read_u32_le(raw, 0x44);
    e.right = read_u32_le(raw, 0x48);
    e.child = read_u32_le(raw, 0x4C);
    std::copy_n(raw.begin() + 0x50, 16, e.class_id.begin());
    e.first_sector = read_u32_le(raw, 0x74);
    e.size = read_u32_le(raw, 0x78);
    if (!major_version_3_) {
        // Version 3 files may leave garbage in the high half of the size.
        e.size |= static_cast<std::uint64_t>(read_u32_le(raw, 0x7C)) << 32;
    }
    e.decoded = true;
    return e;
}

bool CompoundFile::is_storage(EntryId id) const
{
    const auto type = entry(id).type;
    return type == type_storage || type == type_root;
}

bool CompoundFile::is_stream(EntryId id) const
{
    return entry(id).type == type_stream;
}

ClassId CompoundFile::class_id(EntryId id) const
{
    return entry(id).class_id;
}

std::u16string CompoundFile::name(EntryId id) const
{
    return std::u16string(entry(id).name);
}

std::string CompoundFile::path(EntryId id) const
{
    std::vector<std::u16string> parts;
    // Parents are recorded once per entry, so this walk cannot loop; the bound is a backstop.
    for (std::size_t steps = 0; id != root_entry && id < parent_.size() && steps < parent_.size();
         ++steps) {
        parts.emplace_back(entry(id).name);
        id = parent_[id];
        if (id == no_parent) {
            break;
        }
    }
    std::string out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!out.empty()) {
            out += '/';
        }
        out += utf16_to_utf8(*it);
    }
    return out.empty() ? std::string("/") : out;
}

const std::vector<CompoundFile::EntryId>& CompoundFile::children(EntryId storage) const
{
    if (!is_storage(storage)) {
        fail("\"" + path(storage) + "\" is not a storage");
    }
    DirEntry& dir = entries_[storage];
    if (dir.listing != DirEntry::no_listing) {
        return listings_[dir.listing].children;
    }
    // The sibling tree, walked with an explicit stack (real trees are shallow, hostile ones need
    // not be). Every entry belongs to exactly one storage: meeting one twice means a loop.
    std::vector<EntryId> found;
    std::vector<EntryId> pending;
    if (dir.child != no_stream) {
        pending.push_back(dir.child);
    }
    while (!pending.empty()) {
        const EntryId id = pending.back();
        pending.pop_back();
        const DirEntry& e = entry(id);
        if (id == root_entry || parent_[id] != no_parent) {
            fail("the directory tree of \"" + path(storage) + "\" loops");
        }
        if (e.type != type_storage && e.type != type_stream) {
            fail("the directory of \"" + path(storage) + "\" links to an unused entry");
        }
        parent_[id] = storage;
        found.push_back(id);
        if (e.left != no_stream) {
            pending.push_back(e.left);
        }
        if (e.right != no_stream) {
            pending.push_back(e.right);
        }
    }
    Listing& listing = listings_.emplace_back();
    constexpr std::size_t hashed_from = 16;
    if (found.size() >= hashed_from) {
        listing.by_name.reserve(found.size());
        for (const EntryId id : found) {
            listing.by_name.emplace(entries_[id].name, id);
        }
    }
    listing.children = std::move(found);
    dir.listing = static_cast<std::uint32_t>(listings_.size() - 1);
    return listing.children;
}

std::optional<CompoundFile::EntryId> CompoundFile::child(EntryId storage,
                                                         std::u16string_view name) const
{
    const auto& list = children(storage);
    const Listing& listing = listings_[entries_[storage].listing];
    if (!listing.by_name.empty()) {
        const auto it = listing.by_name.find(name);
        if (it != listing.by_name.end()) {
            return it->second;
        }
        return std::nullopt;
    }
    for (const EntryId id : list) {
        if (entries_[id].name == name) {
            return id;
        }
    }
    return std::nullopt;
}

void CompoundFile::load_mini_stream() const
{
    if (mini_stream_loaded_) {
        return;
    }
    const DirEntry& root = entry(root_entry);
    if (root.size > data_.size()) {
        fail("the mini stream is larger than the file");
    }
    mini_stream_size_ = root.size;
    const std::uint64_t needed = (root.size + sector_size_ - 1) >> sector_shift_;
    if (needed > sector_count_) {
        fail("the mini stream is larger than the file");
    }
    std::vector<std::uint32_t> chain;
    chain.reserve(static_cast<std::size_t>(needed));
    std::uint32_t s = root.first_sector;
    for (std::uint64_t i = 0; i < needed; ++i) {
        if (s >= sector_count_) {
            fail("the mini stream's sector chain ends early or points outside the file");
        }
        chain.push_back(s);
        if (i + 1 < needed) {
            s = fat_next(s);
        }
    }
    if (has_repeats(chain)) {
        fail("the mini stream's sector chain loops");
    }
    mini_stream_sectors_ = std::move(chain);
    mini_stream_loaded_ = true;
}

std::vector<std::uint8_t> CompoundFile::mini_stream_prefix(std::size_t size) const
{
    load_mini_stream();
    if (size > mini_stream_size_) {
        fail("the mini stream is shorter than " + std::to_string(size) + " bytes");
    }
    std::vector<std::uint8_t> out(size);
    for (std::size_t done = 0; done < size;) {
        const std::size_t n = std::min<std::size_t>(sector_size_, size - done);
        const auto block =
            bytes((static_cast<std::uint64_t>(mini_stream_sectors_[done >> sector_shift_]) + 1)
                      << sector_shift_,
                  n);
        std::copy_n(block.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(done));
        done += n;
    }
    return out;
}

std::vector<std::uint8_t> CompoundFile::read_stream(EntryId id) const
{
    std::vector<std::uint8_t> out(stream_size(id));
    read_stream_into(id, out);
    return out;
}

std::size_t CompoundFile::stream_size(EntryId id) const
{
    const DirEntry& e = entry(id);
    if (e.type != type_stream) {
        fail("\"" + path(id) + "\" is not a stream");
    }
    if (e.size < mini_stream_cutoff_) {
        load_mini_stream();
        if (e.size > mini_stream_size_) {
            fail("stream \"" + path(id) + "\" is larger than the mini stream");
        }
    } else if (e.size > data_.size()) {
        fail("stream \"" + path(id) + "\" is larger than the file");
    }
    return static_cast<std::size_t>(e.size);
}

void CompoundFile::read_stream_into(EntryId id, std::span<std::uint8_t> out) const
{
    const DirEntry& e = entry(id);
    if (out.size() != stream_size(id) || out.empty()) {
        return;
    }
    // Every chain is followed for exactly as many sectors as the size needs, so a chain that
    // loops back on itself cannot keep the reader going; the sectors visited are then checked
    // for repeats so that a loop is reported rather than read as repeated bytes.
    VisitedSectors visited;
    if (e.size < mini_stream_cutoff_) {
        const std::uint32_t mini_size = 1u << mini_sector_shift_;
        const std::uint32_t per_sector = sector_size_ >> mini_sector_shift_;
        std::uint32_t m = e.first_sector;
        for (std::size_t done = 0; done < out.size();) {
            const std::uint64_t at = static_cast<std::uint64_t>(m) << mini_sector_shift_;
            if (m > max_regular_sector || at >= mini_stream_size_ ||
                m / per_sector >= mini_stream_sectors_.size()) {
                fail("stream \"" + path(id) +
                     "\" has a mini sector chain that ends early or "
                     "points outside the mini stream");
            }
            visited.push_back(m);
            const auto block = sector(mini_stream_sectors_[m / per_sector])
                                   .subspan((m % per_sector) * mini_size, mini_size);
            const std::size_t n = std::min<std::size_t>(mini_size, out.size() - done);
            std::copy_n(block.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(done));
            done += n;
            if (done < out.size()) {
                m = mini_fat_next(m);
            }
        }
        if (visited.has_repeats()) {
            fail("the mini sector chain of stream \"" + path(id) + "\" loops");
        }
        return;
    }
    std::uint32_t s = e.first_sector;
    for (std::size_t done = 0; done < out.size();) {
        if (s >= sector_count_) {
            fail("stream \"" + path(id) +
                 "\" has a sector chain that ends early or points outside the file");
        }
        visited.push_back(s);
        const std::size_t n = std::min<std::size_t>(sector_size_, out.size() - done);
        const auto block = bytes((static_cast<std::uint64_t>(s) + 1) << sector_shift_, n);
        std::copy_n(block.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(done));
        done += n;
        if (done < out.size()) {
            s = fat_next(s);
        }
    }
    if (visited.has_repeats()) {
        fail("the sector chain of stream \"" + path(id) + "\" loops");
    }
}

} // namespace platewise
