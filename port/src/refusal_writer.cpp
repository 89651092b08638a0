// SPDX-License-Identifier: MIT
// Every refusal of an opening in words: the ways' lines, the list of the ways tried, and what to
// do, for each program and platform.
#include "port/refusal_writer.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "base/numbers.h"
#include "base/parallel_port.h"
#include "port/errno_text.h"

namespace port {
namespace {

std::string describeException(std::uint32_t code) {
    if (code == kProbeTimedOut) return "did not return within 5 s";
    std::string text = "exception " + base::hexCode(code);
    if (code == 0xC0000096U) text += " (privileged instruction)";
    if (code == 0xC0000005U) text += " (access violation)";
    if (code == 0x80000100U) text += " (not implemented: Wine's msvcrt has no working _inp)";
    return text;
}

std::string triedLines(const std::vector<WayRefusal>& tried) {
    std::string text = "Tried, in this order:\n";
    for (const WayRefusal& refusal : tried) text += "  " + refusalLine(refusal) + "\n";
    return text;
}

// --- Linux: LPT1 --------------------------------------------------------------------------------

// "quorin waited 2 s for it, then gave up.": a claim that waited for the port; nothing for one
// refused at once.
std::string waitedLine(const BusyPort& busy, const std::string& program) {
    if (busy.waited.count() <= 0) return {};
    return program + " waited " + describeWait(busy.waited) + " for it, then gave up.\n";
}

// LPT1 held by another program: who holds it and how to get it back come first.
std::string busyMessage(const WaysRefused& found, const std::string& program) {
    const BusyPort& busy = *found.busy;
    std::string text = program + ": the parallel port LPT1 (" + busy.node +
                       ", base 0x378) is in use by another program";
    text += busy.holder.empty() ? " (the kernel does not say which)"
                                : ": the kernel names its holder " + describeHolder(busy.holder);
    text += ".\n" + waitedLine(busy, program);
    text += "To let " + program +
            " read it, close the program that holds the port, or stop the print service if a "
            "print job holds it (sudo systemctl stop cups), then start " +
            program + " again.\n";
    return text + triedLines(found.tried);
}

bool hasNoLpt1(const WaysRefused& found) {
    if (found.ports.empty()) return false;
    for (const SystemPort& port : found.ports) {
        if (port.isLpt1()) return false;
    }
    return true;
}

// The ports the system has instead, when none is at 0x378: no access makes one appear there.
std::string otherPorts(const WaysRefused& found, const std::string& program) {
    std::string text = "This system has no parallel port at base 0x378, where " + program +
                       " looks for LPT1. The parallel ports it has:\n";
    for (const SystemPort& port : found.ports) {
        text += "  " + port.name() + " (" + port.node() + ") " + port.placeText() +
                ": read it with " + program + " --device " + port.node();
        if (const std::optional<std::uint16_t> base = port.ioBase())
            text += " or " + program + " --base " + base::hexNumber(*base);
        text += "\n";
    }
    text +=
        "Granting access does not help while no port is at 0x378. An on-board port can often be "
        "set to 0x378 in the firmware set-up.\n";
    return text;
}

// How to grant access, one item for each way that would help and that the process lacks.
std::string grantAdvice(const WaysRefused& found, const std::string& executable,
                        const std::string& program) {
    const Credentials& who = found.held;
    const bool locked = blocksRawPortAccess(found.lockdown);
    // A capability or root's user id can open the passive ways only where one exists, unlocked.
    const bool rawPossible = !locked && (!found.iopermMissing || !found.devPortMissing);
    const std::string binary = executable.empty() ? "/path/to/" + program : executable;

    std::vector<std::string> items;
    if (!who.passesGroupLp()) {
        items.push_back(
            "join group lp, which may use the port through ppdev (modules parport_pc, ppdev):\n"
            "      sudo adduser \"$USER\" lp   then log out and in again\n"
            "    ppdev's claim makes the kernel set the port's control lines (Strobe, AutoFd, "
            "nInit, SelectIn at 0x37A) to their idle state, once at start-up; the /dev/port and "
            "ioperm ways only read.\n");
    }
    if (rawPossible && !found.iopermMissing && !who.has(kCapSysRawio)) {
        // ioperm needs nothing but the capability; /dev/port also needs read permission on its
        // node.
        items.push_back("give " + program +
                        " the capability CAP_SYS_RAWIO, which is all ioperm needs:\n"
                        "      sudo setcap cap_sys_rawio+ep " +
                        binary + "\n");
    } else if (rawPossible && found.iopermMissing &&
               !(who.has(kCapSysRawio) && who.readsDevPortNode())) {
        // Without ioperm only /dev/port is left, and its node (root:kmem 0640) refuses other
        // users.
        items.push_back("give " + program +
                        " CAP_SYS_RAWIO for /dev/port, and read access to the node:\n"
                        "      sudo setcap cap_sys_rawio,cap_dac_read_search+ep " +
                        binary + "\n");
    }
    // Root opens the passive ways where they can open, and the ppdev node whatever its group.
    if (!who.root && (rawPossible || !who.passesGroupLp()))
        items.push_back("run " + program + " as root.\n");

    std::string text;
    if (items.empty()) {
        text = program +
               " already holds what each way needs here; the lines above say what else refused "
               "it.\n";
    } else {
        text = "To allow it, do one of these:\n";
        for (const std::string& item : items) text += "  - " + item;
    }
    if (locked) {
        text += "The kernel is locked down (" + lockdownName(found.lockdown) +
                "): lockdown refuses /dev/port and ioperm even to root, so only ppdev can work.\n";
    } else if (!rawPossible) {
        text += "This kernel has neither /dev/port nor ioperm, so only ppdev can work.\n";
    } else if (found.lockdown == Lockdown::None) {
        // Said outright: the general note would read as if lockdown were what refused them.
        text += "Kernel lockdown is off (" + std::string{kLockdownPath} +
                " says none), so it is not what refused the ways above.\n";
    } else {
        // Unknown (the file cannot be read, or names no mode we know): it may be on.
        text +=
            "Kernel lockdown (integrity or confidentiality, in /sys/kernel/security/lockdown) "
            "refuses /dev/port and ioperm even to root; ppdev still works under it.\n";
    }
    return text;
}

// --- Linux: a base ------------------------------------------------------------------------------

// What can make a base readable, after its ways were refused: only what this kernel offers and
// the process lacks.
std::string baseAdvice(const WaysRefused& found, std::uint16_t baseAddress,
                       const std::string& program) {
    const std::string ppdev = "A port the kernel lists (" + program +
                              " --list) can be read through ppdev instead, by a member of group "
                              "lp: " +
                              program + " --device /dev/parportN.\n";
    if (blocksRawPortAccess(found.lockdown)) {
        return "The kernel is locked down (" + lockdownName(found.lockdown) +
               "): it refuses /dev/port and ioperm even to root, so only ppdev can work. " + ppdev;
    }
    if (found.devPortMissing && found.iopermMissing) {
        return "This kernel has neither /dev/port nor ioperm, so no base can be read here: only "
               "ppdev can work. " +
               ppdev;
    }
    if (found.held.has(kCapSysRawio)) {
        return program +
               " already holds CAP_SYS_RAWIO, which both ways need; the lines above say what else "
               "refused them. " +
               ppdev;
    }
    if (found.held.root) {
        return program +
               " runs as root but without the capability CAP_SYS_RAWIO, which both ways need (a "
               "container or a service's settings may withhold it). " +
               ppdev;
    }
    return "Both ways need the capability CAP_SYS_RAWIO: run " + program + " as root (sudo " +
           program + " --base " + base::hexNumber(baseAddress) + "). " + ppdev;
}

// --- Windows ------------------------------------------------------------------------------------

std::string rangesText(const std::vector<IoRange>& ranges) {
    if (ranges.empty()) return "no I/O range";
    std::string text;
    for (const IoRange& range : ranges) {
        if (!text.empty()) text += ", ";
        text += base::hexNumber(range.first) + "-" + base::hexNumber(range.last);
    }
    return "I/O " + text;
}

// "quorin.exe /base 0xe010": the command that reads a listed port.
std::string commandReading(const ListedLpt& port, const std::string& program) {
    if (!port.base()) return {};
    return program + ".exe /base " + base::hexNumber(*port.base());
}

std::string describeTarget(const PortTarget& target) {
    const std::string port = "I/O port " + base::hexNumber(base::statusRegisterOf(target.base));
    if (target.name.rfind("LPT", 0) == 0) {
        return port + " of " + target.name + ", base " + base::hexNumber(target.base);
    }
    return port + ", base " + base::hexNumber(target.base);
}

// What the user can do about the driver, for the reason InpOut32 was refused.
std::string driverAdvice(InpOutRefusal refusal, const DriverBlockers& blockers,
                         const std::string& program, const std::string& dll) {
    const std::string runAsAdministrator =
        "start " + program + " once as administrator (right-click " + program +
        ".exe, Run as administrator), which lets the DLL install its driver; later starts need "
        "no administrator.\n";
    switch (refusal) {
        case InpOutRefusal::NoDll:
            return "Windows lets a program read a port only through a port driver, and " + dll +
                   " is not there. To install InpOut32:\n  - put InpOut32's " + dll + " beside " +
                   program + ".exe (or in the system folder);\n  - " + runAsAdministrator;
        case InpOutRefusal::NotLoaded:
            return "Windows would not load " + dll +
                   ": replace it with the one from InpOut32's "
                   "package for this program's word size (" +
                   dll + "), then " + runAsAdministrator;
        case InpOutRefusal::NotInpOut:
            return "The " + dll +
                   " found is another program's DLL of that name, not InpOut32's: "
                   "replace it with the one from InpOut32's package, then " +
                   runAsAdministrator;
        case InpOutRefusal::Faulted:
            return "The " + dll +
                   " found faulted instead of reading through a driver (an InpOut32 for Windows "
                   "95 and 98 executes the port instruction itself, which this Windows refuses): "
                   "replace it with the one from InpOut32's current package, then " +
                   runAsAdministrator;
        case InpOutRefusal::DriverClosed: {
            std::string text;
            if (blockers.memoryIntegrity) {
                text +=
                    "Memory integrity (Windows Security > Device security > Core isolation) is "
                    "on, and it refuses InpOut32's driver: starting as administrator cannot "
                    "load it.\n";
            }
            if (blockers.vulnerableDriverBlocklist) {
                text +=
                    "The Microsoft Vulnerable Driver Blocklist is on, and it names InpOut32's "
                    "driver: Windows refuses to load it, also for an administrator.\n";
            }
            if (text.empty()) {
                return "InpOut32's DLL is there, but its driver is not running. The DLL installs "
                       "it the first time a program that uses it runs as administrator: " +
                       runAsAdministrator;
            }
            text += "Your choices:\n";
            if (blockers.memoryIntegrity) {
                text +=
                    "  - turn memory integrity off (Core isolation details > Memory "
                    "integrity: Off) and restart Windows;\n";
            }
            if (blockers.vulnerableDriverBlocklist) {
                text +=
                    "  - turn the block list off (Core isolation details > Microsoft "
                    "Vulnerable Driver Blocklist: Off) and restart Windows;\n";
            }
            text +=
                "    either lowers Windows' protection against malicious drivers for every "
                "program, not only for " +
                program + ";\n  - or read the port from another system: on Linux, " + program +
                " reads it through the kernel's own driver (ppdev).\n";
            return text;
        }
        case InpOutRefusal::None:
            break;
    }
    return {};
}

}  // namespace

std::string listedLptsText(const ListedLpts& listed, const std::string& program) {
    if (!listed.listError.empty()) {
        return "Windows' list of ports could not be read (" + listed.listError +
               "), so LPT1 was looked for at 0x378, where it usually is.\n";
    }
    if (listed.ports.empty()) {
        return "Windows lists no parallel (LPT) port, so LPT1 was looked for at 0x378, where it "
               "usually is.\n";
    }
    std::string text = "Windows lists these parallel ports:\n";
    for (const ListedLpt& port : listed.ports) {
        text += "  " + port.name();
        if (!port.description.empty()) text += " (" + port.description + ")";
        text += ", " + rangesText(port.io);
        const std::string command = commandReading(port, program);
        text += command.empty() ? ": its base is not known" : ": " + command;
        text += "\n";
    }
    return text;
}

std::string describeCode(const RefusalCode& code) {
    switch (code.kind) {
        case RefusalCode::Kind::Errno:
            return describeErrno(static_cast<int>(code.value));
        case RefusalCode::Kind::WindowsError:
            return "error " + std::to_string(code.value);
        case RefusalCode::Kind::WindowsException:
            return describeException(code.value);
        case RefusalCode::Kind::None:
            break;
    }
    return {};
}

std::string describeWait(std::chrono::milliseconds waited) {
    const long long ms = waited.count();
    if (ms < 1000) return std::to_string(ms) + " ms";
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000.0);
    return text;
}

