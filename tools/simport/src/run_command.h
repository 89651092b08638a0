// SPDX-License-Identifier: MIT
// Carrying out one quorin-simport command on the opened file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "simport/command_line.h"
#include "simport/replay_record.h"
#include "simport/sim_port_file.h"

namespace simport {

// SIGINT, SIGTERM and SIGHUP end walk, alternate and toggle cleanly (the terminal restored).
void installStopSignals();

// replay: the whole record, read (up to 64 MiB), or why not.
std::optional<std::string> readRecordFile(const std::string& path, std::string& error);

// The process's exit status: 0 when done or stopped, 1 when writing the file failed.
int runCommand(const Command& command, SimPortFile& file);

}  // namespace simport
