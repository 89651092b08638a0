// SPDX-License-Identifier: MIT
// Reading the status register through /dev/port.
#include "port/dev_port_access.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>

#include "base/numbers.h"
#include "base/parallel_port.h"
#include "node_register.h"
#include "port/node_check.h"

namespace port {
namespace {

std::string openRefusalHint(int error, Lockdown lockdown, const Credentials& who) {
    switch (error) {
        case EPERM:
            if (blocksRawPortAccess(lockdown)) return lockdownRefusal(lockdown, kDevPortPath);
            if (who.has(kCapSysRawio)) return kRawioHeldYetRefused;
            return "opening it needs the capability CAP_SYS_RAWIO";
        case EACCES:
            return "the node's permissions refuse this user (it is usually root:kmem, mode 0640)";
        case ENOENT:
            return "there is no such node on this system";
        case ENXIO:
        case ENODEV:
            return "nothing answers at this node: the kernel has no /dev/port driver (built "
                   "without CONFIG_DEVPORT), or it is not a device at all";
        default:
            return {};
    }
}

class DevPortRegister final : public NodeRegister {
  public:
    DevPortRegister(Syscalls& calls, std::string path, int fd, std::uint16_t offset)
        : NodeRegister(calls, std::move(path), fd),
          m_offset(offset),
          m_entry(calls.directPread()) {}

    RegisterRead read() override {
        if (m_entry != nullptr) return readDirectly({m_entry, m_fd, m_offset});
        std::uint8_t byte = 0;
        base::SystemResult<std::size_t> got = 0UL;
        do {
            got = m_calls.pread(m_fd, &byte, 1, m_offset);
        } while (!got && got.failure().code == EINTR);
        if (!got) return callFailed(got.failure().code);
        if (*got == 0) return ReadFailure{ReadFailure::Kind::EndOfFile, 0};
        return byte;
    }

    WayRefusal readRefusal(const ReadFailure& failure) const override {
        const std::string offset = "reading offset " + base::hexNumber(m_offset);
        if (failure.kind == ReadFailure::Kind::EndOfFile)
            return {m_path, {}, {}, offset + " found the end of the file"};
        return {m_path, offset, errnoCode(failure.code), {}};
    }

    // The port reader process may read 0x379 alone: another offset has no call it may make.
    ReadCall readCall() const override {
        if (m_offset != base::kLpt1Status) return {};
        return {ReadCall::Kind::PreadStatus, m_fd};
    }

    std::optional<DirectRead> directRead() const override {
        if (m_entry == nullptr || m_fd < 0) return std::nullopt;
        return DirectRead{m_entry, m_fd, m_offset};
    }

  private:
    std::uint16_t m_offset;
    DirectRead::Entry m_entry;  // null where the calls are a test's
};

}  // namespace

WayResult openDevPort(Syscalls& calls, Lockdown lockdown, const std::string& path,
                      const Credentials& who) {
    return openDevPortAt(calls, lockdown, base::kLpt1Status, path, who);
}

WayResult openDevPortAt(Syscalls& calls, Lockdown lockdown, std::uint16_t statusPort,
                        const std::string& path, const Credentials& who) {
    const base::SystemResult<int> fd = calls.open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (!fd) {
        const int error = fd.failure().code;
        return WayRefusal{path, "open", errnoCode(error), openRefusalHint(error, lockdown, who)};
    }
    if (NodeCheck node = checkNodeType(calls, *fd, path, true); !node) {
        (void)calls.close(*fd);
        return std::move(node).failure();
    }
    return refuseUnlessItReads(std::make_unique<DevPortRegister>(calls, path, *fd, statusPort));
}

}  // namespace port
