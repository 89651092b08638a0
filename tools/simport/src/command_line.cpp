// SPDX-License-Identifier: MIT
// Parsing quorin-simport's arguments.
#include "simport/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include "base/numbers.h"

#include "simport/pin_patterns.h"

namespace simport {
namespace {

template <typename Number>
std::optional<Number> parsePositive(const std::string& text) {
    const std::optional<std::uint64_t> value =
        base::parseDigits(text, 10, std::numeric_limits<Number>::max());
    if (!value || *value == 0) return std::nullopt;
    return static_cast<Number>(*value);
}

base::Result<Command> refuse(std::string why) { return base::failure(std::move(why)); }

// Why `text` is not a status byte, with the spelling that was likely meant.
std::string statusByteRefusal(const std::string& text) {
    std::string why = "set takes the byte in hex, written 0x00 to 0xFF, not '" + text + "'";
    const std::optional<std::uint64_t> asHex = base::parseDigits(text, 16, 0xFF);
    const auto byte = [](std::uint64_t value) {
        return base::hexByte(static_cast<std::uint8_t>(value));
    };
    const bool allDecimal = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
    if (allDecimal) {
        why += ": decimal is not read, so that 10 is never taken for 0x10 or the other way round";
        const std::optional<std::uint64_t> decimal = base::parseDigits(text, 10, 0xFF);
        if (text.size() <= 3 && decimal) {
            why += "; write " + byte(*decimal) + " for decimal " + std::to_string(*decimal);
            if (asHex) why += ", " + byte(*asHex) + " for hex " + text;
        }
    } else if (asHex) {
        why += ": write it " + byte(*asHex);
    }
    return why;
}

// "--count N" at rest[i], N counting `what`: nothing when taken (i then at N), else why not.
std::optional<std::string> takeCount(const std::vector<std::string>& rest, std::size_t& i,
                                     Command& command, const std::string& what) {
    if (i + 1 == rest.size()) return "--count needs a number of " + what;
    command.count = parsePositive<unsigned long>(rest[++i]);
    if (!command.count) return "--count needs a positive whole number, not '" + rest[i] + "'";
    return std::nullopt;
}

// walk / alternate: [PERIOD_MS] [--count N] in either order.
base::Result<Command> parseTimed(Command command, const std::vector<std::string>& rest) {
    bool periodSeen = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == "--count") {
            if (auto why = takeCount(rest, i, command, "changes")) return refuse(std::move(*why));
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
    return command;
}

// pulses: [WIDTH [PERIOD]] [--count N] in any order of the two and the option.
base::Result<Command> parsePulses(Command command, const std::vector<std::string>& rest) {
    command.pulseWidthNs = kDefaultPulseWidthNs;
    command.pulsePeriodNs = kDefaultPulsePeriodNs;
    std::size_t durationsSeen = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == "--count") {
            if (auto why = takeCount(rest, i, command, "pulses")) return refuse(std::move(*why));
            continue;
        }
        if (durationsSeen == 2) return refuse("unexpected argument '" + rest[i] + "'");
        const char* what = durationsSeen == 0 ? "the width" : "the period";
        const std::optional<std::int64_t> ns = parseDurationNs(rest[i]);
        if (!ns)
            return refuse(std::string{what} +
                          " is a whole number and its unit, us, ms or s (such as 5us or 10ms), "
                          "not '" +
                          rest[i] + "'");
        (durationsSeen == 0 ? command.pulseWidthNs : command.pulsePeriodNs) = *ns;
        ++durationsSeen;
    }
    if (command.pulseWidthNs < kShortestPulseNs || command.pulseWidthNs > kLongestPulseNs)
        return refuse("the width is 1us to 1s");
    if (command.pulsePeriodNs <= command.pulseWidthNs ||
        command.pulsePeriodNs > kLongestPulsePeriodNs)
        return refuse("the period is longer than the width, and at most 60s");
    return command;
}

}  // namespace

base::Result<Command> parseCommandLine(const std::vector<std::string>& arguments) {
    Command command;
    std::vector<std::string> words;
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            Command help;
            help.help = true;
            return help;
        }
        if (argument == "--check") {
            command.checkOnly = true;
        } else if (argument == "--wait-for-reader") {
            command.waitForReader = true;
        } else {
            words.push_back(argument);
        }
    }
    if (words.size() < 2) return refuse("a file and a command are needed");
    if (command.waitForReader && words[1] != "replay")
        return refuse("--wait-for-reader is replay's: other commands start at once");

    command.file = words[0];
    const std::string& name = words[1];
    const std::vector<std::string> rest(words.begin() + 2, words.end());

    if (name == "set") {
        if (rest.size() != 1) return refuse("set takes one value, such as 0x58");
        const std::optional<std::uint8_t> value = parseStatusByte(rest[0]);
        if (!value) return refuse(statusByteRefusal(rest[0]));
        command.mode = Mode::Set;
        command.value = *value;
        return command;
    }
    if (name == "toggle") {
        if (!rest.empty()) return refuse("toggle takes no arguments");
        command.mode = Mode::Toggle;
        return command;
    }
    if (name == "replay") {
        if (rest.size() != 1) return refuse("replay takes one record, made by quorin-watch");
        command.mode = Mode::Replay;
        command.record = rest[0];
        return command;
    }
    if (name == "walk") {
        command.mode = Mode::Walk;
        command.periodMs = kDefaultWalkPeriodMs;
        return parseTimed(command, rest);
    }
    if (name == "pulses") {
        command.mode = Mode::Pulses;
        return parsePulses(command, rest);
    }
    if (name == "alternate") {
        command.mode = Mode::Alternate;
        command.periodMs = kDefaultAlternatePeriodMs;
        return parseTimed(command, rest);
    }
    return refuse("unknown command '" + name + "'");
}

