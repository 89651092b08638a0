// quorin-simport: a simulated LPT1 status register in a regular file, for quorin without hardware.
#include <cstdio>
#include <string>
#include <vector>

#include "run_command.h"
#include "simport/command_line.h"
#include "simport/sim_port_file.h"

int main(int argc, char** argv) {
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
    std::string error;
    const std::unique_ptr<simport::SimPortFile> file =
        simport::SimPortFile::open(parsed.command->file, error);
    if (!file) {
        std::fprintf(stderr, "quorin-simport: %s\n", error.c_str());
        return 1;
    }
    simport::installStopSignals();
    return simport::runCommand(*parsed.command, *file);
}
