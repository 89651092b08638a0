// SPDX-License-Identifier: MIT
// Finding LPT1 among the kernel's parallel ports and reading its status register through ppdev.
#include "port/ppdev_access.h"

#include <fcntl.h>
#include <sys/ioctl.h>

#include <linux/ppdev.h>  // uses _IO / _IOR from <sys/ioctl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <vector>

#include "node_register.h"
#include "port/interrupt_count.h"
#include "port/node_check.h"

namespace port {
namespace {

std::string openRefusalHint(int error, const std::string& path, const Credentials& who) {
    switch (error) {
        case EACCES:
        case EPERM:
            if (who.passesGroupLp()) {
                return "the process is in group lp (or may open any node), yet the node refuses "
                       "it: "
                       "see its owner and mode (ls -l " +
                       path + "; Debian's are root:lp, mode 0660)";
            }
            return "the node belongs to group lp: join it (sudo adduser $USER lp, then log out "
                   "and in)";
        case ENOENT:
        case ENXIO:
        case ENODEV:
            return "the ppdev driver is not loaded (sudo modprobe ppdev)";
        default:
            return {};
    }
}

class PpdevRegister final : public NodeRegister {
  public:
    PpdevRegister(Syscalls& calls, std::string path, int fd, PulseCounting counting)
        : NodeRegister(calls, std::move(path), fd), m_counting(std::move(counting)) {}
    // The claim is given back before the node closes; after a fork the claim stays the other
    // process's (letGoAfterFork closes only this descriptor, as PPRELEASE would release it for
    // both).
    ~PpdevRegister() override {
        if (m_fd >= 0) (void)m_calls.ioctl(m_fd, PPRELEASE, nullptr);
    }

    RegisterRead read() override {
        unsigned char status = 0;
        const base::SystemResult<int> result = m_calls.ioctl(m_fd, PPRSTATUS, &status);
        if (!result) return callFailed(result.failure().code);
        return static_cast<std::uint8_t>(status);
    }

    WayRefusal readRefusal(const ReadFailure& failure) const override {
        return {m_path, "PPRSTATUS", errnoCode(failure.code), {}};
    }

    ReadCall readCall() const override { return {ReadCall::Kind::PpdevStatus, m_fd}; }

    PulseCounting pulseCounting() const override { return m_counting; }
    PulseCount takePulseCount() override { return takeInterruptCount(m_calls, m_fd, m_path); }

