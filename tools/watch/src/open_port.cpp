// SPDX-License-Identifier: MIT
// Opening the port quorin-watch was asked for.
#include "watch/open_port.h"

#include <cstdio>

#include "base/standard_descriptors.h"
#include "port/open_port.h"

namespace watch {

port::PortOpening openWatchedPort(const Options& options, const port::PortCalls& calls,
                                  port::ReaderWork* readerWork) {
    // Real-time priority is not what the privilege was granted for.
    port::OpenRules rules{"quorin-watch", true, options.realtime ? "--realtime" : ""};
    rules.readerWork = readerWork;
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
