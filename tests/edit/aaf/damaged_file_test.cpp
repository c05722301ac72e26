// Damaged and hostile input ends in a platewise::Error that names the file: never a crash, a
// hang or a runaway allocation. Container damage is done to copies of real samples; damage to
// the property layer to small files written for the purpose.
#include "edit/aaf/aaf_reader.h"
#include "tests/edit/aaf/aaf_fixture.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace platewise::edit {
namespace {

using namespace aaf::testing;
namespace class_ids = aaf::class_ids;
namespace pids = aaf::pids;
namespace forms = aaf::forms;

// Enough of the compound-file layout to aim damage at its structures.
struct Container
{
    // Container holds a reference and edits the caller's bytes in place, so the Bytes must outlive
    // it.
    Bytes& b;

    std::uint32_t u32(std::size_t at) const
    {
        // Reads a little-endian 32-bit value. The top byte is widened before the 24-bit shift so
        // it never shifts into the sign bit of int. For example, bytes 00 02 00 00 give 512.
        return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
    }
    void put_u32(std::size_t at, std::uint32_t v)
    {
        std::copy_n(le32(v).begin(), 4, b.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // The header keeps the sector size as a 16-bit power of two at 0x1E. A value of 9 gives 512
    // bytes and 12 gives 4096; the "unknown sector size" damage writes 10 here.
    std::uint32_t sector_size() const { return 1u << (b[0x1E] | (b[0x1F] << 8)); }
    std::size_t sector_offset(std::uint32_t s) const
    {
        // The header takes up the first sector-sized slot, so sector s starts one slot later. With
        // 512-byte sectors, sector 0 is at offset 512 and sector 3 at offset 2048.
        return (std::size_t{s} + 1) * sector_size();
    }
    std::size_t fat_entry(std::uint32_t s) const
    {
        const std::uint32_t per = sector_size() / 4;
        // The header's list at 0x4C names the FAT sectors, and each of them holds sector_size/4
        // entries. With 512-byte sectors, per is 128, so sector 300 is found in the third listed
        // FAT sector at byte 4*44 = 176. Only FAT sectors named in that header list can be reached
        // this way.
        return sector_offset(u32(0x4C + 4 * (s / per))) + 4 * (s % per);
    }
    std::vector<std::uint32_t> chain(std::uint32_t first) const
    {
        std::vector<std::uint32_t> out;
        // The walk stops at any special value from 0xFFFFFFFA upward, or after 100000 sectors, so
        // the helper itself ends even on a chain these damages have made loop.
        for (std::uint32_t s = first; s < 0xFFFFFFFA && out.size() < 100000;
             s = u32(fat_entry(s))) {
            out.push_back(s);
        }
        return out;
    }
    // The header field at 0x30 holds the first directory sector.
    std::vector<std::uint32_t> directory() const { return chain(u32(0x30)); }
    // Offset of the first directory entry whose name starts with `name`.
    std::size_t entry_named(const std::string& name) const
    {
        const Bytes terminated = utf16z(name);
        // The two terminator bytes are dropped so the search matches a prefix: "Mobs-1901{" finds
        // an entry whose name continues past the brace.
        const Bytes wanted(terminated.begin(), terminated.end() - 2);
        for (const std::uint32_t s : directory()) {
            // Directory entries are 128 bytes each, and each begins with its UTF-16 name.
            for (std::size_t at = sector_offset(s); at < sector_offset(s) + sector_size();
                 at += 128) {
                if (std::equal(wanted.begin(), wanted.end(),
                               b.begin() + static_cast<std::ptrdiff_t>(at))) {
                    return at;
                }
            }
        }
        // This throws std::runtime_error, not platewise::Error, so a sample that lacks the entry
        // fails the test loudly instead of counting as a reported damage.
        throw std::runtime_error("no directory entry " + name);
    }
    std::size_t find(const Bytes& pattern) const
    {
        const auto it = std::search(b.begin(), b.end(), pattern.begin(), pattern.end());
        if (it == b.end()) {
            throw std::runtime_error("pattern not found");
        }
        return static_cast<std::size_t>(it - b.begin());
    }
};

struct Damage
{
    const char* what;
    std::function<void(Bytes&)> apply;
    const char* message; // a part of the expected failure text
};

// The check passes only when read_aaf_events throws platewise::Error. A read that succeeds adds a
// failure that gives the clip count, and any other exception type escapes and fails the test. An
// empty message matches any text.
void expect_failure(const std::filesystem::path& path, const char* message)
{
    try {
        const auto result = read_aaf_events(path);
        ADD_FAILURE() << "no failure; " << result.events.clips.size() << " clips";
    } catch (const Error& e) {
        const std::string text = e.what();
        // rfind with position 0 tests whether the text starts with the prefix, so every message
        // must begin with AAF file "name": .
        EXPECT_EQ(text.rfind("AAF file \"" + path.filename().string() + "\": ", 0), 0u) << text;
        EXPECT_NE(text.find(message), std::string::npos) << text;
    }
}

TEST(AafDamagedFile, ContainerDamageIsReported)
{
    PW_REQUIRE_TESTDATA();
    const Damage damages[] = {
        {"not a compound file",
         [](Bytes& b) { b = Bytes{'T', 'I', 'T', 'L', 'E', ':', ' ', 'x', '\n'}; },
         "not an AAF file"},
        {"empty file", [](Bytes& b) { b.clear(); }, "not an AAF file"},
        {"header only", [](Bytes& b) { b.resize(512); }, ""},
        {"cut in half", [](Bytes& b) { b.resize(b.size() / 2); }, ""},
        {"unknown sector size", [](Bytes& b) { b[0x1E] = 10; }, "sector size"},
        {"directory chain loops",
         [](Bytes& b) {
             // Pointing the FAT link of the last directory sector back at the first one turns the
             // directory chain into a cycle.
             Container c{b};
             const auto dir = c.directory();
             c.put_u32(c.fat_entry(dir.back()), dir.front());
         },
         "directory sector chain loops"},
        {"directory chain starts outside the file",
         [](Bytes& b) { Container{b}.put_u32(0x30, 0x00FFFFF0); },
         "directory sector chain points outside the file"},
        {"FAT sector outside the file", [](Bytes& b) { Container{b}.put_u32(0x4C, 0x0FFFFFFF); },
         "FAT sector lies outside the file"},
        {"FAT count beyond the file", [](Bytes& b) { Container{b}.put_u32(0x2C, 0x7FFFFFFF); },
         "more FAT sectors than the file holds"},
        {"mini FAT chain loops",
         [](Bytes& b) {
             Container c{b};
             // 0x3C holds the first mini FAT sector. Linking it to itself makes that chain loop at
             // once.
             const std::uint32_t first = c.u32(0x3C);
             c.put_u32(c.fat_entry(first), first);
         },
         "mini FAT sector chain loops"},
        {"mini stream chains loop",
         [](Bytes& b) {
             Container c{b};
             const std::size_t at = c.sector_offset(c.u32(0x3C));
             // Only real links are rewritten; the end-of-chain and free markers, from 0xFFFFFFFA
             // upward, are left as they are.
             for (std::uint32_t i = 0; i < c.sector_size() / 4; ++i) {
                 if (c.u32(at + 4 * i) < 0xFFFFFFFA) {
                     c.put_u32(at + 4 * i, i); // every link points back to its own sector
                 }
             }
         },
         "loops"},
        {"directory tree loops",
         [](Bytes& b) {
             Container c{b};
             // The 32-bit value at offset 0x4C of a directory entry is its child. Setting it to
             // entry 0, the root, closes a cycle in the tree.
             const std::size_t header = c.entry_named("Header-2");
             c.put_u32(header + 0x4C, 0); // the Header's child is the root again
         },
         "loops"},
        {"Header storage missing",
         [](Bytes& b) {
             Container c{b};
             // Byte 14 is the low byte of the eighth UTF-16 unit, the final '2' of "Header-2". The
             // entry is renamed "Header-9", so no Header storage can be found.
             b[c.entry_named("Header-2") + 14] = '9';
         },
         "no Header object"},
        {"a mob storage missing",
         [](Bytes& b) {
             Container c{b};
             // Byte 18 is the tenth unit, the '{'. The element entry no longer bears the name its
             // index lists.
             b[c.entry_named("Mobs-1901{") + 18] = '(';
         },
         "listed in an index is missing"},
        {"Mobs index with an absurd count",
         [](Bytes& b) {
             // The count field sits 8 bytes before this pattern. 0x7FFFFFFF is the 2147483647 that
             // the expected message quotes.
             Container c{b};
             // count, next free key, last free key (ffffffff), key pid 0x4401, key size 32
             c.put_u32(c.find({0xff, 0xff, 0xff, 0xff, 0x01, 0x44, 0x20}) - 8, 0x7FFFFFFF);
         },
         "declares 2147483647 elements"},
    };
    // Each damage runs on both samples. Container reads the sector size from each header, so the
    // same recipes reach the right offsets in both.
    for (const char* sample : {"one_clip.aaf", "sector_size_512.aaf"}) {
        const Bytes original = read_file(testdata / "aaf" / sample);
        for (const Damage& d : damages) {
            SCOPED_TRACE(std::string(sample) + ": " + d.what);
            // Each damage gets a fresh copy, so damages never pile up on one another.
            Bytes bytes = original;
            d.apply(bytes);
            const platewise::testing::TempDir dir;
            // The space in the file name checks that the error quotes the whole file name.
            const auto path = dir.path() / "damaged copy.aaf";
            write_file(path, bytes);
            expect_failure(path, d.message);
        }
    }
}

TEST(AafDamagedFile, UnreadablePathIsReported)
{
    const platewise::testing::TempDir dir;
    expect_failure(dir.path() / "missing.aaf", "cannot open");
}

// A composition with one picture Sequence of one clip, whose clip's properties are `clip`.
Node composition_with_clip(Node clip)
{
    std::vector<Node> components;
    components.push_back(std::move(clip));
    std::vector<Node> slots;
    // One timeline slot with id 1 and rate 25/1 holding a picture Sequence.
    slots.push_back(timeline_slot(1, {25, 1}, sequence(picture_def(), std::move(components))));
    std::vector<Node> mobs;
    mobs.push_back(composition(1, std::move(slots)));
    return aaf_file(std::move(mobs));
}

// Looks at the node itself, then at its direct children, then recurses depth first, so a direct
// child wins over a deeper node with the same name. std::out_of_range means not found.
Node& find_node(Node& node, const std::string& name)
{
    if (node.name == name) {
        return node;
    }
    for (Node& child : node.children) {
        if (child.name == name) {
            return child;
        }
    }
    for (Node& child : node.children) {
        try {
            // A miss in one subtree throws, and catching it moves the search on to the next
            // sibling.
            return find_node(child, name);
        } catch (const std::out_of_range&) {
        }
    }
    throw std::out_of_range(name);
}

// The properties stream of the one source clip in composition_with_clip.
Bytes& clip_properties(Node& root)
{
    // The first child of the components vector element is its properties stream, the one these
    // damages edit.
    Node& components = find_node(find_node(root, "Segment-4803"), "Components-1001{0}");
    return components.children.front().data;
}

TEST(AafDamagedFile, PropertyLayerDamageIsReported)
{
    // These damages depend on the property stream layout: a 2-byte byte order mark, a 2-byte
    // count, then 6-byte entries of pid, form at +2 and size at +4, then the values. That puts the
    // first entry's form at p[6] and its size at p+8.
    const Damage damages[] = {
        {"property count beyond the stream",
         [](Bytes& p) { std::copy_n(le16(0xFFFF).begin(), 2, p.begin() + 2); },
         "declares 65535 properties but holds only"},
        {"value size beyond the stream",
         [](Bytes& p) { std::copy_n(le16(0xFFF0).begin(), 2, p.begin() + 8); },
         "runs past the end of the stream"},
        {"unknown stored form", [](Bytes& p) { p[6] = 0x77; }, "unknown stored form 0x77"},
        {"big-endian byte order", [](Bytes& p) { p[0] = 0x42; }, "unsupported byte order mark"},
        {"stream too short", [](Bytes& p) { p.resize(3); }, "too short"},
        {"length of the wrong size",
         [](Bytes& p) {
             // Entry 1 is Length (8 bytes): claim 4 and drop four value bytes.
             std::copy_n(le16(4).begin(), 2, p.begin() + 4 + 6 + 4);
             // The value offset is 4 + 24 + 21 = 49: past the header and four entries, then past
             // the first entry's 21-byte value.
             const std::size_t value = 4 + 6 * 4 + 21; // after the 21-byte weak reference
             // Removing four bytes keeps the stream as long as the entries now claim, so the
             // reader reaches the size check rather than an overrun.
             p.erase(p.begin() + static_cast<std::ptrdiff_t>(value),
                     p.begin() + static_cast<std::ptrdiff_t>(value) + 4);
         },
         "holds 4 bytes, expected 8"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // Each case builds a fresh fixture, so no case sees another's changes.
        Node root = composition_with_clip(source_clip(50));
        d.apply(clip_properties(root));
        const platewise::testing::TempDir dir;
        const auto path = dir.path() / "fixture.aaf";
        write_file(path, write_compound_file(root));
        expect_failure(path, d.message);
    }
}

TEST(AafDamagedFile, ReferenceDamageIsReported)
{
    // with_index hands the Components vector's index stream to a change function.
    const auto with_index = [](Node& root, const std::function<void(Bytes&)>& change) {
        change(find_node(find_node(root, "Segment-4803"), "Components-1001 index").data);
    };
    struct Case
    {
        const char* what;
        std::function<void(Node&)> apply;
        const char* message;
    };
    const Case cases[] = {
        {"vector index with an absurd count",
         [&](Node& root) {
             // The first four bytes of the index are its element count, here set to 0xFFFFFFFF.
             with_index(root,
                        [](Bytes& b) { std::copy_n(le32(0xFFFFFFFF).begin(), 4, b.begin()); });
         },
         "declares 4294967295 elements"},
        {"vector index too short",
         [&](Node& root) { with_index(root, [](Bytes& b) { b.resize(6); }); }, "is too short"},
        {"vector index missing",
         [](Node& root) {
             // Removes the index node from the Sequence's children while leaving the element in
             // place.
             find_node(root, "Segment-4803")
                 .children.erase(
                     std::find_if(find_node(root, "Segment-4803").children.begin(),
                                  find_node(root, "Segment-4803").children.end(),
                                  [](const Node& n) { return n.name == "Components-1001 index"; }));
         },
         "is missing"},
        {"vector element missing",
         [](Node& root) { find_node(root, "Components-1001{0}").name = "Components-1001{7}"; },
         "listed in an index is missing"},
        {"weak reference to a key not in the set",
         [](Node& root) {
             // The first child of Segment-4803 is the Sequence's property stream.
             Bytes& p = find_node(root, "Segment-4803").children.front().data;
             // The Sequence's first value is its weak reference: tag, pid, size, then the key.
             const std::size_t key = 4 + 6 * 3 + 5;
             // Flipping the last byte of the 16-byte key at offset 27 leaves a reference to a key
             // that no object has.
             p[key + 15] ^= 0xFF;
         },
         "points to an object that is not in"},
        {"weak reference with a tag beyond the table",
         [](Node& root) {
             Bytes& p = find_node(root, "Segment-4803").children.front().data;
             // Offset 22 = 4 + 6*3 is the tag byte at the start of the weak reference value; 9 is
             // beyond the table.
             p[4 + 6 * 3] = 9;
         },
         "tag 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node root = composition_with_clip(source_clip(50));
        c.apply(root);
        const platewise::testing::TempDir dir;
        const auto path = dir.path() / "fixture.aaf";
        // Each case writes its own compound file, so a node edit reaches the reader through the
        // real container layout.
        write_file(path, write_compound_file(root));
        expect_failure(path, c.message);
    }
}

} // namespace
} // namespace platewise::edit
