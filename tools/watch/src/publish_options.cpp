// SPDX-License-Identifier: MIT
// Reading the publishing options.
#include "watch/publish_options.h"

#include "base/escaping.h"

namespace watch {

std::string PublishRequest::text() const {
    return std::string{tls() ? "mqtts://" : "mqtt://"} + hostAndPort(address.host, port()) + "/" +
           base::printableText(address.topic);
}

base::Result<bool> PublishChoice::take(const std::vector<std::string>& arguments, std::size_t& i) {
    // Refused with or without a value, and the value is never repeated.
    if (const base::OptionValue password =
            base::takeOptionValue(arguments, i, "--password", m_spelling);
        password.matched) {
        return base::failure(password.spelt +
                             ": a password is not taken on the command line, where other users "
                             "see it: " +
                             wherePasswordsGo());
    }
    for (const bool only : {false, true}) {
        const base::OptionValue publish =
            base::takeOptionValue(arguments, i, only ? "--publish-only" : "--publish", m_spelling);
        if (!publish.matched) continue;
#ifdef _WIN32
        return base::failure(publish.spelt +
                             ": quorin-watch.exe does not publish to an MQTT broker; quorin-watch "
                             "on Linux does");
#else
        if (!publish.value) {
            return base::failure(publish.spelt +
                                 " needs a broker and topic, such as "
                                 "mqtt://broker.lab/bench1");
        }
        if (m_request) return base::failure("give one broker (--publish or --publish-only) once");
        const base::Result<MqttAddress> address = parseMqttAddress(*publish.value);
        if (!address) {
            // The URL is not quoted back: it may hold a password.
            return base::failure(publish.spelt + ": " + address.failure().words);
        }
        m_request = PublishRequest{*address, only, {}, {}, {}};
        return true;
#endif
    }
    struct Other {
        const char* name;
        const char* needs;
        std::optional<std::string>* value;
    };
    for (const Other& other :
         {Other{"--cafile", "a file of CA certificates (PEM)", &m_caFile},
          Other{"--user", "a user name", &m_user},
          Other{"--password-file", "a file that holds the password", &m_passwordFile}}) {
        const base::OptionValue option =
            base::takeOptionValue(arguments, i, other.name, m_spelling);
        if (!option.matched) continue;
        if (!option.value || option.value->empty()) {
            return base::failure(option.spelt + " needs " + other.needs);
        }
        *other.value = *option.value;
        if (m_firstOther.empty()) m_firstOther = option.spelt;
        return true;
    }
    return false;
}

base::Result<std::optional<PublishRequest>> PublishChoice::request() const {
    if (!m_request) {
        if (!m_firstOther.empty()) {
            return base::failure(m_firstOther +
                                 " is for publishing: give the broker with --publish URL");
        }
        return std::optional<PublishRequest>{};
    }
    PublishRequest request = *m_request;
    if (m_user && request.address.user) {
        return base::failure("the user name is given twice: in the address and with --user");
    }
    request.user = m_user ? m_user : request.address.user;
    request.caFile = m_caFile;
    request.passwordFile = m_passwordFile;
    if (request.passwordFile && !request.user) {
        return base::failure(
            "--password-file needs a user name: --user NAME, or NAME@ before the "
            "broker's host");
    }
    return std::optional<PublishRequest>{std::move(request)};
}

}  // namespace watch
