// SPDX-License-Identifier: MIT
// The root of the framework's classes that take messages through a message map.
#pragma once

#include "framework/message_map.h"

namespace framework {

class CommandTarget {
  public:
    virtual ~CommandTarget() = default;

    // Runs the handler of the first entry in the map chain that takes the message; false when
    // none does.
    bool dispatch(std::uint32_t message, winsys::WParam wParam, winsys::LParam lParam,
                  winsys::LResult& result);

  protected:
    virtual const MessageMap* messageMap() const;
    static const MessageMap s_messageMap;  // the root map: no entries
};

}  // namespace framework
