// SPDX-License-Identifier: MIT
// quorin-watch: the five status lines of a parallel port in a terminal, with a time stamp on
// every change, and to an MQTT broker. Exit status 0 done, 1 the port could not be read, the
// broker not reached or the output not written, 2 the arguments were refused.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/escaping.h"
#include "base/standard_descriptors.h"
#include "port/privilege_drop.h"
#include "port/program_start.h"
#include "port/refusal_writer.h"
#include "watch/mqtt_password.h"
#include "watch/mqtt_publisher.h"
#include "watch/open_port.h"
#include "watch/options.h"
#include "watch/reader_sampling.h"
#include "watch/realtime.h"
#include "watch/watching.h"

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

// Whether the process may run on `cpu` (its affinity, as the kernel and any cgroup allow it).
bool mayRunOn(int cpu) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 &&
           CPU_ISSET(static_cast<unsigned>(cpu), &allowed);
}

// A line for standard error in one write, from any thread (the publisher's tells from its own).
void tellLine(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(STDERR_FILENO, text.data(), text.size()) < 0) {
        // Nothing more to do: standard error itself failed.
    }
}

// The broker for --publish, reached once the port is open and every privilege dropped (the
// password file is read as the user who started the watch); null when none was asked for.
base::Result<std::unique_ptr<watch::MqttPublisher>> connectBroker(const watch::Options& options) {
    if (!options.publish) return std::unique_ptr<watch::MqttPublisher>{};
    QUORIN_TRY_ASSIGN(
        const std::optional<std::string> password,
        watch::readPassword(*options.publish, std::getenv(watch::kPasswordEnvironment)));
    return watch::MqttPublisher::connect(*options.publish, password, tellLine);
}

}  // namespace

int main(int argc, char** argv) {
    // First of all, before anything is opened or forked (port/program_start.h says why).
    if (const base::Result<void> started = port::startPortProgram("quorin-watch"); !started) {
        std::fputs(started.failure().words.c_str(), stderr);
        return 1;
    }

    const base::Result<watch::Options> parsed =
        watch::parseArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (const base::Result<void, watch::Stop> go =
            watch::answerWithoutWatching(parsed, QUORIN_WATCH_VERSION);
        !go)
        return go.failure().status;
    const watch::Options& options = *parsed;
    installSignals();

    if (options.list) {
        // Listing reads the kernel's port list only: nothing privileged is needed for it.
        const port::DropResult drop = port::dropPrivileges(port::linuxPrivilegeCalls());
        if (!drop) {
            std::fputs(port::dropRefusal(drop.failure(), "quorin-watch").c_str(), stderr);
            return 1;
        }
        return watch::writePortList(port::systemPortCalls());
    }

    if (options.cpu >= 0 && !mayRunOn(options.cpu)) {
        std::fprintf(stderr,
                     "quorin-watch: --cpu %d: not one of the CPUs this process may run on "
                     "(nproc says how many there are)\n",
                     options.cpu);
        return 2;
    }
    // Asked for only, and before the port is opened: opening it drops every privilege,
    // CAP_SYS_NICE with the rest. An elevated start refuses --realtime there.
    watch::RealtimeGrant realtime;
    if (options.realtime && !port::linuxPrivilegeCalls().secureExecution()) {
        realtime = watch::raiseToRealtime(watch::linuxSchedulerCalls());
    }
    // A privileged start's port reader process runs the sampler itself, next to the port.
    watch::ReaderSampling readerSampling(watch::samplerSettings(options), options.cpu);
    port::PortOpening opened =
        watch::openWatchedPort(options, port::systemPortCalls(), &readerSampling);
    if (!opened) {
        if (realtime.granted) watch::linuxSchedulerCalls().setNormal();
        std::fputs(opened.failure().message.c_str(), stderr);
        return opened.failure().status;
    }
    std::fputs(realtime.refusal.c_str(), stderr);
    base::Result<std::unique_ptr<watch::MqttPublisher>> publisher = connectBroker(options);
    if (!publisher) {
        if (realtime.granted) watch::linuxSchedulerCalls().setNormal();
        tellLine("quorin-watch: " + base::printableText(publisher.failure().words));
        return 1;
    }
    std::optional<watch::Publishing> publishing;
    if (*publisher) {
        // --publish-only: standard output's record is written nowhere.
        publishing.emplace(watch::Publishing{
            **publisher, options.publish->only ? ::open("/dev/null", O_WRONLY | O_CLOEXEC) : -1});
    }
    // The sampler's thread takes this thread's priority when it starts; this one, the writer's,
    // goes back to normal priority once it has.
    return watch::watchPort(
        options, *opened, watch::stopRequest(g_stop, kStopSignals),
        std::string{"quorin-watch "} + QUORIN_WATCH_VERSION,
        watch::grantedLine(realtime.granted, options.cpu),
        [&realtime] {
            if (realtime.granted) watch::linuxSchedulerCalls().setNormal();
        },
        publishing ? &*publishing : nullptr);
}
