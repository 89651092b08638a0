// SPDX-License-Identifier: MIT
// The program's own resources, as the framework looks them up: templates, strings, icons.
#pragma once

#include <optional>
#include <string>

#include "resources/dialog_template.h"
#include "resources/module.h"
#include "winsys/types.h"

namespace framework {

// Makes `module` the program's resources; the module start-up step sets it, before main.
void setProgramResources(const resources::Module* module);

std::optional<resources::DialogTemplate> loadDialogTemplate(unsigned int id);
std::optional<std::string> loadProgramString(unsigned int id);
// Loads the icon group once and keeps the handle; 0 when there is none.
winsys::IconHandle loadProgramIcon(unsigned int id);

}  // namespace framework
