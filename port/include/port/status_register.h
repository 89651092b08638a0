// One opened way of reading LPT1's status register, and what an attempt to open one yields.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace port {

// LPT1: the standard PC parallel port. Its status register is the only port quorin reads.
inline constexpr std::uint16_t kLpt1Base = 0x378;
inline constexpr std::uint16_t kStatusPort = kLpt1Base + 1;

// One read of the register: the byte, or one line on why there is none.
struct RegisterRead {
    std::optional<std::uint8_t> value;
    std::string failure;
};

class StatusRegister {
  public:
    virtual ~StatusRegister() = default;
    // What a message names as the way in: "/dev/port", "ioperm", "/dev/parport0".
    virtual std::string path() const = 0;
    virtual RegisterRead read() = 0;
};

// The outcome of trying one access method: an opened register, or why it was refused.
struct Opening {
    std::unique_ptr<StatusRegister> reg;
    std::string failure;  // one line naming the path, the call and the error; empty on success
};

// A method that opens but cannot read is refused with that read's failure, so `reg` is kept only
// when a first read works. (Destroying a refused register closes or releases what it holds.)
inline Opening openingAfterTestRead(std::unique_ptr<StatusRegister> reg) {
    RegisterRead first = reg->read();
    if (!first.value) return {nullptr, std::move(first.failure)};
    return {std::move(reg), {}};
}

}  // namespace port
