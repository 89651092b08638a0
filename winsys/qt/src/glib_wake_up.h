// SPDX-License-Identifier: MIT
// The wake-up on glib's main loop: a deadline source and a poll that waits to the nanosecond.
#pragma once

#include <glib.h>

#include "wake_up.h"

namespace winsys::qt {

// glib rounds its poll timeout to whole milliseconds; this replaces the default context's poll
// function with one that waits no longer than the deadline (ppoll), and a source that is ready
// from the deadline on ends the loop's pass. One may exist at a time: the poll function has no
// room for a pointer back to it.
class GlibWakeUp final : public WakeUp {
  public:
    GlibWakeUp();  // throws std::logic_error while another one exists
    ~GlibWakeUp() override;
    GlibWakeUp(const GlibWakeUp&) = delete;
    GlibWakeUp& operator=(const GlibWakeUp&) = delete;

    void arm(std::chrono::nanoseconds deadline) override;
    void disarm() override;

  private:
    GMainContext* m_context;  // the main thread's, which Qt's dispatcher iterates
    GSource* m_source;
};

}  // namespace winsys::qt
