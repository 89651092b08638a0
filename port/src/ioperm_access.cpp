// Reading the status register with ioperm and inb.
#include "port/ioperm_access.h"

#include <cerrno>

#include "port/errno_text.h"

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
    explicit IopermRegister(Syscalls& calls) : m_calls(calls) {}
    ~IopermRegister() override {
        if (m_held) m_calls.ioperm(kStatusPort, 1, 0);
    }
    IopermRegister(const IopermRegister&) = delete;
    IopermRegister& operator=(const IopermRegister&) = delete;

    std::string path() const override { return "ioperm"; }
    RegisterRead read() override { return {m_calls.inb(kStatusPort), 0}; }
    // inb cannot fail: a port without a device behind it reads 0xff.
    std::string describeFailure(int error) const override {
        return "ioperm: " + describeErrno(error);
    }
    ReadCall readCall() const override { return {ReadCall::Kind::None, -1}; }

    // A forked child shares the permission until one of the two changes it, so giving it back
    // here leaves the child's.
    void letGoAfterFork() override {
        m_calls.ioperm(kStatusPort, 1, 0);
        m_held = false;
    }

  private:
    Syscalls& m_calls;
    bool m_held = true;
};

}  // namespace

Opening openIoperm(Syscalls& calls, Lockdown lockdown, const Credentials& who) {
    const int result = calls.ioperm(kStatusPort, 1, 1);
    if (result < 0) {
        return {
            nullptr,
            describeRefusal("ioperm(0x379)", -result, iopermRefusalHint(-result, lockdown, who)),
            -result};
    }
    return {std::make_unique<IopermRegister>(calls), {}};
}

}  // namespace port
