// SPDX-License-Identifier: MIT
// What the window process and the port reader process say to each other over their two pipes:
// requests one way, answers the other. Pipes, not a socket pair: a message through a socket
// costs the kernel a buffer allocated and freed, which is most of the separated read's cost.
#pragma once

#include <cstdint>

namespace port::reader {

// The reader's first message on the answer pipe: ready, or a failure text after this byte.
inline constexpr char kReady = 'R';
inline constexpr char kFailed = 'F';

// A request is any one write: whatever it says, the answer is one read of 0x379.
inline constexpr char kRequest = '?';

// The answer to one request: a RegisterRead, as plain bytes (one write, so it arrives whole).
struct Answer {
    std::int32_t failureKind;  // ReadFailure::Kind when there is no value
    std::int32_t failureCode;  // ReadFailure::code
    std::uint8_t hasValue;
    std::uint8_t value;
    std::uint8_t unused[2];
};
static_assert(sizeof(Answer) == 12);

}  // namespace port::reader
