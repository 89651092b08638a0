// Parsing the probe's options.
#include "probe_options.h"

#include <charconv>
#include <cmath>

namespace bench {
namespace {

std::optional<double> parseSeconds(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end || !std::isfinite(value) || value < 0) {
        return std::nullopt;
    }
    return value;
}

ParsedProbeOptions refuse(std::string why) { return {std::nullopt, false, std::move(why)}; }

}  // namespace

ParsedProbeOptions parseProbeOptions(const std::vector<std::string>& arguments) {
    ProbeOptions options;
    std::size_t i = 0;
    for (; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--") {
            ++i;
            break;
        }
        if (name == "-h" || name == "--help") return {std::nullopt, true, {}};
        if (name.rfind("--", 0) != 0) break;
        if (i + 1 == arguments.size()) return refuse(name + " needs a value");
        const std::string& value = arguments[++i];
        if (name == "--measure" || name == "--warm-up" || name == "--timeout") {
            const std::optional<double> seconds = parseSeconds(value);
            if (!seconds) return refuse(name + " takes seconds (0 or more), not '" + value + "'");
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
            if (value.find('=') == std::string::npos || value.front() == '=') {
                return refuse("--env takes NAME=VALUE, not '" + value + "'");
            }
            options.environment.push_back(value);
        } else if (name == "--xserver-pid") {
            int pid = 0;
            const auto [stop, error] =
                std::from_chars(value.data(), value.data() + value.size(), pid);
            if (error != std::errc{} || stop != value.data() + value.size() || pid <= 0) {
                return refuse("--xserver-pid takes a process id, not '" + value + "'");
            }
            options.xServerPid = pid;
        } else if (name == "--log") {
            options.logPath = value;
        } else {
            return refuse("unknown option " + name);
        }
    }
    options.command.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
    if (options.command.empty()) return refuse("no program to run");
    if (!options.tracePath.empty() && options.measureSeconds == 0) {
        return refuse("--trace needs a measuring window (--measure SECONDS)");
    }
    if (!options.watchedFile.empty() && options.measureSeconds == 0) {
        return refuse("--watch-reads needs a measuring window (--measure SECONDS)");
    }
    if (!options.watchedFile.empty() && !options.tracePath.empty()) {
        return refuse("--trace and --watch-reads both time the reads: choose one");
    }
    return {options, false, {}};
}

std::string probeUsage() {
    return "usage: bench_probe [OPTIONS] [--] PROGRAM [ARGUMENTS...]\n"
           "\n"
           "Runs PROGRAM on the X display $DISPLAY, times it from exec to its first top-level\n"
           "window mapped, and optionally measures it for a while; prints NAME=VALUE lines.\n"
           "\n"
           "  --measure SECONDS     measure CPU, peak memory and the port trace over this long,\n"
           "                        after the warm-up (default 0: stop once the window shows)\n"
           "  --warm-up SECONDS     wait after the window shows before measuring (default 1)\n"
           "  --timeout SECONDS     give up when no window shows in this long (default 30)\n"
           "  --trace FILE          have the port trace library write FILE; summarise its reads\n"
           "                        inside the measuring window (needs --preload)\n"
           "  --watch-reads FILE    time the reads of FILE from outside (inotify), for a program\n"
           "                        that cannot take the trace library (one started set-user-id)\n"
           "  --preload LIBRARY     put LIBRARY in the program's LD_PRELOAD\n"
           "  --env NAME=VALUE      set a variable for the program (repeatable)\n"
           "  --xserver-pid PID     also measure the CPU of process PID over the window\n"
           "  --log FILE            append the program's output to FILE\n";
}

}  // namespace bench
