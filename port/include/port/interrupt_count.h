// SPDX-License-Identifier: MIT
// Pin 10's (nAck's) interrupt count, as ppdev keeps it for the program that holds a port's claim:
// whether the port has an interrupt line to count on, and taking the count.
#pragma once

#include <string>

#include "port/status_register.h"
#include "port/syscalls.h"

namespace port {

// Whether parport `number` counts Pin 10's pulses: the line in its irq file, or why it does not
// ("parport0 has no interrupt line"). The claim itself enables the port's interrupt (ppdev's
// PPCLAIM sets the control register's bit 0x10), so nothing is written for it.
PulseCounting interruptLineOf(Syscalls& calls, unsigned number);

// PPCLRIRQ on the claimed node `fd`: the interrupts since the last take (the first: since the
// claim), cleared; or the failure naming `path`, the call and the error.
PulseCount takeInterruptCount(Syscalls& calls, int fd, const std::string& path);

}  // namespace port