std::string refusalLine(const WayRefusal& refusal) {
    std::string line = refusal.way + ":";
    if (!refusal.call.empty()) line += " " + refusal.call + " failed";
    if (refusal.code) line += (refusal.call.empty() ? " " : ": ") + describeCode(refusal.code);
    if (!refusal.hint.empty()) {
        line += (refusal.call.empty() && !refusal.code ? " " : "; ") + refusal.hint;
    }
    return line;
}

std::string lpt1Refusal(const WaysRefused& found, const std::string& executable, bool hasPortList,
                        const std::string& program) {
    const std::string otherPortAdvice =
        hasPortList ? program +
                          " --list shows the system's parallel ports; --device /dev/parportN or "
                          "--base 0xNNNN reads another one.\n"
                    : std::string{};
    if (found.busy) return busyMessage(found, program) + otherPortAdvice;
    std::string text =
        program +
        ": cannot read the parallel port's status register (I/O port 0x379 of LPT1, base "
        "0x378).\n" +
        triedLines(found.tried);
    text += hasNoLpt1(found) ? otherPorts(found, program) : grantAdvice(found, executable, program);
    return text + otherPortAdvice;
}

std::string baseRefusal(const WaysRefused& found, std::uint16_t base, const std::string& program) {
    return program + ": cannot read the status register at " +
           base::hexNumber(base::statusRegisterOf(base)) + " (base " + base::hexNumber(base) +
           ").\n" + triedLines(found.tried) + baseAdvice(found, base, program);
}

