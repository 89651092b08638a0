// SPDX-License-Identifier: MIT
// ARGB images to native icons: a 32-bit colour bitmap with its alpha, and a mask from it.
#include "native_icons.h"

#include <cstring>

#include <windows.h>

namespace winsys::win32 {
namespace {

const IconBitmap* chooseImage(const std::vector<IconBitmap>& images, int size) {
    const IconBitmap* chosen = nullptr;
    for (const IconBitmap& bitmap : images) {
        const auto pixels =
            static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height);
        if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.argb.size() < pixels) continue;
        if (bitmap.width == size && bitmap.height == size) return &bitmap;
        if (chosen == nullptr || bitmap.width * bitmap.height > chosen->width * chosen->height) {
            chosen = &bitmap;
        }
    }
    return chosen;
}

// Nearest-neighbour scaling to size x size; the images are pixel art made for one size.
std::vector<std::uint32_t> scaled(const IconBitmap& bitmap, int size) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) *
                                      static_cast<std::size_t>(size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int sx = x * bitmap.width / size;
            const int sy = y * bitmap.height / size;
            pixels[static_cast<std::size_t>(y * size + x)] =
                bitmap.argb[static_cast<std::size_t>(sy * bitmap.width + sx)];
        }
    }
    return pixels;
}

HICON makeIcon(const std::vector<std::uint32_t>& argb, int size) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;  // rows top-down, as the core's images are
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP color = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (color == nullptr || bits == nullptr) return nullptr;
    // A 32-bit DIB pixel is B, G, R, A in memory: the ARGB word as a little-endian machine
    // stores it.
    std::memcpy(bits, argb.data(), argb.size() * sizeof(std::uint32_t));

    // The mask, for displays that do not use the alpha: set where a pixel is mostly
    // transparent. Rows of a monochrome bitmap are padded to 16 bits.
    const int stride = ((size + 15) / 16) * 2;
    std::vector<unsigned char> maskBits(static_cast<std::size_t>(stride * size), 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if ((argb[static_cast<std::size_t>(y * size + x)] >> 24) < 0x80) {
                maskBits[static_cast<std::size_t>(y * stride + x / 8)] |=
                    static_cast<unsigned char>(0x80 >> (x % 8));
            }
        }
    }
    HBITMAP mask = CreateBitmap(size, size, 1, 1, maskBits.data());
    ICONINFO iconInfo{};
    iconInfo.fIcon = TRUE;
    iconInfo.hbmMask = mask;
    iconInfo.hbmColor = color;
    HICON icon = mask != nullptr ? CreateIconIndirect(&iconInfo) : nullptr;
    if (mask != nullptr) DeleteObject(mask);
    DeleteObject(color);
    return icon;
}

}  // namespace

NativeIcons::~NativeIcons() { clear(); }

HICON__* NativeIcons::get(IconHandle icon, const std::vector<IconBitmap>& images, int size) {
    if (size <= 0) return nullptr;
    const auto key = std::make_pair(icon, size);
    if (const auto it = m_icons.find(key); it != m_icons.end()) return it->second;
    const IconBitmap* image = chooseImage(images, size);
    if (image == nullptr) return nullptr;
    const std::vector<std::uint32_t> pixels =
        image->width == size && image->height == size ? image->argb : scaled(*image, size);
    HICON made = makeIcon(pixels, size);
    if (made != nullptr) m_icons.emplace(key, made);
    return made;
}

void NativeIcons::clear() {
    for (const auto& [key, icon] : m_icons) DestroyIcon(icon);
    m_icons.clear();
}

}  // namespace winsys::win32
