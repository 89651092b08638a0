// SPDX-License-Identifier: MIT
// The system calls the privilege drop uses, behind one interface so tests can stand in for them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace port {

// A process's three capability sets as bit masks (bit N = capability N).
struct CapabilitySets {
    std::uint64_t effective = 0;
    std::uint64_t permitted = 0;
    std::uint64_t inheritable = 0;
};

// Real, effective and saved ids, as getresuid / getresgid report them.
struct IdTriple {
    unsigned real = 0;
    unsigned effective = 0;
    unsigned saved = 0;
};

// Each call returns what the kernel returns, or the errno of its failure.
class PrivilegeCalls {
  public:
    virtual ~PrivilegeCalls() = default;

    virtual base::SystemResult<IdTriple> getresuid() = 0;
    virtual base::SystemResult<IdTriple> getresgid() = 0;
    virtual base::SystemResult<void> setresuid(const IdTriple& ids) = 0;
    virtual base::SystemResult<void> setresgid(const IdTriple& ids) = 0;
    // The supplementary group ids (getgroups).
    virtual base::SystemResult<std::vector<unsigned>> getgroups() = 0;
    // The id of the group called `name` in the system's group database; nothing when it has none.
    virtual std::optional<unsigned> groupId(const std::string& name) = 0;
    virtual base::SystemResult<CapabilitySets> capget() = 0;
    virtual base::SystemResult<void> capset(const CapabilitySets& sets) = 0;
    virtual base::SystemResult<int> prctl(int option, unsigned long arg2 = 0,
                                          unsigned long arg3 = 0) = 0;
    // True when the process was started with more privilege than its user has (set-user-id,
    // set-group-id or file capabilities): the kernel's AT_SECURE.
    virtual bool secureExecution() = 0;
};

// The real calls of this process.
PrivilegeCalls& linuxPrivilegeCalls();

}  // namespace port
