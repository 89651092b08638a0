// SPDX-License-Identifier: MIT
// The steps of a program's life that the framework takes, recorded in the order they happen.
#pragma once

#include <span>

namespace framework {

enum class LifecycleStep {
    ModuleStartup,           // the program module's start-up step, during static initialisation
    ApplicationConstructed,  // the application object's framework base is built
    MainRoutine,             // the framework's main routine begins
    InitInstance,            // it calls the application's initialisation
    ExitInstance,            // it ends the application without a message loop
    MessageLoop,             // it runs the message loop
};

void recordLifecycleStep(LifecycleStep step);
// The steps so far; the first sixteen are kept.
std::span<const LifecycleStep> lifecycleTrace();

}  // namespace framework
