// SPDX-License-Identifier: MIT
// quorin-watch: the five status lines of a parallel port in a terminal, with a time stamp on
// every change. Exit status 0 done, 1 the port could not be read, 2 the arguments were refused.
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "port/privilege_drop.h"
#include "port/program_start.h"
#include "port/syscalls.h"
#include "watch/open_port.h"
#include "watch/options.h"
#include "watch/record.h"
#include "watch/sampling.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void requestStop(int) { g_stop = 1; }

void installSignals() {
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the sleep must return and see the stop
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
    // A closed pipe is seen as EPIPE and ends the watch quietly.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

void toStderr(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace

int main(int argc, char** argv) {
    // First of all, before anything is opened or forked (port/program_start.h says why).
    if (const std::optional<int> stop = port::startPortProgram("quorin-watch")) return *stop;

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const watch::ParsedArguments parsed = watch::parseArguments(arguments);
    if (parsed.help) {
        std::fputs(watch::usageText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (parsed.version) {
        std::printf("quorin-watch %s\n", QUORIN_WATCH_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "quorin-watch: %s (quorin-watch --help lists the options)\n",
                     parsed.error.c_str());
        return 2;
    }
    const watch::Options& options = *parsed.options;
    installSignals();

    if (options.list) {
        // Listing reads the kernel's port list only: nothing privileged is needed for it.
        const port::DropResult drop = port::dropPrivileges(port::linuxPrivilegeCalls());
        if (!drop.ok) {
            std::fprintf(stderr, "%s\n", port::dropFailureMessage(drop).c_str());
            return 1;
        }
        const watch::PortList list = watch::listPorts(port::linuxSyscalls());
        std::fputs(list.text.c_str(), list.status == 0 ? stdout : stderr);
        std::fflush(stdout);
        return list.status;
    }

    watch::WatchedPort opened =
        watch::openWatchedPort(options, port::linuxSyscalls(), port::linuxPrivilegeCalls());
    if (!opened.reg) {
        std::fputs(opened.message.c_str(), stderr);
        return opened.status;
    }

    const std::int64_t startNs = watch::monotonicNs();
    watch::Recorder recorder(options.format, options.levels, watch::realtimeNs());
    const watch::PortHeader header{std::string{"quorin-watch "} + QUORIN_WATCH_VERSION, opened.name,
                                   opened.statusPort, opened.reg->path(), options.periodMs};
    watch::LineOutput out(STDOUT_FILENO);
    watch::LineOutput info(STDERR_FILENO);
    info.write(recorder.note(header));
    if (!out.write(recorder.header(header))) return out.closed() ? 0 : 1;

    watch::LoopSettings settings;
    settings.periodMs = options.periodMs;
    settings.count = options.count;
    if (options.durationS)
        settings.durationNs = static_cast<std::int64_t>(*options.durationS * 1e9);
    const watch::LoopResult result =
        watch::runSampling(*opened.reg, recorder, settings, out, toStderr, g_stop, startNs);
    if (result.ending == watch::Ending::OutputClosed) return 0;
    if (result.ending == watch::Ending::OutputFailed) {
        std::fprintf(stderr, "quorin-watch: writing the output failed: %s\n",
                     std::strerror(out.error()));
        return 1;
    }
    const std::string summary = recorder.summary(result.figures);
    if (options.format == watch::Format::Csv) {
        info.write(summary);
    } else if (!out.write(summary) && !out.closed()) {
        return 1;
    }
    return 0;
}
