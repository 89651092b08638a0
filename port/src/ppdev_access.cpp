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

#include "port/errno_text.h"
#include "port/node_check.h"

namespace port {
namespace {

std::string hex(unsigned long value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

// "parport12" -> 12; anything else (such as "default") is not a port.
std::optional<unsigned> parportNumber(const std::string& name) {
    const std::string prefix = "parport";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return {};
    unsigned number = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])) || number > 9999) return {};
        number = number * 10 + static_cast<unsigned>(name[i] - '0');
    }
    return number;
}

// A parportN entry of the kernel's port directory.
struct ParportEntry {
    unsigned number;
    std::string name;  // "parport1"
};

// The directory's parportN entries in number order; others (such as "default") left out.
std::vector<ParportEntry> parportEntries(const DirectoryListing& listing) {
    std::vector<ParportEntry> entries;
    for (const std::string& name : listing.names) {
        if (const std::optional<unsigned> number = parportNumber(name)) {
            entries.push_back({*number, name});
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const ParportEntry& a, const ParportEntry& b) { return a.number < b.number; });
    return entries;
}

std::string openRefusalHint(int error, const std::string& path, const Credentials& who) {
    switch (error) {
        case EACCES:
        case EPERM:
            if (who.passesGroupLp()) {
                return "quorin is in group lp (or may open any node), yet the node refuses it: "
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

class PpdevRegister final : public StatusRegister {
  public:
    PpdevRegister(Syscalls& calls, std::string path, int fd)
        : m_calls(calls), m_path(std::move(path)), m_fd(fd) {}
    ~PpdevRegister() override {
        if (m_fd < 0) return;
        m_calls.ioctl(m_fd, PPRELEASE, nullptr);
        m_calls.close(m_fd);
    }
    PpdevRegister(const PpdevRegister&) = delete;
    PpdevRegister& operator=(const PpdevRegister&) = delete;

    std::string path() const override { return m_path; }

    RegisterRead read() override {
        unsigned char status = 0;
        const int result = m_calls.ioctl(m_fd, PPRSTATUS, &status);
        if (result < 0) return {std::nullopt, -result};
        return {status, 0};
    }

    std::string describeFailure(int error) const override {
        return m_path + ": PPRSTATUS failed: " + describeErrno(error);
    }

    ReadCall readCall() const override { return {ReadCall::Kind::PpdevStatus, m_fd}; }

    // The claim belongs to the open file, which the other process still holds: PPRELEASE here
    // would release it for that process too, so only this descriptor is closed. The kernel
    // releases the claim when the last descriptor of the file is closed.
    void letGoAfterFork() override {
        m_calls.close(m_fd);
        m_fd = -1;
    }

  private:
    Syscalls& m_calls;
    std::string m_path;
    int m_fd;
};

// The first line of a proc file without its blanks at either end.
std::string trimmed(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!line.empty() && blank(line.back())) line.pop_back();
    std::size_t start = 0;
    while (start < line.size() && blank(line[start])) ++start;
    return line.substr(start);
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

// The device the kernel names as the port's current holder ("none" when free), empty when it
// names none or the file cannot be read.
std::string readHolder(Syscalls& calls, unsigned number) {
    const FileText active = calls.readFile(std::string{kParportProcDir} + "/parport" +
                                           std::to_string(number) + "/devices/active");
    if (active.error != 0) return {};
    const std::string name = trimmed(active.text);
    return name == "none" ? std::string{} : name;
}

// True when `text` is `prefix` followed by characters that `more` accepts only.
template <typename Accepts>
bool namedAs(const std::string& text, const std::string& prefix, Accepts more) {
    if (text.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(text.begin() + static_cast<long>(prefix.size()), text.end(),
                       [&more](char c) { return more(static_cast<unsigned char>(c)) != 0; });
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

// Opens the node `path` of parport `number`, claims it within `bound` and makes the test read;
// what it finds goes into `result`, whose port list is kept.
PpdevOpening claimNode(Syscalls& calls, const std::string& path, unsigned number,
                       const Credentials& who, std::chrono::milliseconds bound,
                       PpdevOpening result) {
    const auto refuse = [&result](std::string failure, int error = 0) {
        result.opening = {nullptr, std::move(failure), error};
        return std::move(result);
    };
    // Read-write is how ppdev's documentation opens the node; the register is still only read.
    const int fd = calls.open(path, O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return refuse(describeRefusal(path + ": open failed", -fd, openRefusalHint(-fd, path, who)),
                      -fd);
    }
    if (std::string refusal = nodeTypeRefusal(calls, fd, path, false); !refusal.empty()) {
        calls.close(fd);
        return refuse(std::move(refusal));
    }
    if (const int armed = calls.startDeadline(bound); armed < 0) {
        calls.close(fd);
        return refuse(describeRefusal(path + ": PPCLAIM not tried: no time limit could be set",
                                      -armed, "quorin does not wait for the port without one"),
                      -armed);
    }
    const int claimed = claimWithin(calls, fd);
    calls.endDeadline();
    if (claimed < 0) {
        // A claim given up or refused was never held: no PPRELEASE. Closing the node takes
        // quorin off the port's list of waiting devices.
        const int error = -claimed;
        const std::string holder = readHolder(calls, number);
        calls.close(fd);
        // ENXIO: ppdev could not register quorin beside a device that holds the port exclusively.
        const bool busy = error == ETIMEDOUT || error == EBUSY || error == EAGAIN ||
                          (error == ENXIO && !holder.empty());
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
    result.opening = openingAfterTestRead(std::make_unique<PpdevRegister>(calls, path, fd));
    return result;
}

}  // namespace

std::string describeHolder(const std::string& holder) {
    // The printer driver registers as "lp" ("lpN" on older kernels); ppdev as "ppdev" and the
    // port's number in hex.
    if (namedAs(holder, "lp", [](unsigned char c) { return std::isdigit(c); })) {
        return holder + " (the printer driver: a print job, or the print service)";
    }
    if (holder.size() > 5 &&
        namedAs(holder, "ppdev", [](unsigned char c) { return std::isxdigit(c); })) {
        return holder + " (a program using the port through ppdev, such as LinuxCNC or a script)";
    }
    return holder;
}

std::optional<unsigned long> parseBaseAddress(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i == text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return {};
    unsigned long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        if (value > 0xffffffffUL) return {};
        value = value * 10 + static_cast<unsigned long>(text[i] - '0');
    }
    return value;
}

PpdevOpening openPpdev(Syscalls& calls, const Credentials& who, std::chrono::milliseconds bound) {
    PpdevOpening result;
    // Every refusal returns at once, so the result is moved out.
    const auto refuse = [&result](std::string failure, int error = 0) {
        result.opening = {nullptr, std::move(failure), error};
        return std::move(result);
    };
    const std::string dir = kParportProcDir;
    const DirectoryListing listing = calls.listDirectory(dir);
    if (listing.error != 0) {
        const char* hint =
            listing.error == ENOENT
                ? "no parallel port driver is loaded (sudo modprobe -a parport_pc ppdev)"
                : "";
        return refuse(describeRefusal("ppdev: " + dir, listing.error, hint), listing.error);
    }

    std::vector<ParallelPort>& ports = result.ports;
    for (const ParportEntry& entry : parportEntries(listing)) {
        const FileText base = calls.readFile(dir + "/" + entry.name + "/base-addr");
        const std::optional<unsigned long> address =
            base.error == 0 ? parseBaseAddress(base.text) : std::nullopt;
        std::string shown = address           ? hex(*address)
                            : base.error != 0 ? "unknown base (" + describeErrno(base.error) + ")"
                                              : "unknown base";
        const bool isLpt1 = address.has_value() && *address == kLpt1Base;
        ports.push_back({entry.number, shown, isLpt1});
    }

    const auto lpt1 = std::find_if(ports.begin(), ports.end(),
                                   [](const ParallelPort& found) { return found.isLpt1; });
    if (lpt1 == ports.end()) {
        if (ports.empty()) {
            return refuse("ppdev: " + dir +
                          " lists no parallel port; load the driver for the port "
                          "(sudo modprobe -a parport_pc ppdev)");
        }
        std::string found;
        for (const ParallelPort& port : ports) {
            found += (found.empty() ? "" : ", ") + ("parport" + std::to_string(port.number)) +
                     " at " + port.base;
        }
        return refuse("ppdev: no parallel port at base 0x378 in " + dir + " (found " + found + ")");
    }

    const unsigned number = lpt1->number;
    return claimNode(calls, "/dev/parport" + std::to_string(number), number, who, bound,
                     std::move(result));
}

std::optional<unsigned> ppdevNodeNumber(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return parportNumber(slash == std::string::npos ? path : path.substr(slash + 1));
}

PpdevOpening openPpdevNode(Syscalls& calls, const std::string& path, const Credentials& who,
                           std::chrono::milliseconds bound) {
    const std::optional<unsigned> number = ppdevNodeNumber(path);
    if (!number) {
        PpdevOpening result;
        result.opening = {nullptr,
                          path + ": not a parallel port device (ppdev's nodes are /dev/parportN)",
                          ENOTTY};
        return result;
    }
    PpdevOpening result = claimNode(calls, path, *number, who, bound, {});
    // Refused for its kind of file, or a device that knows no PPCLAIM: not a ppdev node.
    const int error = result.opening.error;
    if (!result.opening.reg && !result.busy && (error == 0 || error == ENOTTY || error == EINVAL)) {
        result.opening.failure += " (not a ppdev parallel port device)";
        result.opening.error = ENOTTY;
    }
    return result;
}

PortListing listParallelPorts(Syscalls& calls) {
    PortListing listing;
    const std::string dir = kParportProcDir;
    const DirectoryListing names = calls.listDirectory(dir);
    listing.error = names.error;
    for (const ParportEntry& entry : parportEntries(names)) {
        ListedPort port;
        port.number = entry.number;
        const FileText base = calls.readFile(dir + "/" + entry.name + "/base-addr");
        if (base.error == 0) port.base = parseBaseAddress(base.text);
        const FileText modes = calls.readFile(dir + "/" + entry.name + "/modes");
        if (modes.error == 0) port.modes = trimmed(modes.text);
        port.holder = readHolder(calls, entry.number);
        listing.ports.push_back(std::move(port));
    }
    return listing;
}

}  // namespace port
