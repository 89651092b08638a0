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

int negatedErrno() { return -errno; }

// Version 3 of the capability ABI carries 64 bits per set as two 32-bit words.
using CapabilityWords = __user_cap_data_struct[_LINUX_CAPABILITY_U32S_3];

std::uint64_t join(std::uint32_t low, std::uint32_t high) {
    return (std::uint64_t{high} << 32) | low;
}

class LinuxPrivilegeCalls final : public PrivilegeCalls {
  public:
    int getresuid(IdTriple& ids) override {
        uid_t real = 0, effective = 0, saved = 0;
        if (::getresuid(&real, &effective, &saved) != 0) return negatedErrno();
        ids = {real, effective, saved};
        return 0;
    }

    int getresgid(IdTriple& ids) override {
        gid_t real = 0, effective = 0, saved = 0;
        if (::getresgid(&real, &effective, &saved) != 0) return negatedErrno();
        ids = {real, effective, saved};
        return 0;
    }

    int setresuid(const IdTriple& ids) override {
        return ::setresuid(ids.real, ids.effective, ids.saved) == 0 ? 0 : negatedErrno();
    }

    int setresgid(const IdTriple& ids) override {
        return ::setresgid(ids.real, ids.effective, ids.saved) == 0 ? 0 : negatedErrno();
    }

    int getgroups(std::vector<unsigned>& groups) override {
        const int count = ::getgroups(0, nullptr);
        if (count < 0) return negatedErrno();
        std::vector<gid_t> ids(static_cast<std::size_t>(count));
        const int got = ::getgroups(count, ids.data());
        if (got < 0) return negatedErrno();
        groups.assign(ids.begin(), ids.begin() + got);
        return 0;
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

    int capget(CapabilitySets& sets) override {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        CapabilityWords words{};
        if (::syscall(SYS_capget, &header, words) != 0) return negatedErrno();
        sets.effective = join(words[0].effective, words[1].effective);
        sets.permitted = join(words[0].permitted, words[1].permitted);
        sets.inheritable = join(words[0].inheritable, words[1].inheritable);
        return 0;
    }

    int capset(const CapabilitySets& sets) override {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        CapabilityWords words{};
        for (int word = 0; word < 2; ++word) {
            const int shift = 32 * word;
            words[word].effective = static_cast<std::uint32_t>(sets.effective >> shift);
            words[word].permitted = static_cast<std::uint32_t>(sets.permitted >> shift);
            words[word].inheritable = static_cast<std::uint32_t>(sets.inheritable >> shift);
        }
        return ::syscall(SYS_capset, &header, words) == 0 ? 0 : negatedErrno();
    }

    int prctl(int option, unsigned long arg2, unsigned long arg3) override {
        const int result = ::prctl(option, arg2, arg3, 0UL, 0UL);
        return result >= 0 ? result : negatedErrno();
    }

    bool secureExecution() override { return ::getauxval(AT_SECURE) != 0; }
};

}  // namespace

PrivilegeCalls& linuxPrivilegeCalls() {
    static LinuxPrivilegeCalls calls;
    return calls;
}

}  // namespace port
