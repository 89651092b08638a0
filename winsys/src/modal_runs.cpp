// SPDX-License-Identifier: MIT
// Modal runs: the other windows disabled for a run's length, and the end codes.
#include "winsys/modal_runs.h"

#include <algorithm>

namespace winsys {

ModalRuns::Run::Run(ModalRuns& runs, WindowHandle dialog) : m_runs(runs), m_dialog(dialog) {
    Windows& windows = m_runs.m_windows;
    for (const WindowHandle other : windows.topLevelWindows()) {
        if (other == dialog || !windows.isEnabled(other)) continue;
        windows.enableWindow(other, false);
        m_disabled.push_back(other);
    }
    // An end code given before the run began was meant for an earlier one.
    m_runs.m_endCodes.erase(dialog);
    m_runs.m_running.push_back(dialog);
}

ModalRuns::Run::~Run() {
    m_runs.m_running.pop_back();
    m_runs.m_endCodes.erase(m_dialog);
    for (const WindowHandle window : m_disabled) m_runs.m_windows.enableWindow(window, true);
}

int ModalRuns::Run::endCode() const {
    const auto it = m_runs.m_endCodes.find(m_dialog);
    return it == m_runs.m_endCodes.end() ? -1 : it->second;
}

void ModalRuns::endAll(int code) {
    for (const WindowHandle dialog : m_running) m_endCodes.try_emplace(dialog, code);
}

void ModalRuns::forget(WindowHandle window) {
    if (!isRunning(window)) m_endCodes.erase(window);
}

bool ModalRuns::isRunning(WindowHandle dialog) const {
    return std::find(m_running.begin(), m_running.end(), dialog) != m_running.end();
}

}  // namespace winsys
