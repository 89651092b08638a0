// SPDX-License-Identifier: MIT
// The port reader process of a privileged start: a forked process that alone holds the opened
// status register and answers one read per request over a pair of pipes, or runs the work it was
// given (port/reader_work.h), so that the window process (the toolkit, its plugins, the X
// server's replies) never holds the port.
#pragma once

#include <memory>

#include "port/privilege_calls.h"
#include "port/reader_work.h"
#include "port/status_register.h"

namespace port {

// How long the window process waits for an answer before it takes the reader for gone.
inline constexpr int kReaderAnswerTimeoutMs = 1000;
// How long it waits for the reader to say it is confined and ready.
inline constexpr int kReaderStartTimeoutMs = 5000;

// Forks the reader for `reg` (opened, and read once). The reader closes every other descriptor,
// drops every privilege through `privileges`, makes itself non-dumpable, dies with the window
// process (its death signal, and the end of the request pipe), confines itself with a seccomp
// filter to its two pipes and the register's one read call, says it is ready, then serves.
// This process lets go of the register and gets one that reads through the reader: same path,
// same failures, and when the reader has gone or stays silent, a failure that says so; every
// read after that fails at once. Destroying it ends the reader.
// With `work`, the reader runs it (prepare() before its filter, run() under it, the filter then
// allowing the monotonic clock too) in place of answering requests; its answer pipe takes up to
// 1 MiB where the system allows, and the work's writes to it never wait. The register returned
// is then read by the work alone: its workLink() is this process's side of the pipes.
WayResult startPortReader(std::unique_ptr<StatusRegister> reg, PrivilegeCalls& privileges,
                          ReaderWork* work = nullptr);

// The reader's loop: one read of `reg` and one answer on `answers` for each read of `requests`
// that gets anything, whatever it says; returns when the request pipe ends or either fails.
void servePortRequests(StatusRegister& reg, int requests, int answers);

}  // namespace port
