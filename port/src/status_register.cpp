// SPDX-License-Identifier: MIT
// A register's failed read in words, and the refusal of a way whose first read fails.
#include "port/status_register.h"

namespace port {

WayRefusal StatusRegister::readRefusal(const ReadFailure& failure) const {
    const char* call = "reading the status register";
    switch (failure.kind) {
        case ReadFailure::Kind::CallFailed:
            return {path(), call, errnoCode(failure.code), {}};
        case ReadFailure::Kind::Fault:
            return {path(), call, windowsExceptionCode(static_cast<unsigned>(failure.code)), {}};
        case ReadFailure::Kind::EndOfFile:
            return {path(), {}, {}, "reading the status register found the end of the file"};
        case ReadFailure::Kind::ReaderEnded:
            return {path(), {}, {}, "the port reader process has ended"};
        case ReadFailure::Kind::ReaderSilent:
            return {path(), {}, {}, "the port reader process gave no answer"};
    }
    return {path(), call, {}, {}};
}

std::string StatusRegister::describeFailure(const ReadFailure& failure) const {
    return refusalLine(readRefusal(failure));
}

WayResult refuseUnlessItReads(std::unique_ptr<StatusRegister> reg) {
    const RegisterRead first = reg->read();
    if (!first) return reg->readRefusal(first.failure());
    return reg;
}

}  // namespace port
