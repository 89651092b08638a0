// SPDX-License-Identifier: MIT
// The LPT ports among Windows' Ports devices, which one a request reads, and the driver policy.
#include <algorithm>
#include <cctype>
#include <string>

#include "base/numbers.h"
#include "port/windows_system_ports.h"

namespace port {
namespace {

// N of "LPTN" (any letter case, N from 1); nothing for COM ports and other names.
std::optional<unsigned> lptNumber(const std::string& portName) {
    if (portName.size() < 4) return std::nullopt;
    std::string prefix = portName.substr(0, 3);
    std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (prefix != "LPT") return std::nullopt;
    const std::optional<std::uint64_t> number = base::parseDigits(portName.substr(3), 10, 255);
    if (!number || *number == 0) return std::nullopt;
    return static_cast<unsigned>(*number);
}

const ListedLpt* findListed(const ListedLpts& listed, unsigned number) {
    for (const ListedLpt& port : listed.ports) {
        if (port.number == number) return &port;
    }
    return nullptr;
}

}  // namespace

ListedLpts listedLpts(const PortsClassListing& listing) {
    ListedLpts listed;
    if (!listing) {
        listed.listError = listing.failure().words;
        return listed;
    }
    for (const PortsClassDevice& device : *listing) {
        const std::optional<unsigned> number = lptNumber(device.portName);
        if (!number) continue;
        listed.ports.push_back({*number, device.description, device.io});
    }
    std::stable_sort(listed.ports.begin(), listed.ports.end(),
                     [](const ListedLpt& a, const ListedLpt& b) { return a.number < b.number; });
    return listed;
}

ListedLpts readListedLpts(WindowsSystemCalls& calls) {
    return listedLpts(calls.portsClassDevices());
}

std::optional<PortTarget> choosePortTarget(const PortRequest& request, const ListedLpts& listed) {
    if (request.kind == PortRequest::Kind::Base) {
        for (const ListedLpt& port : listed.ports) {
            if (port.base() == request.base)
                return PortTarget{port.name(), port.name(), request.base, false};
        }
        return PortTarget{"base " + base::hexNumber(request.base), base::hexUpper(request.base),
                          request.base, false};
    }
    if (const ListedLpt* lpt1 = findListed(listed, 1)) {
        if (lpt1->base()) return PortTarget{"LPT1", "LPT1", *lpt1->base(), false};
        return PortTarget{"LPT1", "LPT1", base::kLpt1Base, true};
    }
    // No list, or a list without any port (a port Windows does not enumerate, an emulator):
    // LPT1's usual place is all there is to try.
    if (listed.ports.empty()) return PortTarget{"LPT1", "LPT1", base::kLpt1Base, true};
    return std::nullopt;
}

DriverBlockers readDriverBlockers(WindowsSystemCalls& calls) {
    // Memory integrity's state as the Windows Security app sets it, and the vulnerable driver
    // block list's switch; both keys may be read by any user.
    const std::optional<unsigned long> memoryIntegrity = calls.machineDword(
        L"SYSTEM\\CurrentControlSet\\Control\\DeviceGuard\\Scenarios\\"
        L"HypervisorEnforcedCodeIntegrity",
        L"Enabled");
    const std::optional<unsigned long> blocklist = calls.machineDword(
        L"SYSTEM\\CurrentControlSet\\Control\\CI\\Config", L"VulnerableDriverBlocklistEnable");
    return {memoryIntegrity == 1UL, blocklist == 1UL};
}

}  // namespace port
