// SPDX-License-Identifier: MIT
// The real Linux system calls behind port::PrivilegeCalls.
#include <grp.h>
#include <linux/capability.h>
#include <sys/auxv.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "port/privilege_calls.h"

namespace port {
namespace {

base::SystemError lastError() { return base::systemError(errno); }

// Version 3 of the capability ABI carries 64 bits per set as two 32-bit words.
using CapabilityWords = __user_cap_data_struct[_LINUX_CAPABILITY_U32S_3];

std::uint64_t join(std::uint32_t low, std::uint32_t high) {
    return (std::uint64_t{high} << 32) | low;
}

class LinuxPrivilegeCalls final : public PrivilegeCalls {
  public:
    base::SystemResult<IdTriple> getresuid() override {
        uid_t real = 0, effective = 0, saved = 0;
        if (::getresuid(&real, &effective, &saved) != 0) return lastError();
        return IdTriple{real, effective, saved};
    }

    base::SystemResult<IdTriple> getresgid() override {
        gid_t real = 0, effective = 0, saved = 0;
        if (::getresgid(&real, &effective, &saved) != 0) return lastError();
        return IdTriple{real, effective, saved};
    }

    base::SystemResult<void> setresuid(const IdTriple& ids) override {
        if (::setresuid(ids.real, ids.effective, ids.saved) != 0) return lastError();
        return {};
    }

    base::SystemResult<void> setresgid(const IdTriple& ids) override {
        if (::setresgid(ids.real, ids.effective, ids.saved) != 0) return lastError();
        return {};
    }

    base::SystemResult<std::vector<unsigned>> getgroups() override {
        const int count = ::getgroups(0, nullptr);
        if (count < 0) return lastError();
        std::vector<gid_t> ids(static_cast<std::size_t>(count));
        const int got = ::getgroups(count, ids.data());
        if (got < 0) return lastError();
        return std::vector<unsigned>(ids.begin(), ids.begin() + got);
    }

    std::optional<unsigned> groupId(const std::string& name) override {
        group entry{};
        group* found = nullptr;
        std::vector<char> buffer(4096);
        while (::getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
               buffer.size() < (1U << 20)) {
            buffer.resize(buffer.size() * 2);
        }
        if (found == nullptr) return std::nullopt;
        return found->gr_gid;
    }

    base::SystemResult<CapabilitySets> capget() override {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        CapabilityWords words{};
        if (::syscall(SYS_capget, &header, words) != 0) return lastError();
        return CapabilitySets{join(words[0].effective, words[1].effective),
                              join(words[0].permitted, words[1].permitted),
                              join(words[0].inheritable, words[1].inheritable)};
    }

    base::SystemResult<void> capset(const CapabilitySets& sets) override {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        CapabilityWords words{};
        for (int word = 0; word < 2; ++word) {
            const int shift = 32 * word;
            words[word].effective = static_cast<std::uint32_t>(sets.effective >> shift);
            words[word].permitted = static_cast<std::uint32_t>(sets.permitted >> shift);
            words[word].inheritable = static_cast<std::uint32_t>(sets.inheritable >> shift);
        }
        if (::syscall(SYS_capset, &header, words) != 0) return lastError();
        return {};
    }

    base::SystemResult<int> prctl(int option, unsigned long arg2, unsigned long arg3) override {
        const int result = ::prctl(option, arg2, arg3, 0UL, 0UL);
        if (result < 0) return lastError();
        return result;
    }

    bool secureExecution() override { return ::getauxval(AT_SECURE) != 0; }
};

}  // namespace

PrivilegeCalls& linuxPrivilegeCalls() {
    static LinuxPrivilegeCalls calls;
    return calls;
}

}  // namespace port
