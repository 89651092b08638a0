// SPDX-License-Identifier: MIT
// --trigger: between the buffer and the record, only the windows around each firing are written.
// What came before a firing is still in the buffer (held, not released) when it fires.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "watch/event_buffer.h"
#include "watch/record.h"
#include "watch/trigger.h"

namespace watch {

class TriggerFilter {
  public:
    TriggerFilter(const Trigger& trigger, EventBuffer& buffer, Recorder& recorder);

    // The event the buffer has just given (the one before buffer.nextToRead()): held while it may
    // yet fall in a window, written when it does, taken by the record unwritten when it cannot
    // any more. What is written is appended to `out`, each change's end noted in `changeEnds`.
    void take(const CaptureEvent& event, std::string& out, std::vector<std::size_t>& changeEnds);
    // The sampler has sampled up to `nowNs` since the start: a window that ended before closes.
    void sampledUpTo(std::int64_t nowNs, std::string& out);
    // The run ended at `endNs`: an open window closes there at the latest, and what is held goes
    // to the record unwritten.
    void finish(std::int64_t endNs, std::string& out);

    // The events before this one are needed no more: the buffer may release them.
    std::uint64_t keepFrom() const { return m_held; }
    // With --trigger-once, its window has closed: the watch is done.
    bool done() const { return m_done; }
    unsigned long long firings() const { return m_firings; }

  private:
    bool fires(const CaptureEvent& event) const;
    // Hands the held events before `untilNs` (and before the one just read) to the record.
    void passOver(std::int64_t untilNs, std::uint64_t endSeq);
    void close(std::int64_t atNs, std::string& out);

    Trigger m_trigger;
    EventBuffer& m_buffer;
    Recorder& m_recorder;
    std::uint64_t m_held = 0;  // the first event held, not yet given to the record
    std::uint8_t m_value = 0;  // the register after the last event read
    bool m_open = false;
    std::int64_t m_endNs = 0;      // the open window's end; or the last window's
    unsigned long m_inWindow = 0;  // firings in the open window
    unsigned long long m_firings = 0;
    bool m_done = false;
};

}  // namespace watch
