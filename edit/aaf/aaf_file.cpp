// edit/aaf/aaf_file.cpp: objects, properties and references of an AAF file.
//
// A "properties" stream, here a TimelineMobSlot's (little-endian):
//
//   4c 20 06 00                 'L' byte order, version 0x20, 6 entries
//   02 4b 82 00 08 00           pid 0x4B02 Origin, stored as data (0x82), 8 bytes
//   01 4b 82 00 08 00           pid 0x4B01 EditRate, data, 8 bytes
//   03 48 22 00 1a 00           pid 0x4803 Segment, strong reference (0x22), 26 bytes
//   ...
//   then the values in entry order: 0 (Origin), 30000/1001 (EditRate),
//   "Segment-4803" as UTF-16LE with its NUL (the child storage that holds the segment), ...
//
// A strong-reference set's value names its elements' base B; the stream "B index" holds
// count, two bookkeeping words, the key pid, the key size K, then per element a local key, a
// reference count and K key bytes. Element i is the child storage "B{local key in hex}".
#include "edit/aaf/aaf_file.h"

#include "core/little_endian.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace platewise::edit::aaf {

namespace {

// Caps lineage chains and property_pid's climb through parent classes, so a parent loop or a very
// deep hierarchy stops after 256 steps.
constexpr std::size_t max_class_depth = 256;

// Formats a pid for messages, e.g. 0x4B02 becomes "0x4b02". At most 6 characters plus the NUL fit
// the buffer.
std::string hex4(std::uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

// Two digits is only a minimum: form 0x82 gives "0x82", but a value of 0x122 gives "0x122".
std::string hex2(std::uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", value);
    return text;
}

// Views binary keys such as MobIds and AUIDs as chars so they can key the by_key maps. The length
// comes from the span, so zero bytes inside a key are kept.
std::string_view key_view(std::span<const std::uint8_t> key)
{
    return std::string_view(reinterpret_cast<const char*>(key.data()), key.size());
}

std::string key_string(std::span<const std::uint8_t> key)
{
    return std::string(key_view(key));
}

// The name a reference value or string value holds: UTF-16LE up to the first NUL.
std::u16string utf16_value(std::span<const std::uint8_t> value)
{
    std::u16string out;
    // `i + 1 < size` skips an odd trailing byte. A value with no NUL yields every complete pair.
    for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
        const auto c = static_cast<char16_t>(read_u16_le(value, i));
        if (c == 0) {
            break;
        }
        out.push_back(c);
    }
    return out;
}

// loaded() rejects any other stored form, so every parsed Property has one of these forms.
bool is_known_form(std::uint16_t form)
{
    switch (form) {
    case forms::data:
    case forms::strong_ref:
    case forms::strong_ref_vector:
    case forms::strong_ref_set:
    case forms::weak_ref:
    case forms::weak_ref_vector:
    case forms::weak_ref_set:
    case forms::data_stream:
        return true;
    default:
        return false;
    }
}

// A fallback name and parent that class_info uses when the MetaDictionary has no definition for a
// class id.
struct StandardClass
{
    Auid id;
    const char* name;
    std::optional<Auid> parent;
};

// The standard classes, for files whose MetaDictionary does not list them.
const StandardClass standard_classes[] = {
    {class_ids::interchange_object, "InterchangeObject", std::nullopt},
    {class_ids::component, "Component", class_ids::interchange_object},
    {class_ids::segment, "Segment", class_ids::component},
    {class_ids::edge_code, "EdgeCode", class_ids::segment},
    {class_ids::essence_group, "EssenceGroup", class_ids::segment},
    {class_ids::event, "Event", class_ids::segment},
    {class_ids::comment_marker, "CommentMarker", class_ids::event},
    {class_ids::descriptive_marker, "DescriptiveMarker", class_ids::comment_marker},
    {class_ids::filler, "Filler", class_ids::segment},
    {class_ids::operation_group, "OperationGroup", class_ids::segment},
    {class_ids::nested_scope, "NestedScope", class_ids::segment},
    {class_ids::pulldown, "Pulldown", class_ids::segment},
    {class_ids::scope_reference, "ScopeReference", class_ids::segment},
    {class_ids::selector, "Selector", class_ids::segment},
    {class_ids::sequence, "Sequence", class_ids::segment},
    {class_ids::source_reference, "SourceReference", class_ids::segment},
    {class_ids::source_clip, "SourceClip", class_ids::source_reference},
    {class_ids::timecode, "Timecode", class_ids::segment},
    {class_ids::timecode_stream, "TimecodeStream", class_ids::segment},
    {class_ids::timecode_stream_12m, "TimecodeStream12M", class_ids::timecode_stream},
    {class_ids::transition, "Transition", class_ids::component},
    {class_ids::content_storage, "ContentStorage", class_ids::interchange_object},
    {class_ids::definition_object, "DefinitionObject", class_ids::interchange_object},
    {class_ids::data_definition, "DataDefinition", class_ids::definition_object},
    {class_ids::dictionary, "Dictionary", class_ids::interchange_object},
    {class_ids::header, "Header", class_ids::interchange_object},
    {class_ids::mob, "Mob", class_ids::interchange_object},
    {class_ids::composition_mob, "CompositionMob", class_ids::mob},
    {class_ids::master_mob, "MasterMob", class_ids::mob},
    {class_ids::source_mob, "SourceMob", class_ids::mob},
    {class_ids::mob_slot, "MobSlot", class_ids::interchange_object},
    {class_ids::event_mob_slot, "EventMobSlot", class_ids::mob_slot},
    {class_ids::static_mob_slot, "StaticMobSlot", class_ids::mob_slot},
    {class_ids::timeline_mob_slot, "TimelineMobSlot", class_ids::mob_slot},
    {class_ids::meta_definition, "MetaDefinition", std::nullopt},
    {class_ids::class_definition, "ClassDefinition", class_ids::meta_definition},
    {class_ids::property_definition, "PropertyDefinition", class_ids::meta_definition},
    {class_ids::meta_dictionary, "MetaDictionary", std::nullopt},
    {class_ids::root, "Root", std::nullopt},
};

// Prints the first three fields byte-reversed and the last eight bytes in order. For example,
// bytes 00 01 … 0f give "03020100-0504-0706-0809-0a0b0c0d0e0f", which is 36 characters plus a NUL.
std::string auid_text(const Auid& id)
{
    char text[40];
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", id[3],
                  id[2], id[1], id[0], id[5], id[4], id[7], id[6], id[8], id[9], id[10], id[11],
                  id[12], id[13], id[14], id[15]);
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// AafObject

AafObject::AafObject(const AafFile& file, CompoundFile::EntryId storage)
    : file_(&file)
    , storage_(storage)
{
    // A stream entry is refused here, so every AafObject names a storage whose "properties" child
    // loaded() can look up.
    if (!file.container().is_storage(storage)) {
        throw Error(file.describe("\"" + file.container().path(storage) +
                                  "\" should be an object but is a stream"));
    }
    class_id_ = file.container().class_id(storage);
}

std::string AafObject::path() const
{
    return file_->container().path(storage_);
}

const AafObject::Loaded& AafObject::loaded() const
{
    // loaded_ caches the result per object. objects_, sized to the entry count, caches it per file
    // by entry id, so separate AafObject values for one storage parse the stream once.
    if (loaded_) {
        return *loaded_;
    }
    if (file_->objects_[storage_] != nullptr) {
        loaded_ = file_->objects_[storage_];
        return *loaded_;
    }
    const CompoundFile& container = file_->container();
    const auto stream = container.child(storage_, u"properties");
    if (!stream || !container.is_stream(*stream)) {
        throw Error(file_->describe("object \"" + path() + "\" has no properties stream"));
    }
    std::pmr::memory_resource& arena = file_->arena_;
    const std::size_t size = container.stream_size(*stream);
    // Allocates at least one byte so an empty stream still gets a real allocation; the span keeps
    // the true size. The arena owns the bytes for the life of the file.
    const std::span<std::uint8_t> bytes(
        static_cast<std::uint8_t*>(arena.allocate(std::max<std::size_t>(size, 1), 1)), size);
    container.read_stream_into(*stream, bytes);
    const std::span<const std::uint8_t> b = bytes;
    const auto fail = [&](const std::string& what) {
        throw Error(file_->describe("properties of \"" + path() + "\": " + what));
    };
    // The 4-byte header is byte order, version and a u16 entry count at offset 2; only the byte
    // order is checked.
    if (b.size() < 4) {
        fail("the stream is too short (" + std::to_string(b.size()) + " bytes)");
    }
    if (b[0] != 0x4C) {
        fail("unsupported byte order mark " + hex2(b[0]));
    }
    const std::size_t count = read_u16_le(b, 2);
    // Each entry is pid, form and size, 6 bytes in all. With 6 entries the values start at 4 + 36
    // = 40.
    const std::size_t header_end = 4 + 6 * count;
    if (header_end > b.size()) {
        fail("the stream declares " + std::to_string(count) + " properties but holds only " +
             std::to_string(b.size()) + " bytes");
    }
    auto* properties = static_cast<Property*>(
        arena.allocate(std::max<std::size_t>(count, 1) * sizeof(Property), alignof(Property)));
    std::size_t offset = header_end;
    for (std::size_t i = 0; i < count; ++i) {
        Property p;
        p.pid = read_u16_le(b, 4 + 6 * i);
        p.form = read_u16_le(b, 6 + 6 * i);
        p.size = read_u16_le(b, 8 + 6 * i);
        p.offset = static_cast<std::uint32_t>(offset);
        if (!is_known_form(p.form)) {
            fail("property " + hex4(p.pid) + " has an unknown stored form " + hex2(p.form));
        }
        // Written as a subtraction so the sum cannot overflow. offset never exceeds b.size()
        // because each earlier size passed this same test.
        if (p.size > b.size() - offset) {
            fail("the value of property " + hex4(p.pid) + " (" + std::to_string(p.size) +
                 " bytes) runs past the end of the stream");
        }
        offset += p.size;
        // Constructs in arena memory; like Loaded, Property is never destroyed individually.
        new (properties + i) Property(p);
    }
    // Both spans and the record are trivially destructible: the arena frees them wholesale.
    auto* result = new (arena.allocate(sizeof(Loaded), alignof(Loaded)))
        Loaded{b, std::span<const Property>(properties, count)};
    loaded_ = result;
    // Published to both caches only after every entry passed its checks, so a failed parse leaves
    // nothing cached and the next call parses again.
    file_->objects_[storage_] = result;
    return *loaded_;
}

std::span<const AafObject::Property> AafObject::properties() const
{
    return loaded().properties;
}

const AafObject::Property* AafObject::find(std::uint16_t pid) const
{
    for (const Property& p : loaded().properties) {
        if (p.pid == pid) {
            return &p;
        }
    }
    return nullptr;
}

std::span<const std::uint8_t> AafObject::value(const Property& p) const
{
    // No bounds check is needed here because loaded() already proved that offset + size lies
    // inside the stream for every property.
    return std::span<const std::uint8_t>(loaded().bytes).subspan(p.offset, p.size);
}

// Throws both when the pid is absent and when its form differs; the message shows "(none)" for the
// absent case.
const AafObject::Property& AafObject::expect(std::uint16_t pid, std::uint16_t form) const
{
    const Property* p = find(pid);
    // Callers check presence first; a missing property here is our own mistake.
    if (p == nullptr || p->form != form) {
        throw Error(file_->describe(
            "property " + hex4(pid) + " of \"" + path() + "\" is stored in form " +
            (p == nullptr ? std::string("(none)") : hex2(p->form)) + ", expected " + hex2(form)));
    }
    return *p;
}

// nullopt means only that the property is absent. A present property in another form throws
// through expect.
std::optional<std::span<const std::uint8_t>> AafObject::data(std::uint16_t pid) const
{
    if (!has(pid)) {
        return std::nullopt;
    }
    return value(expect(pid, forms::data));
}

// Requires an exact length. For example, uint32 on a 2-byte value throws instead of reading past
// the value.
std::span<const std::uint8_t> AafObject::sized(std::uint16_t pid, std::size_t size) const
{
    const auto bytes = value(expect(pid, forms::data));
    if (bytes.size() != size) {
        throw Error(file_->describe("property " + hex4(pid) + " of \"" + path() + "\" holds " +
                                    std::to_string(bytes.size()) + " bytes, expected " +
                                    std::to_string(size)));
    }
    return bytes;
}

std::optional<std::uint8_t> AafObject::uint8(std::uint16_t pid) const
{
    if (!has(pid)) {
        return std::nullopt;
    }
    return sized(pid, 1)[0];
}

std::optional<std::uint16_t> AafObject::uint16(std::uint16_t pid) const
{
    if (!has(pid)) {
        return std::nullopt;
    }
    return read_u16_le(sized(pid, 2), 0);
}

std::optional<std::uint32_t> AafObject::uint32(std::uint16_t pid) const
{
    if (!has(pid)) {
        return std::nullopt;
    }
    return read_u32_le(sized(pid, 4), 0);
}

std::optional<std::int64_t> AafObject::int64(std::uint16_t pid) const
{
    if (!has(pid)) {
        return std::nullopt;
    }
    const auto b = sized(pid, 8);
    // Low 32-bit word first, then the high word, matching the little-endian layout of the whole
    // stream.
    const std::uint64_t raw =
        read_u32_le(b, 0) | (static_cast<std::uint64_t>(read_u32_le(b, 4)) << 32);
    return static_cast<std::int64_t>(raw);
}

std::optional<bool> AafObject::boolean(std::uint16_t pid) const
{
    const auto byte = uint8(pid);
    if (!byte) {
        return std::nullopt;
    }
    // Only the byte 0x01 reads as true; 0x00 and every other byte read as false.
    return *byte == 0x01;
}

std::optional<Rational> AafObject::rational(std::uint16_t pid) const
{
    if (!has(pid)) {
        return std::nullopt;
    }
    const auto b = sized(pid, 8);
    // Numerator then denominator. The EditRate 30000/1001 is stored as 30 75 00 00 e9 03 00 00.
    return Rational{static_cast<std::int32_t>(read_u32_le(b, 0)),
                    static_cast<std::int32_t>(read_u32_le(b, 4))};
}

std::optional<Auid> AafObject::auid(std::uint16_t pid) const
{
    if (!has(pid)) {
        return std::nullopt;
    }
    const auto b = sized(pid, 16);
    Auid out;
    std::copy(b.begin(), b.end(), out.begin());
    return out;
}

std::optional<MobId> AafObject::mob_id(std::uint16_t pid) const
{
    if (!has(pid)) {
        return std::nullopt;
    }
    const auto b = sized(pid, 32);
    MobId out;
    std::copy(b.begin(), b.end(), out.begin());
    return out;
}

std::optional<std::string> AafObject::string(std::uint16_t pid) const
{
    if (!has(pid)) {
        return std::nullopt;
    }
    return utf16_to_utf8(utf16_value(value(expect(pid, forms::data))));
}

// Works for any form, unlike the typed getters. For a data_stream value the byte-order byte is
// skipped first.
std::u16string AafObject::reference_name(std::uint16_t pid) const
{
    const Property* p = find(pid);
    if (p == nullptr) {
        throw Error(file_->describe("object \"" + path() + "\" has no property " + hex4(pid)));
    }
    auto bytes = value(*p);
    if (p->form == forms::data_stream && !bytes.empty()) {
        bytes = bytes.subspan(1); // a byte-order byte precedes the stream name
    }
    return utf16_value(bytes);
}

std::optional<AafObject> AafObject::strong_ref(std::uint16_t pid) const
{
    if (!has(pid)) {
        return std::nullopt;
    }
    // expect throws for a wrong form, but a missing child storage only yields nullopt.
    expect(pid, forms::strong_ref);
    const auto child = file_->container().child(storage_, reference_name(pid));
    if (!child) {
        return std::nullopt;
    }
    return AafObject(*file_, *child);
}

std::vector<AafObject> AafObject::strong_ref_list(std::uint16_t pid) const
{
    std::vector<AafObject> out;
    if (!has(pid)) {
        return out;
    }
    // Goes through cached_index so repeated walks of one property read its index stream once.
    const ReferenceIndex& index = file_->cached_index(*this, pid);
    out.reserve(index.elements.size());
    for (std::size_t i = 0; i < index.elements.size(); ++i) {
        out.push_back(file_->element(index, i));
    }
    return out;
}

std::optional<WeakReference> AafObject::weak_ref(std::uint16_t pid) const
{
    if (!has(pid)) {
        return std::nullopt;
    }
    const auto b = value(expect(pid, forms::weak_ref));
    // Record layout: u16 tag, u16 key pid, a key-size byte at offset 4, then the key. A 16-byte
    // AUID key therefore needs exactly 21 bytes.
    if (b.size() < 5 || b.size() != 5u + b[4]) {
        throw Error(file_->describe("weak reference " + hex4(pid) + " of \"" + path() +
                                    "\" has a malformed record of " + std::to_string(b.size()) +
                                    " bytes"));
    }
    return WeakReference{read_u16_le(b, 0), read_u16_le(b, 2),
                         std::vector<std::uint8_t>(b.begin() + 5, b.end())};
}

// ---------------------------------------------------------------------------------------------
// ReferenceIndex

std::u16string ReferenceIndex::element_name(std::size_t i) const
{
    // Lower-case hex without leading zeros, e.g. base "Mobs" with key 0x1a gives "Mobs{1a}".
    std::u16string name;
    name.reserve(base_name.size() + 10);
    name = base_name;
    name += u'{';
    const std::uint32_t key = elements[i].local_key;
    bool started = false;
    for (int shift = 28; shift >= 0; shift -= 4) {
        const std::uint32_t digit = (key >> shift) & 0xF;
        // `shift == 0` forces the last digit, so key 0 yields "{0}" rather than "{}".
        if (digit != 0 || started || shift == 0) {
            started = true;
            name += static_cast<char16_t>(digit < 10 ? u'0' + digit : u'a' + digit - 10);
        }
    }
    name += u'}';
    return name;
}

// ---------------------------------------------------------------------------------------------
// AafFile

namespace {

// The container opened, its failure named as an AAF reader names it.
template <typename... Args>
std::unique_ptr<CompoundFile> open_container(const std::string& display_name, Args&&... args)
{
    // no_signature marks input that is not a compound file at all, which is reported as "not an
    // AAF file".
    try {
        return std::make_unique<CompoundFile>(std::forward<Args>(args)...);
    } catch (const CompoundFileError& e) {
        throw Error("AAF file \"" + display_name + "\": " +
                    (e.no_signature ? "not an AAF file (" + std::string(e.what()) + ")"
                                    : std::string(e.what())));
    }
}

} // namespace

// container_ is built from display_name_ and objects_ from container_. Members initialize in
// declaration order, so the header must declare them in this order.
AafFile::AafFile(const std::filesystem::path& path)
    : display_name_(path.filename().string())
    , container_(open_container(display_name_, path))
    , objects_(container_->entry_count())
{}

AafFile::AafFile(std::vector<std::uint8_t> bytes, std::string display_name)
    : display_name_(std::move(display_name))
    , container_(open_container(display_name_, std::move(bytes), display_name_))
    , objects_(container_->entry_count())
{}

std::string AafFile::describe(std::string_view what) const
{
    return "AAF file \"" + display_name_ + "\": " + std::string(what);
}

AafFile::~AafFile() = default;

AafObject AafFile::root() const
{
    return AafObject(*this, CompoundFile::root_entry);
}

AafObject AafFile::header() const
{
    // Root holds the Header by strong reference; content_storage() goes one step further through
    // it.
    auto header = root().strong_ref(pids::header);
    if (!header) {
        throw Error(describe("the file has no Header object"));
    }
    return *header;
}

AafObject AafFile::content_storage() const
{
    auto content = header().strong_ref(pids::content);
    if (!content) {
        throw Error(describe("the file has no ContentStorage object"));
    }
    return *content;
}

ReferenceIndex AafFile::reference_index(const AafObject& owner, std::uint16_t pid) const
{
    const AafObject::Property* p = owner.find(pid);
    // Only vectors and sets have an index stream; any other form, or an absent pid, is refused.
    if (p == nullptr || (p->form != forms::strong_ref_vector && p->form != forms::strong_ref_set)) {
        throw Error(describe("property " + hex4(pid) + " of \"" + owner.path() +
                             "\" is not a strong-reference vector or set"));
    }
    ReferenceIndex index;
    index.owner = owner.storage();
    index.base_name = owner.reference_name(pid);
    // The index is a sibling stream named "<base> index" in the owner's storage, next to the
    // element storages.
    const auto stream = container_->child(owner.storage(), index.base_name + u" index");
    const auto where = [&] {
        return "index of \"" + owner.path() + "/" + utf16_to_utf8(index.base_name) + "\"";
    };
    if (!stream || !container_->is_stream(*stream)) {
        throw Error(describe("the " + where() + " is missing"));
    }
    const std::vector<std::uint8_t> bytes = container_->read_stream(*stream);
    const std::span<const std::uint8_t> b = bytes;
    const bool is_set = p->form == forms::strong_ref_set;
    // A vector header is count plus two words, 12 bytes. A set adds a u16 key pid and a key-size
    // byte, 15 bytes. A vector element is a 4-byte local key; a set element is local key,
    // reference count and K key bytes.
    const std::size_t fixed = is_set ? 15 : 12;
    if (b.size() < fixed) {
        throw Error(describe("the " + where() + " is too short"));
    }
    const std::uint64_t count = read_u32_le(b, 0);
    std::size_t key_size = 0;
    if (is_set) {
        index.key_pid = read_u16_le(b, 12);
        key_size = b[14];
    }
    const std::uint64_t element_size = is_set ? 8 + key_size : 4;
    // Checked against the stream before anything is allocated: a count can claim billions.
    if (count * element_size > b.size() - fixed) {
        throw Error(describe("the " + where() + " declares " + std::to_string(count) +
                             " elements but holds only " + std::to_string(b.size()) + " bytes"));
    }
    index.elements.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < index.elements.size(); ++i) {
        const std::size_t at = fixed + i * static_cast<std::size_t>(element_size);
        index.elements[i].local_key = read_u32_le(b, at);
        if (is_set) {
            index.elements[i].key.assign(b.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                         b.begin() +
                                             static_cast<std::ptrdiff_t>(at + 8 + key_size));
        }
    }
    return index;
}

