// SPDX-License-Identifier: MIT
// Pin 10's pulses counted by interrupt: the count taken from the register after each good read
// and turned into the record's line.
#pragma once

#include <cstdint>
#include <string>

#include "port/read_failure_report.h"
#include "port/status_register.h"
#include "watch/record.h"

namespace watch {

class PulseTaking {
  public:
    // Counts only where the register counts pulses (ppdev on a port with an interrupt line).
    // `tell` gets the one line said when the count cannot be read; Pin 10 is sampled only after.
    PulseTaking(port::StatusRegister& reg, port::FailureSink tell);

    // After a good read at `atNs`: the count since the previous read, as the recorder's line
    // (empty when no pulse came, or nothing is counted). The first take is dropped: it holds the
    // pulses since the port was claimed, before the first sample.
    std::string afterRead(Recorder& recorder, std::int64_t atNs);

  private:
    port::StatusRegister& m_reg;
    port::FailureSink m_tell;
    bool m_counting;
    bool m_first = true;
};

}  // namespace watch
