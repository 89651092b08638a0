// SPDX-License-Identifier: MIT
// Opening the port quorin-watch was asked for.
#include "watch/open_port.h"

#include <cstdio>

#include "base/standard_descriptors.h"
#include "port/open_port.h"

namespace watch {

port::PortOpening openWatchedPort(const Options& options, const port::PortCalls& calls) {
    // So started, the port is read by a process of its own, a request over a pipe each sample:
    // far too slow for fast mode, which would claim a rate it cannot reach.
    // Nor is real-time priority what the privilege was granted for.
    const port::OpenRules rules{"quorin-watch", true,
                                isFast(options.periodNs) ? "--period below 1ms"
                                : options.realtime       ? "--realtime"
                                                         : ""};
    return port::openPort(options.port, rules, calls);
}

int writePortList(const port::PortCalls& calls) {
    const base::Result<std::string, port::PortRefusal> list = listPorts(calls);
    if (!list) {
        std::fputs(list.failure().message.c_str(), stderr);
        return list.failure().status;
    }
    std::fputs(list->c_str(), stdout);
    return base::finishStandardOutput("quorin-watch");
}

}  // namespace watch
