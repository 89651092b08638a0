// SPDX-License-Identifier: MIT
// Finding LPT1 among the kernel's parallel ports and reading its status register through ppdev.
#include "port/ppdev_access.h"

#include <fcntl.h>
#include <sys/ioctl.h>

#include <linux/ppdev.h>  // uses _IO / _IOR from <sys/ioctl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "node_register.h"
#include "port/errno_text.h"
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
        if (m_fd >= 0) m_calls.ioctl(m_fd, PPRELEASE, nullptr);
    }

    RegisterRead read() override {
        unsigned char status = 0;
        const int result = m_calls.ioctl(m_fd, PPRSTATUS, &status);
        if (result < 0) return callFailed(-result);
        return static_cast<std::uint8_t>(status);
    }

    std::string describeFailure(const ReadFailure& failure) const override {
        return m_path + ": PPRSTATUS failed: " + describeErrno(failure.code);
    }

    ReadCall readCall() const override { return {ReadCall::Kind::PpdevStatus, m_fd}; }

    PulseCounting pulseCounting() const override { return m_counting; }

    // ppdev counts every interrupt of the port for the device that holds the claim; PPCLRIRQ
    // returns that count and takes it off.
    PulseCount takePulseCount() override {
        int count = 0;
        const int result = m_calls.ioctl(m_fd, PPCLRIRQ, &count);
        if (result < 0)
            return base::failure(m_path + ": PPCLRIRQ failed: " + describeErrno(-result), -result);
        return static_cast<unsigned long>(count < 0 ? 0 : count);
    }

  private:
    PulseCounting m_counting;
};

// Pin 10's pulses are counted where the kernel gives the port an interrupt line: the claim
// itself enables the port's interrupt (ppdev's PPCLAIM sets the control register's bit 0x10),
// so nothing is written for it.
PulseCounting pulseCountingOf(Syscalls& calls, unsigned number) {
    const std::optional<SystemPort> listed = readSystemPort(calls, number);
    if (!listed)
        return {std::nullopt, "parport" + std::to_string(number) + " is not listed in " +
                                  std::string{kParportProcDir} + ": its interrupt line is unknown"};
    if (!listed->irq) return {std::nullopt, listed->noIrqText()};
    return {listed->irq, {}};
}

// "2 s", "1.5 s", "250 ms".
std::string durationText(std::chrono::milliseconds duration) {
    const long long ms = duration.count();
    if (ms < 1000) return std::to_string(ms) + " ms";
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000.0);
    return text;
}

// PPCLAIM sleeps in the kernel for as long as another program holds the port; a deadline ends
// the sleep with EINTR. An interruption before the deadline (another signal) claims again,
// within the same deadline. The claim's result, or -ETIMEDOUT when the deadline ended it.
int claimWithin(Syscalls& calls, int fd) {
    int claimed = 0;
    do {
        claimed = calls.ioctl(fd, PPCLAIM, nullptr);
    } while (claimed == -EINTR && !calls.deadlinePassed());
    return claimed == -EINTR ? -ETIMEDOUT : claimed;
}

