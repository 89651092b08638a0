// SPDX-License-Identifier: MIT
// A port reader for tests: serves a value the test sets, or fails, and counts the reads.
#pragma once

#include <optional>
#include <vector>

#include "port/inp.h"

namespace testing_support {

class FakePort : public port::PortReader {
  public:
    explicit FakePort(port::PortIdentity identity = {}) { port::installReader(this, identity); }
    ~FakePort() override { port::installReader(nullptr); }

    std::optional<std::uint8_t> read(std::uint16_t portNumber) override {
        ports.push_back(portNumber);
        return value;
    }

    std::optional<std::uint8_t> value = 0;  // nothing: the read fails
    std::vector<std::uint16_t> ports;       // every port read, in order
};

}  // namespace testing_support