const ReferenceIndex& AafFile::cached_index(const AafObject& owner, std::uint16_t pid) const
{
    // Packs the entry id above the 16-bit pid so each owner/property pair gets its own slot.
    // Keeping the index in a shared_ptr keeps the returned reference valid as the map grows.
    auto& slot = indexes_[(static_cast<std::uint64_t>(owner.storage()) << 16) | pid];
    if (!slot) {
        slot = std::make_shared<const ReferenceIndex>(reference_index(owner, pid));
    }
    return *slot;
}

AafObject AafFile::element(const ReferenceIndex& index, std::size_t i) const
{
    const std::u16string name = index.element_name(i);
    const auto child = container_->child(index.owner, name);
    if (!child) {
        throw Error(describe("the storage \"" + container_->path(index.owner) + "/" +
                             utf16_to_utf8(name) + "\" listed in an index is missing"));
    }
    return AafObject(*this, *child);
}

const AafFile::KeyedSet& AafFile::keyed_set(const AafObject& owner, std::uint16_t pid) const
{
    const std::uint64_t cache_key = (static_cast<std::uint64_t>(owner.storage()) << 16) | pid;
    // Uses the same owner/pid key scheme as indexes_ but a separate map, because a keyed set also
    // builds by_key.
    auto& slot = sets_[cache_key];
    if (!slot) {
        auto set = std::make_unique<KeyedSet>();
        set->index = reference_index(owner, pid);
        for (std::size_t i = 0; i < set->index.elements.size(); ++i) {
            // The first of equal keys wins, as a lookup in index order would find it.
            set->by_key.emplace(key_string(set->index.elements[i].key), i);
        }
        slot = std::move(set);
    }
    return *slot;
}

