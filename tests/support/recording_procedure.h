// SPDX-License-Identifier: MIT
// A window procedure for tests that records every message and leaves it to the default handling.
#pragma once

#include <functional>
#include <vector>

#include "winsys/messages.h"
#include "winsys/window_system.h"

namespace testing_support {

struct Received {
    std::uint32_t message;
    winsys::WParam wParam;
    winsys::LParam lParam;
};

class RecordingProcedure final : public winsys::WindowProcedure {
  public:
    explicit RecordingProcedure(winsys::WindowSystem& system) : m_system(system) {}

    winsys::LResult windowProc(winsys::WindowHandle window, std::uint32_t message,
                               winsys::WParam wParam, winsys::LParam lParam) override {
        received.push_back({message, wParam, lParam});
        if (onMessage) {
            if (const auto result = onMessage(window, message, wParam, lParam)) return *result;
        }
        return m_system.defaultProc(window, message, wParam, lParam);
    }

    std::vector<std::uint32_t> messagesOf(std::uint32_t message) const {
        std::vector<std::uint32_t> found;
        for (const Received& r : received) {
            if (r.message == message) found.push_back(static_cast<std::uint32_t>(r.wParam));
        }
        return found;
    }

    // The ids of the WM_COMMAND messages that arrived, in order.
    std::vector<std::uint16_t> commandIds() const {
        std::vector<std::uint16_t> ids;
        for (const std::uint32_t w : messagesOf(winsys::WM_COMMAND))
            ids.push_back(winsys::lowWord(w));
        return ids;
    }

    // Returns a result to take the message, or nothing to leave it to the default handling.
    std::function<std::optional<winsys::LResult>(winsys::WindowHandle, std::uint32_t,
                                                 winsys::WParam, winsys::LParam)>
        onMessage;
    std::vector<Received> received;

  private:
    winsys::WindowSystem& m_system;
};

// Dispatches whatever is due now, without waiting for input.
inline void dispatchPending(winsys::WindowSystem& system) {
    while (system.dispatchOne()) {
    }
}

}  // namespace testing_support
