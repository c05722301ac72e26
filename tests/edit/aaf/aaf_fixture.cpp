/*
 * Builds AAF test files as in-memory trees of Node storages and streams, writes them as a compound
 * file through libgsf's MS-OLE writer, and reads the bytes back. The byte helpers (le16, le32,
 * le64, rational, utf16z, weak_ref) encode property values. properties_stream packs those values
 * into each object's first child stream. vector_of and set_of append an index stream and renamed
 * element storages to a sibling list that the caller owns. aaf_file wraps caller-built mobs in
 * root, Header, ContentStorage and Dictionary objects whose storage names must match the strong
 * references that name them. It reads each mob's set key out of the mob's already encoded
 * properties stream, so mobs must be built with object() and must have MobID as their first
 * property.
 */
#include "tests/edit/aaf/aaf_fixture.h"

#include "tests/support/testdata.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace platewise::edit::aaf::testing {

namespace {

// Writes depth first. Each child is created and filled (a storage gets its class id and its own
// children, a stream gets its bytes), then closed before the next sibling is created. Every
// storage is therefore complete before its parent is closed. A null child throws and abandons the
// rest of the write.
void write_children(GsfOutfile* parent, const std::vector<Node>& children)
{
    for (const Node& node : children) {
        GsfOutput* child = gsf_outfile_new_child(parent, node.name.c_str(), node.storage);
        if (child == nullptr) {
            throw std::runtime_error("libgsf refused child " + node.name);
        }
        // node.storage chooses between a directory and a stream. Class ids are set only on
        // storages, so a stream's class_id field is ignored.
        if (node.storage) {
            gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(child), node.class_id.data());
            write_children(GSF_OUTFILE(child), node.children);
        } else if (!node.data.empty()) {
            // An empty stream is still created, just with no bytes written to it.
            gsf_output_write(child, node.data.size(), node.data.data());
        }
        gsf_output_close(child);
        g_object_unref(child);
    }
}

void append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

Node stream(const std::string& name, Bytes data)
{
    Node node;
    node.name = name;
    node.storage = false;
    node.data = std::move(data);
    return node;
}

// Produces lowercase hex without leading zeros, building it from the least significant digit by
// inserting at the front. The do-while makes 0 come out as "0" instead of an empty string.
// Example: 26 gives "a", then "1a".
std::string hex(std::size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    do {
        out.insert(out.begin(), digits[n % 16]);
        n /= 16;
    } while (n != 0);
    return out;
}

// Tag 0 matches the single path that aaf_file writes into the referenced-properties stream, so
// each weak reference made by the data-definition helpers points along that path.
constexpr std::uint16_t data_definitions_tag = 0;

} // namespace

Bytes write_compound_file(const Node& root, unsigned sector_size)
{
    gsf_init();
    // Through a file: the memory sink reports a size that can leave out the last sector.
    const platewise::testing::TempDir dir;
    // dir outlives the read_file call in the return statement, so the temporary file is removed
    // only after its bytes have been copied out.
    const auto path = dir.path() / "written.aaf";
    GsfOutput* sink = gsf_output_stdio_new(path.c_str(), nullptr);
    if (sink == nullptr) {
        throw std::runtime_error("libgsf cannot write " + path.string());
    }
    // The caller picks the sector size (512 or 4096 per the header). 64 is passed as libgsf's
    // small-block size.
    GsfOutfile* out = gsf_outfile_msole_new_full(sink, sector_size, 64);
    // The root storage is the outfile itself, not a child, so its class id is set here rather than
    // in write_children.
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out), root.class_id.data());
    write_children(out, root.children);
    // The file is complete only after this close, which must come before read_file.
    gsf_output_close(GSF_OUTPUT(out));
    g_object_unref(out); // closing the outfile has closed the sink
    // Drops the reference that gsf_output_stdio_new returned to this function.
    g_object_unref(sink);
    return read_file(path);
}

