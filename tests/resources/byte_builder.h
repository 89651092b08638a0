// SPDX-License-Identifier: MIT
// Little-endian byte sequences for hand-made resource fixtures.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace resources_test {

class Bytes {
  public:
    Bytes& u8(std::uint32_t value) {
        m_bytes.push_back(static_cast<std::uint8_t>(value));
        return *this;
    }
    Bytes& u16(std::uint32_t value) { return u8(value & 0xFF).u8(value >> 8 & 0xFF); }
    Bytes& u32(std::uint32_t value) { return u16(value & 0xFFFF).u16(value >> 16); }
    // UTF-16 units and the terminating NUL.
    Bytes& text(std::u16string_view text) {
        for (const char16_t unit : text) u16(unit);
        return u16(0);
    }
    Bytes& alignTo4() {
        while (m_bytes.size() % 4 != 0) u8(0);
        return *this;
    }
    Bytes& append(std::span<const std::uint8_t> bytes) {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    void patchU16(std::size_t offset, std::uint32_t value) {
        m_bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
        m_bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
    }
    std::size_t size() const { return m_bytes.size(); }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    operator std::span<const std::uint8_t>() const { return m_bytes; }

  private:
    std::vector<std::uint8_t> m_bytes;
};

// Appends one entry of a .res file: type as an ordinal, name as `nameId` or, when `name` is not
// empty, as that string.
inline void appendResEntry(Bytes& out, std::uint16_t type, std::u16string_view name,
                           std::uint16_t nameId, std::uint16_t language,
                           std::span<const std::uint8_t> data) {
    Bytes header;
    header.u16(0xFFFF).u16(type);
    if (name.empty()) {
        header.u16(0xFFFF).u16(nameId);
    } else {
        header.text(name);
    }
    header.alignTo4();
    header.u32(0).u16(0x1030).u16(language).u32(0).u32(0);  // versions, flags, characteristics
    out.u32(static_cast<std::uint32_t>(data.size()))
        .u32(static_cast<std::uint32_t>(8 + header.size()))
        .append(header)
        .append(data)
        .alignTo4();
}

// A .res file's leading empty entry, to which appendResEntry adds the real ones.
inline Bytes resFileStart() {
    Bytes out;
    appendResEntry(out, 0, {}, 0, 0, {});
    return out;
}

}  // namespace resources_test
