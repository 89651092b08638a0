// SPDX-License-Identifier: MIT
// What the process holds, read through the privilege calls.
#include "port/credentials.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace port {

Credentials readCredentials(PrivilegeCalls& calls) {
    Credentials who;
    IdTriple uids;
    if (calls.getresuid(uids) == 0) who.root = uids.effective == 0;
    CapabilitySets sets;
    if (calls.capget(sets) == 0) who.capabilities = sets.effective;
    const std::optional<unsigned> lp = calls.groupId("lp");
    if (!lp) return who;
    IdTriple gids;
    if (calls.getresgid(gids) == 0 && gids.effective == *lp) {
        who.inGroupLp = true;
        return who;
    }
    std::vector<unsigned> groups;
    if (calls.getgroups(groups) == 0) {
        who.inGroupLp = std::find(groups.begin(), groups.end(), *lp) != groups.end();
    }
    return who;
}

}  // namespace port
