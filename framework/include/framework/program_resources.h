// SPDX-License-Identifier: MIT
// The program's own resources, as the framework looks them up: templates, strings, icons.
#pragma once

#include <optional>
#include <string>

#include "base/result.h"
#include "resources/dialog_template.h"
#include "resources/module.h"
#include "winsys/types.h"

namespace framework {

// Makes `module` the program's resources; the module start-up step sets it, before main.
void setProgramResources(const resources::Module* module);

// Template `id`, or why there is none: no such template, or one that cannot be decoded (the
// decoder's refusal), for the dialog to name in its one line.
base::Result<resources::DialogTemplate> loadDialogTemplate(unsigned int id);

// A string or an icon of the program's resources that cannot be decoded is a broken build, not a
// condition to handle: these two throw std::logic_error with the decoder's refusal.
std::optional<std::string> loadProgramString(unsigned int id);
// Loads the icon group once and keeps the handle; 0 when there is none.
winsys::IconHandle loadProgramIcon(unsigned int id);

}  // namespace framework
