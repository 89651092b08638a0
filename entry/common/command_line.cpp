// SPDX-License-Identifier: MIT
// Reading quorin's arguments.
#include "command_line.h"

#include "base/escaping.h"
#include "port/port_options.h"

namespace entry {

base::Result<Command> parseCommandLine(const std::vector<std::string>& arguments,
                                       base::OptionSpelling spelling) {
    Command command;
    port::PortChoice choice(spelling);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (base::asksForHelp(word, spelling)) return Command{Command::Asked::Help, {}, {}};
        if (base::isOption(word, "--version", spelling)) {
            return Command{Command::Asked::Version, {}, {}};
        }
        const base::Result<bool> taken = choice.take(arguments, i);
        if (!taken) return base::failure(taken.failure().words);
        if (!*taken) command.ignored.push_back(word);
    }
    base::Result<port::PortRequest> request = choice.request();
    if (!request) return base::failure(request.failure().words);
    command.port = std::move(*request);
    return command;
}

std::string ignoredWordsLine(const std::string& program, const std::string& helpCommand,
                             const std::vector<std::string>& ignored) {
    // Appended, not concatenated: GCC 12 at -O3 takes libstdc++'s concatenation here for an
    // overlapping copy (-Wrestrict).
    std::string line = program;
    line.append(": ignored ");
    for (std::size_t i = 0; i < ignored.size(); ++i) {
        if (i > 0) line.append(i + 1 == ignored.size() ? " and " : ", ");
        // A word's control bytes are shown, never sent to the terminal.
        line.append("'").append(base::printableText(ignored[i])).append("'");
    }
    line.append(ignored.size() == 1 ? ", not an option of " : ", not options of ");
    line.append(program).append(" (").append(helpCommand).append(" lists them)");
    return line;
}

}  // namespace entry
