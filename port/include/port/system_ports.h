// SPDX-License-Identifier: MIT
// The parallel ports the kernel lists in /proc/sys/dev/parport: read in this one place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "port/syscalls.h"

namespace port {

inline constexpr const char* kParportProcDir = "/proc/sys/dev/parport";

// One parportN entry, as far as its files could be read.
struct SystemPort {
    unsigned number = 0;  // N of parportN and /dev/parportN
    // base-addr's first number, or the errno that kept it from being read (0: it holds none).
    base::SystemResult<unsigned long> base = base::systemError(0);
    std::string modes;   // "PCSPP,TRISTATE,EPP", empty when unreadable
    std::string holder;  // devices/active; empty when free or unreadable
    // The interrupt line in irq (nothing: none, -1), or the errno that kept irq from being read.
    base::SystemResult<std::optional<unsigned>> irq = std::optional<unsigned>{};

    std::string name() const { return "parport" + std::to_string(number); }
    std::string node() const { return "/dev/" + name(); }
    // Its base address is 0x378.
    bool isLpt1() const;
    // The kernel lists it at base 0: a USB-to-parallel adapter (uss720), which has no I/O
    // ports; only ppdev (--device) reaches its status register, over USB.
    bool isUsbAdapter() const;
    // Its base where --base can read it: in I/O port space, as base::parseBaseAddress takes one.
    // Nothing for a USB adapter or a base that is not known.
    std::optional<std::uint16_t> ioBase() const;
    // Where the port is, after its name: "at 0x378", "(a USB adapter without I/O ports)", or
    // why the base is not known: "at unknown base (Permission denied (EACCES))".
    std::string placeText() const;
    // Why the port has no interrupt line to count pulses on: "parport0 has no interrupt line",
    // "parport0's interrupt line is unknown (Permission denied (EACCES))".
    std::string noIrqText() const;
};

// Every parportN entry, in number order; other entries of the directory (such as "default") are
// not ports. The failure is the errno that kept the directory from being listed.
base::SystemResult<std::vector<SystemPort>> readSystemPorts(Syscalls& calls);
// The entry of parport `number` alone; nothing when the kernel does not list it.
std::optional<SystemPort> readSystemPort(Syscalls& calls, unsigned number);

// N of a name parportN ("parport12" -> 12), or of a path whose last component is one
// (/dev/parport1 -> 1); nothing for any other name.
std::optional<unsigned> parportNumber(const std::string& nameOrPath);

// The first number of a parportN/base-addr file, which the kernel writes in decimal ("888\t1912\n"
// -> 0x378); nothing if there is none. (A base given by a user is read by base::parseBaseAddress.)
std::optional<unsigned long> parseBaseAddrFile(const std::string& text);

// The interrupt line of a parportN/irq file ("7\n" -> 7); nothing for none ("-1", "none") or
// anything that is not a number.
std::optional<unsigned> parseIrq(const std::string& text);

// What the kernel's name for the holder of a port means to a person: "lp" is the printer driver,
// "ppdevN" a program using ppdev; another name is shown as it is.
std::string describeHolder(const std::string& holder);

}  // namespace port
