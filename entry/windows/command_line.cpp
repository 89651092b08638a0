// SPDX-License-Identifier: MIT
// Parsing quorin.exe's command line in the ways Windows programs accept.
#include "command_line.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "base/base_address.h"

namespace entry {
namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The option's name without its leading '/', '-' or "--": "/BASE" -> "base". Nothing for a
// word that is not an option.
std::optional<std::string> optionName(const std::string& word) {
    std::size_t start = 0;
    if (word.rfind("--", 0) == 0) {
        start = 2;
    } else if (!word.empty() && (word[0] == '/' || word[0] == '-')) {
        start = 1;
    } else {
        return std::nullopt;
    }
    return lowerCase(word.substr(start));
}

}  // namespace

base::Result<WindowsCommand> parseWindowsCommandLine(const std::vector<std::string>& arguments) {
    WindowsCommand command;
    bool baseSeen = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        const std::optional<std::string> name = optionName(word);
        if (!name) return base::failure("'" + word + "' is not an option");
        if (*name == "?" || *name == "help" || *name == "h") {
            command.kind = WindowsCommand::Kind::Help;
            return command;
        }
        // The value: after ':' or '=' in the same word, or the next word.
        const std::size_t separator = name->find_first_of(":=");
        const std::string option = name->substr(0, separator);
        if (option != "base") return base::failure("unknown option '" + word + "'");
        std::string value;
        if (separator != std::string::npos) {
            value = name->substr(separator + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            return base::failure("/base needs a base address, such as 0xe010");
        }
        if (baseSeen) return base::failure("/base is given twice");
        const base::Result<std::uint16_t> address = base::parseBaseAddress("/base", value);
        if (!address) return address.failure();
        command.request.kind = port::PortRequest::Kind::Base;
        command.request.base = *address;
        baseSeen = true;
    }
    return command;
}

std::string windowsUsage(const std::string& program) {
    return "Usage: " + program +
           ".exe [/base 0xNNNN]\n"
           "Shows the five input lines of a parallel port's status register.\n"
           "  (no option)   LPT1, at the base Windows lists for it (0x378 when it lists no\n"
           "                port)\n"
           "  /base 0xNNNN  the port whose registers start at 0xNNNN, such as a PCI or PCIe\n"
           "                card's (Device Manager, Ports, the port's Resources: the first I/O\n"
           "                range); hex after 0x, even, from 0x100. -base and --base\n"
           "                work too.\n"
           "  /?            this text\n";
}

}  // namespace entry
