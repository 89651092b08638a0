// SPDX-License-Identifier: MIT
// Making the QApplication only once a display it can use is known to open: the real probes, the
// check that holds the display open, and the guard around Qt's own start.
#pragma once

#include <QApplication>
#include <memory>
#include <optional>
#include <string>

#include "display_choice.h"

struct xcb_connection_t;

namespace winsys::qt {

// xcb_connect to DISPLAY (as Qt's xcb plugin reads it) and a connect to the Wayland socket.
// The X connection that opened stays open until this object goes: an X server without other
// clients resets when its last one leaves and refuses connections meanwhile (Xvfb without
// -noreset, as xvfb-run starts it), so it must outlive Qt's own connecting.
class SystemDisplayProbes {
  public:
    SystemDisplayProbes() = default;
    ~SystemDisplayProbes();
    SystemDisplayProbes(const SystemDisplayProbes&) = delete;
    SystemDisplayProbes& operator=(const SystemDisplayProbes&) = delete;

    // Valid while this object lives.
    DisplayProbes probes();

  private:
    bool x11Opens();

    xcb_connection_t* m_x11 = nullptr;
};

// Whether one of the displays Qt would try opens, for the presenter and for what else shows
// something with Qt (the start-up error box). The display it opened stays open while it lives,
// for the reason above: so start Qt while it lives.
class DisplayCheck {
  public:
    explicit DisplayCheck(const std::string& programName);

    // Null when a display opens; otherwise the one line that says none does.
    const std::optional<std::string>& problem() const { return m_problem; }

  private:
    SystemDisplayProbes m_probes;
    std::optional<std::string> m_problem;
};

// Makes the QApplication under a DisplayStartGuard. Call while a DisplayCheck that found a
// display lives, so that Qt connects to it before the check lets go.
std::unique_ptr<QApplication> startApplication(const std::string& programName, int& argc,
                                               char** argv);

// Qt's messages while the QApplication is made: held back, and Qt's fatal "no platform plugin"
// turned into the program's one line and exit status 1. The last resort behind the display
// check, for what it cannot foresee (a platform plugin that is not installed, a display that
// refuses us after accepting the probe). Qt aborts after a fatal message and nothing may be
// thrown through it, so the handler writes `fatalLine` and ends the process with exit(1); the
// kernel closes the port's descriptor and the port reader's pipes, which ends the reader.
// Messages held back go to the previous handler when the guard ends, so a start that works loses
// none; one that fails shows only our line.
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
