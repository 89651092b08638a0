// SPDX-License-Identifier: MIT
// One opened way of reading a status register, and what an attempt to open one yields.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/result.h"

namespace port {

// LPT1: the standard PC parallel port. Its status register is the only port quorin reads.
inline constexpr std::uint16_t kLpt1Base = 0x378;
inline constexpr std::uint16_t kStatusPort = kLpt1Base + 1;

// One read of the register: the byte, or the errno of the call that failed (0: the read found
// the end of the file). A number, not a text, so that a read allocates nothing: the port reader
// process reads under a filter that allows no other system call.
struct RegisterRead {
    std::optional<std::uint8_t> value;
    int error = 0;
};

// The one system call a read makes, on which descriptor: all the port reader process may do
// besides answering its requests.
struct ReadCall {
    enum class Kind {
        None,         // no system call (inb, an instruction)
        PreadStatus,  // pread(fd, _, 1, 0x379)
        PpdevStatus,  // ioctl(fd, PPRSTATUS, _)
    };
    Kind kind = Kind::None;
    int fd = -1;
};

class StatusRegister {
  public:
    virtual ~StatusRegister() = default;
    // What a message names as the way in: "/dev/port", "ioperm", "/dev/parport0".
    virtual std::string path() const = 0;
    virtual RegisterRead read() = 0;
    // One line on a failed read, naming the path: "/dev/port: reading offset 0x379 failed: ...".
    virtual std::string describeFailure(int error) const = 0;
    virtual ReadCall readCall() const = 0;
    // After a fork that gave the register to the other process: lets go of this process's hold
    // on it (its copy of the descriptor closed without a ppdev release, its ioperm permission
    // given back) and leaves the other's alone. Afterwards only path and describeFailure are used.
    virtual void letGoAfterFork() = 0;
};

// Trying one way in: the opened register, or why the way was refused (the errno, and one line
// naming the path, the call and the error).
using WayResult = base::Result<std::unique_ptr<StatusRegister>>;

// A way that opens but cannot read is refused with that read's failure, so a register is kept
// only when a first read works. (Destroying a refused register closes or releases what it holds.)
inline WayResult keptIfItReads(std::unique_ptr<StatusRegister> reg) {
    const RegisterRead first = reg->read();
    if (!first.value) return base::failure(reg->describeFailure(first.error), first.error);
    return reg;
}

}  // namespace port
