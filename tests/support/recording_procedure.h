// A window procedure for tests that records every message and leaves it to the default handling.
#pragma once

#include <functional>
#include <vector>

#include "winsys/window_system.h"

namespace testing_support {

struct Received {
    std::uint32_t message;
    winsys::WParam wParam;
    winsys::LParam lParam;
};

class RecordingProcedure : public winsys::WindowProcedure {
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

    // Returns a result to take the message, or nothing to leave it to the default handling.
    std::function<std::optional<winsys::LResult>(winsys::WindowHandle, std::uint32_t,
                                                 winsys::WParam, winsys::LParam)>
        onMessage;
    std::vector<Received> received;

  private:
    winsys::WindowSystem& m_system;
};

}  // namespace testing_support
