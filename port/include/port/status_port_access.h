// SPDX-License-Identifier: MIT
// What the start-up of the port yields on every platform: the installed reader, or the one
// message that says why there is none.
#pragma once

#include <memory>
#include <string>

#include "port/reporting_reader.h"

namespace port {

// What start-up obtained. Keep it alive for as long as _inp is used: destroying it uninstalls the
// reader and releases the port (ppdev: PPRELEASE; InpOut32: its DLL is unloaded).
class StatusPortAccess {
  public:
    StatusPortAccess(std::unique_ptr<ReportingReader> reader, std::string message,
                     int exitStatus = 1);
    ~StatusPortAccess();
    StatusPortAccess(StatusPortAccess&&) noexcept;
    StatusPortAccess& operator=(StatusPortAccess&&) noexcept;
    StatusPortAccess(const StatusPortAccess&) = delete;
    StatusPortAccess& operator=(const StatusPortAccess&) = delete;

    // True when the port reads (on Linux: and every privilege is gone): the program may go on.
    bool ok() const { return m_message.empty(); }
    // Otherwise the one message to show (stderr, and a message box where there is a display)
    // before exiting with exitStatus(). Several lines, ending in a newline.
    const std::string& message() const { return m_message; }
    // 1 when the port could not be read, 2 when the request itself was refused.
    int exitStatus() const { return m_exitStatus; }
    // The way in that won: "/dev/port", "ioperm", "/dev/parportN",
    // "msvcrt.dll _inp" or "inpout32.dll"; empty when none did.
    std::string method() const;

  private:
    void uninstall();

    std::unique_ptr<ReportingReader> m_reader;
    std::string m_message;
    int m_exitStatus = 1;
};

}  // namespace port