  private:
    PulseCounting m_counting;
};

// PPCLAIM sleeps in the kernel for as long as another program holds the port; a deadline ends
// the sleep with EINTR. An interruption before the deadline (another signal) claims again,
// within the same deadline. The claim's result, or ETIMEDOUT (our own) when the deadline ended it.
base::SystemResult<int> claimWithin(Syscalls& calls, int fd) {
    for (;;) {
        const base::SystemResult<int> claimed = calls.ioctl(fd, PPCLAIM, nullptr);
        if (claimed || claimed.failure().code != EINTR) return claimed;
        if (calls.deadlinePassed()) return base::systemError(ETIMEDOUT);
    }
}

// Opens the node `path`, claims it within `bound` and makes the test read; what it finds goes
// into `result`, whose port list is kept. Only a ppdev node is opened, and nothing but fstat
// reaches the descriptor until it is known to be the node that was checked.
PpdevOpening claimNode(Syscalls& calls, const std::string& path, const Credentials& who,
                       std::chrono::milliseconds bound, PpdevOpening result) {
    const auto refuse = [&result](WayRefusal refusal) {
        result.opening = std::move(refusal);
        return std::move(result);
    };
    base::Result<NodeStatus, WayRefusal> checked = checkPpdevPath(calls, path);
    if (!checked) {
        WayRefusal refusal = std::move(checked).failure();
        if (!refusal.code) result.notAPortDevice = true;
        if (isMissingNode(refusal.code.errnoValue()))
            refusal.hint = openRefusalHint(refusal.code.errnoValue(), path, who);
        return refuse(std::move(refusal));
    }
    // The port the node opens, whatever its name says: ppdev's minor number is the port's.
    const unsigned number = checked->minor;
    result.number = number;
    // Read-write is how ppdev's documentation opens the node; the register is still only read.
    // O_NOCTTY: should the path have changed since the check, no terminal becomes this
    // process's.
    const base::SystemResult<int> opened =
        calls.open(path, O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (!opened) {
        const int error = opened.failure().code;
        return refuse({path, "open", errnoCode(error), openRefusalHint(error, path, who)});
    }
    const int fd = *opened;
    if (NodeCheck same = checkOpenedNode(calls, fd, path, *checked); !same) {
        (void)calls.close(fd);
        return refuse(std::move(same).failure());
    }
    if (const base::SystemResult<void> armed = calls.startDeadline(bound); !armed) {
        (void)calls.close(fd);
        return refuse({path, "PPCLAIM's time limit", errnoCode(armed.failure().code),
                       "the port is not waited for without one, so PPCLAIM was not tried"});
    }
    const base::SystemResult<int> claimed = claimWithin(calls, fd);
    calls.endDeadline();
    if (!claimed) {
        // A claim given up or refused was never held: no PPRELEASE. Closing the node takes
        // quorin off the port's list of waiting devices.
        const int error = claimed.failure().code;
        const std::optional<SystemPort> listed = readSystemPort(calls, number);
        const std::string holder = listed ? listed->holder : std::string{};
        (void)calls.close(fd);
        if (error == ENOTTY || error == EINVAL) {
            // A device that knows no PPCLAIM.
            result.notAPortDevice = true;
            return refuse({path, "PPCLAIM", errnoCode(error), "not a ppdev parallel port device"});
        }
        // ENXIO: ppdev could not register quorin beside a device that holds the port exclusively.
        const bool busy = error == ETIMEDOUT || error == EBUSY || error == EAGAIN ||
                          (error == ENXIO && !holder.empty());
        if (!busy) return refuse({path, "PPCLAIM", errnoCode(error), {}});
        const bool gaveUp = error == ETIMEDOUT;
        result.busy = BusyPort{path, holder, gaveUp ? bound : std::chrono::milliseconds{0}};
        const std::string held =
            "another program holds the port" +
            (holder.empty() ? std::string{} : " (the kernel names " + holder + ")");
        // The deadline ended the claim: its errno (EINTR) says nothing, the wait says it all.
        if (gaveUp)
            return refuse(
                {path, {}, {}, "PPCLAIM gave up after " + describeWait(bound) + ": " + held});
        return refuse({path, "PPCLAIM", errnoCode(error), held});
    }
    result.opening = refuseUnlessItReads(
        std::make_unique<PpdevRegister>(calls, path, fd, interruptLineOf(calls, number)));
    return result;
}

}  // namespace

PpdevOpening openPpdev(Syscalls& calls, const Credentials& who, std::chrono::milliseconds bound) {
    PpdevOpening result;
    // Every refusal returns at once, so the result is moved out.
    const auto refuse = [&result](WayRefusal refusal) {
        result.opening = std::move(refusal);
        return std::move(result);
    };
    const std::string dir = kParportProcDir;
    base::SystemResult<std::vector<SystemPort>> listed = readSystemPorts(calls);
    if (!listed) {
        const int error = listed.failure().code;
        return refuse({"ppdev", "listing " + dir, errnoCode(error),
                       error == ENOENT
                           ? "no parallel port driver is loaded (sudo modprobe -a parport_pc ppdev)"
                           : ""});
    }
    result.ports = std::move(listed).value();
    const std::vector<SystemPort>& ports = result.ports;
    const auto lpt1 = std::find_if(ports.begin(), ports.end(),
                                   [](const SystemPort& found) { return found.isLpt1(); });
    if (lpt1 == ports.end()) {
        if (ports.empty()) {
            return refuse({"ppdev",
                           {},
                           {},
                           dir + " lists no parallel port; load the driver for the port (sudo "
                                 "modprobe -a parport_pc ppdev)"});
        }
        std::string found;
        for (const SystemPort& port : ports) {
            found += (found.empty() ? "" : ", ") + port.name() + " " + port.placeText();
        }
        return refuse({"ppdev",
                       {},
                       {},
                       "no parallel port at base 0x378 in " + dir + " (found " + found + ")"});
    }

    return claimNode(calls, lpt1->node(), who, bound, std::move(result));
}

PpdevOpening openPpdevNode(Syscalls& calls, const std::string& path, const Credentials& who,
                           std::chrono::milliseconds bound) {
    if (!parportNumber(path)) {
        PpdevOpening result;
        result.notAPortDevice = true;
        result.opening = WayRefusal{
            path, {}, {}, "not a parallel port device (ppdev's nodes are /dev/parportN)"};
        return result;
    }
    return claimNode(calls, path, who, bound, {});
}

}  // namespace port
