// SPDX-License-Identifier: MIT
// Qt's messages while the QApplication is made: held back, and Qt's fatal "no platform plugin"
// turned into the program's one line and exit status 1.
#pragma once

#include <string>

namespace winsys::qt {

// The last resort behind the display check, for what it cannot foresee (a platform plugin that
// is not installed, a display that refuses us after accepting the probe). Qt aborts after a
// fatal message and nothing may be thrown through it, so the handler writes `fatalLine` and
// ends the process with exit(1); the kernel closes the port's descriptor and the port reader's
// pipes, which ends the reader. Messages held back go to the previous handler when the guard
// ends, so a start that works loses none; one that fails shows only our line.
class DisplayStartGuard {
  public:
    explicit DisplayStartGuard(std::string fatalLine);
    ~DisplayStartGuard();
    DisplayStartGuard(const DisplayStartGuard&) = delete;
    DisplayStartGuard& operator=(const DisplayStartGuard&) = delete;
};

// Whether a fatal message is Qt's "no platform plugin could be initialized".
bool isNoPlatformMessage(const std::string& message);

}  // namespace winsys::qt
