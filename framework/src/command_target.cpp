// SPDX-License-Identifier: MIT
// Dispatch of a message through a command target's message maps.
#include "framework/command_target.h"

namespace framework {

constinit const MessageMap CommandTarget::s_messageMap{nullptr, {}};

const MessageMap* CommandTarget::messageMap() const { return &s_messageMap; }

bool CommandTarget::dispatch(std::uint32_t message, winsys::WParam wParam, winsys::LParam lParam,
                             winsys::LResult& result) {
    const MessageMapEntry* entry = findEntry(messageMap(), message, wParam);
    if (entry == nullptr) return false;
    result = entry->handler(*this, wParam, lParam);
    return true;
}

}  // namespace framework
