// SPDX-License-Identifier: MIT
// The module start-up step: records itself and registers the program's embedded resources.
#include "framework/module_startup.h"

#include "framework/lifecycle.h"
#include "framework/program_resources.h"
#include "resources/module.h"

namespace framework {

ModuleStartup::ModuleStartup() {
    recordLifecycleStep(LifecycleStep::ModuleStartup);
    setProgramResources(&resources::programModule());
}

}  // namespace framework
