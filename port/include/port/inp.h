// SPDX-License-Identifier: MIT
// The program's port-input routine, and the seam through which it reaches the hardware.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/parallel_port.h"

namespace port {

// One way of reading an I/O port. The real Linux access methods and the tests' fakes implement it.
class PortReader {
  public:
    virtual ~PortReader() = default;
    // The byte the port delivers now, or nothing when the read failed.
    virtual std::optional<std::uint8_t> read(std::uint16_t port) = 0;
};

// Which port a reader reads, as the program names it to its user: what the opening found.
struct PortIdentity {
    std::string name = "LPT1";                     // "LPT1", "parport1", "0xE010"
    std::uint16_t statusPort = base::kLpt1Status;  // its status register, which _inp is asked for
};

// Makes `reader` the source of every _inp call; nullptr removes it. Not owned. `identity` is
// what the program is told it reads (installedPort), LPT1 unless the opening found another.
void installReader(PortReader* reader, PortIdentity identity = {});
PortReader* installedReader();
// The installed reader's port; LPT1 while none is installed.
const PortIdentity& installedPort();

// The value _inp returns when the read failed or no reader is installed: never a register value.
inline constexpr int kReadFailed = -1;

}  // namespace port

// One byte from an I/O port, 0..255; port::kReadFailed when the read failed.
int _inp(std::uint16_t port);