const AafFile::KeyedSet& AafFile::mob_set() const
{
    // Mobs are the content storage's Mobs set, keyed by MobId; each call after the first is served
    // from sets_.
    return keyed_set(content_storage(), pids::mobs);
}

std::vector<AafObject> AafFile::mobs() const
{
    const KeyedSet& set = mob_set();
    std::vector<AafObject> out;
    out.reserve(set.index.elements.size());
    for (std::size_t i = 0; i < set.index.elements.size(); ++i) {
        out.push_back(element(set.index, i));
    }
    return out;
}

std::vector<AafObject> AafFile::top_level_compositions() const
{
    std::vector<AafObject> out;
    for (AafObject& mob : mobs()) {
        if (is_a(mob, class_ids::composition_mob) &&
            mob.auid(pids::usage_code) == usage_codes::top_level) {
            out.push_back(std::move(mob));
        }
    }
    return out;
}

std::optional<AafObject> AafFile::mob(const MobId& id) const
{
    // An all-zero id returns nullopt without reading the mob set.
    if (std::all_of(id.begin(), id.end(), [](std::uint8_t b) { return b == 0; })) {
        return std::nullopt;
    }
    const KeyedSet& set = mob_set();
    const auto it = set.by_key.find(key_view(id));
    if (it == set.by_key.end()) {
        return std::nullopt;
    }
    return element(set.index, it->second);
}

