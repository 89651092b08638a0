// SPDX-License-Identifier: MIT
// The program module's start-up step. The one source file that defines the application object
// includes this first: the step is then initialised before that object, in that file's order.
#pragma once

namespace framework {

struct ModuleStartup {
    // Makes the program's own embedded resources the ones the framework loads from.
    ModuleStartup();
};

inline const ModuleStartup moduleStartup;

}  // namespace framework
