// SPDX-License-Identifier: MIT
// Opening the port quorin-watch was asked for, and listing the ports, on Windows.
#include "watch/open_port.h"

namespace watch {
namespace {

constexpr const char* kName = "quorin-watch";

}  // namespace

port::PortOpening openWatchedPort(const Options& options, port::WindowsPortCalls& calls,
                                  port::WindowsSystemCalls& system) {
    return port::openWindowsPort(options.port, kName, calls, system);
}

PortList listPorts(port::WindowsSystemCalls& system) {
    const port::ListedLpts listed = port::readListedLpts(system);
    if (!listed.listError.empty()) {
        return {std::string{kName} + ": Windows' list of ports could not be read (" +
                    listed.listError + ")\n",
                1};
    }
    if (listed.ports.empty()) {
        return {std::string{kName} +
                    ": Windows lists no parallel (LPT) port; a port it does not list is read with "
                    "--base 0xNNNN\n",
                1};
    }
    return {port::listedLptsText(listed, kName), 0};
}

}  // namespace watch