// Table layout: 'L' at byte 0, a u32 pid count at byte 3, then u16 pids, with each path ended by a
// 0 pid. A weak reference's tag indexes the resulting list. A missing stream caches an empty list,
// and pids after the last 0 are not kept.
const std::vector<std::vector<std::uint16_t>>& AafFile::referenced_paths() const
{
    if (referenced_paths_) {
        return *referenced_paths_;
    }
    std::vector<std::vector<std::uint16_t>> paths;
    const auto stream = container_->child(CompoundFile::root_entry, u"referenced properties");
    if (stream && container_->is_stream(*stream)) {
        const std::vector<std::uint8_t> bytes = container_->read_stream(*stream);
        const std::span<const std::uint8_t> b = bytes;
        if (b.size() < 7 || b[0] != 0x4C) {
            throw Error(describe("the referenced-properties table is malformed"));
        }
        const std::uint64_t total = read_u32_le(b, 3);
        // The product is taken in 64 bits, so a huge declared total cannot wrap.
        if (total * 2 > b.size() - 7) {
            throw Error(describe("the referenced-properties table declares " +
                                 std::to_string(total) + " entries but holds only " +
                                 std::to_string(b.size()) + " bytes"));
        }
        std::vector<std::uint16_t> current;
        for (std::size_t i = 0; i < total; ++i) {
            const std::uint16_t pid = read_u16_le(b, 7 + 2 * i);
            if (pid == 0) {
                paths.push_back(std::move(current));
                current.clear();
            } else {
                current.push_back(pid);
            }
        }
    }
    referenced_paths_ = std::move(paths);
    return *referenced_paths_;
}

