// SPDX-License-Identifier: MIT
// The modal runs in progress, and the end codes that their dialogs were given.
#pragma once

#include <unordered_map>
#include <vector>

#include "winsys/types.h"

namespace winsys {

// Runs nest, innermost last. A dialog given an end code ends its run when its loop next looks;
// the code outlives the dialog when the dialog is destroyed first (its run still returns it).
class ModalRuns {
  public:
    // The run of one dialog, from its start to the end of this object's life.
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

    std::unordered_map<WindowHandle, int> m_endCodes;
    std::vector<WindowHandle> m_running;  // innermost last
};

}  // namespace winsys
