// edit/aaf/aaf_file.h: the AAF object model over a compound file.
//
// Every AAF object is a storage whose class id names its class; its properties sit in the
// storage's "properties" stream, owned objects in child storages, and sets and vectors of owned
// objects list their elements in "<name> index" streams. Objects are read when asked for, never
// the whole file: opening an AafFile reads only the container's header.
//
// Names of child storages are always taken from property values (writers squeeze long names),
// and set elements come in the order of their index stream, which is the order readers agree on.
// Every malformed value, missing storage or unresolvable reference throws platewise::Error
// naming the file and the object's storage path.
#pragma once
#include "core/compound_file.h"
#include "edit/aaf/aaf_ids.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platewise::edit::aaf {

// A mob's identifier (an SMPTE UMID), compared as its 32 stored bytes.
using MobId = std::array<std::uint8_t, 32>;

struct Rational
{
    std::int32_t numerator = 0;
    std::int32_t denominator = 0;
};

// Hashing for maps keyed by raw identifier bytes, looked up without building a string.
struct KeyHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const
    {
        return std::hash<std::string_view>{}(key);
    }
};

struct AuidHash
{
    std::size_t operator()(const Auid& id) const
    {
        std::uint64_t h = 0xcbf29ce484222325u;
        for (const std::uint8_t b : id) {
            h = (h ^ b) * 0x100000001b3u;
        }
        return static_cast<std::size_t>(h);
    }
};

// The record a weak reference holds: which referenced-properties path leads to the target set
// and the target's key in that set.
struct WeakReference
{
    std::uint16_t tag = 0;
    std::uint16_t key_pid = 0;
    std::vector<std::uint8_t> key;
};

class AafFile;

class AafObject
{
public:
    struct Property
    {
        std::uint16_t pid = 0;
        std::uint16_t form = 0;
        std::uint32_t offset = 0; // of the value inside the properties stream
        std::uint16_t size = 0;
    };

    // The parsed properties stream, shared by every handle on the same object.
    struct Loaded
    {
        std::span<const std::uint8_t> bytes;
        std::span<const Property> properties;
    };

    AafObject(const AafFile& file, CompoundFile::EntryId storage);

    CompoundFile::EntryId storage() const { return storage_; }
    const Auid& class_id() const { return class_id_; }
    // The storage path from the root, for messages.
    std::string path() const;

    // The properties stream is read on the first call of any property accessor, so looking at
    // an object's class costs nothing.
    std::span<const Property> properties() const;
    bool has(std::uint16_t pid) const { return find(pid) != nullptr; }
    const Property* find(std::uint16_t pid) const;
    // The raw value bytes of a property stored as data (form 0x82), or none when absent.
    std::optional<std::span<const std::uint8_t>> data(std::uint16_t pid) const;

    // Typed values of data properties; none when the property is absent. Throws Error when the
    // property is stored in another form or its size does not fit the type.
    std::optional<std::uint8_t> uint8(std::uint16_t pid) const;
    std::optional<std::uint16_t> uint16(std::uint16_t pid) const;
    std::optional<std::uint32_t> uint32(std::uint16_t pid) const;
    std::optional<std::int64_t> int64(std::uint16_t pid) const;
    std::optional<bool> boolean(std::uint16_t pid) const; // exactly 0x01 is true
    std::optional<Rational> rational(std::uint16_t pid) const;
    std::optional<Auid> auid(std::uint16_t pid) const;
    std::optional<MobId> mob_id(std::uint16_t pid) const;
    std::optional<std::string> string(std::uint16_t pid) const; // UTF-16LE, read up to the NUL

    // A strong reference (form 0x22): the child object, or none when the property is absent or
    // its storage is missing (the format reads a dangling single reference as unset).
    std::optional<AafObject> strong_ref(std::uint16_t pid) const;
    // The elements of a strong-reference vector (0x32) or set (0x3A) in index order; empty when
    // the property is absent. Throws Error when the index stream or an element is missing.
    std::vector<AafObject> strong_ref_list(std::uint16_t pid) const;
    // A weak reference's record (form 0x02), or none when absent.
    std::optional<WeakReference> weak_ref(std::uint16_t pid) const;

    // The name stored in a reference property's value (a child storage or index base name).
    std::u16string reference_name(std::uint16_t pid) const;

private:
    const Property& expect(std::uint16_t pid, std::uint16_t form) const;
    std::span<const std::uint8_t> value(const Property& p) const;
    std::span<const std::uint8_t> sized(std::uint16_t pid, std::size_t size) const;

    const Loaded& loaded() const;

    const AafFile* file_;
    CompoundFile::EntryId storage_;
    Auid class_id_;
    mutable const Loaded* loaded_ = nullptr; // owned by the file
};

// One element of a strong-reference set's index: its local key (naming its storage) and its
// unique key (a MobID for mobs, an AUID for definitions).
struct SetElement
{
    std::uint32_t local_key = 0;
    std::vector<std::uint8_t> key;
};

