// SPDX-License-Identifier: MIT
// One way to the port, tried and refused, as data: the way, the call that failed, its errno or
// the platform's code, and a hint. The refusal writer (refusal_writer.h) puts it in words.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace port {

// The number a refused call gave, and which kind of number it is, so that it is read right.
struct RefusalCode {
    enum class Kind {
        None,              // no call gave one (a check refused the way)
        Errno,             // a Linux system call's errno
        WindowsError,      // GetLastError's code
        WindowsException,  // the code of the exception that stopped an instruction
    };
    Kind kind = Kind::None;
    std::uint32_t value = 0;

    explicit operator bool() const { return kind != Kind::None; }
    bool operator==(const RefusalCode&) const = default;
    // The errno, or 0 when the code is no errno.
    int errnoValue() const { return kind == Kind::Errno ? static_cast<int>(value) : 0; }
};

inline RefusalCode errnoCode(int error) {
    return {RefusalCode::Kind::Errno, static_cast<std::uint32_t>(error)};
}
inline RefusalCode windowsErrorCode(unsigned long error) {
    return {RefusalCode::Kind::WindowsError, static_cast<std::uint32_t>(error)};
}
inline RefusalCode windowsExceptionCode(unsigned long code) {
    return {RefusalCode::Kind::WindowsException, static_cast<std::uint32_t>(code)};
}

struct WayRefusal {
    // What was tried: "/dev/port", "ioperm(0x379)", "/dev/parport0", "ppdev", "inpout32.dll".
    std::string way;
    // The call on it that failed: "open", "PPCLAIM", "reading offset 0x379"; empty when the way
    // was refused without a failed call.
    std::string call;
    RefusalCode code;
    // Why, or what to do ("it needs the capability CAP_SYS_RAWIO"); without a call, what refused
    // the way ("is a FIFO (named pipe), not a character device; not used"). May be empty.
    std::string hint;
};

// The way's line in a refusal: "<way>: <call> failed: <code>; <hint>", each part only where
// there is one ("ioperm(0x379): Operation not permitted (EPERM); it needs ...",
// "/dev/port: is a FIFO (named pipe), ...").
std::string refusalLine(const WayRefusal& refusal);

// A code as a person reads it: "Permission denied (EACCES)", "error 126",
// "exception 0xC0000096 (privileged instruction)".
std::string describeCode(const RefusalCode& code);

// How long a refused way waited, as a refusal says it: "2 s", "1.5 s", "150 ms".
std::string describeWait(std::chrono::milliseconds waited);

}  // namespace port
