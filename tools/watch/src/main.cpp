// SPDX-License-Identifier: MIT
// quorin-watch: the five status lines of a parallel port in a terminal, with a time stamp on
// every change. Exit status 0 done, 1 the port could not be read or the output not written, 2 the
// arguments were refused.
#include <signal.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "port/privilege_drop.h"
#include "port/program_start.h"
#include "port/read_failure_report.h"
#include "port/syscalls.h"
#include "watch/line_output.h"
#include "watch/open_port.h"
#include "watch/options.h"
#include "watch/realtime.h"
#include "watch/record.h"
#include "watch/sampling.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void requestStop(int) { g_stop = 1; }

// The signals that end the watch with its summary.
constexpr std::array kStopSignals{SIGINT, SIGTERM, SIGHUP};

void installSignals() {
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the sleep and a wait for the output must see the stop
    for (const int signal : kStopSignals) ::sigaction(signal, &action, nullptr);
    // A closed pipe is seen as EPIPE and ends the watch quietly.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

void writeFailure(const watch::LineOutput& out, watch::LineOutput& info) {
    info.write(std::string{"quorin-watch: writing the output failed: "} +
               std::strerror(out.error()) + "\n");
}

// After the port is open: the header, the loop, the summary. The exit status: 0 done, 1 when
// something meant for standard output could not be written there.
int watchPort(const watch::Options& options, port::OpenedPort& opened) {
    const watch::StopRequest stop = watch::stopRequest(g_stop, kStopSignals);
    const std::int64_t startNs = base::monotonicNs();
    watch::Recorder recorder(options.format, options.levels, base::realtimeNs(), options.periodNs);
    const watch::PortHeader header{std::string{"quorin-watch "} + QUORIN_WATCH_VERSION,
                                   opened.name,
                                   opened.statusPort,
                                   opened.reg->path(),
                                   options.periodNs,
                                   opened.reg->pulseCounting()};
    watch::LineOutput out(STDOUT_FILENO, stop);
    watch::LineOutput info(STDERR_FILENO, stop);
    info.write(recorder.note(header));
    port::ReadFailureReport failures(
        "quorin-watch", [&info](const std::string& line) { info.write(line + "\n"); },
        port::steadyClock(), port::ReadFailureReport::Recovery::Told);

    watch::LoopResult result;
    if (out.write(recorder.header(header))) {
        watch::LoopSettings settings;
        settings.periodNs = options.periodNs;
        settings.count = options.count;
        if (options.durationS)
            settings.durationNs = static_cast<std::int64_t>(*options.durationS * 1e9);
        watch::PulseTaking pulses(*opened.reg,
                                  [&info](const std::string& line) { info.write(line + "\n"); });
        result = watch::runSampling(*opened.reg, recorder, settings, out, failures, stop, startNs,
                                    &pulses);
    } else if (!out.stuck()) {
        result.ending = out.closed() ? watch::Ending::OutputClosed : watch::Ending::OutputFailed;
    }
    if (result.ending == watch::Ending::OutputClosed) return 0;
    if (result.ending == watch::Ending::OutputFailed) {
        writeFailure(out, info);
        return 1;
    }

    const std::string summary = recorder.summary(result.figures);
    const bool lineDropped = out.stuck();
    if (!lineDropped) {
        if (options.format == watch::Format::Csv) {
            info.write(summary);
            return 0;
        }
        if (out.write(summary) || out.closed()) return 0;
        if (!out.stuck()) {
            writeFailure(out, info);
            return 1;
        }
    }
    // A stop request while standard output was not being read: the summary is not lost with
    // what waited.
    info.write(std::string{"quorin-watch: stopped while standard output was not being read"} +
               (lineDropped ? ": a line was not written" : "") + "; the summary follows here\n");
    info.write(summary);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // First of all, before anything is opened or forked (port/program_start.h says why).
    if (const std::optional<int> stop = port::startPortProgram("quorin-watch")) return *stop;

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const base::Result<watch::Options> parsed = watch::parseArguments(arguments);
    if (!parsed) {
        std::fprintf(stderr, "quorin-watch: %s (quorin-watch --help lists the options)\n",
                     parsed.failure().words.c_str());
        return 2;
    }
    const watch::Options& options = *parsed;
    if (options.asked == watch::Asked::Help) {
        std::fputs(watch::usageText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (options.asked == watch::Asked::Version) {
        std::printf("quorin-watch %s\n", QUORIN_WATCH_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    installSignals();

    if (options.list) {
        // Listing reads the kernel's port list only: nothing privileged is needed for it.
        const port::DropResult drop = port::dropPrivileges(port::linuxPrivilegeCalls());
        if (!drop) {
            std::fprintf(stderr, "%s\n",
                         port::dropFailureMessage(drop.failure(), "quorin-watch").c_str());
            return 1;
        }
        const watch::PortList list = watch::listPorts(port::linuxSyscalls());
        std::fputs(list.text.c_str(), list.status == 0 ? stdout : stderr);
        std::fflush(stdout);
        return list.status;
    }

    // Before the port is opened: opening it drops every privilege, CAP_SYS_NICE with the rest.
    // An elevated start is refused fast mode there, so nothing is raised for it.
    std::string realtime;
    if (watch::isFast(options.periodNs) && !port::linuxPrivilegeCalls().secureExecution()) {
        realtime = watch::raiseToRealtime(watch::linuxSchedulerCalls());
    }
    port::PortOpening opened =
        watch::openWatchedPort(options, port::linuxSyscalls(), port::linuxPrivilegeCalls());
    if (!opened) {
        std::fputs(opened.failure().message.c_str(), stderr);
        return opened.failure().status;
    }
    std::fputs(realtime.c_str(), stderr);
    return watchPort(options, *opened);
}
