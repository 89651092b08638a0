// SPDX-License-Identifier: MIT
// The one way every program of ours opens a parallel port's status register, on Linux and on
// Windows: what it asks for, the ways tried in order (on Linux, every privilege dropped after);
// the register with its names, or the refusal to show.
#pragma once

#include <string>

#include "port/port_calls.h"
#include "port/port_opening.h"

namespace port {

class ReaderWork;

// Who asks, and what it may do.
struct OpenRules {
    std::string program;  // named in every message: "quorin", "quorin-watch"
    // The program lists the system's ports (--list) and reads another one: a refusal of LPT1
    // says how.
    bool hasPortList = false;
    // What the program was asked that a start with more privilege than its user may not do
    // ("--period below 1ms"); empty when nothing. Such a start reads LPT1 alone, through a port
    // reader process of its own: --base and --device are always refused then, so that the
    // privilege never opens a port the user picks.
    std::string refusedWhenPrivileged;
    // What a privileged start's port reader process runs in place of answering one read a
    // request (Linux: port/reader_work.h); null: it answers requests. The register opened is
    // then the work's to read, through its workLink().
    ReaderWork* readerWork = nullptr;
};

// Call once, before any window or thread exists.
// On Linux a privileged start is first made non-dumpable (lockOutTracers) and cleans the
// environment for the toolkit; then the request's ways are tried in order, the winner is handed
// to a port reader process when the start was privileged, and every privilege is dropped, also
// when nothing opened, so that nothing after runs privileged.
// On Windows LPT1 is read where Windows lists it, a base by the name of the port Windows lists
// there; the ways are the C runtime's _inp, then InpOut32.
PortOpening openPort(const PortRequest& request, const OpenRules& rules,
                     const PortCalls& calls = systemPortCalls());

}  // namespace port
