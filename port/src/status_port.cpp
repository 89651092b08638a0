// SPDX-License-Identifier: MIT
// Start-up: access to the status register, then the privilege drop.
#include "port/status_port.h"

#include "port/access_methods.h"
#include "port/credentials.h"
#include "port/port_reader_process.h"
#include "port/privilege_drop.h"
#include "port/secure_environment.h"
#include "port/tracer_lockout.h"

namespace port {

StatusPortAccess openStatusPort() { return openStatusPort(linuxSyscalls(), linuxPrivilegeCalls()); }

StatusPortAccess openStatusPort(Syscalls& calls, PrivilegeCalls& privileges,
                                FailureSink readFailures) {
    // Started with more privilege than its user: no process of the user's may trace this one,
    // nothing the user chose may steer the toolkit, and the port stays in a process of its own.
    const bool separate = privileges.secureExecution();
    if (std::string locked = lockOutTracers(privileges, "quorin"); !locked.empty()) {
        const DropResult drop = dropPrivileges(privileges);
        if (!drop.ok) locked += dropFailureMessage(drop) + "\n";
        return {nullptr, locked};
    }
    if (separate) cleanEnvironmentForToolkit();

    // Read before the search, which advises only what the process does not hold already.
    AccessSearch search = findStatusRegister(calls, readCredentials(privileges));
    // Only the refusal message names the executable (in its setcap advice).
    const std::string executable = search.reg ? std::string{} : calls.executablePath();
    std::string readerFailure;
    if (search.reg && separate) {
        Opening reader = startPortReader(std::move(search.reg), privileges);
        search.reg = std::move(reader.reg);
        readerFailure = std::move(reader.failure);
    }
    const DropResult drop = dropPrivileges(privileges);

    std::string message;
    if (!readerFailure.empty()) {
        message = "quorin: cannot read the parallel port: " + readerFailure + "\n";
    } else if (!search.reg) {
        message = accessRefusedMessage(search, executable);
    }
    if (!drop.ok) message += dropFailureMessage(drop) + "\n";
    if (!message.empty()) return {nullptr, message};

    auto reader = std::make_unique<ReportingReader>(std::move(search.reg), std::move(readFailures));
    installReader(reader.get());
    return {std::move(reader), {}};
}

}  // namespace port
