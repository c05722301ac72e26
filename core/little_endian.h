// core/little_endian.h: unsigned numbers stored low byte first, as the compound-file container,
// the AAF property streams and the .xls records hold them. The caller checks that the bytes are
// there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace platewise {

inline std::uint16_t read_u16_le(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

inline std::uint32_t read_u32_le(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(read_u16_le(bytes, at)) |
           (static_cast<std::uint32_t>(read_u16_le(bytes, at + 2)) << 16);
}

} // namespace platewise