// A strong-reference set or vector as its index stream lists it.
struct ReferenceIndex
{
    CompoundFile::EntryId owner = 0; // the storage that holds the elements
    std::u16string base_name;
    std::uint16_t key_pid = 0; // sets only
    std::vector<SetElement> elements;

    // The storage name of element i: base name + "{" + local key in lower-case hex + "}".
    std::u16string element_name(std::size_t i) const;
};

class AafFile
{
public:
    // Opens the container; throws Error ("AAF file "name": ...") when it is not a readable
    // compound file. A damaged sector met later surfaces as a CompoundFileError, which
    // read_aaf_events names the AAF way; other callers call describe() themselves.
    explicit AafFile(const std::filesystem::path& path);
    AafFile(std::vector<std::uint8_t> bytes, std::string display_name);
    ~AafFile();
    AafFile(const AafFile&) = delete;
    AafFile& operator=(const AafFile&) = delete;

    const CompoundFile& container() const { return *container_; }
    // Text for messages: "AAF file \"name\": {what}".
    std::string describe(std::string_view what) const;

    AafObject root() const;
    AafObject header() const;
    AafObject content_storage() const;

    // ContentStorage.Mobs in index order.
    std::vector<AafObject> mobs() const;
    // The mobs that are top-level compositions, in the same order.
    std::vector<AafObject> top_level_compositions() const;
    // The mob with this id, or none when it is all zero or not in the file.
    std::optional<AafObject> mob(const MobId& id) const;

    // The index of a strong-reference vector or set property of an object.
    ReferenceIndex reference_index(const AafObject& owner, std::uint16_t pid) const;

    // The object a weak reference points to, found through the file's referenced-properties
    // table. Throws Error when the path or the key does not lead to an object.
    AafObject resolve(const WeakReference& reference) const;

    // Class facts from the file's MetaDictionary, falling back to the standard classes.
    std::string class_name(const Auid& class_id) const;
    // Whether the class is `ancestor` or derives from it.
    bool is_a(const Auid& class_id, const Auid& ancestor) const;
    bool is_a(const AafObject& object, const Auid& ancestor) const
    {
        return is_a(object.class_id(), ancestor);
    }
    // Whether the class's own name or an ancestor's contains the text.
    bool class_name_contains(const Auid& class_id, std::string_view text) const;
    // The pid a file uses for a property of a class (or of one of its ancestors), looked up by
    // name in the MetaDictionary; for extension properties, whose pids differ between files.
    std::optional<std::uint16_t> property_pid(const Auid& class_id, std::string_view name) const;

    // The media kind of a component: its data definition's name with every "DataDef_" removed,
    // the legacy picture definition reported as "Picture". None for an object that is not a
    // component, has no data definition, or whose definition has an empty name.
    std::optional<std::string> media_kind(const AafObject& component) const;

private:
    struct ClassInfo
    {
        std::string name;
        std::optional<Auid> parent;
        std::vector<Auid> lineage; // the class and its ancestors, filled on first use
        bool lineage_known = false;
    };
    struct KeyedSet
    {
        ReferenceIndex index;
        std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> by_key;
    };

    const ClassInfo* class_info(const Auid& class_id) const;
    const std::vector<Auid>& lineage(const Auid& class_id) const;
    const KeyedSet& keyed_set(const AafObject& owner, std::uint16_t pid) const;
    const KeyedSet& mob_set() const;
    const std::vector<std::vector<std::uint16_t>>& referenced_paths() const;
    const KeyedSet* class_definitions() const;
    AafObject element(const ReferenceIndex& index, std::size_t i) const;
    const ReferenceIndex& cached_index(const AafObject& owner, std::uint16_t pid) const;

    std::string display_name_;
    std::unique_ptr<CompoundFile> container_;

    // Caches, filled on first use.
    mutable std::unordered_map<std::uint64_t, std::unique_ptr<KeyedSet>> sets_;
    mutable std::unordered_map<std::uint16_t, const KeyedSet*> sets_by_tag_;
    mutable std::unordered_map<std::uint64_t, std::shared_ptr<const ReferenceIndex>> indexes_;
    // Objects already read, by directory entry: a walk meets mobs and components more than once.
    // Their bytes live in one arena, freed at once when the file closes.
    mutable std::pmr::monotonic_buffer_resource arena_;
    mutable std::vector<const AafObject::Loaded*> objects_;
    mutable std::optional<std::vector<std::vector<std::uint16_t>>> referenced_paths_;
    mutable std::unordered_map<Auid, std::optional<ClassInfo>, AuidHash> classes_;
    mutable bool class_definitions_loaded_ = false;
    mutable const KeyedSet* class_definitions_ = nullptr;
    mutable std::unordered_map<std::string, std::optional<std::string>> media_kinds_;

    friend class AafObject;
};

} // namespace platewise::edit::aaf
