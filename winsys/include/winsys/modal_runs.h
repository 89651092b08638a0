// SPDX-License-Identifier: MIT
// The modal rule: the runs in progress, the end codes their dialogs were given, and the other
// windows each run keeps from taking input until it ends.
#pragma once

#include <unordered_map>
#include <vector>

#include "winsys/types.h"

namespace winsys {

// Runs nest, innermost last. While a dialog runs, the application's other top-level windows take
// no input (their ticks and paints go on); they take it again when the run ends, however it
// ends. A dialog given an end code ends its run when its loop next looks; the code outlives the
// dialog when the dialog is destroyed first (its run still returns it).
class ModalRuns {
  public:
    // The windows a run disables and enables again: the window system's top-level windows.
    class Windows {
      public:
        virtual ~Windows() = default;
        virtual std::vector<WindowHandle> topLevelWindows() const = 0;  // in creation order
        virtual bool isEnabled(WindowHandle window) const = 0;
        virtual void enableWindow(WindowHandle window, bool enabled) = 0;
    };

    explicit ModalRuns(Windows& windows) : m_windows(windows) {}

    // The run of one dialog, from its start to the end of this object's life: every other
    // top-level window that takes input is disabled at the start, and the same windows are
    // enabled again at the end, when the run is over (an end code, the dialog destroyed, an
    // exception out of the run's loop).
    class [[nodiscard]] Run {
      public:
        Run(ModalRuns& runs, WindowHandle dialog);
        ~Run();
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

        // What the run returns: the dialog's end code, or -1 for a dialog destroyed without one.
        int endCode() const;

      private:
        ModalRuns& m_runs;
        WindowHandle m_dialog;
        std::vector<WindowHandle> m_disabled;  // what this run disabled, to enable again
    };

    // The dialog is to end its run with `code`; the last code given counts.
    void end(WindowHandle dialog, int code) { m_endCodes[dialog] = code; }
    bool isEnding(WindowHandle dialog) const { return m_endCodes.contains(dialog); }
    // Every run in progress is to end: with `code`, where no end code was given yet.
    void endAll(int code);
    // The window is gone: its end code goes with it, unless a run of it has still to return it.
    void forget(WindowHandle window);

  private:
    bool isRunning(WindowHandle dialog) const;

    Windows& m_windows;
    std::unordered_map<WindowHandle, int> m_endCodes;
    std::vector<WindowHandle> m_running;  // innermost last
};

}  // namespace winsys
