// SPDX-License-Identifier: MIT
// Bounds-checked little-endian reading of a resource's bytes, shared by the decoders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "resources/decode_failure.h"
#include "resources/name_or_ordinal.h"

namespace resources::detail {

// The little-endian 16-bit value at `at`; the caller has made sure both bytes are there.
inline std::uint16_t u16At(std::span<const std::uint8_t> data, std::size_t at) {
    return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
}

// Every read checks the remaining length first. A read that does not fit, or a fault the decoder
// reports with fail(), is recorded once; from then on the reader is empty: every read returns
// zero, an empty span or an empty string without touching the data, so a decoder's loops over
// counts and strings end and nothing can read past the end. The decoder hands the first failure
// back at its boundary (result()), and checks failed() before it uses bytes() as a whole.
class ByteReader {
  public:
    // `kind` names the resource in every refusal and must outlive the reader (a literal).
    ByteReader(std::span<const std::uint8_t> data, std::string_view kind);

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::int16_t i16();
    std::int32_t i32();
    // The next `count` bytes; empty when they are not all there.
    std::span<const std::uint8_t> bytes(std::size_t count);
    void skip(std::size_t count);
    // Offsets are relative to the start of the data, which is where its alignment is counted.
    void alignTo4();
    // A NUL-terminated UTF-16 string.
    std::u16string string();
    // 0xFFFF + ordinal, or a NUL-terminated string; a lone 0x0000 is the empty string, "none".
    NameOrOrdinal nameOrOrdinal();

    std::size_t offset() const { return m_offset; }
    // 0 once the reader failed.
    std::size_t remaining() const { return m_failure ? 0 : m_data.size() - m_offset; }
    void seek(std::size_t offset);

    // Records `problem` at the current offset or at `offset`, unless a failure is recorded
    // already: what follows the first fault was read from data known to be wrong. Returns the
    // failure recorded, for a decoder that stops there.
    const DecodeFailure& fail(std::string_view problem);
    const DecodeFailure& failAt(std::size_t offset, std::string_view problem);

    bool failed() const { return m_failure.has_value(); }
    // The recorded failure; only once failed().
    const DecodeFailure& failure() const { return *m_failure; }

    // `value` when the reader has not failed, else its failure.
    template <typename T>
    Decoded<T> result(T value) const {
        if (m_failure) return *m_failure;
        return value;
    }

  private:
    bool need(std::size_t count);

    std::span<const std::uint8_t> m_data;
    std::string_view m_kind;
    std::size_t m_offset = 0;
    std::optional<DecodeFailure> m_failure;
};

}  // namespace resources::detail
