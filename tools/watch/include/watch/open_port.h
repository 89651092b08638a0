// SPDX-License-Identifier: MIT
// quorin-watch's start-up: the chosen status register opened (on Linux every privilege dropped
// after), and --list's table of the system's ports.
#pragma once

#include <string>

#include "base/result.h"
#include "port/port_calls.h"
#include "port/port_opening.h"
#include "port/reader_work.h"
#include "watch/options.h"

namespace watch {

// The port as the window opens it (port::openPort): the same ways in and order, every refusal
// naming quorin-watch. On Linux a start with more privilege than its user reads LPT1 only,
// through the port reader process, which runs `readerWork` (the sampler: watch/reader_sampling.h)
// when it is given, else answers one read a request: --base, --device and --realtime are refused
// then (status 2), and privileges are dropped before it returns, whatever it found. On Windows
// LPT1 is read where Windows lists it; fast mode is the same clock-watching loop as on Linux.
port::PortOpening openWatchedPort(const Options& options, const port::PortCalls& calls,
                                  port::ReaderWork* readerWork = nullptr);

// --list's answer: the table of the system's ports (Linux: /proc/sys/dev/parport, one a line;
// Windows: the LPT ports Windows lists, each with its I/O ranges and the command that reads it),
// or the refusal, status 1, when there is none to list.
base::Result<std::string, port::PortRefusal> listPorts(const port::PortCalls& calls);
// --list answered: the table on standard output, or the refusal on standard error; the exit
// status (1 as well when standard output could not take the table).
int writePortList(const port::PortCalls& calls);

}  // namespace watch