// Opens the node `path`, claims it within `bound` and makes the test read; what it finds goes
// into `result`, whose port list is kept. Only a ppdev node is opened, and nothing but fstat
// reaches the descriptor until it is known to be the node that was checked.
PpdevOpening claimNode(Syscalls& calls, const std::string& path, const Credentials& who,
                       std::chrono::milliseconds bound, PpdevOpening result) {
    const auto refuse = [&result](std::string failure, int error = 0) {
        result.opening = base::failure(std::move(failure), error);
        return std::move(result);
    };
    const base::Result<NodeStatus> checked = checkPpdevPath(calls, path);
    if (!checked) {
        const int error = checked.failure().code;
        return refuse(
            checked.failure().words +
                (isMissingNode(error) ? "; " + openRefusalHint(error, path, who) : std::string{}),
            error);
    }
    // The port the node opens, whatever its name says: ppdev's minor number is the port's.
    const unsigned number = checked->minor;
    result.number = number;
    // Read-write is how ppdev's documentation opens the node; the register is still only read.
    // O_NOCTTY: should the path have changed since the check, no terminal becomes this
    // process's.
    const int fd = calls.open(path, O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return refuse(describeRefusal(path + ": open failed", -fd, openRefusalHint(-fd, path, who)),
                      -fd);
    }
    if (const base::Result<void> same = checkOpenedNode(calls, fd, path, *checked); !same) {
        calls.close(fd);
        return refuse(same.failure().words, same.failure().code);
    }
    if (const int armed = calls.startDeadline(bound); armed < 0) {
        calls.close(fd);
        return refuse(describeRefusal(path + ": PPCLAIM not tried: no time limit could be set",
                                      -armed, "the port is not waited for without one"),
                      -armed);
    }
    const int claimed = claimWithin(calls, fd);
    calls.endDeadline();
    if (claimed < 0) {
        // A claim given up or refused was never held: no PPRELEASE. Closing the node takes
        // quorin off the port's list of waiting devices.
        const int error = -claimed;
        const std::optional<SystemPort> listed = readSystemPort(calls, number);
        const std::string holder = listed ? listed->holder : std::string{};
        calls.close(fd);
        // ENXIO: ppdev could not register quorin beside a device that holds the port exclusively.
        const bool busy = error == ETIMEDOUT || error == EBUSY || error == EAGAIN ||
                          (error == ENXIO && !holder.empty());
        if (error == ENOTTY || error == EINVAL) {
            // A device that knows no PPCLAIM.
            return refuse(path + ": PPCLAIM failed: " + describeErrno(error) +
                              " (not a ppdev parallel port device)",
                          ENOTTY);
        }
        if (!busy) return refuse(path + ": PPCLAIM failed: " + describeErrno(error), error);
        const std::chrono::milliseconds waited =
            error == ETIMEDOUT ? bound : std::chrono::milliseconds{0};
        result.busy = BusyPort{path, holder, waited};
        const std::string held =
            "another program holds the port" +
            (holder.empty() ? std::string{} : " (the kernel names " + holder + ")");
        return refuse(error == ETIMEDOUT
                          ? path + ": PPCLAIM gave up after " + durationText(bound) + ": " + held
                          : describeRefusal(path + ": PPCLAIM failed", error, held),
                      EBUSY);
    }
    result.opening = keptIfItReads(
        std::make_unique<PpdevRegister>(calls, path, fd, pulseCountingOf(calls, number)));
    return result;
}

}  // namespace

PpdevOpening openPpdev(Syscalls& calls, const Credentials& who, std::chrono::milliseconds bound) {
    PpdevOpening result;
    // Every refusal returns at once, so the result is moved out.
    const auto refuse = [&result](std::string failure, int error = 0) {
        result.opening = base::failure(std::move(failure), error);
        return std::move(result);
    };
    const std::string dir = kParportProcDir;
    SystemPorts listed = readSystemPorts(calls);
    if (listed.error != 0) {
        const char* hint =
            listed.error == ENOENT
                ? "no parallel port driver is loaded (sudo modprobe -a parport_pc ppdev)"
                : "";
        return refuse(describeRefusal("ppdev: " + dir, listed.error, hint), listed.error);
    }
    result.ports = std::move(listed.ports);
    const std::vector<SystemPort>& ports = result.ports;
    const auto lpt1 = std::find_if(ports.begin(), ports.end(),
                                   [](const SystemPort& found) { return found.isLpt1(); });
    if (lpt1 == ports.end()) {
        if (ports.empty()) {
            return refuse("ppdev: " + dir +
                          " lists no parallel port; load the driver for the port "
                          "(sudo modprobe -a parport_pc ppdev)");
        }
        std::string found;
        for (const SystemPort& port : ports) {
            found += (found.empty() ? "" : ", ") + port.name() + " " + port.placeText();
        }
        return refuse("ppdev: no parallel port at base 0x378 in " + dir + " (found " + found + ")");
    }

    return claimNode(calls, lpt1->node(), who, bound, std::move(result));
}

PpdevOpening openPpdevNode(Syscalls& calls, const std::string& path, const Credentials& who,
                           std::chrono::milliseconds bound) {
    if (!parportNumber(path)) {
        PpdevOpening result;
        result.opening = base::failure(
            path + ": not a parallel port device (ppdev's nodes are /dev/parportN)", ENOTTY);
        return result;
    }
    return claimNode(calls, path, who, bound, {});
}

}  // namespace port
