// SPDX-License-Identifier: MIT
// The parallel ports Windows lists (its Ports device class), the I/O ranges it gave each, the
// registry switches that refuse a port driver, and which port a request reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "port/port_opening.h"

namespace port {

struct IoRange {
    std::uint16_t first = 0;
    std::uint16_t last = 0;
};

// One device of the Ports class (COM and LPT ports alike), as SetupAPI gives it.
struct PortsClassDevice {
    std::string portName;     // its device key's PortName: "LPT1", "COM1"; empty when none
    std::string description;  // its friendly name: "ECP Printer Port (LPT1)"; may be empty
    std::vector<IoRange> io;  // the I/O ranges of its allocated configuration, in Windows' order
};

// The Ports class's present devices, or why the class could not be listed.
using PortsClassListing = base::Result<std::vector<PortsClassDevice>>;

// The calls that ask Windows about its ports and its driver policy, behind one interface so that
// tests can stand in.
class WindowsSystemCalls {
  public:
    virtual ~WindowsSystemCalls() = default;
    virtual PortsClassListing portsClassDevices() = 0;
    // A REG_DWORD under HKEY_LOCAL_MACHINE; nothing when the key or value is absent or of
    // another type.
    virtual std::optional<unsigned long> machineDword(const wchar_t* subkey,
                                                      const wchar_t* value) = 0;
};

// The real calls of this process.
WindowsSystemCalls& windowsSystemCalls();

// One LPT port Windows lists.
struct ListedLpt {
    unsigned number = 0;  // N of LPTN
    std::string description;
    std::vector<IoRange> io;

    std::string name() const { return "LPT" + std::to_string(number); }
    // Where its registers start: the first I/O range Windows gave it; nothing when it gave none.
    std::optional<std::uint16_t> base() const {
        if (io.empty()) return std::nullopt;
        return io.front().first;
    }
};

struct ListedLpts {
    std::vector<ListedLpt> ports;  // LPT ports only, in number order
    std::string listError;         // why Windows' list could not be read; empty when it was
};

// The LPT ports among the Ports class's devices.
ListedLpts listedLpts(const PortsClassListing& listing);
ListedLpts readListedLpts(WindowsSystemCalls& calls);

// What a request reads: the port's name, its base, and whether the base is Windows' own.
struct PortTarget {
    std::string name;  // "LPT1", "LPT2" (a base Windows lists), "base 0xe010"
    // What the window's labels call it: the name, or for a base Windows does not list, the base
    // alone ("0xE010"), as on Linux: the label's room.
    std::string label;
    std::uint16_t base = 0;
    // LPT1 is read at 0x378 because Windows listed no port (or gave LPT1 no I/O range).
    bool assumed = false;
};

// LPT1 at the base Windows gave it (0x378 when Windows lists no port at all); a base the user
// named (Base), by the name of the listed port there. Nothing when Windows lists ports but no
// LPT1.
std::optional<PortTarget> choosePortTarget(const PortRequest& request, const ListedLpts& listed);

// The registry switches that make Windows refuse InpOut32's driver, readable without privilege.
struct DriverBlockers {
    bool memoryIntegrity = false;            // HVCI
    bool vulnerableDriverBlocklist = false;  // the Microsoft vulnerable driver block list
};
DriverBlockers readDriverBlockers(WindowsSystemCalls& calls);

}  // namespace port
