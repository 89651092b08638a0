// SPDX-License-Identifier: MIT
// Decoding of icon images: BITMAPINFOHEADER, palette, XOR bitmap and AND mask, both bottom-up.
#include "resources/icon_image.h"

#include <string>

#include "byte_reader.h"

namespace resources {
namespace {

// Decodes a palette bitmap and its mask into top-down arrays, which toArgb then merges into
// pixels. decodeIconImage checks the header before it sizes anything from it, then reads palette,
// colour rows and mask rows in stored order through one ByteReader. rowStride gives the bytes a
// stored row takes and pixelAt picks a pixel out of such a row; both serve the colour bitmap and,
// with 1 bit per pixel, the mask.
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kUncompressed = 0;  // BI_RGB
constexpr int kMaxSide = 256;

// DIB rows are padded to whole 32-bit words.
std::size_t rowStride(int width, int bitCount) {
    // 48 pixels of 4 bits are 192 bits, 6 words, 24 bytes; 48 mask bits round up to 2 words, 8
    // bytes.
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32 * 4;
}

int pixelAt(std::span<const std::uint8_t> row, int x, int bitCount) {
    const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bitCount);
    // The leftmost pixel sits in the highest bits. With 4 bits per pixel, x = 3 starts at bit 12:
    // byte 1, shift 0, the low half; x = 2 has shift 4, the high half.
    const int shift = 8 - bitCount - static_cast<int>(bit % 8);
    return (row[bit / 8] >> shift) & ((1 << bitCount) - 1);
}

}  // namespace

Decoded<IconImage> decodeIconImage(std::span<const std::uint8_t> data) {
    detail::ByteReader reader(data, "icon image");
    if (data.size() >= 4 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') {
        return reader.fail("PNG images are not supported");
    }
    const std::uint32_t headerSize = reader.u32();
    if (headerSize < kInfoHeaderSize) {
        return reader.failAt(0, "bitmap header size " + std::to_string(headerSize));
    }
    const std::int32_t width = reader.i32();
    const std::int32_t doubledHeight = reader.i32();
    const std::uint16_t planes = reader.u16();
    const std::uint16_t bitCount = reader.u16();
    const std::uint32_t compression = reader.u32();
    reader.skip(4 + 4 + 4);  // image size, resolution
    const std::uint32_t coloursUsed = reader.u32();
    reader.skip(4);  // important colours
    // Ends a header cut short here, before the zeros of failed reads are judged as values.
    if (reader.failed()) return reader.failure();

    if (width < 1 || width > kMaxSide) {
        return reader.failAt(4, "width " + std::to_string(width));
    }
    // The DIB's height counts the XOR bitmap and the AND mask.
    if (doubledHeight < 2 || doubledHeight > 2 * kMaxSide || doubledHeight % 2 != 0) {
        return reader.failAt(
            8, "height " + std::to_string(doubledHeight) + " is not twice a picture's");
    }
    if (planes != 1) return reader.failAt(12, std::to_string(planes) + " planes, not 1");
    if (bitCount != 1 && bitCount != 4 && bitCount != 8) {
        return reader.failAt(14, std::to_string(bitCount) + " bits per pixel are not supported");
    }
    if (compression != kUncompressed) {
        return reader.failAt(16,
                             "compression " + std::to_string(compression) + " is not supported");
    }
    const std::uint32_t maxColours = 1u << bitCount;
    if (coloursUsed > maxColours) {
        return reader.failAt(32, std::to_string(coloursUsed) + " colours for " +
                                     std::to_string(bitCount) + " bits per pixel");
    }

    IconImage image;
    image.width = width;
    // A stored height of 64 is a picture of 32 rows.
    image.height = doubledHeight / 2;
    image.bitCount = bitCount;
    // The header may be longer than the 40 bytes read above; the palette starts after its declared
    // size.
    reader.seek(headerSize);
    // A count of 0 means the full palette, 16 colours for 4 bits per pixel.
    const std::uint32_t paletteSize = coloursUsed == 0 ? maxColours : coloursUsed;
    for (std::uint32_t i = 0; i < paletteSize && !reader.failed(); ++i) {
        // The declarators are evaluated left to right, which matches the stored order blue, green,
        // red.
        const std::uint32_t blue = reader.u8(), green = reader.u8(), red = reader.u8();
        reader.skip(1);  // reserved
        image.palette.push_back(red << 16 | green << 8 | blue);
    }

    const auto pixelCount = static_cast<std::size_t>(image.width) * image.height;
    image.colourIndices.resize(pixelCount);
    const std::size_t xorStride = rowStride(image.width, bitCount);
    // The bottom row is stored first, so filling starts at the last row of the array.
    for (int row = image.height - 1; row >= 0; --row) {
        const std::size_t rowOffset = reader.offset();
        const auto bits = reader.bytes(xorStride);
        if (reader.failed()) return reader.failure();  // `bits` is empty: nothing to index
        for (int x = 0; x < image.width; ++x) {
            const int index = pixelAt(bits, x, bitCount);
            // A palette may be shorter than the bit count allows: with 10 colours at 4 bits,
            // indices 10 to 15 are refused. toArgb relies on this, as it looks colours up without
            // a check.
            if (static_cast<std::uint32_t>(index) >= paletteSize) {
                return reader.failAt(rowOffset, "colour index " + std::to_string(index) +
                                                    " lies outside the palette of " +
                                                    std::to_string(paletteSize));
            }
            image.colourIndices[static_cast<std::size_t>(row) * image.width + x] =
                static_cast<std::uint8_t>(index);
        }
    }

    image.transparent.resize(pixelCount);
    // The mask has its own padding: a row 16 pixels wide takes 4 bytes, of which 2 carry pixels.
    const std::size_t maskStride = rowStride(image.width, 1);
    for (int row = image.height - 1; row >= 0; --row) {
        const auto bits = reader.bytes(maskStride);
        if (reader.failed()) return reader.failure();
        for (int x = 0; x < image.width; ++x) {
            image.transparent[static_cast<std::size_t>(row) * image.width + x] =
                pixelAt(bits, x, 1) != 0;
        }
    }
    return reader.result(std::move(image));
}

// Needs `transparent` to be as long as `colourIndices` and the index of an opaque pixel to lie
// inside the palette, as decodeIconImage ensures. Palette colour 0x123456 becomes 0xFF123456.
std::vector<std::uint32_t> toArgb(const IconImage& image) {
    std::vector<std::uint32_t> argb(image.colourIndices.size());
    for (std::size_t i = 0; i < argb.size(); ++i) {
        argb[i] = image.transparent[i] ? 0u : 0xFF000000u | image.palette[image.colourIndices[i]];
    }
    return argb;
}

}  // namespace resources
