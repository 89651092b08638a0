// SPDX-License-Identifier: MIT
// A record reader's answer in words, for the tests to compare and print.
#pragma once

#include <string>

#include "simport/vcd_replay_record.h"

namespace watch::testing {

// "goes on", "stopped", or the failure's words.
inline std::string readingText(const simport::ReadResult& read) {
    if (!read) return read.failure().words;
    return *read == simport::Reading::GoesOn ? "goes on" : "stopped";
}

}  // namespace watch::testing