AafObject AafFile::resolve(const WeakReference& reference) const
{
    const KeyedSet* target = nullptr;
    // sets_by_tag_ remembers the set for each tag. The pointer stays valid because sets_ holds
    // each KeyedSet through a unique_ptr.
    if (const auto known = sets_by_tag_.find(reference.tag); known != sets_by_tag_.end()) {
        target = known->second;
    } else {
        const auto& paths = referenced_paths();
        if (reference.tag >= paths.size() || paths[reference.tag].empty()) {
            throw Error(describe("a weak reference uses tag " + std::to_string(reference.tag) +
                                 ", which the referenced-properties table does not hold"));
        }
        const std::vector<std::uint16_t>& path = paths[reference.tag];
        AafObject owner = root();
        // Every pid but the last is followed as a strong reference from Root, and the last names
        // the keyed set. For example, {header, content, mobs} walks Root → Header → ContentStorage
        // and uses its Mobs set.
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            auto next = owner.strong_ref(path[i]);
            if (!next) {
                throw Error(describe("the weak-reference path through property " + hex4(path[i]) +
                                     " of \"" + owner.path() + "\" is broken"));
            }
            owner = *next;
        }
        target = &keyed_set(owner, path.back());
        sets_by_tag_.emplace(reference.tag, target);
    }
    const auto it = target->by_key.find(key_view(reference.key));
    if (it == target->by_key.end()) {
        throw Error(describe("a weak reference points to an object that is not in \"" +
                             container_->path(target->index.owner) + "/" +
                             utf16_to_utf8(target->index.base_name) + "\""));
    }
    return element(target->index, it->second);
}

