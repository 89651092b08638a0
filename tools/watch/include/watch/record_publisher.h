// SPDX-License-Identifier: MIT
// What the writer needs of a broker's connection (MqttPublisher, libmosquitto's, on Linux): to
// hand it records while it takes them, and to know what it has not acknowledged.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace watch {

class RecordPublisher {
  public:
    virtual ~RecordPublisher() = default;

    // Connected and not too far behind: records are given only then, and wait in the buffer
    // while not.
    virtual bool ready() const = 0;
    virtual bool connected() const = 0;
    // Waits up to `ns` for ready(); true when it is.
    virtual bool waitReady(std::int64_t ns) = 0;
    // Whole JSON Lines records, each a message.
    virtual void publish(std::string_view records) = 0;
    // Waits until every record published is acknowledged (true), or `giveUp` says to wait no
    // longer (false); `giveUp` is asked every few milliseconds.
    virtual bool flush(const std::function<bool()>& giveUp) = 0;
    virtual std::uint64_t unacknowledgedChanges() const = 0;
    // "mqtt://HOST:PORT/TOPIC", for the lines that name it.
    virtual const std::string& where() const = 0;
};

}  // namespace watch
