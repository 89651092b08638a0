// SPDX-License-Identifier: MIT
// The whole screen composed from the store and the viewer: a status line, the five lanes with
// their names and edge counts, the row of what was not seen, the time axis, the cursor's line and
// the keys.
#pragma once

#include <cstdint>
#include <string>

#include "view/event_store.h"
#include "view/frame.h"
#include "view/viewer.h"

namespace view {

// What the reading of the record says of itself.
struct SourceStatus {
    std::string name;         // the file, or "standard input"
    bool ended = false;       // a pipe closed, or the reader stopped at an error
    bool caughtUp = false;    // a file read to its end, watched for what is appended
    std::uint64_t bytes = 0;  // read so far
    std::string error;        // why the reading stopped, or empty
};

// The lanes' names, as the records name the wires: "Pin 10 nAck", ... (Pin 11's bit 7 reads 1
// while Busy is low, so its lane, which draws the bit, is nBusy).
std::string laneName(std::size_t lane);

inline constexpr std::size_t kLabelWidth = 14;
inline constexpr std::size_t kSmallestWidth = 40;
inline constexpr std::size_t kSmallestHeight = 18;

// "12", "123456", "1.23M": a count in at most 6 characters.
std::string countText(std::uint64_t count);

Frame composeScreen(const EventStore& store, const Viewer& viewer, const SourceStatus& source,
                    std::size_t width, std::size_t height, std::int64_t newestNs);

}  // namespace view
