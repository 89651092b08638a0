// Carrying out one quorin-simport command on the opened file.
#pragma once

#include "simport/command_line.h"
#include "simport/sim_port_file.h"

namespace simport {

// SIGINT, SIGTERM and SIGHUP end walk, alternate and toggle cleanly (the terminal restored).
void installStopSignals();

// The process's exit status: 0 when done or stopped, 1 when writing the file failed.
int runCommand(const Command& command, SimPortFile& file);

}  // namespace simport
