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

// A call of the drop, its errno put in words naming the step.
template <typename T>
base::Result<T> step(const std::string& name, base::SystemResult<T> result) {
    return std::move(result).orFailWith([&name](const base::SystemError& error) {
        return base::failure(name + " failed: " + describeErrno(error.code), error.code);
    });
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
        const base::SystemResult<int> present = calls.prctl(PR_CAPBSET_READ, cap);
        if (!present && present.failure().code == EINVAL) return {};
        const std::string number = std::to_string(cap);
        QUORIN_TRY_ASSIGN(const int held, step("prctl(PR_CAPBSET_READ, " + number + ")", present));
        if (held == 0) continue;
        const base::SystemResult<int> dropped = calls.prctl(PR_CAPBSET_DROP, cap);
        // Without CAP_SETPCAP the set cannot shrink; no_new_privs still keeps an exec from using
        // it.
        if (!dropped && dropped.failure().code == EPERM) return {};
        QUORIN_TRY(step("prctl(PR_CAPBSET_DROP, " + number + ")", dropped));
    }
}

// Group ids and user ids are returned to the real id in the same way, through their own calls.
struct IdCalls {
    const char* get;
    const char* set;
    const char* kind;  // "group" or "user", as the did-not-stick message names them
    base::SystemResult<IdTriple> (PrivilegeCalls::*getIds)();
    base::SystemResult<void> (PrivilegeCalls::*setIds)(const IdTriple&);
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
    QUORIN_TRY(step(set, (calls.*id.setIds)(target)));
    QUORIN_TRY_ASSIGN(const IdTriple now, step(id.get, (calls.*id.getIds)()));
    if (!allEqual(now, ids.real)) {
        return base::failure(set + " did not stick: the " + id.kind + " ids are " + idText(now));
    }
    return {};
}

DropResult returnToRealIds(PrivilegeCalls& calls) {
    QUORIN_TRY_ASSIGN(const IdTriple gids, step(kGroupIds.get, calls.getresgid()));
    QUORIN_TRY_ASSIGN(const IdTriple uids, step(kUserIds.get, calls.getresuid()));
    QUORIN_TRY(returnToRealId(calls, kGroupIds, gids));
    return returnToRealId(calls, kUserIds, uids);
}

}  // namespace

DropResult dropPrivileges(PrivilegeCalls& calls) {
    QUORIN_TRY(emptyBoundingSet(calls));

    // EINVAL: a kernel older than 4.3, which has no ambient set to clear.
    const base::SystemResult<int> ambient = calls.prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL);
    if (!ambient && ambient.failure().code != EINVAL)
        QUORIN_TRY(step("prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL)", ambient));

    // Ids before capabilities: moving the effective uid back to 0 would refill the effective set.
    QUORIN_TRY(returnToRealIds(calls));

    QUORIN_TRY(step("capset (clearing every capability)", calls.capset(CapabilitySets{})));
    QUORIN_TRY(step("prctl(PR_SET_NO_NEW_PRIVS)", calls.prctl(PR_SET_NO_NEW_PRIVS, 1)));

    QUORIN_TRY_ASSIGN(const CapabilitySets left, step("capget", calls.capget()));
    if (left.effective != 0 || left.permitted != 0 || left.inheritable != 0) {
        return base::failure("capabilities are still set after capset: effective " +
                             base::hexNumber(left.effective) + ", permitted " +
                             base::hexNumber(left.permitted) + ", inheritable " +
                             base::hexNumber(left.inheritable));
    }
    QUORIN_TRY_ASSIGN(const int noNewPrivs,
                      step("prctl(PR_GET_NO_NEW_PRIVS)", calls.prctl(PR_GET_NO_NEW_PRIVS)));
    if (noNewPrivs != 1) return base::failure("no_new_privs is not set after PR_SET_NO_NEW_PRIVS");
    return {};
}

}  // namespace port
