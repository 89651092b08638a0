// SPDX-License-Identifier: MIT
// What the process holds, read through the privilege calls.
#include "port/credentials.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace port {

Credentials readCredentials(PrivilegeCalls& calls) {
    Credentials who;
    if (const base::SystemResult<IdTriple> uids = calls.getresuid())
        who.root = uids->effective == 0;
    if (const base::SystemResult<CapabilitySets> sets = calls.capget())
        who.capabilities = sets->effective;
    const std::optional<unsigned> lp = calls.groupId("lp");
    if (!lp) return who;
    if (const base::SystemResult<IdTriple> gids = calls.getresgid();
        gids && gids->effective == *lp) {
        who.inGroupLp = true;
        return who;
    }
    if (const base::SystemResult<std::vector<unsigned>> groups = calls.getgroups()) {
        who.inGroupLp = std::find(groups->begin(), groups->end(), *lp) != groups->end();
    }
    return who;
}

}  // namespace port
