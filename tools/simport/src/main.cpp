// SPDX-License-Identifier: MIT
// quorin-simport: a simulated LPT1 status register in a port file of its own, for quorin without
// hardware. Exit status 2 when the arguments, the file or the record are refused, 1 when writing
// fails. Every refusal is one line, whatever bytes of the arguments or the record it quotes
// (base::printableText): no control byte reaches the terminal.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/escaping.h"
#include "base/standard_descriptors.h"
#include "replay_source.h"
#include "run_command.h"
#include "simport/command_line.h"
#include "simport/sim_port_file.h"
#include "stop_signals.h"

int main(int argc, char** argv) {
    // Before the port file is opened: with stdout closed, it would take descriptor 1, and the
    // progress lines would be written into it.
    if (!base::openMissingStandardDescriptors()) return 1;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const base::Result<simport::Command> parsed = simport::parseCommandLine(arguments);
    if (!parsed) {
        std::fprintf(stderr,
                     "quorin-simport: %s (quorin-simport --help lists the commands and options)\n",
                     base::printableText(parsed.failure().words).c_str());
        return 2;
    }
    if (parsed->help) {
        std::fputs(simport::usageText().c_str(), stdout);
        return base::finishStandardOutput("quorin-simport");
    }
    const auto problemStatus = [](const simport::Problem& problem) {
        std::fprintf(stderr, "quorin-simport: %s\n", base::printableText(problem.text).c_str());
        return problem.refused ? 2 : 1;
    };
    const auto refusedRecord = [](const base::Failure& failure) {
        std::fprintf(stderr, "quorin-simport: %s\n", base::printableText(failure.words).c_str());
        return 2;
    };
    const simport::Command& command = *parsed;
    std::unique_ptr<simport::ReplaySource> record;
    if (command.mode == simport::Mode::Replay) {
        // A regular file is read through first, so that a malformed line is refused before
        // anything is written; a pipe can be read only once, and is checked as it is replayed.
        auto opened = simport::ReplaySource::open(command.record);
        if (!opened) return refusedRecord(opened.failure());
        record = std::move(opened).value();
        if (record->rereadable() || command.checkOnly) {
            if (const base::Result<void> checked = record->check(); !checked) {
                return refusedRecord(checked.failure());
            }
        }
    }
    if (command.checkOnly) {
        const auto checked = simport::SimPortFile::check(command.file);
        return checked ? 0 : problemStatus(checked.failure());
    }
    auto file = simport::SimPortFile::open(command.file);
    if (!file) return problemStatus(file.failure());
    simport::installStopSignals();
    return simport::runCommand(command, **file, record.get());
}
