// SPDX-License-Identifier: MIT
// A record made by quorin-watch --format vcd (or the same wires written back by sigrok-cli or
// GTKWave's fst2vcd), read a line at a time as the register values to replay and when each came.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace simport {

// How a reading stands after a line or at the end: it goes on, or the sink stopped it. A malformed
// record is the failure, whose words say why.
enum class Reading { GoesOn, Stopped };
using ReadResult = base::Result<Reading>;
inline bool goesOn(const ReadResult& read) { return read.ok() && *read == Reading::GoesOn; }

// What a record tells beside its states: a stretch without samples (a gap, in which a change may
// have gone unseen), a stretch whose changes were dropped, or Pin 10's pulses counted by interrupt
// between two samples. A replay plays none of them; a viewer draws them.
struct RecordMark {
    enum class Kind { Gap, Dropped, Pulses };
    Kind kind = Kind::Gap;
    std::int64_t fromNs = 0;
    std::int64_t toNs = 0;
    std::uint64_t count = 0;  // Dropped: the changes; Pulses: the pulses
};
using MarkSink = std::function<void(const RecordMark&)>;

// Reads the dump's tokens line by line, keeping what a token needs from the lines before it (an
// open `$comment`, the wires declared). The wires are found by name: pin10_nAck, pin11_nBusy
// (register bit 7 as it reads) or pin11_Busy (the line's level: bit 7 inverted), pin12_PError,
// pin13_Select and pin15_nFault, each of width 1; all five, and beside them no other than the
// marks quorin-watch writes: `gap`, `overflow`, `window` and `trigger` (each changes no line)
// and `pin10_counted` (while it is 1, pin 10 shows pulses that were counted, not sampled: nothing
// is replayed). Bits 0 to 2 replay as 0.
// A state is complete at the next time stamp or at the end; one equal to the state before it is
// no step. An older record's gaps and counted pulses, `$comment`s among the values, read as
// before: the comments are passed over and the drawn pulses replayed. A declaration (everything
// but a `$comment`, `$date` or `$version`) may span lines, but no more bytes than a line may hold,
// so that a record's memory stays bounded whatever it declares. The marks' wires give marks: a
// gap from the `gap` wire's rise to its fall, counted pulses from `pin10_counted`'s rise to its
// fall, as many as pin 10's drawn changes make pulses, changes dropped from `overflow`'s rise to
// its fall (how many, the dump does not say).
class VcdReplayRecord {
  public:
    enum class Role { Pin, Gap, Overflow, Counted, Window, Trigger };
    // Takes each state with its time in nanoseconds since time 0; false stops the reading.
    using StateSink = std::function<bool(std::int64_t atNs, std::uint8_t value)>;
    using Read = ReadResult;  // a failure's words: why the line is malformed

    // Line `number` of the record (the reader's count, which the refusals name).
    Read line(std::string_view line, std::size_t number, const StateSink& onState);
    // The end of the record: the last state, and the check that the dump was complete.
    Read finish(const StateSink& onState);
    // Where the marks go, with their times in nanoseconds since time 0; none by default.
    void setMarkSink(MarkSink sink) { m_onMark = std::move(sink); }
    // The latest time stamp read, once the definitions are over: the record has reached it, with
    // or without a change there (a dump's closing stamp has none).
    std::optional<std::int64_t> reachedNs() const;

  private:
    struct Wire {
        std::string id;
        std::string name;
        std::uint8_t mask = 0;
        bool inverted = false;
        Role role = Role::Pin;
        std::optional<bool> high;
    };

    Read token(std::string_view word, const StateSink& onState);
    Read endOfBlock();
    Read stamp(std::string_view word, const StateSink& onState);
    Read value(std::string_view word);
    Read emit(const StateSink& onState);
    // The marks' wires as they stand at a stamp's end, against the stamp before.
    void takeMarks();

    std::vector<Wire> m_wires;
    bool m_definitionsEnded = false;
    std::string m_block;           // the keyword of an open `$...` declaration or comment, or empty
    std::size_t m_blockLine = 0;   // where it began
    std::size_t m_blockBytes = 0;  // its words' so far: a declaration's are bounded, as a line is
    std::vector<std::string> m_blockWords;  // kept for $var and $timescale only
    std::size_t m_lineNumber = 0;
    bool m_inValues = false;               // inside $dumpvars, $dumpall, $dumpon or $dumpoff
    std::optional<std::int64_t> m_tickNs;  // the time scale; fs and ps stamps are not taken
    std::int64_t m_nowTicks = 0;
    bool m_stampOpen = false;  // a time stamp whose values may still come
    std::optional<std::uint8_t> m_lastState;
    MarkSink m_onMark;
    bool m_gapOpen = false;
    std::int64_t m_gapFromTicks = 0;
    bool m_droppedOpen = false;  // overflow is 1
    std::int64_t m_droppedFromTicks = 0;
    bool m_countedOpen = false;
    std::int64_t m_countedFromTicks = 0;
    std::uint64_t m_countedChanges = 0;  // pin 10's, while its pulses are counted
    std::optional<bool> m_pin10AtLastStamp;
};

}  // namespace simport
