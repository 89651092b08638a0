// SPDX-License-Identifier: MIT
// A record made by quorin-watch --format jsonl, read back as the register values to replay and
// when each came.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace simport {

struct ReplayStep {
    std::int64_t atNs = 0;  // after the record's first state
    std::uint8_t value = 0;
};

struct ReplayRecord {
    std::vector<ReplayStep> steps;
    std::string error;  // "RECORD:LINE: why" for the first malformed line; empty when read
};

// Each line is one JSON object. Those whose "kind" is "state" or "change" are steps: "seconds"
// (a number, never less than the step before) and "register" ("0xNN"); "header" and "summary"
// lines are passed over, as are blank lines. Anything else is malformed, and named by its line.
ReplayRecord parseReplayRecord(const std::string& text, const std::string& name);

}  // namespace simport
