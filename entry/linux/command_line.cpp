// SPDX-License-Identifier: MIT
// Reading quorin's arguments.
#include "command_line.h"

#include "port/port_options.h"

namespace entry {

base::Result<Command> parseCommandLine(const std::vector<std::string>& arguments) {
    Command command;
    port::PortChoice choice;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word == "--help" || word == "-h") return Command{Command::Asked::Help, {}};
        if (word == "--version") return Command{Command::Asked::Version, {}};
        const base::Result<bool> taken = choice.take(arguments, i);
        if (!taken) return base::failure(taken.failure().words);
        if (*taken) continue;
        if (!word.empty() && word[0] == '-') return base::failure("unknown option '" + word + "'");
        return base::failure("unexpected argument '" + word + "' (quorin takes options only)");
    }
    base::Result<port::PortRequest> request = choice.request();
    if (!request) return base::failure(request.failure().words);
    command.port = std::move(*request);
    return command;
}

std::string usageText() {
    return "usage: quorin [--base 0xNNNN | --device /dev/parportN]\n"
           "       quorin --help | --version\n"
           "\n"
           "Shows, live, five input lines of a parallel port's status register (pins 10, 11, 12,\n"
           "13, 15: register bits 6, 7, 5, 4, 3) as five check boxes, read every 2 ms.\n"
           "\n"
           "Options:\n"
           "  --base 0xNNNN      the port at this base address (the status register is base+1),\n"
           "                     through /dev/port or ioperm; hex after 0x (0xd010), even,\n"
           "                     from 0x100. Default: LPT1, base 0x378\n"
           "  --device PATH      the port behind this ppdev node (/dev/parportN)\n"
           "  --help, --version  this text; the version\n"
           "\n"
           "quorin-watch --list shows the system's parallel ports. Started with more privilege\n"
           "than its user (set-user-id, set-group-id, file capabilities) quorin reads LPT1 only:\n"
           "--base and --device are refused. Qt's own options are not taken; set QT_QPA_PLATFORM\n"
           "to choose the platform.\n"
           "\n"
           "Exit status: 0 the window was closed, 1 the port or the display could not be opened,\n"
           "2 the arguments were refused.\n"
           "See quorin(1).\n";
}

}  // namespace entry
