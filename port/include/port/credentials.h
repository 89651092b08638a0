// SPDX-License-Identifier: MIT
// What the process holds at start-up that the ways to the port ask for, so that a refusal advises
// only what the process does not have already.
#pragma once

#include <cstdint>

#include "port/privilege_calls.h"

namespace port {

// Capability numbers, as <linux/capability.h> has them.
inline constexpr unsigned kCapDacOverride = 1;
inline constexpr unsigned kCapDacReadSearch = 2;
inline constexpr unsigned kCapSysRawio = 17;

struct Credentials {
    bool root = false;               // effective user id 0
    std::uint64_t capabilities = 0;  // the effective set
    bool inGroupLp = false;          // group lp is the effective or a supplementary group

    bool has(unsigned capability) const { return (capabilities >> capability) & 1U; }
    // The node permissions of /dev/parportN (root:lp, mode 0660) already let this process in.
    bool passesGroupLp() const { return inGroupLp || has(kCapDacOverride); }
    // The permissions of /dev/port's node (root:kmem, mode 0640) already let this process read.
    bool readsDevPortNode() const { return root || has(kCapDacReadSearch) || has(kCapDacOverride); }
};

// The hint for an EPERM that CAP_SYS_RAWIO should have prevented, to a process that holds it.
inline constexpr const char* kRawioHeldYetRefused =
    "the process holds CAP_SYS_RAWIO, so something else refuses it (a security module such as "
    "AppArmor or SELinux, or kernel lockdown)";

// Read through `calls` before any privilege is dropped; what cannot be read counts as not held,
// so that its advice is given.
Credentials readCredentials(PrivilegeCalls& calls);

}  // namespace port