std::string usageText() {
    return "usage: quorin-simport [--check] FILE COMMAND [ARGUMENTS]\n"
           "\n"
           "Simulates LPT1 for quorin without the hardware. FILE is a port file that stands\n"
           "in for /dev/port: the byte at offset 0x379 is the status register. When FILE\n"
           "does not exist it is created: 0x37A bytes, beginning with quorin-simport's\n"
           "marker line. An existing FILE is written only when it is such a port file (the\n"
           "marker at its start, at most 0x37A bytes; one cut short is grown back); any\n"
           "other file, device or link is refused and left as it is.\n"
           "scripts/demo shows it to quorin as /dev/port in a private mount namespace.\n"
           "\n"
           "Commands:\n"
           "  set 0xNN                 write the status byte once and exit; the byte is\n"
           "                           hex, 0x00 to 0xFF (decimal such as 10 is refused:\n"
           "                           write 0x0A)\n"
           "  walk [PERIOD_MS]         raise one pin after another: 10, 11, 12, 13, 15\n"
           "                           (bits 6, 7, 5, 4, 3), one step per period\n"
           "                           (default 500)\n"
           "  toggle                   keys 1 to 5 toggle pins 10, 11, 12, 13, 15; q quits\n"
           "                           (the terminal is put in raw mode meanwhile)\n"
           "  alternate [PERIOD_MS]    0x00 and 0xF8 in turn, one change per period\n"
           "                           (default 2, quorin's sampling period),\n"
           "                           for benchmarks\n"
           "  pulses [WIDTH [PERIOD]]  flip Pin 10 (bit 6) for WIDTH, once every PERIOD\n"
           "                           (default 5us 10ms): a high pulse while the line\n"
           "                           rests low, a low one while it rests high, as a\n"
           "                           printer's acknowledge; the other lines stay as FILE\n"
           "                           held them. WIDTH is 1us to 1s, PERIOD longer than\n"
           "                           WIDTH and at most 60s, each a whole number and its\n"
           "                           unit: us, ms or s. The edges are timed by watching\n"
           "                           the clock, and the last line gives the widths driven\n"
           "                           (shortest, mean, longest): a busy machine can\n"
           "                           stretch one\n"
           "  replay RECORD            play back a record made by quorin-watch in any\n"
           "                           format (text, csv, jsonl, vcd: its first line says\n"
           "                           which; a dump's wires named as quorin-watch names\n"
           "                           them, bits 0-2 as 0; gaps and counted pulses are not\n"
           "                           replayed) with its original timing, then exit. Any\n"
           "                           length is read a piece at a time. \"seconds\" runs\n"
           "                           from 0 to 1000000000 (about 31 years) and never goes\n"
           "                           back; a line is at most 65536 bytes. A malformed\n"
           "                           line is refused with its line number: in a regular\n"
           "                           file, checked whole first, before anything is\n"
           "                           written; in a pipe (/dev/stdin), checked as it\n"
           "                           comes, after the steps before it\n"
           "PERIOD_MS and N are whole numbers in decimal.\n"
           "\n"
           "Options:\n"
           "  --count N                walk, alternate: stop after N changes; pulses: after\n"
           "                           N pulses (default: until interrupted with Ctrl+C or\n"
           "                           SIGTERM)\n"
           "  --wait-for-reader        replay: write the record's first state, then wait\n"
           "                           until a program reads FILE twice (its sampling has\n"
           "                           begun) and count the record's time from there, so\n"
           "                           that a program started with the replay sees it from\n"
           "                           its start\n"
           "  --check                  check the arguments and FILE (and replay's RECORD,\n"
           "                           read through), then exit; nothing is created\n"
           "                           or written\n"
           "  --help                   show this text\n"
           "\n"
           "Exit status: 0 done (or stopped by a signal), 1 FILE could not be created, read\n"
           "or written, 2 the arguments, FILE or RECORD were refused.\n"
           "\n"
           "Examples:\n"
           "  quorin-simport /tmp/port set 0x58\n"
           "  quorin-simport /tmp/port walk 250\n"
           "  quorin-simport /tmp/port pulses 5us 10ms\n"
           "  zcat day.jsonl.gz | quorin-simport /tmp/port replay /dev/stdin\n";
}

}  // namespace simport
