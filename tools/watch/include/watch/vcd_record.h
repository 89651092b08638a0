// SPDX-License-Identifier: MIT
// quorin-watch's record as a value change dump (VCD, IEEE 1364), which GTKWave, PulseView and
// sigrok-cli open: the header, the state at start, the changes, gaps, counted pulses, the end.
//
// Between `$enddefinitions` and the end the dump holds nothing but time stamps and values: what
// the other formats say in a line of their own is a wire here, since a reader may stop at the
// first `$comment` among the values (sigrok-cli 0.7.2 ends the record there, silently). Beside
// the five pins' wires:
// - `gap` (always): 1 from the last sample before a gap to the sample that ends it, else 0;
// - `overflow` (always): 1 while the buffer between the sampler and the writer was full and
//   changes were dropped, else 0; the pins' wires then take the values they had at its end;
// - `window` and `trigger` (only with --trigger): `window` 1 while the record is in a window
//   around a trigger's firing (outside them nothing was recorded), `trigger` 1 for a tick at each
//   firing;
// - `pin10_counted` (only when Pin 10 is counted by interrupt): 1 while pin10's wire shows pulses
//   that were counted, not sampled (drawn one tick each just after the sample that counted them).
// Only the summary is `$comment`s, one a line, after the last time stamp.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace watch {

// The five wires' values in the pin table's order (pins 10, 11, 12, 13, 15).
using WireValues = std::array<bool, 5>;

// The length of one VCD tick for a sampling period. A period of a millisecond or more is stamped
// in microseconds: the stamps (the monotonic clock's nanoseconds) are far finer than a period
// there, and the viewers that turn a dump into samples (PulseView, sigrok-cli) make one sample a
// tick, a million a second of record rather than a billion (sigrok-cli took 21 s to read a 3 s
// record in nanoseconds). Shorter periods, 0 (as fast as the port answers) included, are stamped
// in nanoseconds, so that samples a fraction of a microsecond apart keep their order and distance.
std::int64_t vcdTickNs(std::int64_t periodNs);

// "LPT1", "dev_parport1", "base_0xd010": a port's name as a VCD identifier (letters, digits, '_').
std::string vcdIdentifier(std::string_view name);

// The wires' names: "pin10_nAck" and so on, from the pin table. Pin 11's wire is "pin11_Busy"
// when it carries the line's level and "pin11_nBusy" when it carries register bit 7, which reads
// 1 while Busy is low; the other four bits are their lines' levels either way. A viewer then shows
// what the wire means, and quorin-simport knows which of the two a record holds.
std::string vcdWireName(std::size_t row, bool levels);

// The wires that mark stretches of the record rather than carry a pin, as the header names them.
inline constexpr const char* kVcdGapWire = "gap";
inline constexpr const char* kVcdOverflowWire = "overflow";
inline constexpr const char* kVcdWindowWire = "window";
inline constexpr const char* kVcdTriggerWire = "trigger";
inline constexpr const char* kVcdCountedWire = "pin10_counted";

// Writes the dump. Times are nanoseconds since the start, as the Recorder's; the dump's time 0 is
// the start, and its first values (`$dumpvars`) the state at start. Every time stamp written is
// at least the one before, whatever is asked.
class VcdWriter {
  public:
    VcdWriter(bool levels, std::int64_t tickNs) : m_levels(levels), m_tickNs(tickNs) {}

    // Everything up to `$enddefinitions`: `$date`, `$version`, `$timescale`, `$comment
    // description`, the port's scope, its five wires and the marks' (`pin10_counted` only when
    // `pin10Counted`).
    std::string header(std::string_view date, std::string_view version, std::string_view port,
                       std::string_view description, bool pin10Counted, bool triggered = false);
    // The state at start: `#0` and `$dumpvars` with the five values, and the marks at 0.
    std::string start(const WireValues& wires);
    // A change seen at `atNs`: its time stamp and the wires that differ from the last values.
    std::string change(std::int64_t atNs, const WireValues& wires);
    // A gap between two samples: `gap` up at the first (or the last stamp, when that is later),
    // down at the second (at least a tick later). Written before the second sample's change.
    std::string gap(std::int64_t fromNs, std::int64_t toNs);
    // A spell when the buffer was full: `overflow` up at its start, down at its end (a tick later
    // at least); `change` then writes the state at its end.
    std::string overflow(std::int64_t fromNs, std::int64_t toNs);
    // A trigger's window opening at `atNs` with the pins at `wires` (`window` up), or closing
    // (`window` down). Only with --trigger.
    std::string window(std::int64_t atNs, bool opens, const WireValues& wires);
    // A trigger's firing at `atNs`: `trigger` up, and down a tick after the change that follows,
    // the firing's own. Only with --trigger.
    std::string trigger(std::int64_t atNs);
    bool started() const { return m_lastTick >= 0; }
    // `count` pulses of pin 10 counted by interrupt, drawn one tick each (to the other value and
    // back) right after the sample at `atNs`, with `pin10_counted` up over them.
    std::string pulses(std::int64_t atNs, unsigned long count);
    // The last time stamp, at the end of the run, and the summary as comments, one a line.
    std::string end(std::int64_t atNs, std::string_view summary) const;

  private:
    // Nanoseconds in whole ticks, rounded to the nearest, as the text record rounds its seconds.
    std::int64_t ticks(std::int64_t ns) const;
    // "#T\n" for the later of `atTick` and the last stamp, or nothing when that is the last one.
    std::string stamp(std::int64_t atTick);
    std::string value(std::size_t row, bool high) const;

    bool m_levels;
    bool m_counted = false;    // pin10_counted is declared
    bool m_triggered = false;  // window and trigger are declared
    bool m_triggerUp = false;  // until the firing's change is written
    std::int64_t m_tickNs;
    std::int64_t m_lastTick = -1;  // none written yet
    WireValues m_wires{};
};

}  // namespace watch
