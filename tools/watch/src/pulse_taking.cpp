// SPDX-License-Identifier: MIT
// Taking Pin 10's interrupt count after each sample.
#include "watch/pulse_taking.h"

#include <utility>

namespace watch {

PulseTaking::PulseTaking(port::StatusRegister& reg, port::FailureSink tell)
    : m_reg(reg), m_tell(std::move(tell)), m_counting(reg.pulseCounting().irq.has_value()) {}

std::string PulseTaking::afterRead(Recorder& recorder, std::int64_t atNs) {
    if (!m_counting) return {};
    const port::PulseCount count = m_reg.takePulseCount();
    if (!count) {
        // A count that failed once cannot be trusted after: what it missed is unknown.
        m_counting = false;
        m_tell("quorin-watch: " + count.failure().words + "; Pin 10 is sampled only from here on");
        return {};
    }
    if (std::exchange(m_first, false)) return {};
    return recorder.pulses(atNs, *count);
}

}  // namespace watch
