// SPDX-License-Identifier: MIT
// SIGINT, SIGTERM and SIGHUP as a request to stop that the commands look at between their steps.
#pragma once

namespace simport {

// From here on the three signals end walk, alternate, toggle and replay cleanly (the terminal
// restored, the closing line printed): a blocked sleep or read returns and sees the request.
void installStopSignals();

bool stopRequested();

}  // namespace simport
