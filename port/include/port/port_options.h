// SPDX-License-Identifier: MIT
// The command line's choice of port, --base and --device, spelt, checked and refused alike by
// every program that takes it (quorin, quorin-watch).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/result.h"
#include "port/open_port.h"

namespace port {

class PortChoice {
  public:
    // Takes arguments[i] when it is --base or --device (either spelling), with its value, and
    // moves `i` past it: true when taken, false when the word is another. A value that names no
    // port is refused with one line that says why.
    base::Result<bool> take(const std::vector<std::string>& arguments, std::size_t& i);
    // What was chosen, LPT1 when nothing was; both options at once are refused.
    base::Result<PortRequest> request() const;

  private:
    PortRequest m_request;
    bool m_baseSeen = false;
    bool m_deviceSeen = false;
};

}  // namespace port
