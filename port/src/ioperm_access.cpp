// SPDX-License-Identifier: MIT
// Reading the status register with ioperm and inb.
#include "port/ioperm_access.h"

#include <cerrno>
#include <cstdio>

#include "base/numbers.h"
#include "base/parallel_port.h"

namespace port {
namespace {

std::string iopermRefusalHint(int error, Lockdown lockdown, const Credentials& who) {
    switch (error) {
        case EPERM:
            if (blocksRawPortAccess(lockdown)) return lockdownRefusal(lockdown, "ioperm");
            if (who.has(kCapSysRawio)) return kRawioHeldYetRefused;
            return "it needs the capability CAP_SYS_RAWIO";
        case ENOSYS:
            // No capability and no user id brings it back: say what is left instead.
            return "this kernel was built without ioperm (CONFIG_X86_IOPL_IOPERM), which no "
                   "capability brings back; /dev/port and ppdev remain";
        default:
            return {};
    }
}

class IopermRegister final : public StatusRegister {
  public:
    IopermRegister(Syscalls& calls, std::uint16_t statusPort)
        : m_calls(calls), m_port(statusPort) {}
    ~IopermRegister() override {
        if (m_held) (void)m_calls.ioperm(m_port, 1, false);
    }
    IopermRegister(const IopermRegister&) = delete;
    IopermRegister& operator=(const IopermRegister&) = delete;

    std::string path() const override { return "ioperm"; }
    // inb cannot fail: a port without a device behind it reads 0xff.
    RegisterRead read() override { return m_calls.inb(m_port); }
    ReadCall readCall() const override { return {ReadCall::Kind::None, -1}; }

    // A forked child shares the permission until one of the two changes it, so giving it back
    // here leaves the child's.
    void letGoAfterFork() override {
        (void)m_calls.ioperm(m_port, 1, false);
        m_held = false;
    }

  private:
    Syscalls& m_calls;
    std::uint16_t m_port;
    bool m_held = true;
};

}  // namespace

WayResult openIoperm(Syscalls& calls, Lockdown lockdown, const Credentials& who) {
    return openIopermAt(calls, lockdown, base::kLpt1Status, who);
}

WayResult openIopermAt(Syscalls& calls, Lockdown lockdown, std::uint16_t statusPort,
                       const Credentials& who) {
    if (const base::SystemResult<void> granted = calls.ioperm(statusPort, 1, true); !granted) {
        const int error = granted.failure().code;
        return WayRefusal{"ioperm(" + base::hexNumber(statusPort) + ")",
                          {},
                          errnoCode(error),
                          iopermRefusalHint(error, lockdown, who)};
    }
    return WayResult{std::make_unique<IopermRegister>(calls, statusPort)};
}

}  // namespace port
