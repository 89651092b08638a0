// SPDX-License-Identifier: MIT
// One opened way of reading a status register, and what an attempt to open one yields.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/result.h"
#include "port/refusal.h"

namespace port {

class ReaderWorkLink;

// Why one read of the register failed: numbers, not a text, so that a read allocates nothing
// (the port reader process reads under a filter that allows no other system call). The
// register's readRefusal and describeFailure put it in words.
struct ReadFailure {
    enum class Kind : std::int32_t {
        CallFailed,    // the read's system call failed: `code` is its errno
        EndOfFile,     // the read found the end of the file
        ReaderEnded,   // the port reader process has ended
        ReaderSilent,  // the port reader process gave no answer in time and was stopped
        Fault,         // the read instruction raised an exception: `code` is its code (Windows)
    };
    Kind kind = Kind::CallFailed;
    int code = 0;
};

inline ReadFailure callFailed(int error) { return {ReadFailure::Kind::CallFailed, error}; }

// One read of the register: the byte, or why there is none.
using RegisterRead = base::Result<std::uint8_t, ReadFailure>;

// A register whose read is one pread of one byte: what a loop needs to make that read itself,
// without a call through StatusRegister and Syscalls per read. `entry` reads as pread does (the
// count read, or -1 with errno set).
struct DirectRead {
    using Entry = std::intptr_t (*)(int fd, void* buffer, std::size_t size, std::int64_t offset);
    Entry entry = nullptr;
    int fd = -1;
    std::int64_t offset = 0;
};

// One read through `how`, as the register's read() makes it (an interrupted call made again):
// true with the byte in `byte`, else false with why in `failure`. No result object on its way, for
// a loop that reads a million times a second.
inline bool readDirectly(const DirectRead& how, std::uint8_t& byte, ReadFailure& failure) {
    std::intptr_t got = 0;
    do {
        got = how.entry(how.fd, &byte, 1, how.offset);
    } while (got < 0 && errno == EINTR);
    if (got == 1) [[likely]]
        return true;
    failure = got < 0 ? callFailed(errno) : ReadFailure{ReadFailure::Kind::EndOfFile, 0};
    return false;
}

inline RegisterRead readDirectly(const DirectRead& how) {
    std::uint8_t byte = 0;
    ReadFailure failure;
    if (readDirectly(how, byte, failure)) return byte;
    return failure;
}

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

// Whether Pin 10's (nAck's) pulses between two reads are counted by an interrupt: on which
// line, or why the pin is only sampled.
struct PulseCounting {
    std::optional<unsigned> irq;  // the interrupt line the kernel counts them on
    std::string sampledOnlyWhy;   // without one: "parport0 has no interrupt line"
};

// The pulses counted since the last take, or one line naming the path, the call and the error.
using PulseCount = base::Result<unsigned long>;

class StatusRegister {
  public:
    virtual ~StatusRegister() = default;
    // What a message names as the way in: "/dev/port", "ioperm", "/dev/parport0".
    virtual std::string path() const = 0;
    virtual RegisterRead read() = 0;
    // A failed read as the refusal of this way: the path, the read's call, the failure's code.
    // By default the call is "reading the status register".
    virtual WayRefusal readRefusal(const ReadFailure& failure) const;
    // One line on a failed read, naming the path: "/dev/port: reading offset 0x379 failed: ...";
    // by default readRefusal's line.
    virtual std::string describeFailure(const ReadFailure& failure) const;
    virtual ReadCall readCall() const = 0;
    // The read as a DirectRead, for a register read by the system's own pread; none for every
    // other (another way in, or calls a test stands in for).
    virtual std::optional<DirectRead> directRead() const { return std::nullopt; }
    // Only a ppdev register on a port with an interrupt line counts pulses; every other way
    // reads the register alone.
    virtual PulseCounting pulseCounting() const {
        return {std::nullopt, path() +
                                  " reads the status register only: interrupts are counted "
                                  "through ppdev (--device /dev/parportN)"};
    }
    // Takes the count of pulses since the last take (the first: since the port was claimed) and
    // clears it. Called only when pulseCounting names a line.
    virtual PulseCount takePulseCount() { return 0UL; }
    // After a fork that gave the register to the other process: lets go of this process's hold
    // on it (its copy of the descriptor closed without a ppdev release, its ioperm permission
    // given back) and leaves the other's alone. Afterwards only path and describeFailure are used.
    virtual void letGoAfterFork() = 0;
    // A register read by a port reader process that runs a work (port/reader_work.h): the link to
    // that work, which reads the register itself (read() then fails). Null for every other.
    virtual ReaderWorkLink* workLink() { return nullptr; }
};

// Trying one way in: the opened register, or why the way was refused.
using WayResult = base::Result<std::unique_ptr<StatusRegister>, WayRefusal>;

// The refusal check of a way that opened: refused with its first read's failure when that read
// fails, so that a register is kept only when it reads. (Destroying a refused register closes or
// releases what it holds.)
WayResult refuseUnlessItReads(std::unique_ptr<StatusRegister> reg);

}  // namespace port
