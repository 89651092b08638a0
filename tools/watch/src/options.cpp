// SPDX-License-Identifier: MIT
// Parsing quorin-watch's arguments.
#include "watch/options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/numbers.h"
#include "base/option_value.h"
#include "port/port_options.h"

namespace watch {
namespace {

base::Result<Options> refuse(std::string why) { return base::failure(std::move(why)); }

Options asked(Asked what) {
    Options options;
    options.asked = what;
    return options;
}

template <typename Number>
std::optional<Number> parseWhole(const std::string& text) {
    const std::optional<std::uint64_t> value =
        base::parseDigits(text, 10, std::numeric_limits<Number>::max());
    if (!value) return std::nullopt;
    return static_cast<Number>(*value);
}

// "10", "2.5", ".5": a plain decimal number of seconds, no sign, no exponent.
std::optional<double> parseSeconds(const std::string& text) {
    bool point = false;
    bool digit = false;
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            digit = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digit) return std::nullopt;
    const double value = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

base::Result<std::int64_t> parsePeriod(const std::string& text) {
    struct Unit {
        const char* name;
        std::int64_t ns;
    };
    static constexpr Unit kUnits[] = {
        {"ms", kMillisecondNs}, {"us", 1000}, {"ns", 1}, {"s", 1000 * kMillisecondNs}};
    const std::size_t digits = text.find_first_not_of("0123456789");
    const std::string number = text.substr(0, digits);
    const std::string unitName = digits == std::string::npos ? "" : text.substr(digits);
    if (number.empty() || (!unitName.empty() && unitName[0] == '.')) {
        return base::failure(
            "give a whole number and a unit, such as 2ms or 500us, or 0 for as fast as the port "
            "answers");
    }
    std::int64_t unitNs = kMillisecondNs;  // a bare number is milliseconds, as it always was
    if (!unitName.empty()) {
        const Unit* unit = std::find_if(std::begin(kUnits), std::end(kUnits),
                                        [&](const Unit& u) { return unitName == u.name; });
        if (unit == std::end(kUnits)) {
            return base::failure("the units are s, ms, us and ns (a bare number is milliseconds)");
        }
        unitNs = unit->ns;
    }
    // Anything over a second of nanoseconds is refused below; the digits' bound keeps the product
    // from overflowing first.
    const std::optional<std::uint64_t> value =
        base::parseDigits(number, 10, static_cast<std::uint64_t>(kMaxPeriodNs));
    if (!value || static_cast<std::int64_t>(*value) > kMaxPeriodNs / unitNs) {
        return base::failure("longer than the longest period, 1000ms");
    }
    const std::int64_t ns = static_cast<std::int64_t>(*value) * unitNs;
    if (ns != 0 && ns < kMinPeriodNs) {
        return base::failure(
            "shorter than 1us, about what one read of the port takes (0 samples as fast as the "
            "port answers)");
    }
    return ns;
}

base::Result<Options> parseArguments(const std::vector<std::string>& arguments,
                                     base::OptionSpelling spelling) {
    Options options;
    port::PortChoice portChoice(spelling);
    bool otherSeen = false;  // any option besides --list
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (base::asksForHelp(word, spelling)) return asked(Asked::Help);
        if (base::isOption(word, "--version", spelling)) return asked(Asked::Version);
        if (base::isOption(word, "--list", spelling)) {
            options.list = true;
            continue;
        }
        if (base::isOption(word, "--levels", spelling)) {
            options.levels = true;
            otherSeen = true;
            continue;
        }
        const base::Result<bool> portOption = portChoice.take(arguments, i);
        if (!portOption) return refuse(portOption.failure().words);
        if (*portOption) {
            otherSeen = true;
            continue;
        }
        // The option's value: after '=' or the next word.
        base::OptionValue option;
        const auto is = [&](const char* name) {
            option = base::takeOptionValue(arguments, i, name, spelling);
            return option.matched;
        };
        const auto needs = [&option](const char* what) {
            return refuse(option.spelt + " needs " + what);
        };
        if (is("--period")) {
            const std::optional<std::string>& text = option.value;
            if (!text) return needs("a time, such as 2ms, 500us or 0");
            const base::Result<std::int64_t> period = parsePeriod(*text);
            if (!period) {
                return refuse(option.spelt + " '" + *text + "': " + period.failure().words);
            }
            options.periodNs = *period;
        } else if (is("--count")) {
            const std::optional<std::string>& text = option.value;
            if (!text) return needs("a number of changes");
            const std::optional<unsigned long> count = parseWhole<unsigned long>(*text);
            if (!count || *count == 0) {
                return refuse(option.spelt + " takes a positive whole number of changes, not '" +
                              *text + "'");
            }
            options.count = *count;
        } else if (is("--duration")) {
            const std::optional<std::string>& text = option.value;
            if (!text) return needs("a number of seconds");
            const std::optional<double> seconds = parseSeconds(*text);
            if (!seconds || *seconds <= 0 || *seconds > kMaxDurationS) {
                return refuse(option.spelt +
                              " takes a positive number of seconds (such as 10 or 2.5) up to a "
                              "year, not '" +
                              *text + "'");
            }
            options.durationS = *seconds;
        } else if (is("--format")) {
            const std::optional<std::string>& text = option.value;
            if (!text) return needs("text, csv, jsonl or vcd");
            if (*text == "text") {
                options.format = Format::Text;
            } else if (*text == "csv") {
                options.format = Format::Csv;
            } else if (*text == "jsonl") {
                options.format = Format::Jsonl;
            } else if (*text == "vcd") {
                options.format = Format::Vcd;
            } else {
                return refuse(option.spelt + " takes text, csv, jsonl or vcd, not '" + *text + "'");
            }
        } else if (base::looksLikeOption(word, spelling)) {
            return refuse("unknown option '" + word + "'");
        } else {
            return refuse("unexpected argument '" + word + "' (quorin-watch takes options only)");
        }
        otherSeen = true;
    }
    base::Result<port::PortRequest> request = portChoice.request();
    if (!request) return refuse(request.failure().words);
    options.port = std::move(*request);
    if (options.list && otherSeen) return refuse("--list takes no other option");
    return options;
}

std::string usageText() {
#ifdef _WIN32
    // The port is reached through InpOut32 here; ppdev and the privileged start are Linux's.
    const char* synopsis = "usage: quorin-watch [--base 0xNNNN] [--period T]\n";
    const char* ways =
        "  --base 0xNNNN      the port at this base address (the status register is base+1),\n"
        "                     through InpOut32; hex after 0x (0xd010), even, from 0x100.\n"
        "                     Default: LPT1 at the base Windows gives it\n"
        "  --list             list the parallel ports Windows knows and exit\n";
    const char* busy = "                     busy\n";
    const char* privilege = "";
    const char* stops = "Ctrl-C, Ctrl-Break, a closed console";
    const char* manual =
        "Every option is also written /name or -name, in any letter case, its value after ':'\n"
        "or '=' or in the next word (/base:0xe010, /BASE 0xe010); /? is --help.\n"
        "docs/windows.md in quorin's sources has the rest.\n";
#else
    const char* synopsis =
        "usage: quorin-watch [--base 0xNNNN | --device /dev/parportN] [--period T]\n";
    const char* ways =
        "  --base 0xNNNN      the port at this base address (the status register is base+1),\n"
        "                     through /dev/port or ioperm; hex after 0x (0xd010), even,\n"
        "                     from 0x100. Default: LPT1 (base 0x378) as the window reads it\n"
        "  --device PATH      the port behind this ppdev node (/dev/parportN)\n"
        "  --list             list the system's parallel ports and exit\n";
    const char* busy =
        "                     busy; real-time priority is taken where the user may have it\n";
    const char* privilege =
        "Started with more privilege than its user (set-user-id, set-group-id, file\n"
        "capabilities) it reads LPT1 only, at 1ms or slower: --base, --device and a period\n"
        "below 1ms are refused.\n"
        "\n";
    const char* stops = "Ctrl-C, SIGTERM";
    const char* manual = "See quorin-watch(1).\n";
#endif
    return std::string{synopsis} +
           "                    [--count N] [--duration S] [--format text|csv|jsonl|vcd]\n"
           "                    [--levels]\n"
           "       quorin-watch --list | --help | --version\n"
           "\n"
           "Reads a parallel port's status register every period and prints the five input\n"
           "lines (pins 10, 11, 12, 13, 15: register bits 6, 7, 5, 4, 3) once, then one line for\n"
           "every change: the time, the register, the lines, which changed, how long the\n"
           "previous state lasted and when the sample before it was taken. An interval between\n"
           "samples longer than 4 periods (at least 50 us) is recorded as a gap: a change inside\n"
           "it may be lost. Ctrl-C prints a summary (samples a second, the interval's median,\n"
           "99th percentile and largest, the gaps) and ends it.\n"
           "\n"
           "Options:\n" +
           ways +
           "  --period T         sample every T: 2ms (default), 500us, 10us, 1s; a bare number\n"
           "                     is ms; 1us to 1000ms, or 0 for as fast as the port answers.\n"
           "                     Below 1ms the clock is watched, not slept on: one core stays\n" +
           busy +
           "  --count N          stop after N changes\n"
           "  --duration S       stop after S seconds (such as 60 or 0.5)\n"
           "  --format FORMAT    text (default), csv (a header row, then one row a change) or\n"
           "                     jsonl (one JSON object a line) or vcd (a value change dump, "
           "which\n"
           "                     GTKWave and PulseView open); quorin-simport replays jsonl and "
           "vcd\n"
           "  --levels           also show each line's electrical level (Busy, pin 11, is high\n"
           "                     while bit 7 reads 0)\n"
           "  --help, --version  this text; the version\n"
           "\n" +
           privilege + "Exit status: 0 done (also after " + stops +
           " or a closed pipe), 1 the port\n"
           "could not be read or the output not written (also a stop while nobody read it: the\n"
           "summary then goes to standard error), 2 the arguments were refused.\n" +
           manual;
}

}  // namespace watch