void write_file(const std::filesystem::path& path, const Bytes& bytes)
{
    // std::ofstream truncates by default, so repeated writes to one path replace the previous
    // contents.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

Bytes read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file in binary mode. A file that cannot be opened yields an empty vector,
    // not an exception.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Layout: two fixed leading bytes, a 16-bit count, one 6-byte entry per property (pid, form, value
// size), then every value back to back in the same order. Example: values of 32 and 4 bytes give a
// 4 + 12 = 16-byte header, with the first value at offset 16 and the second at 48. aaf_file relies
// on this layout to find the first value at 4 + 6 * count. The count and the sizes are cast to 16
// bits.
Bytes properties_stream(const std::vector<Prop>& props)
{
    Bytes out = {0x4C, 0x20};
    append(out, le16(static_cast<std::uint16_t>(props.size())));
    for (const Prop& p : props) {
        append(out, le16(p.pid));
        append(out, le16(p.form));
        append(out, le16(static_cast<std::uint16_t>(p.value.size())));
    }
    for (const Prop& p : props) {
        append(out, p.value);
    }
    return out;
}

// Each char becomes the low byte of a 16-bit unit with a zero high byte, so only ASCII input gives
// correct UTF-16LE. "ab" becomes 61 00 62 00 00 00, six bytes.
Bytes utf16z(const std::string& ascii)
{
    Bytes out;
    for (const char c : ascii) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(0);
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

Bytes le16(std::uint16_t v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}

Bytes le32(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

// The signed value is reinterpreted as unsigned and written low 32 bits first. -1 gives eight 0xFF
// bytes, and 90000 gives 90 5F 01 00 followed by four zero bytes.
Bytes le64(std::int64_t v)
{
    const auto u = static_cast<std::uint64_t>(v);
    Bytes out = le32(static_cast<std::uint32_t>(u));
    append(out, le32(static_cast<std::uint32_t>(u >> 32)));
    return out;
}

// Eight bytes, numerator first, each a little-endian 32-bit two's-complement value. 30000/1001
// gives 30 75 00 00 E9 03 00 00.
Bytes rational(std::int32_t numerator, std::int32_t denominator)
{
    Bytes out = le32(static_cast<std::uint32_t>(numerator));
    append(out, le32(static_cast<std::uint32_t>(denominator)));
    return out;
}

Bytes auid_bytes(const Auid& id)
{
    return Bytes(id.begin(), id.end());
}

// Every id shares all bytes except the last, which is n. Distinct n therefore give distinct ids,
// and tests can tell mobs apart by the number they pass.
MobId mob_id(std::uint8_t n)
{
    MobId id{};
    id[0] = 0x06;
    id[12] = 0x13;
    id[31] = n;
    return id;
}

// Layout: tag (16 bits), key pid (16 bits), key length in one byte, then the key bytes. A 16-byte
// AUID key makes 21 bytes. The length byte holds at most 255.
Bytes weak_ref(std::uint16_t tag, std::uint16_t key_pid, const Bytes& key)
{
    Bytes out = le16(tag);
    append(out, le16(key_pid));
    out.push_back(static_cast<std::uint8_t>(key.size()));
    append(out, key);
    return out;
}

// The properties stream always comes first, named "properties", ahead of the given children;
// aaf_file reads children.front() on that basis. name may be empty when vector_of, set_of or
// timeline_slot renames the node afterwards.
Node object(const std::string& name,
            const Auid& class_id,
            const std::vector<Prop>& props,
            std::vector<Node> children)
{
    Node node;
    node.name = name;
    node.class_id = class_id;
    node.children.push_back(stream("properties", properties_stream(props)));
    for (Node& child : children) {
        node.children.push_back(std::move(child));
    }
    return node;
}

// The value is the child storage's name in UTF-16. The caller must give that child exactly this
// name, as aaf_file and timeline_slot do.
Prop strong_ref(std::uint16_t pid, const std::string& child_name)
{
    return {pid, forms::strong_ref, utf16z(child_name)};
}

// The index stream holds the count, the count again, 0xFFFFFFFF, then one 32-bit local key per
// element. Element i gets local key n-1-i and is named base{hex key}, so three elements are named
// base{2}, base{1}, base{0} in index order. The elements and the "base index" stream go into
// siblings, which the caller must pass as children of the object that holds the returned property.
Prop vector_of(std::uint16_t pid,
               const std::string& base,
               std::vector<Node> elements,
               std::vector<Node>& siblings)
{
    Bytes index = le32(static_cast<std::uint32_t>(elements.size()));
    append(index, le32(static_cast<std::uint32_t>(elements.size())));
    append(index, le32(0xFFFFFFFF));
    // Local keys run backwards so that a reader going by key order, not index order, fails.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        append(index, le32(static_cast<std::uint32_t>(elements.size() - 1 - i)));
    }
    for (std::size_t i = 0; i < elements.size(); ++i) {
        elements[i].name = base + "{" + hex(elements.size() - 1 - i) + "}";
        siblings.push_back(std::move(elements[i]));
    }
    siblings.push_back(stream(base + " index", index));
    return {pid, forms::strong_ref_vector, utf16z(base)};
}

// The header is the same as in vector_of, plus the key pid and one byte of key size taken from the
// first key (16 when keys is empty). Each entry is the local key, the constant 1, then that
// element's key. keys must have at least as many entries as elements, all as long as the first,
// because keys[i] is read unchecked and only one size is written.
Prop set_of(std::uint16_t pid,
            const std::string& base,
            std::uint16_t key_pid,
            const std::vector<Bytes>& keys,
            std::vector<Node> elements,
            std::vector<Node>& siblings)
{
    Bytes index = le32(static_cast<std::uint32_t>(elements.size()));
    append(index, le32(static_cast<std::uint32_t>(elements.size())));
    append(index, le32(0xFFFFFFFF));
    append(index, le16(key_pid));
    index.push_back(static_cast<std::uint8_t>(keys.empty() ? 16 : keys.front().size()));
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto local_key = static_cast<std::uint32_t>(elements.size() - 1 - i);
        append(index, le32(local_key));
        append(index, le32(1));
        append(index, keys[i]);
        elements[i].name = base + "{" + hex(local_key) + "}";
        siblings.push_back(std::move(elements[i]));
    }
    siblings.push_back(stream(base + " index", index));
    return {pid, forms::strong_ref_set, utf16z(base)};
}

// All three data-definition references use tag 0 and key pid 0x1B01, the pid that aaf_file keys
// the Dictionary's DataDefinitions set by.
Bytes picture_def()
{
    return weak_ref(data_definitions_tag, 0x1B01, auid_bytes(data_definitions::picture));
}

Bytes sound_def()
{
    return weak_ref(data_definitions_tag, 0x1B01, auid_bytes(data_definitions::sound));
}

Bytes timecode_def()
{
    return weak_ref(data_definitions_tag, 0x1B01, auid_bytes(data_definitions::timecode));
}

// Builds bottom up: the mob set goes into ContentStorage and three data definitions into the
// Dictionary. Both go under Header, and Header goes under the root beside the
// referenced-properties stream.
Node aaf_file(std::vector<Node> mobs)
{
    std::vector<Bytes> mob_keys;
    for (Node& mob : mobs) {
        // The key is the value of the mob's MobID property, the first one the fixtures write.
        const Bytes& props = mob.children.front().data;
        // Example: a mob with two properties has a 4 + 12 = 16-byte header, so its key is bytes 16
        // to 48. The first property's value must be at least 32 bytes long.
        mob_keys.emplace_back(props.begin() + 4 + 6 * (props[2] | (props[3] << 8)),
                              props.begin() + 4 + 6 * (props[2] | (props[3] << 8)) + 32);
    }
    std::vector<Node> content_children;
    const Prop mobs_prop =
        set_of(pids::mobs, "Mobs-1901", pids::mob_id, mob_keys, std::move(mobs), content_children);
    // "Content-3b03" must equal the name in the Header's strong reference below, and
    // "Dictionary-3b04" likewise.
    Node content = object("Content-3b03", class_ids::content_storage, {mobs_prop},
                          std::move(content_children));

    std::vector<Node> defs;
    std::vector<Bytes> def_keys;
    const std::pair<Auid, const char*> known[] = {
        {data_definitions::picture, "DataDef_Picture"},
        {data_definitions::sound, "DataDef_Sound"},
        {data_definitions::timecode, "DataDef_Timecode"},
    };
    for (const auto& [id, name] : known) {
        // Names stay empty because set_of renames each definition to DataDefinitions-2605{key}.
        // The AUID is both the 0x1B01 property and the set key, the same bytes that picture_def
        // and its siblings put into their weak references.
        defs.push_back(object("", class_ids::data_definition,
                              {{0x1B01, forms::data, auid_bytes(id)},
                               {pids::definition_name, forms::data, utf16z(name)}}));
        def_keys.push_back(auid_bytes(id));
    }
    std::vector<Node> dictionary_children;
    const Prop defs_prop = set_of(0x2605, "DataDefinitions-2605", 0x1B01, def_keys, std::move(defs),
                                  dictionary_children);
    Node dictionary = object("Dictionary-3b04", class_ids::dictionary, {defs_prop},
                             std::move(dictionary_children));

    Node header = object("Header-2", class_ids::header,
                         {strong_ref(pids::content, "Content-3b03"),
                          strong_ref(pids::dictionary, "Dictionary-3b04")},
                         {std::move(content), std::move(dictionary)});

    // One path, tag 0: Root.Header -> Header.Dictionary -> Dictionary.DataDefinitions.
    Bytes referenced = {0x4C};
    // One path, and 4 matches the number of 16-bit pids that follow, the closing 0 included.
    append(referenced, le16(1));
    append(referenced, le32(4));
    for (const std::uint16_t pid :
         {std::uint16_t{0x0002}, std::uint16_t{0x3B04}, std::uint16_t{0x2605}, std::uint16_t{0}}) {
        append(referenced, le16(pid));
    }

    // The root's class id reaches the file through write_compound_file, and the root's only
    // property names "Header-2".
    Node root = object("", class_ids::root, {strong_ref(pids::header, "Header-2")},
                       {std::move(header), stream("referenced properties", referenced)});
    return root;
}

Node filler(std::int64_t length, const Bytes& data_def)
{
    return object("", class_ids::filler,
                  {{pids::data_definition, forms::weak_ref, data_def},
                   {pids::length, forms::data, le64(length)}});
}

// Besides the data definition and length, writes a 32-byte zero source id and a 32-bit zero for
// property 0x1102.
Node source_clip(std::int64_t length, const Bytes& data_def)
{
    return object("", class_ids::source_clip,
                  {{pids::data_definition, forms::weak_ref, data_def},
                   {pids::length, forms::data, le64(length)},
                   {pids::source_id, forms::data, Bytes(32, 0)},
                   {0x1102, forms::data, le32(0)}});
}

Node transition(std::int64_t length, const Bytes& data_def)
{
    return object("", class_ids::transition,
                  {{pids::data_definition, forms::weak_ref, data_def},
                   {pids::length, forms::data, le64(length)}});
}

// The Sequence's own length property is written as 0 whatever its components add up to. The
// components and their index stream sit beside its properties stream.
Node sequence(const Bytes& data_def, std::vector<Node> components)
{
    std::int64_t length = 0;
    std::vector<Node> children;
    const Prop list =
        vector_of(pids::components, "Components-1001", std::move(components), children);
    return object("", class_ids::sequence,
                  {{pids::data_definition, forms::weak_ref, data_def},
                   {pids::length, forms::data, le64(length)},
                   list},
                  std::move(children));
}

// Length is fixed at 1000, and drop becomes a single byte, 0 or 1.
Node timecode(std::int64_t start, std::uint16_t fps, bool drop)
{
    return object("", class_ids::timecode,
                  {{pids::data_definition, forms::weak_ref, timecode_def()},
                   {pids::length, forms::data, le64(1000)},
                   {pids::timecode_start, forms::data, le64(start)},
                   {pids::timecode_fps, forms::data, le16(fps)},
                   {pids::timecode_drop, forms::data, Bytes{static_cast<std::uint8_t>(drop)}}});
}

// Renaming makes the storage name match the strong reference below; any name the caller gave the
// segment is lost.
Node timeline_slot(std::uint32_t slot_id, Rational edit_rate, Node segment)
{
    segment.name = "Segment-4803";
    std::vector<Node> children;
    children.push_back(std::move(segment));
    return object("", class_ids::timeline_mob_slot,
                  {{pids::timeline_edit_rate, forms::data,
                    rational(edit_rate.numerator, edit_rate.denominator)},
                   {pids::timeline_origin, forms::data, le64(0)},
                   strong_ref(pids::slot_segment, "Segment-4803"),
                   {pids::slot_id, forms::data, le32(slot_id)}},
                  std::move(children));
}

// MobID comes first because aaf_file reads the set key from that position. Only top_level
// compositions get the usage-code property.
Node composition(std::uint8_t id, std::vector<Node> slots, bool top_level)
{
    const MobId mob = mob_id(id);
    std::vector<Node> children;
    std::vector<Prop> props = {{pids::mob_id, forms::data, Bytes(mob.begin(), mob.end())},
                               {pids::mob_name, forms::data, utf16z("Sequence")}};
    props.push_back(vector_of(pids::mob_slots, "Slots-4403", std::move(slots), children));
    if (top_level) {
        props.push_back({pids::usage_code, forms::data, auid_bytes(usage_codes::top_level)});
    }
    return object("", class_ids::composition_mob, props, std::move(children));
}

} // namespace platewise::edit::aaf::testing
