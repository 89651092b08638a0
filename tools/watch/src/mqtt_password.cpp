// SPDX-License-Identifier: MIT
// Reading the broker's password.
#include "watch/mqtt_password.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/escaping.h"

namespace watch {
namespace {

// MQTT carries a password of at most 65535 bytes; a file longer than that is no password file.
constexpr std::size_t kLongestPassword = 65535;

base::Result<std::optional<std::string>> refuse(std::string why, int code = 0) {
    return base::failure(std::move(why), code);
}

}  // namespace

base::Result<std::optional<std::string>> readPassword(const PublishRequest& request,
                                                      const char* environment) {
    std::optional<std::string> password;
    if (request.passwordFile) {
        const std::string name = base::printableText(*request.passwordFile);
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
            std::fopen(request.passwordFile->c_str(), "rb"), std::fclose);
        if (!file) {
            const int error = errno;
            return refuse("--password-file " + name + ": " + std::strerror(error), error);
        }
        std::string text(kLongestPassword + 3, '\0');  // room for a newline, and one byte more
        const std::size_t length = std::fread(text.data(), 1, text.size(), file.get());
        if (std::ferror(file.get())) {
            const int error = errno;
            return refuse("--password-file " + name + ": " + std::strerror(error), error);
        }
        text.resize(length);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty()) return refuse("--password-file " + name + " is empty");
        if (text.find_first_of("\r\n") != std::string::npos) {
            return refuse("--password-file " + name +
                          " holds more than one line: the password is the file's one line");
        }
        if (text.size() > kLongestPassword) {
            return refuse("--password-file " + name + " is longer than an MQTT password may be");
        }
        password = std::move(text);
    } else if (environment != nullptr && *environment != '\0') {
        if (std::strlen(environment) > kLongestPassword) {
            return refuse(std::string{kPasswordEnvironment} +
                          " is longer than an MQTT password may be");
        }
        password = std::string{environment};
    }
    if (password && !request.user) {
        return refuse(std::string{kPasswordEnvironment} +
                      " holds a password, which needs a user name: --user NAME, or NAME@ before "
                      "the broker's host");
    }
    return password;
}

}  // namespace watch