std::string deviceRefusal(const std::string& device, const WayRefusal& refused,
                          const std::optional<BusyPort>& busy, const std::string& program) {
    std::string text = program + ": cannot read " + device + ": " + refusalLine(refused) + "\n";
    if (busy) {
        text += waitedLine(*busy, program);
        text += "Close the program that holds the port" +
                (busy->holder.empty() ? std::string{} : " (" + describeHolder(busy->holder) + ")") +
                ", then start " + program + " again.\n";
    }
    return text;
}

std::string notAPortDevice(const WayRefusal& refused, const std::string& program) {
    return program + ": " + refusalLine(refused) + "\n";
}

std::string privilegedRefusal(const std::string& asked, const std::string& program) {
    return program + ": " + asked +
           " not while running with elevated privilege (set-user-id, set-group-id or file "
           "capabilities): so started, " +
           program +
           " reads LPT1 (0x379) only, through a port reader process of its own. Start a copy "
           "without that privilege, as a user who may open the port (a user in group lp reads "
           "ppdev: --device /dev/parport0).\n";
}

std::string readerRefusal(const WayRefusal& refused, const std::string& program) {
    return program + ": cannot read the parallel port: " + refusalLine(refused) + "\n";
}

std::string tracerLockoutRefusal(int error, const std::string& program) {
    return program +
           ": cannot keep other programs from tracing it: prctl(PR_SET_DUMPABLE, 0) failed: " +
           describeErrno(error) + ".\nStarted with more privilege than its user, " + program +
           " stops here rather than open the port where another program could take it.\n";
}

