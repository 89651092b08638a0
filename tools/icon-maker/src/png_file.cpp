// SPDX-License-Identifier: MIT
// Writing of PNG files from pictures in VGA palette indices, compressed with zlib.
#include "icon_maker/png_file.h"

#include <zlib.h>

#include <array>
#include <string>
#include <string_view>

#include "icon_maker/vga_palette.h"

namespace icon_maker {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kBitDepth = 4;
constexpr std::uint8_t kIndexedColour = 3;
constexpr std::uint8_t kNoFilter = 0;

void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // PNG stores every number most significant byte first.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift & 0xFF));
    }
}

// One chunk: length, type, data, and the CRC over type and data.
void appendChunk(std::vector<std::uint8_t>& out, std::string_view type,
                 const std::vector<std::uint8_t>& data) {
    appendU32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc =
        crc32(crc32(0L, Z_NULL, 0), &out[typeAt], static_cast<uInt>(out.size() - typeAt));
    appendU32(out, static_cast<std::uint32_t>(crc));
}

std::vector<std::uint8_t> headerData(const PixelArt& art) {
    std::vector<std::uint8_t> data;
    appendU32(data, static_cast<std::uint32_t>(art.width));
    appendU32(data, static_cast<std::uint32_t>(art.height));
    data.push_back(kBitDepth);
    data.push_back(kIndexedColour);
    data.push_back(0);  // compression: deflate
    data.push_back(0);  // filter method: adaptive, here always filter type None
    data.push_back(0);  // no interlace
    return data;
}

std::vector<std::uint8_t> paletteData() {
    std::vector<std::uint8_t> data;
    for (const PaletteColour& colour : kVgaPalette) {
        data.push_back(static_cast<std::uint8_t>(colour.rgb >> 16 & 0xFF));
        data.push_back(static_cast<std::uint8_t>(colour.rgb >> 8 & 0xFF));
        data.push_back(static_cast<std::uint8_t>(colour.rgb & 0xFF));
    }
    return data;
}

// Each row: its filter type, then two pixels a byte, the left one in the high nibble; an odd
// width leaves the last low nibble 0.
std::vector<std::uint8_t> scanlines(const PixelArt& art) {
    const auto width = static_cast<std::size_t>(art.width);
    std::vector<std::uint8_t> rows;
    for (std::size_t y = 0; y < static_cast<std::size_t>(art.height); ++y) {
        rows.push_back(kNoFilter);
        const std::uint8_t* row = &art.indices[y * width];
        for (std::size_t x = 0; x < width; x += 2) {
            const unsigned high = row[x] & 0x0F;
            const unsigned low = x + 1 < width ? row[x + 1] & 0x0F : 0;
            rows.push_back(static_cast<std::uint8_t>(high << 4 | low));
        }
    }
    return rows;
}

base::Result<std::vector<std::uint8_t>> deflated(const std::vector<std::uint8_t>& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(size);
    const int status = compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()),
                                 Z_BEST_COMPRESSION);
    if (status != Z_OK) {
        return base::failure("zlib could not compress the image data (error " +
                             std::to_string(status) + ")");
    }
    packed.resize(size);
    return packed;
}

}  // namespace

base::Result<std::vector<std::uint8_t>> writePngFile(const PixelArt& art) {
    QUORIN_TRY(checkDrawable(art));
    QUORIN_TRY_ASSIGN(const std::vector<std::uint8_t> pixels, deflated(scanlines(art)));
    std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
    appendChunk(out, "IHDR", headerData(art));
    appendChunk(out, "PLTE", paletteData());
    appendChunk(out, "IDAT", pixels);
    appendChunk(out, "IEND", {});
    return out;
}

}  // namespace icon_maker
