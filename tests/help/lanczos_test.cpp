/*
 * Tests lanczos_shrink, which scales an RgbaImage down to a requested width and height. filled and
 * pixel build and address images stored as four bytes per pixel in row-major order. The cases
 * check that a flat colour survives exactly, that a sharp edge stays centred and symmetric, and
 * that transparent pixels add no colour. They also check that enlargement, non-positive sizes and
 * short buffers throw Error.
 */
#include "help/lanczos.h"

#include "core/error.h"

#include <gtest/gtest.h>

#include <string>

namespace platewise::help {
namespace {

RgbaImage filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // Pixels start empty and every iteration appends four bytes, so the buffer ends at
    // width*height*4 with alpha always 255.
    RgbaImage image{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        image.pixels.insert(image.pixels.end(), {r, g, b, 255});
    }
    return image;
}

const std::uint8_t* pixel(const RgbaImage& image, int x, int y)
{
    // Offset is (y*width + x)*4; for x 2 and y 1 in a 40-wide image that is 168. Callers must keep
    // x and y inside the image.
    return &image.pixels[static_cast<std::size_t>((y * image.width + x) * 4)];
}

TEST(LanczosShrink, KeepsAFlatColourFlat)
{
    const struct
    {
        int from_w, from_h, to_w, to_h;
    } cases[] = {
        {512, 512, 80, 80},
        {100, 60, 60, 60}, // squeezed in one direction only
        {7, 5, 3, 2},
        {64, 64, 64, 64}, // unchanged size is a copy
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from_w) + "x" + std::to_string(c.from_h));
        const RgbaImage out =
            lanczos_shrink(filled(c.from_w, c.from_h, 200, 40, 90), c.to_w, c.to_h);
        ASSERT_EQ(out.width, c.to_w);
        ASSERT_EQ(out.height, c.to_h);
        // The buffer size is asserted before the pixel loops so they cannot read past the end.
        ASSERT_EQ(out.pixels.size(), static_cast<std::size_t>(c.to_w * c.to_h * 4));
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x) {
                const std::uint8_t* p = pixel(out, x, y);
                // Exact equality, not a tolerance: the shrink must reproduce a constant input
                // without even a one-step rounding change in any channel.
                ASSERT_EQ(p[0], 200);
                ASSERT_EQ(p[1], 40);
                ASSERT_EQ(p[2], 90);
                ASSERT_EQ(p[3], 255);
            }
        }
    }
}

TEST(LanczosShrink, KeepsLeftAndRightApart)
{
    // Left half black, right half white: the halves survive with a short ramp between them.
    RgbaImage image = filled(40, 4, 0, 0, 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 20; x < 40; ++x) {
            std::uint8_t* p = &image.pixels[static_cast<std::size_t>((y * 40 + x) * 4)];
            p[0] = p[1] = p[2] = 255;
        }
    }
    // 40 to 10 is a factor of four, so the input edge at x 20 falls exactly between output pixels
    // 4 and 5.
    const RgbaImage out = lanczos_shrink(image, 10, 2);
    EXPECT_EQ(pixel(out, 0, 0)[0], 0);
    EXPECT_EQ(pixel(out, 9, 1)[0], 255);
    EXPECT_LT(pixel(out, 3, 0)[0], 20);
    EXPECT_GT(pixel(out, 6, 0)[0], 235);
    // The edge sits in the middle, so the picture is symmetric: a filter centred half a pixel
    // off breaks this.
    for (int x = 0; x < 10; ++x) {
        // x and 9-x sit at equal distances from the edge, so their values must sum to 255 within
        // one for rounding; if pixel 4 is 100, pixel 5 must be 154 to 156.
        EXPECT_NEAR(pixel(out, x, 0)[0] + pixel(out, 9 - x, 0)[0], 255, 1) << x;
    }
}

TEST(LanczosShrink, TransparentPixelsLendNoColour)
{
    // Every byte starts at zero, so the right half is transparent black; the loop gives the left
    // four pixels red and full alpha.
    RgbaImage image{8, 1, std::vector<std::uint8_t>(8 * 4, 0)};
    for (int x = 0; x < 4; ++x) { // opaque red, then fully transparent
        image.pixels[static_cast<std::size_t>(x * 4)] = 255;
        image.pixels[static_cast<std::size_t>(x * 4 + 3)] = 255;
    }
    const RgbaImage out = lanczos_shrink(image, 4, 1);
    for (int x = 0; x < 4; ++x) {
        const std::uint8_t* p = pixel(out, x, 0);
        EXPECT_LE(p[0], p[3]) << x; // premultiplied stays valid
        // Green and blue are zero everywhere in the input, so they must stay exactly zero in each
        // output pixel.
        EXPECT_EQ(p[1], 0) << x;
        EXPECT_EQ(p[2], 0) << x;
    }
}

TEST(LanczosShrink, RefusesToEnlargeOrTakeBadInput)
{
    const RgbaImage image = filled(64, 64, 1, 2, 3);
    RgbaImage damaged = image;
    // One byte short of 64*64*4, which must be refused rather than read.
    damaged.pixels.pop_back();
    const struct
    {
        const char* name;
        const RgbaImage* source;
        int width, height;
    } cases[] = {
        {"wider", &image, 65, 64},    {"taller", &image, 64, 80},         {"zero", &image, 0, 10},
        {"negative", &image, 10, -1}, {"short buffer", &damaged, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(lanczos_shrink(*c.source, c.width, c.height), Error);
    }
}

} // namespace
} // namespace platewise::help