std::string dropRefusal(const base::Failure& failure, const std::string& program) {
    return program + ": cannot drop its privileges: " + failure.words + ".\n" + program +
           " never runs with more rights than reading the port needs, so it stops here.\n";
}

std::string windowsRefusal(const WindowsWaysRefused& found, const PortTarget& target,
                           const ListedLpts& listed, const DriverBlockers& blockers,
                           const std::string& program) {
    std::string text = program + ": cannot read the parallel port's status register (" +
                       describeTarget(target) + ").\n" + triedLines(found.tried);
    text += driverAdvice(found.inpOut, blockers, program, found.dll);
    text += program + " only reads the port and never loads a port DLL from the current folder.\n";
    if (target.assumed && !listed.ports.empty()) {
        text += "Windows gives LPT1 no I/O range, so its usual base 0x378 was tried.\n";
    }
    return text + listedLptsText(listed, program);
}

std::string noLpt1Refusal(const ListedLpts& listed, const std::string& program) {
    return program + ": Windows lists no LPT1, so " + program +
           " does not know where to read it.\n" + listedLptsText(listed, program);
}

std::string deviceOnWindowsRefusal(const std::string& program) {
    return program +
           ": a device node (/dev/parportN) is a Linux port; on Windows name the port's base: " +
           program + ".exe /base 0xNNNN\n";
}

}  // namespace port