const AafFile::KeyedSet* AafFile::class_definitions() const
{
    // The result is nullptr when there is no MetaDictionary or it lacks ClassDefinitions. If
    // reading throws, the flag stays false and the next call tries again.
    if (!class_definitions_loaded_) {
        const auto meta = root().strong_ref(pids::meta_dictionary);
        if (meta && meta->has(pids::class_definitions)) {
            class_definitions_ = &keyed_set(*meta, pids::class_definitions);
        }
        class_definitions_loaded_ = true; // only once read without failure
    }
    return class_definitions_;
}

const AafFile::ClassInfo* AafFile::class_info(const Auid& class_id) const
{
    // Negative results are cached as nullopt too, so an unknown class is looked up only once.
    if (const auto it = classes_.find(class_id); it != classes_.end()) {
        return it->second ? &*it->second : nullptr;
    }
    const std::string_view cache_key = key_view(class_id);
    std::optional<ClassInfo> info;
    // Definitions in the file's MetaDictionary take precedence; the standard table is consulted
    // only when they give nothing. A parent key that is not 16 bytes is ignored.
    if (const KeyedSet* defs = class_definitions()) {
        if (const auto it = defs->by_key.find(cache_key); it != defs->by_key.end()) {
            const AafObject def = element(defs->index, it->second);
            info.emplace();
            info->name = def.string(pids::meta_name).value_or("");
            if (const auto parent = def.weak_ref(pids::parent_class);
                parent && parent->key.size() == 16) {
                Auid id;
                std::copy(parent->key.begin(), parent->key.end(), id.begin());
                if (id != class_id) { // the root class names itself as its parent
                    info->parent = id;
                }
            }
        }
    }
    if (!info) {
        for (const StandardClass& standard : standard_classes) {
            if (standard.id == class_id) {
                info.emplace();
                info->name = standard.name;
                info->parent = standard.parent;
                break;
            }
        }
    }
    // Stores nullopt as well as found entries; the pointer returned stays valid because map nodes
    // do not move.
    const auto [it, inserted] = classes_.emplace(class_id, std::move(info));
    return it->second ? &*it->second : nullptr;
}

