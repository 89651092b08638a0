// SPDX-License-Identifier: MIT
// Writing the pulses and sampling the screen at once, on one clock.
#include "pulse_run.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>
#include <thread>

#include "port_trace_format.h"
#include "window_pixels.h"

namespace bench {
namespace {

constexpr std::uint64_t kMs = 1'000'000;
constexpr std::uint64_t kSamplePeriodNs = 300'000;
// Long enough for either program to show a change: quorin gathers changes for up to 33 ms.
constexpr std::uint64_t kSettleNs = 400 * kMs;
constexpr std::uint64_t kLeadNs = 100 * kMs;  // from the last picture to the first pulse
constexpr std::uint64_t kTailNs = 400 * kMs;  // sampling on after the last pulse fell

// The deadline is absolute, so a sleep resumed after a signal does not grow longer, and a time
// already past returns at once. Callers pass trace clock times, which have to be on
// CLOCK_MONOTONIC for this to work. The call returns its error code rather than setting errno.
void sleepUntil(std::uint64_t ns) {
    const timespec at{static_cast<time_t>(ns / 1'000'000'000u),
                      static_cast<long>(ns % 1'000'000'000u)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

// Owns the descriptor of the port file and the status byte as first read, with the pulsed line
// cleared. Every write is built from that one byte, and each access names its offset, so no file
// position is shared between calls.
class PortFile {
  public:
    explicit PortFile(const std::string& path) : m_path(path) {
        m_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        std::uint8_t status = 0;
        if (m_fd < 0 || ::pread(m_fd, &status, 1, kStatusRegisterOffset) != 1) {
            // Taken before close, which may change errno.
            const std::string why = std::strerror(errno);
            // The destructor does not run when the constructor throws, so the descriptor has to be
            // closed here.
            if (m_fd >= 0) ::close(m_fd);
            throw std::runtime_error("cannot read the status byte of " + path + ": " + why);
        }
        // With kPulsedLine 0x40, a status of 0x58 is kept as 0x18; writing high gives 0x58 again
        // and writing low gives 0x18.
        m_low = status & ~kPulsedLine;
    }
    ~PortFile() {
        // The file is left as it was found, the line low.
        write(false);
        ::close(m_fd);
    }
    PortFile(const PortFile&) = delete;
    PortFile& operator=(const PortFile&) = delete;

    // The other lines stay as the file held them.
    bool write(bool high) const {
        const std::uint8_t status = high ? m_low | kPulsedLine : m_low;
        return ::pwrite(m_fd, &status, 1, kStatusRegisterOffset) == 1;
    }
    void writeOrThrow(bool high) const {
        if (!write(high)) {
            throw std::runtime_error("cannot write the status byte of " + m_path + ": " +
                                     std::strerror(errno));
        }
    }

  private:
    std::string m_path;
    int m_fd = -1;
    std::uint8_t m_low = 0;
};

// Drives the line low, high and low again, waiting kSettleNs after each write so that the picture
// shows the new state. The first two pictures locate the indicator, and the third checks that it
// follows the line back. On success the line is left low and settled, the state the first pulse
// has to start from.
Indicator findPulsedIndicator(WindowPixels& pixels, const PortFile& port) {
    port.writeOrThrow(false);
    sleepUntil(traceClockNanoseconds() + kSettleNs);
    const Image low = pixels.grabAll();
    port.writeOrThrow(true);
    sleepUntil(traceClockNanoseconds() + kSettleNs);
    const Image high = pixels.grabAll();
    port.writeOrThrow(false);
    sleepUntil(traceClockNanoseconds() + kSettleNs);
    const Image lowAgain = pixels.grabAll();

    std::string error;
    std::optional<Indicator> indicator = findIndicator(low, high, error);
    if (!indicator) throw std::runtime_error("cannot find Pin 10's indicator: " + error);
    if (looksChecked(*indicator, cut(lowAgain, indicator->box))) {
        throw std::runtime_error("Pin 10's indicator did not turn unchecked again");
    }
    return *indicator;
}

}  // namespace

PulseRun runPulses(std::uint32_t window, const std::string& portFile, const PulsePlan& plan) {
    WindowPixels pixels(window);
    // Declared before the writer thread, which is joined on both ways out of the sampling loop, so
    // the descriptor stays open for as long as the thread writes.
    const PortFile port(portFile);
    const Indicator indicator = findPulsedIndicator(pixels, port);

    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::vector<PlannedPulse> planned = planPulses(plan, random);
    PulseRun run;
    for (const PlannedPulse& pulse : planned) {
        run.widthsMs.push_back(static_cast<double>(pulse.widthNs) / 1e6);
    }
    // Sized before the thread starts: the writer then only assigns to existing elements, while the
    // sampling loop appends to a different vector.
    run.pulses.resize(planned.size());
    const std::uint64_t start = traceClockNanoseconds() + kLeadNs;
    // A last pulse rising at 1000 ms with a width of 30 ms puts the end at 1430 ms after the
    // start. An empty plan is handled apart because back() needs an element.
    const std::uint64_t end =
        planned.empty() ? start : start + planned.back().riseNs + planned.back().widthNs + kTailNs;
    // Reserved up front so that growing the vector does not stall the sampling. The spare 1000
    // also covers the 34 or so samples due before the start.
    run.samples.reserve(static_cast<std::size_t>((end - start) / kSamplePeriodNs + 1000));

    // Only the writer changes this while it runs, and it is read after the join, so it needs no
    // atomic.
    bool written = true;
    std::thread writer([&] {
        for (std::size_t i = 0; i < planned.size(); ++i) {
            // Times are counted from the common start, so one late wake-up does not push back the
            // pulses after it.
            sleepUntil(start + planned[i].riseNs);
            // Stamped before the write, so no sample that shows the change can be older than the
            // rise.
            run.pulses[i].rise = traceClockNanoseconds();
            // The write comes first in the expression so that it still happens after an earlier
            // failure. The result is kept for later instead of thrown, since an exception leaving
            // the thread's function would end the program.
            written = port.write(true) && written;
            sleepUntil(start + planned[i].riseNs + planned[i].widthNs);
            run.pulses[i].fall = traceClockNanoseconds();
            written = port.write(false) && written;
        }
    });

    std::uint64_t due = start - 10 * kMs;  // the state before the first rise is seen too
    // Zero means no sample yet, so the first one counts no gap.
    std::uint64_t previous = 0;
    try {
        while (due < end) {
            sleepUntil(due);
            const Image box = pixels.grab(indicator.box);
            const std::uint64_t at = traceClockNanoseconds();
            run.samples.push_back({at, looksChecked(indicator, box.pixels)});
            if (previous != 0) {
                run.longestSampleGapMs =
                    std::max(run.longestSampleGapMs, static_cast<double>(at - previous) / 1e6);
            }
            previous = at;
            // A stalled sampler takes up the period from now, without a burst of catching up.
            due = std::max(due + kSamplePeriodNs, at);
        }
    } catch (...) {
        // Destroying a thread that is still joinable ends the program. The join waits until the
        // remaining pulses have been written, and only then does the error go on to the caller.
        writer.join();
        throw;
    }
    writer.join();
    if (!written) throw std::runtime_error("cannot write the status byte of " + portFile);
    return run;
}

}  // namespace bench
