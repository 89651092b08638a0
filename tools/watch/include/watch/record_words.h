// SPDX-License-Identifier: MIT
// The words every format of the record shares: the time stamps, the port's description, how a
// duration, a size and a pin's edge read, and the summary as the text record gives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "watch/record_lines.h"

namespace watch {

// "2026-03-01T14:03:12.123456+01:00": local time, microseconds, the zone's offset.
std::string isoTime(std::int64_t realtimeNs);

// isoTime for the times of one run, the local time worked out once a second: a record of half a
// million changes a second stamps each without asking the C library for the zone each time.
class IsoClock {
  public:
    explicit IsoClock(std::int64_t startRealtimeNs) : m_startNs(startRealtimeNs) {}
    // The stamp `sinceStartNs` after the start, valid until the next call.
    const std::string& at(std::int64_t sinceStartNs);

  private:
    std::int64_t m_startNs;
    std::int64_t m_second = -1;
    std::string m_date;  // "2026-03-01T14:03:12"
    std::string m_zone;  // "+01:00"
    std::string m_text;
};

// "LPT1 status register 0x379 (base 0x378) via /dev/port, sampled every 2 ms".
std::string describePort(const PortHeader& port);
// One line on Pin 10: counted by interrupt, or why it is only sampled.
std::string describePin10(const port::PulseCounting& pin10);
// "a pulse of 50.480 us or longer is either recorded or inside a recorded gap".
std::string guaranteeText(std::int64_t gapNs, std::int64_t usualNs);
// Microseconds below a millisecond, milliseconds above: "12.345 us", "3.000 ms".
std::string durationText(std::int64_t ns);
// Samples a second over the whole run, to the whole sample.
std::string perSecond(const RunFigures& run);
// "64.0 MiB", "1.2 KiB", "120 bytes".
std::string bytesText(std::size_t bytes);
// The pins that `mask` changed, "10,11" with `separator` ','.
std::string changedList(std::uint8_t mask, const char* separator);
// "rose", "fell" or "changed": what a trigger's line did.
std::string edgeText(Edge edge, bool high);
// "only the windows around each fall of pin 15 are recorded, from 100.000 ms before it to
// 100.000 ms after", and ", the first only" with --trigger-once.
std::string triggerText(const Trigger& trigger);

// The summary's lines as the text record writes them ("# summary: ..."); CSV writes them on
// standard error, a value change dump as its last comments. A line's last change is stamped on
// the wall clock from the start's, `startRealtimeNs`.
std::string summaryText(const Summary& summary, std::int64_t startRealtimeNs);

}  // namespace watch
