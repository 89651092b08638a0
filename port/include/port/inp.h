// SPDX-License-Identifier: MIT
// The program's port-input routine, and the seam through which it reaches the hardware.
#pragma once

#include <cstdint>
#include <optional>

namespace port {

// One way of reading an I/O port. The real Linux access methods and the tests' fakes implement it.
class PortReader {
  public:
    virtual ~PortReader() = default;
    // The byte the port delivers now, or nothing when the read failed.
    virtual std::optional<std::uint8_t> read(std::uint16_t port) = 0;
};

// Makes `reader` the source of every _inp call; nullptr removes it. Not owned.
void installReader(PortReader* reader);
PortReader* installedReader();

// The value _inp returns when the read failed or no reader is installed: never a register value.
inline constexpr int kReadFailed = -1;

}  // namespace port

// One byte from an I/O port, 0..255; port::kReadFailed when the read failed.
int _inp(std::uint16_t port);
