// Parsing quorin-simport's arguments.
#include "simport/command_line.h"

#include <charconv>

#include "simport/pin_patterns.h"

namespace simport {
namespace {

template <typename Number>
std::optional<Number> parsePositive(const std::string& text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end || value == 0) return std::nullopt;
    return value;
}

ParsedCommandLine refuse(std::string why) { return {std::nullopt, false, std::move(why)}; }

// walk / alternate: [PERIOD_MS] [--count N] in either order.
ParsedCommandLine parseTimed(Command command, const std::vector<std::string>& rest) {
    bool periodSeen = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == "--count") {
            if (i + 1 == rest.size()) return refuse("--count needs a number of changes");
            command.count = parsePositive<unsigned long>(rest[++i]);
            if (!command.count)
                return refuse("--count needs a positive whole number, not '" + rest[i] + "'");
        } else if (!periodSeen) {
            const std::optional<unsigned> period = parsePositive<unsigned>(rest[i]);
            if (!period)
                return refuse("the period is a positive number of milliseconds, not '" + rest[i] +
                              "'");
            command.periodMs = *period;
            periodSeen = true;
        } else {
            return refuse("unexpected argument '" + rest[i] + "'");
        }
    }
    return {command, false, {}};
}

}  // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") return {std::nullopt, true, {}};
    }
    if (arguments.size() < 2) return refuse("a file and a command are needed");

    Command command;
    command.file = arguments[0];
    const std::string& name = arguments[1];
    const std::vector<std::string> rest(arguments.begin() + 2, arguments.end());

    if (name == "set") {
        if (rest.size() != 1) return refuse("set takes one value, such as 0x58");
        const std::optional<std::uint8_t> value = parseStatusByte(rest[0]);
        if (!value) return refuse("set takes a byte from 0x00 to 0xFF, not '" + rest[0] + "'");
        command.mode = Mode::Set;
        command.value = *value;
        return {command, false, {}};
    }
    if (name == "toggle") {
        if (!rest.empty()) return refuse("toggle takes no arguments");
        command.mode = Mode::Toggle;
        return {command, false, {}};
    }
    if (name == "walk") {
        command.mode = Mode::Walk;
        command.periodMs = kDefaultWalkPeriodMs;
        return parseTimed(command, rest);
    }
    if (name == "alternate") {
        command.mode = Mode::Alternate;
        command.periodMs = kDefaultAlternatePeriodMs;
        return parseTimed(command, rest);
    }
    return refuse("unknown command '" + name + "'");
}

std::string usageText() {
    return "usage: quorin-simport FILE COMMAND [ARGUMENTS]\n"
           "\n"
           "Simulates LPT1 for quorin without the hardware. FILE is a regular file that stands in\n"
           "for /dev/port: the byte at offset 0x379 is the status register. The file is created\n"
           "(0x37A bytes of zeros) when it does not exist; anything but a regular file is "
           "refused.\n"
           "scripts/demo shows it to quorin as /dev/port in a private mount namespace.\n"
           "\n"
           "Commands:\n"
           "  set 0xNN                   write the status byte once and exit\n"
           "  walk [PERIOD_MS]           raise one pin after another: 10, 11, 12, 13, 15\n"
           "                             (bits 6, 7, 5, 4, 3), one step per period (default 500)\n"
           "  toggle                     keys 1 to 5 toggle pins 10, 11, 12, 13, 15; q quits\n"
           "                             (the terminal is put in raw mode meanwhile)\n"
           "  alternate [PERIOD_MS]      0x00 and 0xF8 in turn, one change per period\n"
           "                             (default 2, quorin's sampling period), for benchmarks\n"
           "\n"
           "Options:\n"
           "  --count N                  walk, alternate: stop after N changes (default: until\n"
           "                             interrupted with Ctrl+C or SIGTERM)\n"
           "  --help                     show this text\n"
           "\n"
           "Examples:\n"
           "  quorin-simport /tmp/port set 0x58\n"
           "  quorin-simport /tmp/port walk 250\n";
}

}  // namespace simport
