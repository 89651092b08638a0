// SPDX-License-Identifier: MIT
// The choice of wake-up for the event dispatcher that Qt runs on.
#include "wake_up.h"

#include <QAbstractEventDispatcher>

#include "glib_wake_up.h"
#include "wake_up_timer.h"

namespace winsys::qt {

std::unique_ptr<WakeUp> makeWakeUp() {
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher != nullptr && dispatcher->inherits("QEventDispatcherGlib")) {
        return std::make_unique<GlibWakeUp>();
    }
    return std::make_unique<WakeUpTimer>();
}

}  // namespace winsys::qt
