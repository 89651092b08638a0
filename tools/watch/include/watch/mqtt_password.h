// SPDX-License-Identifier: MIT
// The broker's password: from the file --password-file names, or from the environment; never from
// the command line, and never written anywhere by us.
#pragma once

#include <optional>
#include <string>

#include "base/result.h"
#include "watch/publish_options.h"

namespace watch {

// The password for `request`: the file's one line (its newline not part of it), else
// `environment` (the value of QUORIN_MQTT_PASSWORD, null when unset), else none. A file that
// cannot be read, is empty or holds more than one line is refused; so is a password without a
// user name, which MQTT does not carry. A refusal never holds the password.
base::Result<std::optional<std::string>> readPassword(const PublishRequest& request,
                                                      const char* environment);

}  // namespace watch
