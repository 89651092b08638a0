// SPDX-License-Identifier: MIT
// System metrics, as the presenter reports them.
#include "framework/messages.h"
#include "winsys/window_system.h"

namespace framework {

int getSystemMetrics(int index) { return winsys::WindowSystem::current().systemMetric(index); }

}  // namespace framework
