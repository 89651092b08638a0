// SPDX-License-Identifier: MIT
// quorin-simport: a simulated LPT1 status register in a port file of its own, for quorin without
// hardware. Exit status 2 when the arguments or the file are refused, 1 when writing fails.
#include <cstdio>
#include <string>
#include <vector>

#include "run_command.h"
#include "simport/command_line.h"
#include "simport/replay_record.h"
#include "simport/sim_port_file.h"
#include "startup/standard_descriptors.h"

int main(int argc, char** argv) {
    // Before the port file is opened: with stdout closed, it would take descriptor 1, and the
    // progress lines would be written into it.
    if (!startup::openMissingStandardDescriptors()) return 1;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const simport::ParsedCommandLine parsed = simport::parseCommandLine(arguments);
    if (parsed.help) {
        std::fputs(simport::usageText().c_str(), stdout);
        return 0;
    }
    if (!parsed.command) {
        std::fprintf(stderr, "quorin-simport: %s\n\n%s", parsed.error.c_str(),
                     simport::usageText().c_str());
        return 2;
    }
    const auto problemStatus = [](const simport::Problem& problem) {
        std::fprintf(stderr, "quorin-simport: %s\n", problem.text.c_str());
        return problem.refused ? 2 : 1;
    };
    simport::Command command = *parsed.command;
    if (command.mode == simport::Mode::Replay) {
        // The whole record is read first: a malformed line is refused before anything is written.
        std::string error;
        const std::optional<std::string> text = simport::readRecordFile(command.record, error);
        if (!text) {
            std::fprintf(stderr, "quorin-simport: %s\n", error.c_str());
            return 2;
        }
        simport::ReplayRecord record = simport::parseReplayRecord(*text, command.record);
        if (!record.error.empty()) {
            std::fprintf(stderr, "quorin-simport: %s\n", record.error.c_str());
            return 2;
        }
        command.replaySteps = std::move(record.steps);
    }
    if (command.checkOnly) {
        const std::optional<simport::Problem> problem =
            simport::SimPortFile::check(parsed.command->file);
        return problem ? problemStatus(*problem) : 0;
    }
    simport::Problem problem;
    const std::unique_ptr<simport::SimPortFile> file =
        simport::SimPortFile::open(parsed.command->file, problem);
    if (!file) return problemStatus(problem);
    simport::installStopSignals();
    return simport::runCommand(command, *file);
}
