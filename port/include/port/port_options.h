// SPDX-License-Identifier: MIT
// The command line's choice of port, --base and --device, spelt, checked and refused alike by
// every program that takes it (quorin, quorin-watch).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/option_value.h"
#include "base/result.h"
#include "port/open_port.h"

namespace port {

class PortChoice {
  public:
    explicit PortChoice(base::OptionSpelling spelling = base::kNativeSpelling)
        : m_spelling(spelling) {}

    // Takes arguments[i] when it is --base or --device (in any of the spelling's ways), with its
    // value, and moves `i` past it: true when taken, false when the word is another. A value that
    // names no port is refused with one line that says why, naming the option as it was written.
    // The last of one option counts.
    base::Result<bool> take(const std::vector<std::string>& arguments, std::size_t& i);
    // What was chosen, LPT1 when nothing was; both options at once are refused.
    base::Result<PortRequest> request() const;

  private:
    base::OptionSpelling m_spelling;
    PortRequest m_request;
    bool m_baseSeen = false;
    bool m_deviceSeen = false;
};

}  // namespace port
