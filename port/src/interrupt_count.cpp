// SPDX-License-Identifier: MIT
// Reading ppdev's interrupt count, and whether a port has a line for it.
#include "port/interrupt_count.h"

#include <sys/ioctl.h>

#include <linux/ppdev.h>  // uses _IO / _IOR from <sys/ioctl.h>

#include "port/system_ports.h"

namespace port {

PulseCounting interruptLineOf(Syscalls& calls, unsigned number) {
    const std::optional<SystemPort> listed = readSystemPort(calls, number);
    if (!listed)
        return {std::nullopt, "parport" + std::to_string(number) + " is not listed in " +
                                  std::string{kParportProcDir} + ": its interrupt line is unknown"};
    if (!listed->irq || !*listed->irq) return {std::nullopt, listed->noIrqText()};
    return {*listed->irq, {}};
}

PulseCount takeInterruptCount(Syscalls& calls, int fd, const std::string& path) {
    int count = 0;
    if (const base::SystemResult<int> taken = calls.ioctl(fd, PPCLRIRQ, &count); !taken) {
        const int error = taken.failure().code;
        return base::failure(refusalLine({path, "PPCLRIRQ", errnoCode(error), {}}), error);
    }
    return static_cast<unsigned long>(count < 0 ? 0 : count);
}

}  // namespace port