std::string AafFile::class_name(const Auid& class_id) const
{
    const ClassInfo* info = class_info(class_id);
    // An unknown class is named by its AUID text instead.
    return info != nullptr ? info->name : auid_text(class_id);
}

// The chain starts with the class itself. It stops at a repeated id, at an unknown parent (which
// is still included), or at max_class_depth entries. An unknown class gets the shared empty list.
const std::vector<Auid>& AafFile::lineage(const Auid& class_id) const
{
    static const std::vector<Auid> unknown;
    const ClassInfo* info = class_info(class_id);
    if (info == nullptr) {
        return unknown;
    }
    if (!info->lineage_known) {
        std::vector<Auid> chain{class_id};
        // Bounded: a hostile MetaDictionary can make parents loop.
        for (const ClassInfo* at = info; at->parent && chain.size() < max_class_depth;) {
            if (std::find(chain.begin(), chain.end(), *at->parent) != chain.end()) {
                break;
            }
            chain.push_back(*at->parent);
            at = class_info(*at->parent);
            if (at == nullptr) {
                break;
            }
        }
        // class_info may have grown the cache, but map nodes (and so `info`) stay put.
        auto& mutable_info = const_cast<ClassInfo&>(*info);
        mutable_info.lineage = std::move(chain);
        mutable_info.lineage_known = true;
    }
    return info->lineage;
}

