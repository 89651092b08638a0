// SPDX-License-Identifier: MIT
// Dropping capabilities and set-user-id / set-group-id rights.
#include "port/privilege_drop.h"

#include <sys/prctl.h>

#include <cerrno>
#include <cstdio>

#include "base/numbers.h"
#include "port/errno_text.h"

namespace port {
namespace {

DropResult failed(const std::string& step, int negativeErrno) {
    return base::failure(step + " failed: " + describeErrno(-negativeErrno), -negativeErrno);
}

std::string idText(const IdTriple& ids) {
    return std::to_string(ids.real) + "/" + std::to_string(ids.effective) + "/" +
           std::to_string(ids.saved);
}

bool allEqual(const IdTriple& ids, unsigned expected) {
    return ids.real == expected && ids.effective == expected && ids.saved == expected;
}

DropResult emptyBoundingSet(PrivilegeCalls& calls) {
    // PR_CAPBSET_READ answers EINVAL past the highest capability this kernel knows.
    for (unsigned long cap = 0;; ++cap) {
        const int present = calls.prctl(PR_CAPBSET_READ, cap);
        if (present == -EINVAL) return {};
        if (present < 0)
            return failed("prctl(PR_CAPBSET_READ, " + std::to_string(cap) + ")", present);
        if (present == 0) continue;
        const int dropped = calls.prctl(PR_CAPBSET_DROP, cap);
        // Without CAP_SETPCAP the set cannot shrink; no_new_privs still keeps an exec from using
        // it.
        if (dropped == -EPERM) return {};
        if (dropped < 0)
            return failed("prctl(PR_CAPBSET_DROP, " + std::to_string(cap) + ")", dropped);
    }
}

// Group ids and user ids are returned to the real id in the same way, through their own calls.
struct IdCalls {
    const char* get;
    const char* set;
    const char* kind;  // "group" or "user", as the did-not-stick message names them
    int (PrivilegeCalls::*getIds)(IdTriple&);
    int (PrivilegeCalls::*setIds)(const IdTriple&);
};
constexpr IdCalls kGroupIds{"getresgid", "setresgid", "group", &PrivilegeCalls::getresgid,
                            &PrivilegeCalls::setresgid};
constexpr IdCalls kUserIds{"getresuid", "setresuid", "user", &PrivilegeCalls::getresuid,
                           &PrivilegeCalls::setresuid};

// Sets real, effective and saved id to the real one of `ids` (as read before), and reads them back.
DropResult returnToRealId(PrivilegeCalls& calls, const IdCalls& id, const IdTriple& ids) {
    if (allEqual(ids, ids.real)) return {};
    const IdTriple target{ids.real, ids.real, ids.real};
    const std::string set = std::string{id.set} + "(" + idText(target) + ")";
    if (const int r = (calls.*id.setIds)(target); r < 0) return failed(set, r);
    IdTriple now;
    if (const int r = (calls.*id.getIds)(now); r < 0) return failed(id.get, r);
    if (!allEqual(now, ids.real)) {
        return base::failure(set + " did not stick: the " + id.kind + " ids are " + idText(now));
    }
    return {};
}

DropResult returnToRealIds(PrivilegeCalls& calls) {
    IdTriple gids;
    IdTriple uids;
    if (const int r = calls.getresgid(gids); r < 0) return failed(kGroupIds.get, r);
    if (const int r = calls.getresuid(uids); r < 0) return failed(kUserIds.get, r);
    if (DropResult group = returnToRealId(calls, kGroupIds, gids); !group) return group;
    return returnToRealId(calls, kUserIds, uids);
}

}  // namespace

DropResult dropPrivileges(PrivilegeCalls& calls) {
    if (DropResult bounding = emptyBoundingSet(calls); !bounding) return bounding;

    // EINVAL: a kernel older than 4.3, which has no ambient set to clear.
    const int ambient = calls.prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL);
    if (ambient < 0 && ambient != -EINVAL) {
        return failed("prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL)", ambient);
    }

    // Ids before capabilities: moving the effective uid back to 0 would refill the effective set.
    if (DropResult ids = returnToRealIds(calls); !ids) return ids;

    if (const int r = calls.capset(CapabilitySets{}); r < 0) {
        return failed("capset (clearing every capability)", r);
    }
    if (const int r = calls.prctl(PR_SET_NO_NEW_PRIVS, 1); r < 0) {
        return failed("prctl(PR_SET_NO_NEW_PRIVS)", r);
    }

    CapabilitySets left;
    if (const int r = calls.capget(left); r < 0) return failed("capget", r);
    if (left.effective != 0 || left.permitted != 0 || left.inheritable != 0) {
        return base::failure("capabilities are still set after capset: effective " +
                             base::hexNumber(left.effective) + ", permitted " +
                             base::hexNumber(left.permitted) + ", inheritable " +
                             base::hexNumber(left.inheritable));
    }
    const int noNewPrivs = calls.prctl(PR_GET_NO_NEW_PRIVS);
    if (noNewPrivs < 0) return failed("prctl(PR_GET_NO_NEW_PRIVS)", noNewPrivs);
    if (noNewPrivs != 1) return base::failure("no_new_privs is not set after PR_SET_NO_NEW_PRIVS");
    return {};
}

std::string dropFailureMessage(const base::Failure& failure, const std::string& program) {
    return program + ": cannot drop its privileges: " + failure.words + ".\n" + program +
           " never runs with more rights than reading the port needs, so it stops here.";
}

}  // namespace port
