// SPDX-License-Identifier: MIT
// The command line's request to publish to an MQTT broker: --publish or --publish-only with the
// broker's address, --cafile, --user and --password-file; a password itself is refused there.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/option_value.h"
#include "base/result.h"
#include "watch/mqtt_address.h"

namespace watch {

struct PublishRequest {
    MqttAddress address;
    bool only = false;                  // --publish-only: nothing on standard output
    std::optional<std::string> caFile;  // --cafile: TLS, the broker's certificate checked by it
    std::optional<std::string> user;    // --user, or USER@ in the address
    std::optional<std::string> passwordFile;

    bool tls() const { return address.tls || caFile.has_value(); }
    std::uint16_t port() const { return address.portOr(tls()); }
    // "mqtt://HOST:PORT/TOPIC" (mqtts:// with TLS), for the lines that name the broker.
    std::string text() const;
};

class PublishChoice {
  public:
    explicit PublishChoice(base::OptionSpelling spelling = base::kNativeSpelling)
        : m_spelling(spelling) {}

    // Takes arguments[i] when it is one of the publishing options, with its value, and moves `i`
    // past it: true when taken, false when the word is another. A value that cannot be taken is
    // one line that says why, naming the option as written; so is --password, whatever follows.
    base::Result<bool> take(const std::vector<std::string>& arguments, std::size_t& i);
    // Nothing when no broker was named; the other options without one are refused.
    base::Result<std::optional<PublishRequest>> request() const;

  private:
    base::OptionSpelling m_spelling;
    std::optional<PublishRequest> m_request;
    std::optional<std::string> m_caFile;
    std::optional<std::string> m_user;
    std::optional<std::string> m_passwordFile;
    std::string m_firstOther;  // the first of the other options, as written
};

}  // namespace watch