// The equality test answers true even for a class that class_info does not know, whose lineage
// would be empty.
bool AafFile::is_a(const Auid& class_id, const Auid& ancestor) const
{
    if (class_id == ancestor) {
        return true;
    }
    const auto& chain = lineage(class_id);
    return std::find(chain.begin(), chain.end(), ancestor) != chain.end();
}

// Substring match over the class and every ancestor; ancestors class_info cannot name are skipped.
bool AafFile::class_name_contains(const Auid& class_id, std::string_view text) const
{
    for (const Auid& id : lineage(class_id)) {
        const ClassInfo* info = class_info(id);
        if (info != nullptr && info->name.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Searches each ClassDefinition's properties by name, climbing through parents. Any class missing
// from the MetaDictionary ends the search with nullopt, because the standard table has no property
// lists.
std::optional<std::uint16_t> AafFile::property_pid(const Auid& class_id,
                                                   std::string_view name) const
{
    const KeyedSet* defs = class_definitions();
    if (defs == nullptr) {
        return std::nullopt;
    }
    Auid current = class_id;
    for (std::size_t depth = 0; depth < max_class_depth; ++depth) {
        const auto it = defs->by_key.find(key_view(current));
        if (it == defs->by_key.end()) {
            return std::nullopt;
        }
        const AafObject def = element(defs->index, it->second);
        for (const AafObject& property : def.strong_ref_list(pids::class_properties)) {
            if (property.string(pids::meta_name) == name) {
                return property.uint16(pids::local_identification);
            }
        }
        const ClassInfo* info = class_info(current);
        if (info == nullptr || !info->parent) {
            return std::nullopt;
        }
        current = *info->parent;
    }
    return std::nullopt;
}

std::optional<std::string> AafFile::media_kind(const AafObject& component) const
{
    // is_a is called here with the AafObject itself rather than a class id.
    if (!is_a(component, class_ids::component)) {
        return std::nullopt;
    }
    const auto reference = component.weak_ref(pids::data_definition);
    if (!reference) {
        return std::nullopt;
    }
    // The cache key is the key bytes followed by the tag, low byte first, so one key under two
    // tags is cached separately.
    std::string cache_key = key_string(reference->key);
    cache_key += static_cast<char>(reference->tag & 0xFF);
    cache_key += static_cast<char>(reference->tag >> 8);
    if (const auto it = media_kinds_.find(cache_key); it != media_kinds_.end()) {
        return it->second;
    }
    std::optional<std::string> kind;
    const std::span<const std::uint8_t> key = reference->key;
    if (std::equal(key.begin(), key.end(), data_definitions::legacy_picture.begin(),
                   data_definitions::legacy_picture.end())) {
        // Older Media Composer files put their picture tracks on the legacy definition.
        kind = "Picture";
    } else {
        const auto name = resolve(*reference).string(pids::definition_name);
        if (name && !name->empty()) {
            std::string stripped = *name;
            constexpr std::string_view prefix = "DataDef_";
            // Erases every occurrence, not just a leading one, e.g. "DataDef_Sound" becomes
            // "Sound".
            for (auto at = stripped.find(prefix); at != std::string::npos;
                 at = stripped.find(prefix, at)) {
                stripped.erase(at, prefix.size());
            }
            // A definition named "LegacyPicture" is reported as "Picture", like the legacy key
            // above.
            kind = stripped == "LegacyPicture" ? std::string("Picture") : stripped;
        }
    }
    // nullopt outcomes are cached too, so an unnamed definition is not resolved again.
    media_kinds_.emplace(std::move(cache_key), kind);
    return kind;
}

} // namespace platewise::edit::aaf
