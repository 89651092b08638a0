// Trying the access methods in order, and the message for when all of them are refused.
#include "port/access_methods.h"

#include "port/dev_port_access.h"
#include "port/ppdev_access.h"
#if QUORIN_PORT_HAVE_IOPERM
#include "port/ioperm_access.h"
#endif

namespace port {

AccessSearch findStatusRegister(Syscalls& calls) {
    AccessSearch search;
    search.lockdown = readLockdown(calls);
    const auto attempt = [&search](Opening opening) {
        if (opening.reg) {
            search.reg = std::move(opening.reg);
            return true;
        }
        search.failures.push_back(std::move(opening.failure));
        return false;
    };
    if (attempt(openDevPort(calls, search.lockdown))) return search;
#if QUORIN_PORT_HAVE_IOPERM
    if (attempt(openIoperm(calls, search.lockdown))) return search;
#endif
    attempt(openPpdev(calls));
    return search;
}

std::string accessRefusedMessage(const AccessSearch& search, const std::string& executable) {
    std::string text =
        "quorin: cannot read the parallel port's status register (I/O port 0x379 of LPT1, base "
        "0x378).\nTried, in this order:\n";
    for (const std::string& failure : search.failures) text += "  " + failure + "\n";
    const std::string binary = executable.empty() ? "/path/to/quorin" : executable;
    text += "To allow it, do one of these:\n";
    text +=
        "  - join group lp, which may use the port through ppdev (modules parport_pc, ppdev):\n";
    text += "      sudo adduser \"$USER\" lp   then log out and in again\n";
#if QUORIN_PORT_HAVE_IOPERM
    // ioperm needs nothing but the capability; /dev/port also needs read permission on its node.
    text += "  - give quorin the capability CAP_SYS_RAWIO, which is all ioperm needs:\n";
    text += "      sudo setcap cap_sys_rawio+ep " + binary + "\n";
#else
    // Without ioperm only /dev/port is left, and its node (root:kmem 0640) refuses other users.
    text += "  - give quorin CAP_SYS_RAWIO for /dev/port, and read access to the node:\n";
    text += "      sudo setcap cap_sys_rawio,cap_dac_read_search+ep " + binary + "\n";
#endif
    text += "  - run quorin as root.\n";
    if (blocksRawPortAccess(search.lockdown)) {
        text += "The kernel is locked down (" + lockdownName(search.lockdown) +
                "): lockdown refuses /dev/port and ioperm even to root, so only ppdev can work.\n";
    } else {
        text +=
            "Kernel lockdown (integrity or confidentiality, in /sys/kernel/security/lockdown) "
            "refuses /dev/port and ioperm even to root; ppdev still works under it.\n";
    }
    return text;
}

}  // namespace port
