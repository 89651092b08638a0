// SPDX-License-Identifier: MIT
// Bounds-checked little-endian reading of a resource's bytes.
#include "byte_reader.h"

#include <utility>

#include "resources/decode_error.h"

namespace resources::detail {

ByteReader::ByteReader(std::span<const std::uint8_t> data, std::string kind)
    : m_data(data), m_kind(std::move(kind)) {}

void ByteReader::need(std::size_t count) const {
    if (count > remaining()) {
        fail("truncated: needs " + std::to_string(count) + " more bytes, has " +
             std::to_string(remaining()));
    }
}

std::uint8_t ByteReader::u8() {
    need(1);
    return m_data[m_offset++];
}

std::uint16_t ByteReader::u16() {
    need(2);
    const std::uint16_t value = u16At(m_data, m_offset);
    m_offset += 2;
    return value;
}

std::uint32_t ByteReader::u32() {
    const std::uint32_t low = u16();
    const std::uint32_t high = u16();
    return low | (high << 16);
}

std::int16_t ByteReader::i16() { return static_cast<std::int16_t>(u16()); }

std::int32_t ByteReader::i32() { return static_cast<std::int32_t>(u32()); }

std::span<const std::uint8_t> ByteReader::bytes(std::size_t count) {
    need(count);
    const auto result = m_data.subspan(m_offset, count);
    m_offset += count;
    return result;
}

void ByteReader::skip(std::size_t count) {
    need(count);
    m_offset += count;
}

void ByteReader::alignTo4() {
    // Padding missing at the very end is tolerated: nothing follows that could need it.
    const std::size_t aligned = (m_offset + 3) & ~std::size_t{3};
    m_offset = aligned < m_data.size() ? aligned : m_data.size();
}

std::u16string ByteReader::string() {
    std::u16string result;
    for (;;) {
        const char16_t unit = u16();
        if (unit == 0) return result;
        result.push_back(unit);
    }
}

NameOrOrdinal ByteReader::nameOrOrdinal() {
    need(2);
    if (m_data[m_offset] == 0xFF && m_data[m_offset + 1] == 0xFF) {
        m_offset += 2;
        return {u16(), {}};
    }
    return {std::nullopt, string()};
}

void ByteReader::seek(std::size_t offset) {
    if (offset > m_data.size())
        failAt(m_data.size(), "offset " + std::to_string(offset) + " lies past the end");
    m_offset = offset;
}

void ByteReader::fail(const std::string& problem) const { failAt(m_offset, problem); }

void ByteReader::failAt(std::size_t offset, const std::string& problem) const {
    throw DecodeError(m_kind, offset, problem);
}

}  // namespace resources::detail
