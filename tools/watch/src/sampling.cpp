// SPDX-License-Identifier: MIT
// The sampling loop.
#include "watch/sampling.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace watch {
namespace {

constexpr std::int64_t kSecondNs = 1'000'000'000;

std::int64_t clockNs(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kSecondNs + now.tv_nsec;
}

timespec toTimespec(std::int64_t ns) {
    return {static_cast<time_t>(ns / kSecondNs), static_cast<long>(ns % kSecondNs)};
}

}  // namespace

std::int64_t monotonicNs() { return clockNs(CLOCK_MONOTONIC); }
std::int64_t realtimeNs() { return clockNs(CLOCK_REALTIME); }

bool LineOutput::write(const std::string& text) {
    if (m_closed || m_error != 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(m_fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) {
            if (errno == EPIPE) {
                m_closed = true;
            } else {
                m_error = errno;
            }
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

bool LineOutput::readerGone() {
    pollfd watched{m_fd, 0, 0};
    if (::poll(&watched, 1, 0) == 1 && (watched.revents & (POLLERR | POLLHUP)) != 0) {
        m_closed = true;
    }
    return m_closed;
}

LoopResult runSampling(port::StatusRegister& reg, Recorder& recorder, const LoopSettings& settings,
                       LineOutput& out, const std::function<void(const std::string&)>& failures,
                       const volatile std::sig_atomic_t& stop, std::int64_t startNs) {
    LoopResult result;
    RunFigures& run = result.figures;
    const std::int64_t period = static_cast<std::int64_t>(settings.periodMs) * 1'000'000;
    // How many ticks come between two looks at whether the output's reader is still there.
    const unsigned long ticksPerLook = 1000 / settings.periodMs;
    unsigned long sinceLook = 0;
    bool failing = false;
    unsigned long long failedInRun = 0;
    std::int64_t next = startNs;
    std::int64_t now = startNs;
    const auto finish = [&](Ending ending) {
        result.ending = ending;
        run.elapsedNs = now - startNs;
        return result;
    };
    for (;;) {
        const timespec due = toTimespec(next);
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
            if (stop != 0) break;
        }
        now = monotonicNs();
        if (stop != 0) return finish(Ending::Stopped);
        const std::int64_t at = now - startNs;
        if (settings.durationNs && at >= *settings.durationNs) return finish(Ending::Limit);
        if (const std::int64_t late = now - next; late > period) {
            ++run.lateTicks;
            if (late > run.latestNs) run.latestNs = late;
        }

        const port::RegisterRead read = reg.read();
        if (read.value) {
            ++run.samples;
            if (failing) {
                failing = false;
                failures("quorin-watch: reading " + reg.path() + " works again after " +
                         std::to_string(failedInRun) + " failed reads");
            }
            const std::string line = recorder.sample(at, *read.value);
            if (!line.empty() && !out.write(line)) {
                return finish(out.closed() ? Ending::OutputClosed : Ending::OutputFailed);
            }
            if (settings.count && recorder.changes() >= *settings.count) {
                return finish(Ending::Limit);
            }
        } else {
            ++run.failedReads;
            if (!failing) {
                failing = true;
                failedInRun = 0;
                failures("quorin-watch: cannot read the status register: " +
                         reg.describeFailure(read.error) + " (nothing is recorded until it works)");
            }
            ++failedInRun;
        }
        if (++sinceLook >= ticksPerLook) {
            sinceLook = 0;
            if (out.readerGone()) return finish(Ending::OutputClosed);
        }
        // Ticks missed while the machine stalled are skipped, not made up with a burst of reads.
        next += period;
        if (now - next >= period) next = now + period;
    }
}

}  // namespace watch
