// Start-up: obtain read access to LPT1's status register, install it for _inp, drop privileges.
#pragma once

#include <memory>
#include <string>

#include "port/privilege_calls.h"
#include "port/reporting_reader.h"
#include "port/syscalls.h"

namespace port {

// What start-up obtained. Keep it alive for as long as _inp is used: destroying it uninstalls the
// reader and releases the port (ppdev: PPRELEASE).
class StatusPortAccess {
  public:
    StatusPortAccess(std::unique_ptr<ReportingReader> reader, std::string message);
    ~StatusPortAccess();
    StatusPortAccess(StatusPortAccess&&) noexcept;
    StatusPortAccess& operator=(StatusPortAccess&&) noexcept;
    StatusPortAccess(const StatusPortAccess&) = delete;
    StatusPortAccess& operator=(const StatusPortAccess&) = delete;

    // True when the port reads and every privilege is gone: the program may go on.
    bool ok() const { return m_message.empty(); }
    // Otherwise the one message to show (stderr, and a message box where there is a display)
    // before exiting with status 1. Several lines, ending in a newline.
    const std::string& message() const { return m_message; }
    // The way in that won: "/dev/port", "ioperm" or "/dev/parportN"; empty when none did.
    std::string method() const;

  private:
    void uninstall();

    std::unique_ptr<ReportingReader> m_reader;
    std::string m_message;
};

// Call once, on the thread that will call _inp, before any window or thread exists. Tries the
// access methods in order, installs the first that works as _inp's reader, then drops every
// privilege (also when no method worked, so nothing after runs privileged). Prints nothing;
// later read failures are reported once each on stderr.
// Started with more privilege than its user (set-user-id, set-group-id, file capabilities), it
// first cleans the environment for the toolkit, and gives the opened register to a port reader
// process of its own (port_reader_process.h): this process then reads only through it.
StatusPortAccess openStatusPort();
// The same over other system calls, for tests.
StatusPortAccess openStatusPort(Syscalls& calls, PrivilegeCalls& privileges,
                                FailureSink readFailures = stderrSink());

}  // namespace port
