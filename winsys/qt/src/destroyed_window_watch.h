// SPDX-License-Identifier: MIT
// Hears of the presenter's X windows that another client of the display destroyed.
#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>

namespace winsys::qt {

// Installed on the application: for every X window destroyed, `destroyed` gets its id. Qt keeps
// running without the window and says nothing, so the presenter must tell the core.
class DestroyedWindowWatch final : public QAbstractNativeEventFilter {
  public:
    explicit DestroyedWindowWatch(std::function<void(std::uint32_t windowId)> destroyed)
        : m_destroyed(std::move(destroyed)) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    std::function<void(std::uint32_t)> m_destroyed;
};

}  // namespace winsys::qt
