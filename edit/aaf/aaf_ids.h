// edit/aaf/aaf_ids.h: the fixed identifiers of the AAF object model that the reader uses:
// class AUIDs, property ids (pids below 0x8000 are the same in every file), stored forms and
// data definition AUIDs.
//
// AUIDs are written in their usual text form and kept in their stored byte layout: the first
// three fields little-endian, the last eight bytes as written. Directory-entry class ids use the
// same layout, so both compare as 16 raw bytes.
#pragma once
#include <array>
#include <cstdint>

namespace platewise::edit::aaf {

using Auid = std::array<std::uint8_t, 16>;

namespace detail {

// Maps one text character to its value 0 to 15, upper or lower case. Since the function is
// consteval, reaching the throw during constant evaluation makes the calling initializer
// ill-formed, so a mistyped identifier fails the build and never yields a wrong byte at run time.
consteval std::uint8_t hex_digit(char c)
{
    if (c >= '0' && c <= '9') {
        return static_cast<std::uint8_t>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<std::uint8_t>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<std::uint8_t>(c - 'A' + 10);
    }
    throw "not a hexadecimal digit";
}

// Reads the two characters at text[at] and text[at + 1], high nibble first. For example "3b" gives
// 3 * 16 + 11 = 59. The caller must keep at + 1 inside the text; the offsets in auid never go past
// 35.
consteval std::uint8_t hex_byte(const char* text, int at)
{
    return static_cast<std::uint8_t>(hex_digit(text[at]) * 16 + hex_digit(text[at + 1]));
}

} // namespace detail

// "0d010101-0101-3b00-060e-2b3402060101" in stored byte order.
consteval Auid auid(const char (&text)[37])
{
    // Text byte offsets of the 16 stored bytes: d1 and d2, d3 reversed, d4 as written.
    constexpr int at[16] = {6, 4, 2, 0, 11, 9, 16, 14, 19, 21, 24, 26, 28, 30, 32, 34};
    // The parameter type accepts only a literal of exactly 36 characters plus its NUL, so every
    // offset in the table is in range. Value-initialising out means every one of the 16 bytes is
    // written before the loop runs.
    Auid out{};
    // Byte i comes from text offset at[i]. For "0d010101-0101-3b00-...", bytes 0 to 3 are read
    // from offsets 6, 4, 2 and 0, giving 01 01 01 0d. Bytes 4 and 5 come from offsets 11 and 9,
    // giving 01 01. Bytes 6 and 7 come from offsets 16 and 14, giving 00 3b.
    for (int i = 0; i < 16; ++i) {
        out[static_cast<std::size_t>(i)] = detail::hex_byte(text, at[i]);
    }
    return out;
}

namespace class_ids {

// Each class id is computed during compilation into stored byte order. It can therefore be
// compared byte for byte with a directory entry's class id and used as a key with AuidHash,
// without any parsing at run time.
inline constexpr Auid interchange_object = auid("0d010101-0101-0100-060e-2b3402060101");
inline constexpr Auid component = auid("0d010101-0101-0200-060e-2b3402060101");
inline constexpr Auid segment = auid("0d010101-0101-0300-060e-2b3402060101");
inline constexpr Auid edge_code = auid("0d010101-0101-0400-060e-2b3402060101");
inline constexpr Auid essence_group = auid("0d010101-0101-0500-060e-2b3402060101");
inline constexpr Auid event = auid("0d010101-0101-0600-060e-2b3402060101");
inline constexpr Auid comment_marker = auid("0d010101-0101-0800-060e-2b3402060101");
inline constexpr Auid filler = auid("0d010101-0101-0900-060e-2b3402060101");
inline constexpr Auid operation_group = auid("0d010101-0101-0a00-060e-2b3402060101");
inline constexpr Auid nested_scope = auid("0d010101-0101-0b00-060e-2b3402060101");
inline constexpr Auid pulldown = auid("0d010101-0101-0c00-060e-2b3402060101");
inline constexpr Auid scope_reference = auid("0d010101-0101-0d00-060e-2b3402060101");
inline constexpr Auid selector = auid("0d010101-0101-0e00-060e-2b3402060101");
inline constexpr Auid sequence = auid("0d010101-0101-0f00-060e-2b3402060101");
inline constexpr Auid source_reference = auid("0d010101-0101-1000-060e-2b3402060101");
inline constexpr Auid source_clip = auid("0d010101-0101-1100-060e-2b3402060101");
inline constexpr Auid timecode = auid("0d010101-0101-1400-060e-2b3402060101");
inline constexpr Auid timecode_stream = auid("0d010101-0101-1500-060e-2b3402060101");
inline constexpr Auid timecode_stream_12m = auid("0d010101-0101-1600-060e-2b3402060101");
inline constexpr Auid transition = auid("0d010101-0101-1700-060e-2b3402060101");
inline constexpr Auid content_storage = auid("0d010101-0101-1800-060e-2b3402060101");
inline constexpr Auid definition_object = auid("0d010101-0101-1a00-060e-2b3402060101");
inline constexpr Auid data_definition = auid("0d010101-0101-1b00-060e-2b3402060101");
inline constexpr Auid dictionary = auid("0d010101-0101-2200-060e-2b3402060101");
inline constexpr Auid header = auid("0d010101-0101-2f00-060e-2b3402060101");
inline constexpr Auid mob = auid("0d010101-0101-3400-060e-2b3402060101");
inline constexpr Auid composition_mob = auid("0d010101-0101-3500-060e-2b3402060101");
inline constexpr Auid master_mob = auid("0d010101-0101-3600-060e-2b3402060101");
inline constexpr Auid source_mob = auid("0d010101-0101-3700-060e-2b3402060101");
inline constexpr Auid mob_slot = auid("0d010101-0101-3800-060e-2b3402060101");
inline constexpr Auid event_mob_slot = auid("0d010101-0101-3900-060e-2b3402060101");
inline constexpr Auid static_mob_slot = auid("0d010101-0101-3a00-060e-2b3402060101");
inline constexpr Auid timeline_mob_slot = auid("0d010101-0101-3b00-060e-2b3402060101");
inline constexpr Auid descriptive_marker = auid("0d010101-0101-4100-060e-2b3402060101");
// The meta classes (class, property and meta definitions, and the meta dictionary) belong to the
// same identifier family as the object classes above. They are compared in exactly the same way.
inline constexpr Auid class_definition = auid("0d010101-0201-0000-060e-2b3402060101");
inline constexpr Auid property_definition = auid("0d010101-0202-0000-060e-2b3402060101");
inline constexpr Auid meta_definition = auid("0d010101-0224-0000-060e-2b3402060101");
inline constexpr Auid meta_dictionary = auid("0d010101-0225-0000-060e-2b3402060101");
// This id does not follow the 0d010101 pattern of the other class ids. It still goes through auid,
// so its bytes are reordered like every other entry.
inline constexpr Auid root = auid("b3b398a5-1c90-11d4-8053-080036210804");

} // namespace class_ids

// Property ids fixed by the object model.
namespace pids {

// These values are used as they stand because pids below 0x8000 never vary between files. A
// property whose pid differs from file to file has to be looked up through AafFile::property_pid
// instead.
inline constexpr std::uint16_t meta_dictionary = 0x0001;
inline constexpr std::uint16_t header = 0x0002;
inline constexpr std::uint16_t class_definitions = 0x0003;
inline constexpr std::uint16_t meta_identification = 0x0005;
inline constexpr std::uint16_t meta_name = 0x0006;
inline constexpr std::uint16_t parent_class = 0x0008;
inline constexpr std::uint16_t class_properties = 0x0009;
inline constexpr std::uint16_t local_identification = 0x000D;
inline constexpr std::uint16_t data_definition = 0x0201;
inline constexpr std::uint16_t length = 0x0202;
inline constexpr std::uint16_t choices = 0x0501;
inline constexpr std::uint16_t event_position = 0x0601;
inline constexpr std::uint16_t event_comment = 0x0602;
inline constexpr std::uint16_t input_segments = 0x0B02;
inline constexpr std::uint16_t nested_scope_slots = 0x0C01;
inline constexpr std::uint16_t selected = 0x0F01;
inline constexpr std::uint16_t components = 0x1001;
inline constexpr std::uint16_t source_id = 0x1101;
inline constexpr std::uint16_t start_time = 0x1201;
inline constexpr std::uint16_t timecode_start = 0x1501;
inline constexpr std::uint16_t timecode_fps = 0x1502;
inline constexpr std::uint16_t timecode_drop = 0x1503;
inline constexpr std::uint16_t mobs = 0x1901;
inline constexpr std::uint16_t definition_name = 0x1B02;
inline constexpr std::uint16_t content = 0x3B03;
inline constexpr std::uint16_t dictionary = 0x3B04;
// The value of this pid is read as a 32-byte MobId through AafObject::mob_id. AafFile::mob then
// looks up the mob with that id in the content storage's mob set.
inline constexpr std::uint16_t mob_id = 0x4401;
inline constexpr std::uint16_t mob_name = 0x4402;
inline constexpr std::uint16_t mob_slots = 0x4403;
inline constexpr std::uint16_t usage_code = 0x4408;
inline constexpr std::uint16_t slot_id = 0x4801;
inline constexpr std::uint16_t slot_segment = 0x4803;
inline constexpr std::uint16_t event_edit_rate = 0x4901;
inline constexpr std::uint16_t timeline_edit_rate = 0x4B01;
inline constexpr std::uint16_t timeline_origin = 0x4B02;

} // namespace pids

// How a property's value is stored (second field of a properties-stream entry).
namespace forms {

// AafObject::data and the typed accessors accept only form 0x82. A single strong reference must be
// 0x22. A strong-reference list must be a vector (0x32) or a set (0x3A); only a set carries a key
// pid in its index.
inline constexpr std::uint16_t data = 0x82;
inline constexpr std::uint16_t strong_ref = 0x22;
inline constexpr std::uint16_t strong_ref_vector = 0x32;
inline constexpr std::uint16_t strong_ref_set = 0x3A;
inline constexpr std::uint16_t weak_ref = 0x02;
inline constexpr std::uint16_t weak_ref_vector = 0x12;
inline constexpr std::uint16_t weak_ref_set = 0x1A;
inline constexpr std::uint16_t data_stream = 0x42;

} // namespace forms

namespace data_definitions {

// The media kind comes from a data definition's name, not from these AUIDs. AafFile::media_kind
// reports the legacy picture definition as "Picture", so that is_picture_kind treats it like the
// current picture definition.
inline constexpr Auid picture = auid("01030202-0100-0000-060e-2b3404010101");
inline constexpr Auid legacy_picture = auid("6f3c8ce1-6cef-11d2-807d-006008143e6f");
inline constexpr Auid sound = auid("01030202-0200-0000-060e-2b3404010101");
inline constexpr Auid timecode = auid("01030201-0100-0000-060e-2b3404010101");

} // namespace data_definitions

namespace usage_codes {

// This is the UsageCode that marks a composition mob as the top-level edit. read_aaf_events reads
// only the first such mob.
inline constexpr Auid top_level = auid("0d010102-0101-0700-060e-2b3404010101");

} // namespace usage_codes

} // namespace platewise::edit::aaf
