// SPDX-License-Identifier: MIT
// quorin-watch --list on Windows: the LPT ports Windows lists.
#include "port/refusal_writer.h"
#include "port/windows_system_ports.h"
#include "watch/open_port.h"

namespace watch {

base::Result<std::string, port::PortRefusal> listPorts(const port::PortCalls& calls) {
    const port::ListedLpts listed = port::readListedLpts(calls.system);
    if (!listed.listError.empty()) {
        return port::PortRefusal{1, "quorin-watch: Windows' list of ports could not be read (" +
                                        listed.listError + ")\n"};
    }
    if (listed.ports.empty()) {
        return port::PortRefusal{1,
                                 "quorin-watch: Windows lists no parallel (LPT) port; a port it "
                                 "does not list is read with --base 0xNNNN\n"};
    }
    return port::listedLptsText(listed, "quorin-watch");
}

}  // namespace watch
