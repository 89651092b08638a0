// SPDX-License-Identifier: MIT
// The guard under which quorin calls a port-input routine on Windows (msvcrt's _inp, a DLL's
// Inp32).
#pragma once

#include <cstdint>

#include "port/windows_port.h"

namespace port {

// A port-input routine of the C runtime's kind: _inp(port) gives the byte in its low bits.
using PortInputFunction = int(__cdecl*)(unsigned short);

// Calls `input(port)` on this thread with a vectored exception handler in place: when the CPU
// refuses the routine's IN instruction (EXCEPTION_PRIV_INSTRUCTION: Windows NT gives a user-mode
// program no port access unless it was granted), the handler steps over that one instruction and
// the call returns, reporting the exception instead of a byte. Every other exception, on any
// thread, and a privileged instruction that is not an IN, goes on to the handlers after it.
GuardedInp callGuarded(PortInputFunction input, std::uint16_t port);
// The same for an InpOut32 DLL's Inp32, which gives the byte in the low bits of a short.
GuardedInp callGuarded(Inp32Function input, std::uint16_t port);

// The first call of `input(port)`, on a thread of its own that any exception ends: the guard
// steps over a refused IN as callGuarded does, and any other exception during the call (an
// access violation, or Wine's "unimplemented function", which may not be continued) ends that
// thread and is reported as the exception, so that whatever the routine turns out to be, the
// program goes on. A call that has not returned after `timeoutMs` is reported as exception
// kProbeTimedOut.
GuardedInp probeGuarded(PortInputFunction input, std::uint16_t port,
                        unsigned long timeoutMs = 5000);
GuardedInp probeGuarded(Inp32Function input, std::uint16_t port, unsigned long timeoutMs = 5000);

// The length in bytes of the IN instruction (with an operand-size prefix or not) at `code`, or 0
// when it is not one. The guard steps over exactly this many bytes.
std::size_t portInputInstructionLength(const unsigned char* code);

}  // namespace port
