// SPDX-License-Identifier: MIT
// Reading an MQTT broker's address and topic.
#include "watch/mqtt_address.h"

#include <algorithm>
#include <cctype>

#include "base/escaping.h"
#include "base/numbers.h"

namespace watch {
namespace {

base::Result<MqttAddress> refuse(std::string why) { return base::failure(std::move(why)); }

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
               return std::tolower(static_cast<unsigned char>(c)) == lower;
           });
}

// 'TEXT', its control bytes shown. Built by appending: GCC 12 at -O3 warns (falsely) of an
// overlapping copy in "'" + std::string.
std::string quoted(std::string_view text) {
    std::string out{"'"};
    out += base::printableText(text);
    out += '\'';
    return out;
}

bool isHostCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_';
}

// Hex digits, ':' and '.' (an IPv4 tail), then perhaps '%' and a zone ("fe80::1%eth0").
bool isIpv6Address(std::string_view text) {
    const std::size_t zone = text.find('%');
    const std::string_view address = text.substr(0, zone);
    return !address.empty() &&
           std::all_of(address.begin(), address.end(),
                       [](char c) {
                           return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' ||
                                  c == '.';
                       }) &&
           (zone == std::string_view::npos ||
            (zone + 1 < text.size() &&
             std::all_of(text.begin() + static_cast<std::ptrdiff_t>(zone) + 1, text.end(),
                         isHostCharacter)));
}

bool hasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

}  // namespace

std::string wherePasswordsGo() {
    return std::string{
               "put the password in a file and give --password-file FILE, or in the "
               "environment as "} +
           kPasswordEnvironment;
}

std::string hostAndPort(const std::string& host, std::uint16_t port) {
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

base::Result<MqttAddress> parseMqttAddress(std::string_view url) {
    MqttAddress address;
    std::string_view rest;
    if (startsWithNoCase(url, "mqtt://")) {
        rest = url.substr(7);
    } else if (startsWithNoCase(url, "mqtts://")) {
        address.tls = true;
        rest = url.substr(8);
    } else {
        return refuse("give the broker as mqtt://HOST[:PORT]/TOPIC (mqtts:// for TLS)");
    }
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) {
        return refuse("no topic: give it after the host, as in mqtt://HOST/lab/bench1");
    }
    std::string_view authority = rest.substr(0, slash);
    const std::string_view topic = rest.substr(slash + 1);

    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        const std::string_view user = authority.substr(0, at);
        if (user.find(':') != std::string_view::npos) {
            return refuse(
                "a password is not taken on the command line, where other users see "
                "it: " +
                wherePasswordsGo());
        }
        if (user.empty()) return refuse("an empty user name before '@'");
        if (hasControl(user) || !base::isWellFormedUtf8(user)) {
            return refuse("the user name holds a control character or is not UTF-8");
        }
        address.user = std::string{user};
        authority = authority.substr(at + 1);
    }

    std::string_view portText;
    bool portWritten = false;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return refuse("an IPv6 address without its ']'");
        address.host = std::string{authority.substr(1, close - 1)};
        if (!isIpv6Address(address.host)) {
            return refuse(quoted(address.host) + " is no IPv6 address");
        }
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return refuse("only ':PORT' may follow the IPv6 address");
            portText = after.substr(1);
            portWritten = true;
        }
    } else {
        const std::size_t colon = authority.find(':');
        address.host = std::string{authority.substr(0, colon)};
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            portWritten = true;
        }
        if (address.host.empty()) return refuse("no host before the topic");
        if (!std::all_of(address.host.begin(), address.host.end(), isHostCharacter)) {
            return refuse(quoted(address.host) +
                          " is no host name (letters, digits, '-', '.'; an IPv6 address in [])");
        }
    }
    if (portWritten) {
        const std::optional<std::uint64_t> port =
            base::parseDigits(std::string{portText}, 10, 65535);
        if (!port || *port == 0) {
            return refuse("the port is a number from 1 to 65535, not " + quoted(portText));
        }
        address.port = static_cast<std::uint16_t>(*port);
    }

    if (topic.empty()) return refuse("an empty topic: give it after the host's '/'");
    if (topic.find_first_of("+#") != std::string_view::npos) {
        return refuse("the topic holds '+' or '#', which are a subscriber's wildcards");
    }
    if (topic.front() == '$') {
        return refuse("topics that begin with '$' are the broker's own");
    }
    if (hasControl(topic) || !base::isWellFormedUtf8(topic)) {
        return refuse("the topic holds a control character or is not UTF-8");
    }
    // Its state topic, TOPIC/state, must fit in MQTT's two-byte length too.
    if (topic.size() > 65535 - 6) return refuse("the topic is longer than MQTT takes");
    address.topic = std::string{topic};
    return address;
}

}  // namespace watch
