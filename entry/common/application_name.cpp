// SPDX-License-Identifier: MIT
// The name of the program's application object, or a line on stderr when there is none.
#include "application_name.h"

#include <cstdio>

#include "framework/application.h"

namespace entry {

std::optional<std::string> applicationName() {
    const framework::Application* app = framework::application();
    if (app == nullptr) {
        std::fputs("this program has no application object\n", stderr);
        return std::nullopt;
    }
    return std::string(app->name());
}

}  // namespace entry
