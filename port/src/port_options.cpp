// SPDX-License-Identifier: MIT
// Reading --base and --device.
#include "port/port_options.h"

#include "base/base_address.h"
#include "base/option_value.h"
#ifndef _WIN32
#include "port/system_ports.h"
#endif

namespace port {

base::Result<bool> PortChoice::take(const std::vector<std::string>& arguments, std::size_t& i) {
    if (const base::OptionValue base = base::takeOptionValue(arguments, i, "--base", m_spelling);
        base.matched) {
        if (!base.value) return base::failure(base.spelt + " needs a base address, such as 0xd010");
        QUORIN_TRY_ASSIGN(m_request.base, base::parseBaseAddress(base.spelt, *base.value));
        m_request.kind = PortRequest::Kind::Base;
        m_baseSeen = true;
        return true;
    }
    if (const base::OptionValue device =
            base::takeOptionValue(arguments, i, "--device", m_spelling);
        device.matched) {
        if (!device.value)
            return base::failure(device.spelt + " needs a ppdev node, such as /dev/parport1");
#ifndef _WIN32
        // On Windows any node is refused when the port is opened: it has no ppdev.
        if (!parportNumber(*device.value)) {
            return base::failure(device.spelt +
                                 " takes a parallel port device, /dev/parportN, not '" +
                                 *device.value + "'");
        }
#endif
        m_request.kind = PortRequest::Kind::Device;
        m_request.device = *device.value;
        m_deviceSeen = true;
        return true;
    }
    return false;
}

base::Result<PortRequest> PortChoice::request() const {
    if (m_baseSeen && m_deviceSeen) {
        return base::failure("--base and --device name two ports: give one");
    }
    return m_request;
}

}  // namespace port
