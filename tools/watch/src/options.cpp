// SPDX-License-Identifier: MIT
// Parsing quorin-watch's arguments.
#include "watch/options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <span>
#include <utility>

#include "base/numbers.h"
#include "base/option_value.h"
#include "pin_table.h"
#include "port/port_options.h"

namespace watch {
namespace {

base::Result<Options> refuse(std::string why) { return base::failure(std::move(why)); }

// The highest CPU number --cpu takes: the kernel's CPU sets hold 1024 by default.
constexpr unsigned kMaxCpu = 1023;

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

namespace {

// The digits at the front of `text` and the unit after them, from a table of units; the number's
// bound keeps number * unit within `max`.
template <typename Number>
base::Result<Number> withUnit(const std::string& text,
                              std::span<const std::pair<const char*, Number>> units, Number max,
                              const char* example, const char* unitNames) {
    const std::size_t digits = text.find_first_not_of("0123456789");
    const std::string number = text.substr(0, digits);
    const std::string unitName = digits == std::string::npos ? "" : text.substr(digits);
    if (number.empty() || unitName.empty() || unitName[0] == '.') {
        return base::failure(std::string{"give a whole number and a unit, such as "} + example);
    }
    const auto unit = std::find_if(units.begin(), units.end(),
                                   [&](const auto& u) { return unitName == u.first; });
    if (unit == units.end()) return base::failure(std::string{"the units are "} + unitNames);
    const std::optional<std::uint64_t> value =
        base::parseDigits(number, 10, static_cast<std::uint64_t>(max));
    if (!value || static_cast<Number>(*value) > max / unit->second) {
        return base::failure("more than the most it may be");
    }
    return static_cast<Number>(*value) * unit->second;
}

// "15:fall": a watched pin and rise, fall or change.
base::Result<Trigger> parseTriggerWord(const std::string& text) {
    const std::size_t colon = text.find(':');
    const std::string pinText = text.substr(0, colon);
    const std::string edgeText = colon == std::string::npos ? "" : text.substr(colon + 1);
    const auto row = std::find_if(kPinTable.begin(), kPinTable.end(), [&](const PinRow& pin) {
        return pinText == std::to_string(pin.pin);
    });
    if (row == kPinTable.end() || colon == std::string::npos) {
        return base::failure("give a pin and an edge, such as 15:fall (pins 10, 11, 12, 13, 15)");
    }
    Trigger trigger;
    trigger.row = static_cast<std::size_t>(row - kPinTable.begin());
    if (edgeText == "rise") {
        trigger.edge = Edge::Rise;
    } else if (edgeText == "fall") {
        trigger.edge = Edge::Fall;
    } else if (edgeText == "change") {
        trigger.edge = Edge::Change;
    } else {
        return base::failure("the edges are rise, fall and change");
    }
    return trigger;
}

}  // namespace

base::Result<std::int64_t> parseTime(const std::string& text, std::int64_t maxNs,
                                     bool zeroAllowed) {
    if (zeroAllowed && text == "0") return std::int64_t{0};  // no unit needed for none
    static constexpr std::pair<const char*, std::int64_t> kUnits[] = {
        {"s", 1000 * kMillisecondNs}, {"ms", kMillisecondNs}, {"us", 1000}, {"ns", 1}};
    const base::Result<std::int64_t> ns =
        withUnit<std::int64_t>(text, kUnits, maxNs, "4us or 2ms", "s, ms, us and ns");
    if (!ns) return ns;
    if (*ns == 0 && !zeroAllowed) return base::failure("not a time: it must be more than 0");
    return ns;
}

base::Result<std::size_t> parseSize(const std::string& text) {
    static constexpr std::pair<const char*, std::size_t> kUnits[] = {{"KiB", 1024},
                                                                     {"K", 1024},
                                                                     {"MiB", kMebibyte},
                                                                     {"M", kMebibyte},
                                                                     {"GiB", 1024 * kMebibyte},
                                                                     {"G", 1024 * kMebibyte}};
    const base::Result<std::size_t> bytes = withUnit<std::size_t>(
        text, kUnits, kMaxBufferBytes, "64MiB or 512KiB", "KiB, MiB and GiB (or K, M and G)");
    if (!bytes) return bytes;
    if (*bytes < kMinBufferBytes || *bytes > kMaxBufferBytes) {
        return base::failure("the buffer takes 128KiB to " +
                             std::to_string(kMaxBufferBytes / kMebibyte) + "MiB");
    }
    return bytes;
}

base::Result<Options> parseArguments(const std::vector<std::string>& arguments,
                                     base::OptionSpelling spelling) {
    Options options;
    port::PortChoice portChoice(spelling);
    PublishChoice publishChoice(spelling);
    bool otherSeen = false;  // any option besides --list
    std::optional<Trigger> triggerAsked;
    std::optional<std::int64_t> before;
    std::optional<std::int64_t> after;
    bool once = false;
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
        if (base::isOption(word, "--realtime", spelling)) {
            options.realtime = true;
            otherSeen = true;
            continue;
        }
        if (base::isOption(word, "--trigger-once", spelling)) {
            once = true;
            otherSeen = true;
            continue;
        }
        const base::Result<bool> portOption = portChoice.take(arguments, i);
        if (!portOption) return refuse(portOption.failure().words);
        if (*portOption) {
            otherSeen = true;
            continue;
        }
        const base::Result<bool> publishOption = publishChoice.take(arguments, i);
        if (!publishOption) return refuse(publishOption.failure().words);
        if (*publishOption) {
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
        } else if (is("--buffer")) {
            const std::optional<std::string>& text = option.value;
            if (!text) return needs("a size, such as 64MiB");
            const base::Result<std::size_t> bytes = parseSize(*text);
            if (!bytes) return refuse(option.spelt + " '" + *text + "': " + bytes.failure().words);
            options.bufferBytes = *bytes;
        } else if (is("--gap")) {
            const std::optional<std::string>& text = option.value;
            if (!text) return needs("a time, such as 4us");
            const base::Result<std::int64_t> gap = parseTime(*text, kMaxGapNs);
            if (!gap) return refuse(option.spelt + " '" + *text + "': " + gap.failure().words);
            options.gapNs = *gap;
        } else if (is("--trigger")) {
            const std::optional<std::string>& text = option.value;
            if (!text) return needs("a pin and an edge, such as 15:fall");
            const base::Result<Trigger> trigger = parseTriggerWord(*text);
            if (!trigger) {
                return refuse(option.spelt + " '" + *text + "': " + trigger.failure().words);
            }
            triggerAsked = *trigger;
        } else if (is("--before") || is("--after")) {
            const std::optional<std::string>& text = option.value;
            if (!text) return needs("a time, such as 10ms or 0");
            const base::Result<std::int64_t> ns = parseTime(*text, kMaxWindowSideNs, true);
            if (!ns) return refuse(option.spelt + " '" + *text + "': " + ns.failure().words);
            // Spelt --after, /after or -after: its name is at the end of what was written.
            (option.spelt.ends_with("after") ? after : before) = *ns;
        } else if (is("--cpu")) {
            const std::optional<std::string>& text = option.value;
            if (!text) return needs("a CPU's number, such as 3");
            const std::optional<unsigned> cpu = parseWhole<unsigned>(*text);
            if (!cpu || *cpu > kMaxCpu) {
                return refuse(option.spelt + " takes a CPU's number, 0 to " +
                              std::to_string(kMaxCpu) + ", not '" + *text + "'");
            }
            options.cpu = static_cast<int>(*cpu);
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
    base::Result<std::optional<PublishRequest>> publish = publishChoice.request();
    if (!publish) return refuse(publish.failure().words);
    options.publish = std::move(*publish);
    if (options.list && otherSeen) return refuse("--list takes no other option");
    // Every interval would be a gap: the period is the interval the port is read at.
    if (options.gapNs && *options.gapNs < 2 * options.periodNs) {
        return refuse("--gap must be at least twice the period: every interval would be a gap");
    }
    if (triggerAsked) {
        triggerAsked->beforeNs = before.value_or(kDefaultWindowSideNs);
        triggerAsked->afterNs = after.value_or(kDefaultWindowSideNs);
        triggerAsked->once = once;
        options.trigger = triggerAsked;
    } else if (before || after || once) {
        return refuse("--before, --after and --trigger-once need a --trigger");
    }
    return options;
}

std::string usageText() {
#ifdef _WIN32
    // The port is reached through InpOut32 here; ppdev and the privileged start are Linux's.
    const char* synopsis = "usage: quorin-watch [--base 0xNNNN] [--period T]\n";
    const char* ways =
        "  --base 0xNNNN      the port at this base address (the status register is\n"
        "                     base+1), through InpOut32; hex after 0x (0xd010), even,\n"
        "                     from 0x100. Default: LPT1 at the base Windows gives it\n"
        "  --list             list the parallel ports Windows knows and exit\n";
    const char* scheduling =
        "  --realtime         the sampler at time-critical priority\n"
        "                     (THREAD_PRIORITY_TIME_CRITICAL); never without it\n"
        "  --cpu N            the sampler on processor N only\n";
    const char* publishing = "";
    const char* publishingUse = "";
    const char* exitStatus =
        "Exit status: 0 done (also after Ctrl-C, Ctrl-Break, a closed console or a\n"
        "closed pipe), 1 the port could not be read or the output not written (also a\n"
        "stop while nobody read it: the summary then goes to standard error), 2 the\n"
        "arguments were refused.\n";
    const char* publishingNot =
        "quorin-watch.exe does not publish to an MQTT broker (--publish): quorin-watch\n"
        "on Linux does.\n";
    const char* privilege = "";
    const char* manual =
        "Every option is also written /name or -name, in any letter case, its value\n"
        "after ':' or '=' or in the next word (/base:0xe010, /BASE 0xe010);\n"
        "/? is --help.\n"
        "docs/windows.md in quorin's sources has the rest.\n";
#else
    const char* synopsis =
        "usage: quorin-watch [--base 0xNNNN | --device /dev/parportN] [--period T]\n";
    const char* ways =
        "  --base 0xNNNN      the port at this base address (the status register is\n"
        "                     base+1), through /dev/port or ioperm; hex after 0x\n"
        "                     (0xd010), even, from 0x100. Default: LPT1 (base 0x378) as\n"
        "                     the window reads it\n"
        "  --device PATH      the port behind this ppdev node (/dev/parportN)\n"
        "  --list             list the system's parallel ports and exit\n";
    const char* scheduling =
        "  --realtime         the sampler at real-time priority (SCHED_FIFO 1), where\n"
        "                     the user may (CAP_SYS_NICE, or ulimit -r of 1 or more);\n"
        "                     never without it\n"
        "  --cpu N            the sampler on CPU N only\n";
    const char* publishingUse =
        "                    [--publish URL | --publish-only URL] [--cafile FILE]\n"
        "                    [--user NAME] [--password-file FILE]\n";
    const char* publishing =
        "  --publish URL      also send the record to an MQTT broker:\n"
        "                     mqtt://[USER@]HOST[:PORT]/TOPIC (mqtts:// for TLS); each\n"
        "                     record as jsonl writes it a message on TOPIC (QoS 1, \"seq\"\n"
        "                     numbering them), the header and the lines now retained on\n"
        "                     TOPIC/state. While the broker is away the changes wait in\n"
        "                     the buffer and it is connected again, 0.25s to 30s apart;\n"
        "                     standard output's record waits with them\n"
        "  --publish-only URL the same, and nothing on standard output: the summary goes\n"
        "                     to standard error\n"
        "  --cafile FILE      TLS, the broker's certificate checked against the CAs\n"
        "                     in FILE\n"
        "  --user NAME        log in as NAME, the password the one line of the file that\n"
        "  --password-file F  F names, or the environment's QUORIN_MQTT_PASSWORD; never\n"
        "                     an argument, which other users see\n";
    const char* exitStatus =
        "Exit status: 0 done (also after Ctrl-C, SIGTERM or a closed pipe), 1 the port\n"
        "could not be read, the broker not reached or the output not written (also a\n"
        "stop while nobody read it, the summary then on standard error, or while the\n"
        "broker was away), 2 the arguments were refused.\n";
    const char* publishingNot = "";
    const char* privilege =
        "Started with more privilege than its user (set-user-id, set-group-id, file\n"
        "capabilities) it reads LPT1 only, its port reader process sampling: --base,\n"
        "--device and --realtime are refused.\n"
        "\n";
    const char* manual = "See quorin-watch(1).\n";
#endif
    // Every line within 79 columns, so that none wraps in an 80-column terminal.
    return std::string{synopsis} +
           "                    [--count N] [--duration S] [--format text|csv|jsonl|vcd]\n"
           "                    [--levels] [--gap T] [--buffer SIZE]" +
           (scheduling[0] != '\0' ? " [--realtime] [--cpu N]" : "") +
           "\n"
           "                    [--trigger PIN:EDGE [--before T] [--after T]\n"
           "                     [--trigger-once]]\n" +
           publishingUse +
           "       quorin-watch --list | --help | --version\n"
           "\n"
           "Reads a parallel port's status register every period and prints the five input\n"
           "lines (pins 10, 11, 12, 13, 15: register bits 6, 7, 5, 4, 3) once, then one\n"
           "line for every change: the time, the register, the lines, which changed, how\n"
           "long the previous state lasted and when the sample before it was taken. The\n"
           "sampling runs on a thread of its own and stores each change in a buffer; the\n"
           "record is written from it, within 20 ms, so a slow reader never holds the\n"
           "sampling up. An interval between samples longer than the gap threshold is\n"
           "recorded as a gap: a change inside it may be lost; a full buffer is recorded as\n"
           "an overflow, with the changes it dropped. Ctrl-C prints a summary (samples a\n"
           "second, the interval's median, 99th percentile and largest, the gaps, the\n"
           "buffer) and ends it.\n"
           "\n"
           "Options:\n" +
           ways +
           "  --period T         sample every T: 2ms (default), 500us, 10us, 1s; a bare\n"
           "                     number is ms; 1us to 1000ms, or 0 for as fast as the port\n"
           "                     answers. Below 1ms the clock is watched, not slept on: one\n"
           "                     core stays busy\n"
           "  --count N          stop after N changes\n"
           "  --duration S       stop sampling after S seconds (such as 60 or 0.5); what is\n"
           "                     stored is written after\n"
           "  --format FORMAT    text (default), csv (a header row, then one row a change)\n"
           "                     or jsonl (one JSON object a line) or vcd (a value change\n"
           "                     dump, which GTKWave and PulseView open); quorin-simport\n"
           "                     replays jsonl and vcd\n"
           "  --levels           also show each line's electrical level (Busy, pin 11, is\n"
           "                     high while bit 7 reads 0)\n"
           "  --gap T            an interval longer than T is a gap (4us, 1ms): a pulse\n"
           "                     longer than T and one read is then recorded or inside a\n"
           "                     recorded gap. Default: 4 periods, at least 50us and 4 of\n"
           "                     the port's usual intervals\n"
           "  --buffer SIZE      the buffer between the sampler and the writer: 64MiB\n"
           "                     (default), 512KiB, 1GiB; 128KiB to " +
           std::to_string(kMaxBufferBytes / kMebibyte) +
           "MiB,\n"
           "                     taken as it fills\n" +
           scheduling + publishing +
           "  --help, --version  this text; the version\n"
           "\n" +
           privilege + publishingNot + exitStatus + manual;
}

}  // namespace watch
