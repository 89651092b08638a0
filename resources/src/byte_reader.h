// SPDX-License-Identifier: MIT
// Bounds-checked little-endian reading of a resource's bytes, shared by the decoders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "resources/name_or_ordinal.h"

namespace resources::detail {

// The little-endian 16-bit value at `at`; the caller has made sure both bytes are there.
inline std::uint16_t u16At(std::span<const std::uint8_t> data, std::size_t at) {
    return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
}

// Every read checks the remaining length first and throws DecodeError naming `kind` and the
// offset, so no decoder can read past the end of its data.
class ByteReader {
  public:
    ByteReader(std::span<const std::uint8_t> data, std::string kind);

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::int16_t i16();
    std::int32_t i32();
    std::span<const std::uint8_t> bytes(std::size_t count);
    void skip(std::size_t count);
    // Offsets are relative to the start of the data, which is where its alignment is counted.
    void alignTo4();
    // A NUL-terminated UTF-16 string.
    std::u16string string();
    // 0xFFFF + ordinal, or a NUL-terminated string; a lone 0x0000 is the empty string, "none".
    NameOrOrdinal nameOrOrdinal();

    std::size_t offset() const { return m_offset; }
    std::size_t remaining() const { return m_data.size() - m_offset; }
    void seek(std::size_t offset);

    [[noreturn]] void fail(const std::string& problem) const;
    [[noreturn]] void failAt(std::size_t offset, const std::string& problem) const;

  private:
    void need(std::size_t count) const;

    std::span<const std::uint8_t> m_data;
    std::string m_kind;
    std::size_t m_offset = 0;
};

}  // namespace resources::detail
