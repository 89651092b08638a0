// SPDX-License-Identifier: MIT
// A port reader that gives a fresh random register value on every read, or now and then fails.
#pragma once

#include <cstdint>
#include <optional>
#include <random>

#include "port/inp.h"

namespace storm {

class StormPort : public port::PortReader {
  public:
    explicit StormPort(std::uint64_t seed) : m_random(seed) { port::installReader(this); }
    ~StormPort() override { port::installReader(nullptr); }
    StormPort(const StormPort&) = delete;
    StormPort& operator=(const StormPort&) = delete;

    std::optional<std::uint8_t> read(std::uint16_t) override {
        ++m_reads;
        // One read in twenty fails, as a port that went away for a moment.
        if (std::uniform_int_distribution<int>(0, 19)(m_random) == 0) return std::nullopt;
        m_lastValue =
            static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(m_random));
        ++m_delivered;
        return m_lastValue;
    }

    std::uint64_t reads() const { return m_reads; }
    // Reads that gave a value; the last such value.
    std::uint64_t delivered() const { return m_delivered; }
    std::uint8_t lastValue() const { return m_lastValue; }

  private:
    std::mt19937_64 m_random;
    std::uint64_t m_reads = 0;
    std::uint64_t m_delivered = 0;
    std::uint8_t m_lastValue = 0;
};

}  // namespace storm
