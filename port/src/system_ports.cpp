// SPDX-License-Identifier: MIT
// Reading the kernel's parallel port directory.
#include "port/system_ports.h"

#include <algorithm>
#include <cctype>

#include "base/base_address.h"
#include "base/numbers.h"
#include "base/parallel_port.h"
#include "port/errno_text.h"

namespace port {
namespace {

// The first line of a proc file without its blanks at either end.
std::string trimmed(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!line.empty() && blank(line.back())) line.pop_back();
    std::size_t start = 0;
    while (start < line.size() && blank(line[start])) ++start;
    return line.substr(start);
}

// True when `text` is `prefix` followed by characters that `more` accepts only.
template <typename Accepts>
bool namedAs(const std::string& text, const std::string& prefix, Accepts more) {
    if (text.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(text.begin() + static_cast<long>(prefix.size()), text.end(),
                       [&more](char c) { return more(static_cast<unsigned char>(c)) != 0; });
}

SystemPort readEntry(Syscalls& calls, unsigned number) {
    SystemPort port;
    port.number = number;
    const std::string dir = std::string{kParportProcDir} + "/" + port.name();
    const base::SystemResult<std::string> base = calls.readFile(dir + "/base-addr");
    if (!base) {
        port.base = base.failure();
    } else if (const std::optional<unsigned long> found = parseBaseAddrFile(*base)) {
        port.base = *found;
    }
    if (const base::SystemResult<std::string> modes = calls.readFile(dir + "/modes"))
        port.modes = trimmed(*modes);
    if (const base::SystemResult<std::string> active = calls.readFile(dir + "/devices/active")) {
        const std::string holder = trimmed(*active);
        port.holder = holder == "none" ? std::string{} : holder;
    }
    const base::SystemResult<std::string> irq = calls.readFile(dir + "/irq");
    if (irq) {
        port.irq = parseIrq(*irq);
    } else {
        port.irq = irq.failure();
    }
    return port;
}

}  // namespace

bool SystemPort::isLpt1() const { return base && *base == base::kLpt1Base; }

bool SystemPort::isUsbAdapter() const { return base && *base == 0; }

std::optional<std::uint16_t> SystemPort::ioBase() const {
    if (!base || !base::isPortBase(*base)) return std::nullopt;
    return static_cast<std::uint16_t>(*base);
}

std::string SystemPort::placeText() const {
    if (isUsbAdapter()) return "(a USB adapter without I/O ports)";
    if (base) return "at " + base::hexNumber(*base);
    const int error = base.failure().code;
    return error != 0 ? "at unknown base (" + describeErrno(error) + ")" : "at unknown base";
}

std::string SystemPort::noIrqText() const {
    if (!irq) {
        return name() + "'s interrupt line is unknown (" + describeErrno(irq.failure().code) + ")";
    }
    return name() + " has no interrupt line";
}

base::SystemResult<std::vector<SystemPort>> readSystemPorts(Syscalls& calls) {
    QUORIN_TRY_ASSIGN(const std::vector<std::string> names, calls.listDirectory(kParportProcDir));
    std::vector<unsigned> numbers;
    for (const std::string& name : names) {
        if (name.find('/') != std::string::npos) continue;
        if (const std::optional<unsigned> number = parportNumber(name)) numbers.push_back(*number);
    }
    std::sort(numbers.begin(), numbers.end());
    std::vector<SystemPort> ports;
    for (const unsigned number : numbers) ports.push_back(readEntry(calls, number));
    return ports;
}

std::optional<SystemPort> readSystemPort(Syscalls& calls, unsigned number) {
    SystemPort port = readEntry(calls, number);
    // base-addr is there for every port the kernel lists.
    if (!port.base && port.base.failure().code == ENOENT) return std::nullopt;
    return port;
}

std::optional<unsigned> parportNumber(const std::string& nameOrPath) {
    const std::size_t slash = nameOrPath.find_last_of('/');
    const std::string name = slash == std::string::npos ? nameOrPath : nameOrPath.substr(slash + 1);
    const std::string prefix = "parport";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return {};
    const std::optional<std::uint64_t> number =
        base::parseDigits(std::string_view{name}.substr(prefix.size()), 10, 99999);
    if (!number) return {};
    return static_cast<unsigned>(*number);
}

std::optional<unsigned long> parseBaseAddrFile(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::size_t end = i;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    const std::optional<std::uint64_t> value =
        base::parseDigits(std::string_view{text}.substr(i, end - i), 10, 0xffffffffUL);
    if (!value) return {};
    return static_cast<unsigned long>(*value);
}

std::optional<unsigned> parseIrq(const std::string& text) {
    // The kernel writes the line's number, or -1 (PARPORT_IRQ_NONE) when the port has none.
    const std::optional<std::uint64_t> irq = base::parseDigits(trimmed(text), 10, 0xffff);
    if (!irq) return {};
    return static_cast<unsigned>(*irq);
}

std::string describeHolder(const std::string& holder) {
    // The printer driver registers as "lp" ("lpN" on older kernels); ppdev as "ppdev" and the
    // port's number in hex.
    if (namedAs(holder, "lp", [](unsigned char c) { return std::isdigit(c); })) {
        return holder + " (the printer driver: a print job, or the print service)";
    }
    if (holder.size() > 5 &&
        namedAs(holder, "ppdev", [](unsigned char c) { return std::isxdigit(c); })) {
        return holder + " (a program using the port through ppdev, such as LinuxCNC or a script)";
    }
    return holder;
}

}  // namespace port
