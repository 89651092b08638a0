// SPDX-License-Identifier: MIT
// Writing of .ico files from pictures in VGA palette indices.
#include "icon_maker/ico_file.h"

#include "icon_maker/vga_palette.h"

namespace icon_maker {
namespace {

constexpr std::size_t kDirectoryHeader = 6;
constexpr std::size_t kDirectoryEntry = 16;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint16_t kBitCount = 4;

class ByteWriter {
  public:
    void u8(std::uint32_t value) { m_bytes.push_back(static_cast<std::uint8_t>(value)); }
    void u16(std::uint32_t value) {
        u8(value & 0xFF);
        u8(value >> 8 & 0xFF);
    }
    void u32(std::uint32_t value) {
        u16(value & 0xFFFF);
        u16(value >> 16);
    }
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

  private:
    std::vector<std::uint8_t> m_bytes;
};

// DIB rows are padded to whole 32-bit words.
std::size_t rowStride(int width, int bitCount) {
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32 * 4;
}

std::size_t imageBytes(const PixelArt& art) {
    const auto rows = static_cast<std::size_t>(art.height);
    return kInfoHeaderSize + kVgaPalette.size() * 4 + rows * rowStride(art.width, kBitCount) +
           rows * rowStride(art.width, 1);
}

void writeImage(ByteWriter& out, const PixelArt& art) {
    const std::size_t xorStride = rowStride(art.width, kBitCount);
    const std::size_t maskStride = rowStride(art.width, 1);
    const auto rows = static_cast<std::uint32_t>(art.height);

    out.u32(kInfoHeaderSize);
    out.u32(static_cast<std::uint32_t>(art.width));
    out.u32(rows * 2);  // an icon's DIB counts the mask's rows too
    out.u16(1);         // planes
    out.u16(kBitCount);
    out.u32(0);  // uncompressed
    out.u32(static_cast<std::uint32_t>(rows * (xorStride + maskStride)));
    out.u32(0);  // horizontal resolution
    out.u32(0);  // vertical resolution
    out.u32(0);  // colours used: all 16
    out.u32(0);  // important colours: all
    for (const PaletteColour& colour : kVgaPalette) {
        out.u8(colour.rgb & 0xFF);
        out.u8(colour.rgb >> 8 & 0xFF);
        out.u8(colour.rgb >> 16 & 0xFF);
        out.u8(0);
    }
    // Both bitmaps are stored bottom row first.
    for (int y = art.height - 1; y >= 0; --y) {
        const std::uint8_t* row = &art.indices[static_cast<std::size_t>(y) * art.width];
        for (std::size_t byte = 0; byte < xorStride; ++byte) {
            const std::size_t x = byte * 2;
            const std::uint32_t high = x < static_cast<std::size_t>(art.width) ? row[x] : 0;
            const std::uint32_t low = x + 1 < static_cast<std::size_t>(art.width) ? row[x + 1] : 0;
            out.u8(high << 4 | low);
        }
    }
    for (std::uint32_t y = 0; y < rows; ++y) {
        for (std::size_t byte = 0; byte < maskStride; ++byte) out.u8(0);  // 0 = opaque
    }
}

}  // namespace

base::Result<std::vector<std::uint8_t>> writeIcoFile(const std::vector<PixelArt>& images) {
    if (images.empty()) return base::failure("an icon needs at least one image");
    for (const PixelArt& art : images) QUORIN_TRY(checkDrawable(art));
    ByteWriter out;
    out.u16(0);  // reserved
    out.u16(1);  // icon, not cursor
    out.u16(static_cast<std::uint32_t>(images.size()));
    std::size_t offset = kDirectoryHeader + kDirectoryEntry * images.size();
    for (const PixelArt& art : images) {
        out.u8(art.width == 256 ? 0 : static_cast<std::uint32_t>(art.width));
        out.u8(art.height == 256 ? 0 : static_cast<std::uint32_t>(art.height));
        out.u8(16);  // colours
        out.u8(0);   // reserved
        out.u16(1);  // planes
        out.u16(kBitCount);
        out.u32(static_cast<std::uint32_t>(imageBytes(art)));
        out.u32(static_cast<std::uint32_t>(offset));
        offset += imageBytes(art);
    }
    for (const PixelArt& art : images) writeImage(out, art);
    return out.take();
}

}  // namespace icon_maker
