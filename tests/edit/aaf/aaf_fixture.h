// Small AAF files made in memory for tests: a tree of storages and streams written as a
// compound file by libgsf's writer (an independent implementation of the container), with
// helpers that encode properties streams, index streams and values the way AAF writers do.
#pragma once
#include "edit/aaf/aaf_file.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platewise::edit::aaf::testing {

using Bytes = std::vector<std::uint8_t>;

struct Node
{
    std::string name;
    bool storage = true;
    Auid class_id{};
    Bytes data; // streams only
    std::vector<Node> children;
};

// The tree as a compound file with 512- or 4096-byte sectors.
Bytes write_compound_file(const Node& root, unsigned sector_size = 4096);
void write_file(const std::filesystem::path& path, const Bytes& bytes);
Bytes read_file(const std::filesystem::path& path);

struct Prop
{
    std::uint16_t pid = 0;
    std::uint16_t form = forms::data;
    Bytes value;
};

Bytes properties_stream(const std::vector<Prop>& props);
Bytes utf16z(const std::string& ascii); // UTF-16LE with the terminating NUL
Bytes le16(std::uint16_t v);
Bytes le32(std::uint32_t v);
Bytes le64(std::int64_t v);
Bytes rational(std::int32_t numerator, std::int32_t denominator);
Bytes auid_bytes(const Auid& id);
MobId mob_id(std::uint8_t n);
Bytes weak_ref(std::uint16_t tag, std::uint16_t key_pid, const Bytes& key);

// An object storage with its properties stream; extra children follow it.
Node object(const std::string& name,
            const Auid& class_id,
            const std::vector<Prop>& props,
            std::vector<Node> children = {});

Prop strong_ref(std::uint16_t pid, const std::string& child_name);
// A strong-reference vector property plus the index stream and element storages it names.
// Elements are renamed to base{i}.
Prop vector_of(std::uint16_t pid,
               const std::string& base,
               std::vector<Node> elements,
               std::vector<Node>& siblings);
// A strong-reference set keyed by `key_pid`; keys[i] belongs to elements[i].
Prop set_of(std::uint16_t pid,
            const std::string& base,
            std::uint16_t key_pid,
            const std::vector<Bytes>& keys,
            std::vector<Node> elements,
            std::vector<Node>& siblings);

// A minimal AAF file: root, Header, Dictionary with picture, sound and timecode data
// definitions, ContentStorage holding `mobs` (objects of any mob class, keyed by their MobID
// property 0x4401), and the referenced-properties table for the data definitions.
Node aaf_file(std::vector<Node> mobs);

// Weak references to the fixture's data definitions.
Bytes picture_def();
Bytes sound_def();
Bytes timecode_def();

// Components and slots.
Node filler(std::int64_t length, const Bytes& data_def = picture_def());
Node source_clip(std::int64_t length, const Bytes& data_def = picture_def());
Node transition(std::int64_t length, const Bytes& data_def = picture_def());
Node sequence(const Bytes& data_def, std::vector<Node> components);
Node timecode(std::int64_t start, std::uint16_t fps, bool drop);
Node timeline_slot(std::uint32_t slot_id, Rational edit_rate, Node segment);
Node composition(std::uint8_t id, std::vector<Node> slots, bool top_level = true);

} // namespace platewise::edit::aaf::testing
