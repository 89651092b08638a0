// SPDX-License-Identifier: MIT
// Where quorin-watch publishes: mqtt://[USER@]HOST[:PORT]/TOPIC (mqtts:// for TLS), read and
// checked before anything is opened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace watch {

inline constexpr std::uint16_t kMqttPort = 1883;
inline constexpr std::uint16_t kMqttTlsPort = 8883;

// Where a password goes instead of the command line, for every refusal that meets one there.
inline constexpr const char* kPasswordEnvironment = "QUORIN_MQTT_PASSWORD";
std::string wherePasswordsGo();

struct MqttAddress {
    bool tls = false;  // mqtts://
    std::string host;  // a name, an IPv4 address, or an IPv6 address without its brackets
    std::optional<std::uint16_t> port;  // none written: the default for TLS or not
    std::string topic;                  // as written, '/' separating its levels
    std::optional<std::string> user;    // USER@ before the host

    std::uint16_t portOr(bool tlsOn) const {
        return port ? *port : tlsOn ? kMqttTlsPort : kMqttPort;
    }
};

// The address in `url`, or why it is none (one clause, without the URL: the caller names it).
// The topic is taken as written (no %-escapes): it must not be empty, hold the wildcards '+' or
// '#' or a NUL, or begin with '$' (the broker's own topics), and must be valid UTF-8. A password
// (USER:PASSWORD@) is refused: other users of the machine read a command line.
base::Result<MqttAddress> parseMqttAddress(std::string_view url);

// "HOST:PORT" as a person writes it: an IPv6 host in brackets.
std::string hostAndPort(const std::string& host, std::uint16_t port);

}  // namespace watch
