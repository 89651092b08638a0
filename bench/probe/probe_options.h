// SPDX-License-Identifier: MIT
// The probe's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pulse_plan.h"

namespace bench {

struct ProbeOptions {
    double measureSeconds = 0;             // 0: stop the program as soon as its window is shown
    double warmUpSeconds = 1;              // between the window shown and the measuring window
    double timeoutSeconds = 30;            // for the window to be shown
    std::string tracePath;                 // the port trace to have written and to summarise
    std::string watchedFile;               // a file whose reads are timed from outside instead
    std::string preload;                   // a library for the program's LD_PRELOAD
    std::vector<std::string> environment;  // NAME=VALUE for the program
    int xServerPid = 0;                    // a process whose CPU is measured alongside
    bool windowless = false;               // a program with no window: measured from its exec
    std::string pulseFile;                 // the port file to pulse Pin 10 in, instead of measuring
    PulsePlan pulsePlan;
    std::string logPath;
    std::vector<std::string> command;
};

struct ParsedProbeOptions {
    std::optional<ProbeOptions> options;
    bool help = false;
    std::string error;
};

ParsedProbeOptions parseProbeOptions(const std::vector<std::string>& arguments);

std::string probeUsage();

}  // namespace bench
