// SPDX-License-Identifier: MIT
// Time-critical priority for the sampler on Windows, only when asked (--realtime).
#include <windows.h>

#include "watch/realtime.h"

namespace watch {

RealtimeGrant raiseToRealtime() {
    if (SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL) == FALSE) {
        return {false,
                "quorin-watch: --realtime: Windows did not give the time-critical priority "
                "(error " +
                    std::to_string(GetLastError()) + "); sampling at normal priority\n"};
    }
    return {true, {}};
}

void backToNormalPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL); }

}  // namespace watch
