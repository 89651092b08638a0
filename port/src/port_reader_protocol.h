// What the window process and the port reader process say to each other over their socket pair
// (SOCK_SEQPACKET: one message per request, one per answer).
#pragma once

#include <cstdint>

namespace port::reader {

// The reader's first message: ready, or a failure text after this byte.
inline constexpr char kReady = 'R';
inline constexpr char kFailed = 'F';

// A request is any one message: whatever it says, the answer is one read of 0x379.
inline constexpr char kRequest = '?';

// The answer to one request: RegisterRead, as plain bytes.
struct Answer {
    std::int32_t error;  // RegisterRead::error when there is no value
    std::uint8_t hasValue;
    std::uint8_t value;
    std::uint8_t unused[2];
};
static_assert(sizeof(Answer) == 8);

}  // namespace port::reader
