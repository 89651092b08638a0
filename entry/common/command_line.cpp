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
    std::string words;
    for (std::size_t i = 0; i < ignored.size(); ++i) {
        if (i > 0) words += i + 1 == ignored.size() ? " and " : ", ";
        // A word's control bytes are shown, never sent to the terminal.
        words += "'" + base::printableText(ignored[i]) + "'";
    }
    const bool one = ignored.size() == 1;
    return program + ": ignored " + words + (one ? ", not an option of " : ", not options of ") +
           program + " (" + helpCommand + " lists them)";
}

}  // namespace entry
