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

std::string openRefusalHint(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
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

struct FoundPort {
    unsigned number;
    std::string base;  // as a message shows it: "0x378", or why it is unknown
    bool isLpt1;
};

}  // namespace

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

Opening openPpdev(Syscalls& calls) {
    const std::string dir = kParportProcDir;
    const DirectoryListing listing = calls.listDirectory(dir);
    if (listing.error != 0) {
        const char* hint =
            listing.error == ENOENT
                ? "no parallel port driver is loaded (sudo modprobe -a parport_pc ppdev)"
                : "";
        return {nullptr, describeRefusal("ppdev: " + dir, listing.error, hint)};
    }

    std::vector<FoundPort> ports;
    for (const std::string& name : listing.names) {
        const std::optional<unsigned> number = parportNumber(name);
        if (!number) continue;
        const FileText base = calls.readFile(dir + "/" + name + "/base-addr");
        const std::optional<unsigned long> address =
            base.error == 0 ? parseBaseAddress(base.text) : std::nullopt;
        std::string shown = address           ? hex(*address)
                            : base.error != 0 ? "unknown base (" + describeErrno(base.error) + ")"
                                              : "unknown base";
        const bool isLpt1 = address.has_value() && *address == kLpt1Base;
        ports.push_back({*number, shown, isLpt1});
    }
    std::sort(ports.begin(), ports.end(),
              [](const FoundPort& a, const FoundPort& b) { return a.number < b.number; });

    const auto lpt1 = std::find_if(ports.begin(), ports.end(),
                                   [](const FoundPort& found) { return found.isLpt1; });
    if (lpt1 == ports.end()) {
        if (ports.empty()) {
            return {nullptr, "ppdev: " + dir +
                                 " lists no parallel port; load the driver for the port "
                                 "(sudo modprobe -a parport_pc ppdev)"};
        }
        std::string found;
        for (const FoundPort& port : ports) {
            found += (found.empty() ? "" : ", ") + ("parport" + std::to_string(port.number)) +
                     " at " + port.base;
        }
        return {nullptr,
                "ppdev: no parallel port at base 0x378 in " + dir + " (found " + found + ")"};
    }

    const std::string path = "/dev/parport" + std::to_string(lpt1->number);
    // Read-write is how ppdev's documentation opens the node; the register is still only read.
    const int fd = calls.open(path, O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return {nullptr, describeRefusal(path + ": open failed", -fd, openRefusalHint(-fd))};
    }
    if (std::string refusal = nodeTypeRefusal(calls, fd, path, false); !refusal.empty()) {
        calls.close(fd);
        return {nullptr, std::move(refusal)};
    }
    const int claimed = calls.ioctl(fd, PPCLAIM, nullptr);
    if (claimed < 0) {
        calls.close(fd);
        return {nullptr, path + ": PPCLAIM failed: " + describeErrno(-claimed)};
    }
    return openingAfterTestRead(std::make_unique<PpdevRegister>(calls, path, fd));
}

}  // namespace port
