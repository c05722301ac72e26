/*
 * Shrinks a premultiplied RGBA image with a three-lobe Lanczos kernel in two separable passes.
 * make_taps precomputes, for each target column or row, which source samples contribute and with
 * what normalised weight. lanczos_shrink filters horizontally into a buffer of doubles at source
 * height, then filters that buffer vertically, and only at the end rounds and clamps back to
 * bytes, so each value is rounded once.
 */
#include "help/lanczos.h"

#include "core/error.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace platewise::help {

namespace {

constexpr double lobes = 3.0;

// A windowed sinc, sinc(x)·sinc(x/3), written out as 3·sin(πx)·sin(πx/3)/(πx)². Near zero that
// expression is 0/0, so its limit of 1 is returned; from three onwards the window is closed.
double lanczos(double x)
{
    x = std::abs(x);
    if (x < 1e-9) {
        return 1.0;
    }
    if (x >= lobes) {
        return 0.0;
    }
    const double pi_x = std::numbers::pi * x;
    return lobes * std::sin(pi_x) * std::sin(pi_x / lobes) / (pi_x * pi_x);
}

struct Tap
{
    int index;
    double weight;
};

// For each target sample, the source samples it draws on and their normalised weights.
// Shrinking by `scale` stretches the kernel by the same factor so it also low-passes.
std::vector<std::vector<Tap>> make_taps(int source_size, int target_size)
{
    const double scale = static_cast<double>(source_size) / target_size;
    const double support = lobes * scale;
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(target_size));
    for (int i = 0; i < target_size; ++i) {
        // Target sample i covers source span [i·scale, (i+1)·scale), and subtracting half a sample
        // turns its middle into sample coordinates. E.g. 1024 to 80: scale 12.8, support 38.4,
        // centre of i = 0 is 5.9, so j runs from -32 to 44 and the negative indices clamp to
        // sample 0.
        const double centre = (i + 0.5) * scale - 0.5;
        const int first = static_cast<int>(std::ceil(centre - support));
        const int last = static_cast<int>(std::floor(centre + support));
        double total = 0.0;
        std::vector<Tap>& row = taps[static_cast<std::size_t>(i)];
        for (int j = first; j <= last; ++j) {
            // Dividing the distance by scale spreads the kernel over 3·scale source samples on
            // each side, so a stronger shrink averages over more of the source.
            const double weight = lanczos((j - centre) / scale);
            if (weight == 0.0) {
                continue;
            }
            // Edges repeat the border sample rather than fading to black.
            row.push_back({std::clamp(j, 0, source_size - 1), weight});
            total += weight;
        }
        // Dividing by the sum makes the weights add up to 1, so a flat area keeps its exact value,
        // including near the clamped edges.
        for (Tap& tap : row) {
            tap.weight /= total;
        }
    }
    return taps;
}

} // namespace

RgbaImage lanczos_shrink(const RgbaImage& source, int width, int height)
{
    if (source.width < 1 || source.height < 1 ||
        source.pixels.size() != static_cast<std::size_t>(source.width) * source.height * 4) {
        throw Error("The image to scale has no pixels or a damaged pixel buffer.");
    }
    if (width < 1 || height < 1 || width > source.width || height > source.height) {
        throw Error("Cannot scale a " + std::to_string(source.width) + " x " +
                    std::to_string(source.height) + " image to " + std::to_string(width) + " x " +
                    std::to_string(height) + ": only shrinking is supported.");
    }

    // Horizontal pass into floats (source height rows of `width` samples), then vertical.
    const std::size_t sw = static_cast<std::size_t>(source.width);
    const std::size_t sh = static_cast<std::size_t>(source.height);
    const std::size_t tw = static_cast<std::size_t>(width);
    const std::size_t th = static_cast<std::size_t>(height);
    std::vector<double> rows(sh * tw * 4);
    // An unchanged width needs no filtering; the bytes are only widened into doubles.
    if (tw == sw) {
        std::copy(source.pixels.begin(), source.pixels.end(), rows.begin());
    } else {
        const auto taps = make_taps(source.width, width);
        for (std::size_t y = 0; y < sh; ++y) {
            for (std::size_t x = 0; x < tw; ++x) {
                for (std::size_t c = 0; c < 4; ++c) {
                    double sum = 0.0;
                    for (const Tap& tap : taps[x]) {
                        sum +=
                            tap.weight *
                            source.pixels[(y * sw + static_cast<std::size_t>(tap.index)) * 4 + c];
                    }
                    rows[(y * tw + x) * 4 + c] = sum;
                }
            }
        }
    }

    std::vector<double> columns(th * tw * 4);
    if (th == sh) {
        // With th equal to sh, `rows` has exactly the size of `columns`, so the vertical pass can
        // be skipped by moving the buffer over.
        columns = std::move(rows);
    } else {
        const auto taps = make_taps(source.height, height);
        for (std::size_t y = 0; y < th; ++y) {
            for (std::size_t x = 0; x < tw; ++x) {
                for (std::size_t c = 0; c < 4; ++c) {
                    double sum = 0.0;
                    for (const Tap& tap : taps[y]) {
                        sum += tap.weight *
                               rows[(static_cast<std::size_t>(tap.index) * tw + x) * 4 + c];
                    }
                    columns[(y * tw + x) * 4 + c] = sum;
                }
            }
        }
    }

    RgbaImage result{width, height, std::vector<std::uint8_t>(th * tw * 4)};
    for (std::size_t p = 0; p < th * tw; ++p) {
        // Lanczos rings: clamp to the byte range, and colour to alpha to stay premultiplied.
        const double alpha = std::clamp(std::round(columns[p * 4 + 3]), 0.0, 255.0);
        result.pixels[p * 4 + 3] = static_cast<std::uint8_t>(alpha);
        for (std::size_t c = 0; c < 3; ++c) {
            // E.g. an alpha that rounds to 200 with red rounding to 203 stores red as 200.
            const double value = std::clamp(std::round(columns[p * 4 + c]), 0.0, alpha);
            result.pixels[p * 4 + c] = static_cast<std::uint8_t>(value);
        }
    }
    return result;
}

} // namespace platewise::help
