// SPDX-License-Identifier: MIT
// The input of the presenter's windows, for the core: keys and mouse presses before Qt's own
// handling sees them, and the windows another client of the display destroyed.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>
#include <functional>

#include "winsys/attached_core.h"

namespace winsys::qt {

// Installed on the application: the dialog keys go to the core and are swallowed, so Qt never
// moves the focus, clicks a button or toggles a box by itself.
class InputFilter final : public QObject {
  public:
    explicit InputFilter(AttachedCore& core) : m_core(core) {}

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    AttachedCore& m_core;
};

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
