// SPDX-License-Identifier: MIT
// Carrying out one quorin-simport command on the opened file.
#pragma once

#include "replay_source.h"
#include "simport/command_line.h"
#include "simport/sim_port_file.h"

namespace simport {

// The process's exit status: 0 when done or stopped, 1 when writing the file failed, 2 when a
// replayed pipe held a malformed line (a checked file was refused before anything was written).
// `record` is replay's record, opened and, when it is a regular file, checked; null otherwise.
int runCommand(const Command& command, SimPortFile& file, ReplaySource* record);

}  // namespace simport
