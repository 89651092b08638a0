// SPDX-License-Identifier: MIT
// Bounds-checked little-endian reading of a resource's bytes.
#include "byte_reader.h"

#include <string>

namespace resources::detail {

ByteReader::ByteReader(std::span<const std::uint8_t> data, std::string_view kind)
    : m_data(data), m_kind(kind) {}

bool ByteReader::need(std::size_t count) {
    // A failed reader takes nothing more, and words it would not keep are not written.
    if (m_failure) return false;
    if (count > remaining()) {
        fail("truncated: needs " + std::to_string(count) + " more bytes, has " +
             std::to_string(remaining()));
        return false;
    }
    return true;
}

std::uint8_t ByteReader::u8() { return need(1) ? m_data[m_offset++] : 0; }

std::uint16_t ByteReader::u16() {
    if (!need(2)) return 0;
    const std::uint16_t value = u16At(m_data, m_offset);
    m_offset += 2;
    return value;
}

std::uint32_t ByteReader::u32() {
    if (!need(4)) return 0;
    const std::uint32_t low = u16At(m_data, m_offset);
    const std::uint32_t high = u16At(m_data, m_offset + 2);
    m_offset += 4;
    return low | (high << 16);
}

std::int16_t ByteReader::i16() { return static_cast<std::int16_t>(u16()); }

std::int32_t ByteReader::i32() { return static_cast<std::int32_t>(u32()); }

std::span<const std::uint8_t> ByteReader::bytes(std::size_t count) {
    if (!need(count)) return {};
    const auto result = m_data.subspan(m_offset, count);
    m_offset += count;
    return result;
}

void ByteReader::skip(std::size_t count) {
    if (need(count)) m_offset += count;
}

void ByteReader::alignTo4() {
    if (m_failure) return;
    // Padding missing at the very end is tolerated: nothing follows that could need it.
    const std::size_t aligned = (m_offset + 3) & ~std::size_t{3};
    m_offset = aligned < m_data.size() ? aligned : m_data.size();
}

std::u16string ByteReader::string() {
    std::u16string result;
    // A failed read returns 0, the terminator, so an unterminated string ends at the data's end.
    for (char16_t unit = u16(); unit != 0; unit = u16()) result.push_back(unit);
    return result;
}

NameOrOrdinal ByteReader::nameOrOrdinal() {
    if (!need(2)) return {};
    if (m_data[m_offset] == 0xFF && m_data[m_offset + 1] == 0xFF) {
        m_offset += 2;
        return {u16(), {}};
    }
    return {std::nullopt, string()};
}

void ByteReader::seek(std::size_t offset) {
    if (m_failure) return;
    if (offset > m_data.size()) {
        failAt(m_data.size(), "offset " + std::to_string(offset) + " lies past the end");
        return;
    }
    m_offset = offset;
}

const DecodeFailure& ByteReader::fail(std::string_view problem) {
    return failAt(m_offset, problem);
}

const DecodeFailure& ByteReader::failAt(std::size_t offset, std::string_view problem) {
    if (!m_failure) m_failure = decodeFailure(m_kind, offset, problem);
    return *m_failure;
}

}  // namespace resources::detail
