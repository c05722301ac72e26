// help/lanczos.h: shrinking an image with a Lanczos filter (a = 3).
// The About window squeezes its icon to a square with this; Qt's own smooth scaling is only
// bilinear, which blurs fine lines of a large icon into mush at 80 pixels.
#pragma once
#include <cstdint>
#include <vector>

namespace platewise::help {

// Pixels in rows from the top, four bytes each: red, green, blue, alpha, with the colours
// premultiplied by alpha (so transparent pixels lend no colour to their neighbours).
struct RgbaImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// `source` resampled to width x height. Each direction is filtered on its own (separable);
// a direction whose size is unchanged is copied as it is. Only shrinks: throws
// platewise::Error when a target side is below 1 or above the source's, or when the
// source's pixel buffer does not match its size.
RgbaImage lanczos_shrink(const RgbaImage& source, int width, int height);

} // namespace platewise::help
