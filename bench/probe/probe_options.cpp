// SPDX-License-Identifier: MIT
// Parsing the probe's options.
#include "probe_options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace bench {
namespace {

// Turns the command line into ProbeOptions, or into a refusal with its reason. The loop in
// parseProbeOptions reads options up to the program's name, handing numbers to small parsers that
// accept a text only when all of it is a valid number. Rules between options are checked after the
// loop, because options may come in any order. The run relies on these checks, for instance that
// pulses come with a window.
std::optional<double> parseSeconds(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end || !std::isfinite(value) || value < 0) {
        return std::nullopt;
    }
    return value;
}

// The empty options mark the failure; help stays false so that main prints the reason.
ParsedProbeOptions refuse(std::string why) { return {std::nullopt, false, std::move(why)}; }

// Milliseconds above 0, as in a pulse's width or gap.
std::optional<double> parseMilliseconds(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The stop must be at the end of the text, so "3x" is refused. from_chars accepts "inf" and
    // "nan", which isfinite turns away.
    if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(value) ||
        value <= 0) {
        return std::nullopt;
    }
    return value;
}

// "3,6,10": widths in milliseconds.
std::optional<std::vector<double>> parseWidths(std::string_view text) {
    std::vector<double> widths;
    for (;;) {
        const std::size_t comma = text.find(',');
        // Without a comma the position is npos and substr takes all that is left. "3,6,10" gives
        // 3, then 6, then 10 and returns; "3," leaves an empty last piece, which is refused.
        const std::optional<double> width = parseMilliseconds(text.substr(0, comma));
        if (!width) return std::nullopt;
        widths.push_back(*width);
        if (comma == std::string_view::npos) return widths;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace

ParsedProbeOptions parseProbeOptions(const std::vector<std::string>& arguments) {
    ProbeOptions options;
    bool setsPulses = false;
    // Declared outside the loop because it marks where the program and its arguments begin once
    // the loop ends.
    std::size_t i = 0;
    for (; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // Steps over the "--" itself, so that even a program whose name starts with dashes can
        // follow.
        if (name == "--") {
            ++i;
            break;
        }
        if (name == "-h" || name == "--help") return {std::nullopt, true, {}};
        // The first word without a leading "--" is the program, and its own arguments are not
        // looked at: in "--measure 5 prog --help" the help belongs to prog. A single-dash word
        // other than -h counts as the program too.
        if (name.rfind("--", 0) != 0) break;
        if (name == "--no-window") {
            options.windowless = true;
            continue;
        }
        // Options without a value must be handled above this point. The next word is taken as it
        // stands, so "--log --trace" logs to a file named --trace.
        if (i + 1 == arguments.size()) return refuse(name + " needs a value");
        const std::string& value = arguments[++i];
        // The trailing dash keeps --pulses itself from matching; only the settings that depend on
        // it are noted.
        if (name.rfind("--pulse-", 0) == 0) setsPulses = true;
        if (name == "--measure" || name == "--warm-up" || name == "--timeout") {
            const std::optional<double> seconds = parseSeconds(value);
            if (!seconds) return refuse(name + " takes seconds (0 or more), not '" + value + "'");
            // Binds to the one field the name selects, so the three options share the parsing and
            // the message.
            double& field = name == "--measure"   ? options.measureSeconds
                            : name == "--warm-up" ? options.warmUpSeconds
                                                  : options.timeoutSeconds;
            field = *seconds;
        } else if (name == "--trace") {
            options.tracePath = value;
        } else if (name == "--watch-reads") {
            options.watchedFile = value;
        } else if (name == "--preload") {
            options.preload = value;
        } else if (name == "--env") {
            // A name is required but the value may be empty, as in NAME=. The child later splits
            // at the '=' and relies on one being there. An empty text fails the find first, so
            // front is not called on it.
            if (value.find('=') == std::string::npos || value.front() == '=') {
                return refuse("--env takes NAME=VALUE, not '" + value + "'");
            }
            options.environment.push_back(value);
        } else if (name == "--xserver-pid") {
            int pid = 0;
            const auto [stop, error] =
                std::from_chars(value.data(), value.data() + value.size(), pid);
            // Refuses trailing characters, numbers too large for an int, and 0, which run takes to
            // mean that no server is measured.
            if (error != std::errc{} || stop != value.data() + value.size() || pid <= 0) {
                return refuse("--xserver-pid takes a process id, not '" + value + "'");
            }
            options.xServerPid = pid;
        } else if (name == "--pulses") {
            options.pulseFile = value;
        } else if (name == "--pulse-count") {
            int count = 0;
            const auto [stop, error] =
                std::from_chars(value.data(), value.data() + value.size(), count);
            // At least one pulse per width is required, and the whole text must be the number.
            if (error != std::errc{} || stop != value.data() + value.size() || count <= 0) {
                return refuse("--pulse-count takes a number of pulses, not '" + value + "'");
            }
            options.pulsePlan.perWidth = count;
        } else if (name == "--pulse-widths") {
            const std::optional<std::vector<double>> widths = parseWidths(value);
            if (!widths) {
                return refuse("--pulse-widths takes milliseconds, as in 3,6,10, not '" + value +
                              "'");
            }
            options.pulsePlan.widthsMs = *widths;
        } else if (name == "--pulse-gap") {
            // "150-250" splits into 150 and 250. Without a dash the whole text is the least and
            // also the most, so "200" is a fixed gap. In "-5" the piece before the dash is empty,
            // which is refused.
            const std::size_t dash = value.find('-');
            const std::optional<double> least =
                parseMilliseconds(std::string_view(value).substr(0, dash));
            const std::optional<double> most =
                dash == std::string::npos
                    ? least
                    : parseMilliseconds(std::string_view(value).substr(dash + 1));
            // Equal ends are allowed; a range written backwards, such as 250-150, is not.
            if (!least || !most || *most < *least) {
                return refuse("--pulse-gap takes MIN-MAX milliseconds, as in 150-250, not '" +
                              value + "'");
            }
            options.pulsePlan.gapMinMs = *least;
            options.pulsePlan.gapMaxMs = *most;
        } else if (name == "--log") {
            options.logPath = value;
        } else {
            return refuse("unknown option " + name);
        }
    }
    // i is at most the number of arguments, even after a closing "--", so the range is valid and
    // may be empty.
    options.command.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
    if (options.command.empty()) return refuse("no program to run");
    // Trace reads are summarised between the two samples, which are taken only when there is a
    // time to measure.
    if (!options.tracePath.empty() && options.measureSeconds == 0) {
        return refuse("--trace needs a measuring window (--measure SECONDS)");
    }
    if (!options.watchedFile.empty() && options.measureSeconds == 0) {
        return refuse("--watch-reads needs a measuring window (--measure SECONDS)");
    }
    // Either one alone prints port_reads and the tick lines, so both together would print the
    // names twice.
    if (!options.watchedFile.empty() && !options.tracePath.empty()) {
        return refuse("--trace and --watch-reads both time the reads: choose one");
    }
    // Without a window there is no startup time to report either, so nothing would be left to
    // print.
    if (options.windowless && options.measureSeconds == 0) {
        return refuse("--no-window needs a measuring window (--measure SECONDS)");
    }
    // run returns after the pulses and never reaches the measuring part, and the pulses need a
    // mapped window.
    if (!options.pulseFile.empty() && (options.measureSeconds > 0 || options.windowless)) {
        return refuse("--pulses is a run of its own: without --measure or --no-window");
    }
    // They would be silently ignored.
    if (setsPulses && options.pulseFile.empty()) {
        return refuse("--pulse-count, --pulse-widths and --pulse-gap need --pulses FILE");
    }
    return {options, false, {}};
}

std::string probeUsage() {
    return "usage: bench_probe [OPTIONS] [--] PROGRAM [ARGUMENTS...]\n"
           "\n"
           "Runs PROGRAM on the X display $DISPLAY, times it from exec to its first\n"
           "top-level window mapped, and optionally measures it for a while; prints\n"
           "NAME=VALUE lines.\n"
           "\n"
           "  --measure SECONDS     measure CPU, peak memory and the port trace over this\n"
           "                        long, after the warm-up (default 0: stop once the\n"
           "                        window shows)\n"
           "  --warm-up SECONDS     wait after the window shows before measuring\n"
           "                        (default 1)\n"
           "  --timeout SECONDS     give up when no window shows in this long (default 30)\n"
           "  --trace FILE          have the port trace library write FILE; summarise its\n"
           "                        reads inside the measuring window (needs --preload)\n"
           "  --watch-reads FILE    time the reads of FILE from outside (inotify), for a\n"
           "                        program that cannot take the trace library (one\n"
           "                        started set-user-id)\n"
           "  --preload LIBRARY     put LIBRARY in the program's LD_PRELOAD\n"
           "  --env NAME=VALUE      set a variable for the program (repeatable)\n"
           "  --xserver-pid PID     also measure the CPU of process PID over the window\n"
           "  --no-window           PROGRAM shows no window: warm up and measure from its\n"
           "                        exec\n"
           "  --pulses FILE         instead of measuring, pulse Pin 10 (bit 6 at 0x379)\n"
           "                        high in the port file FILE and time, through the X\n"
           "                        server, how the indicator of its box shows each pulse\n"
           "  --pulse-count N       pulses of each width (default 10)\n"
           "  --pulse-widths LIST   the widths in milliseconds (default 3,6,10,20,30)\n"
           "  --pulse-gap MIN-MAX   the quiet time after each pulse, drawn at random in\n"
           "                        this range of milliseconds (default 150-250)\n"
           "  --log FILE            append the program's output to FILE\n";
}

}  // namespace bench
