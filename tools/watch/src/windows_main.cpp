// SPDX-License-Identifier: MIT
// quorin-watch.exe: the five status lines of a parallel port in a Windows console, with a time
// stamp on every change. Exit status 0 done, 1 the port could not be read or the output not
// written, 2 the arguments were refused.
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/standard_descriptors.h"
#include "watch/open_port.h"
#include "watch/options.h"
#include "watch/realtime.h"
#include "watch/watching.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
// Set once the summary is out: a console closing waits for it.
HANDLE g_finished = nullptr;

// How long a closing console, a log-off or a shut-down waits for the summary: Windows ends the
// process itself about 5 s after it asked.
constexpr DWORD kSummaryWaitMs = 4000;

// Ctrl-C, Ctrl-Break and the console's end all end the watch with its summary. The handler runs
// on a thread of its own: it sets the flag the loop looks at and wakes the loop's sleep.
BOOL WINAPI requestStop(DWORD event) {
    g_stop = 1;
    base::wakeSleepers();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The process ends when this returns: let the summary be written first.
        WaitForSingleObject(g_finished, kSummaryWaitMs);
    }
    return TRUE;
}

// The processors the process may run on, as "0 to 14" or "0, 2 to 3".
std::string processorsIn(DWORD_PTR mask) {
    std::string words;
    constexpr int kBits = sizeof(DWORD_PTR) * 8;
    for (int first = 0; first < kBits; ++first) {
        if (((mask >> first) & 1) == 0) continue;
        int last = first;
        while (last + 1 < kBits && ((mask >> (last + 1)) & 1) != 0) ++last;
        words += (words.empty() ? "" : ", ") + std::to_string(first) +
                 (last > first ? " to " + std::to_string(last) : "");
        first = last;
    }
    return words;
}

// --cpu N: refused unless the process may run on processor N (its affinity mask, as Windows and
// whoever started it allow it).
bool mayRunOn(int cpu) {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == FALSE) return true;
    if (cpu < static_cast<int>(sizeof(DWORD_PTR) * 8) && ((process >> cpu) & 1) != 0) return true;
    std::fprintf(stderr,
                 "quorin-watch: --cpu %d: not one of the processors this process may run on (%s)\n",
                 cpu, processorsIn(process).c_str());
    return false;
}

int run(int argc, char** argv) {
    // Windows' spellings too ("/base 0xe010", "/BASE:0xe010", "/?"), as quorin.exe takes them.
    const base::Result<watch::Options> parsed =
        watch::parseArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (const base::Result<void, watch::Stop> go =
            watch::answerWithoutWatching(parsed, QUORIN_WATCH_VERSION);
        !go)
        return go.failure().status;
    const watch::Options& options = *parsed;
    g_finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(requestStop, TRUE);

    if (options.list) {
        return watch::writePortList(port::systemPortCalls());
    }
    if (options.cpu >= 0 && !mayRunOn(options.cpu)) return 2;
    port::PortOpening opened = watch::openWatchedPort(options, port::systemPortCalls());
    if (!opened) {
        std::fputs(opened.failure().message.c_str(), stderr);
        return opened.failure().status;
    }
    // Asked for only. The sampler's thread takes this thread's priority when it starts; this
    // one, the writer's, goes back to normal priority once it has.
    watch::RealtimeGrant realtime;
    if (options.realtime) realtime = watch::raiseToRealtime();
    std::fputs(realtime.refusal.c_str(), stderr);
    watch::StopRequest stop;
    stop.flag = &g_stop;
    return watch::watchPort(options, *opened, stop,
                            std::string{"quorin-watch "} + QUORIN_WATCH_VERSION,
                            watch::grantedLine(realtime.granted, options.cpu), [&realtime] {
                                if (realtime.granted) watch::backToNormalPriority();
                            });
}

}  // namespace

int main(int argc, char** argv) {
    const int status = run(argc, argv);
    std::fflush(stderr);
    if (g_finished != nullptr) SetEvent(g_finished);
    return status;
}
