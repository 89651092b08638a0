// SPDX-License-Identifier: MIT
// The one writer of an opening's refusals: each is data (the ways tried, what they found), put in
// words here for the program that was refused, on Linux and on Windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "port/refused_ways.h"
#include "port/windows_system_ports.h"

namespace port {

// Every message is whole lines ending in a newline, each naming `program` where it names the
// program that was refused ("quorin", "quorin-watch"): there is no default.

// LPT1's ways all refused: each way with its error, then what to do. Another program holds the
// port: who, and how to get it back. The system has no port at 0x378: the ports it has. Else how
// to grant access, only what the process lacks and what can help on this kernel; `executable`
// is named in the setcap command. `hasPortList`: the program reads other ports (--list).
std::string lpt1Refusal(const WaysRefused& found, const std::string& executable, bool hasPortList,
                        const std::string& program);
// The ways to the port at `base` all refused.
std::string baseRefusal(const WaysRefused& found, std::uint16_t base, const std::string& program);
// The ppdev node `device` refused, with the holder when another program holds it. A node that is
// no parallel port device is one line.
std::string deviceRefusal(const std::string& device, const WayRefusal& refused,
                          const std::optional<BusyPort>& busy, const std::string& program);
std::string notAPortDevice(const WayRefusal& refused, const std::string& program);
// `asked` ("--base", "--device", "--period below 1ms") refused to a start with more privilege
// than its user: so started, the program reads LPT1 only, through its port reader process.
std::string privilegedRefusal(const std::string& asked, const std::string& program);
// The port reader process could not start.
std::string readerRefusal(const WayRefusal& refused, const std::string& program);
// A privileged start that could not be made non-dumpable (prctl's errno).
std::string tracerLockoutRefusal(int error, const std::string& program);
// The privileges could not be dropped: the step that failed.
std::string dropRefusal(const base::Failure& failure, const std::string& program);

// Windows: the ways to `target` all refused, with what to do about InpOut32's driver (and the
// registry switches that refuse it) and the ports Windows lists.
std::string windowsRefusal(const WindowsWaysRefused& found, const PortTarget& target,
                           const ListedLpts& listed, const DriverBlockers& blockers,
                           const std::string& program);
// Windows lists ports, but no LPT1.
std::string noLpt1Refusal(const ListedLpts& listed, const std::string& program);
// A ppdev node asked for on Windows.
std::string deviceOnWindowsRefusal(const std::string& program);
// The lines of a refusal (and of --list) that say what Windows lists: each port with its ranges
// and the command that reads it ("quorin.exe /base 0xe010"), or that it lists none, or why its
// list could not be read.
std::string listedLptsText(const ListedLpts& listed, const std::string& program);

}  // namespace port
