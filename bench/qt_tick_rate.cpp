// SPDX-License-Identifier: MIT
// Achieved rate and interval jitter of a 2 ms window timer under the Qt presenter's event loop.
//
// Usage: qt_tick_rate [seconds, default 5]. Each tick sets five check boxes, as the monitor does,
// so the throttled repaints are part of the measurement. Run under xvfb-run -a or offscreen.
#include <sys/resource.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pin_table.h"
#include "resource.h"
#include "resources/dialog_template.h"
#include "resources/module.h"
#include "tick_summary.h"
#include "winsys/messages.h"
#include "winsys/qt/qt_presenter.h"
#include "winsys/window_system.h"

namespace {

using Clock = std::chrono::steady_clock;
// Both the timer request and the printed report use this value; 2 ms would give 500 ticks a second
// at best.
constexpr std::uint32_t kPeriodMs = 2;

// Serves as the dialog's procedure while main sits in runModal: it stamps each timer message,
// repaints the boxes, and ends the dialog itself when the run time is over. main then reads the
// stamps through ticks().
class TickRecorder : public winsys::WindowProcedure {
  public:
    TickRecorder(winsys::WindowSystem& system, Clock::duration runFor)
        : m_system(system), m_runFor(runFor) {}

    winsys::LResult windowProc(winsys::WindowHandle window, std::uint32_t message,
                               winsys::WParam wParam, winsys::LParam lParam) override {
        if (message == winsys::WM_TIMER) {
            // The stamp is taken before any box is touched, so an interval runs from arrival to
            // arrival, and the work of a tick shows only where it delays the next one.
            const Clock::time_point now = Clock::now();
            // The run time counts from the first tick, not from construction, so making and
            // showing the dialog does not shorten the run.
            if (m_ticks.empty()) m_start = now;
            m_ticks.push_back(now);
            // Every box changes on every tick: the worst case for the screen.
            for (const PinRow& row : kPinTable) {
                // The tick is already stored, so the first one sends 1, the second 0, and so on;
                // all boxes get the same state within a tick.
                m_system.send(m_system.dialogItem(window, row.controlId), winsys::BM_SETCHECK,
                              m_ticks.size() % 2);
            }
            // The tick that reaches the limit is recorded too, so the first and last stamps lie at
            // least m_runFor apart unless the dialog is closed early.
            if (now - m_start >= m_runFor) m_system.endDialog(window, winsys::IDOK);
            return 0;
        }
        // Closing the dialog by hand ends the run early; main still reports the ticks gathered so
        // far if there are at least three.
        if (message == winsys::WM_COMMAND && (winsys::lowWord(wParam) == winsys::IDOK ||
                                              winsys::lowWord(wParam) == winsys::IDCANCEL)) {
            m_system.endDialog(window, winsys::lowWord(wParam));
            return 0;
        }
        return m_system.defaultProc(window, message, wParam, lParam);
    }

    const std::vector<Clock::time_point>& ticks() const { return m_ticks; }

  private:
    winsys::WindowSystem& m_system;
    Clock::duration m_runFor;
    Clock::time_point m_start;
    std::vector<Clock::time_point> m_ticks;
};

// User and system time of the whole process, all threads included, so the difference of two calls
// is the CPU spent between them.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    if (seconds <= 0) {
        std::fprintf(stderr, "qt_tick_rate: the run time must be a positive number of seconds\n");
        return 2;
    }
    base::Result<std::unique_ptr<winsys::qt::QtPresenter>> screen =
        winsys::qt::QtPresenter::start("qt_tick_rate");
    if (!screen) {
        std::fprintf(stderr, "qt_tick_rate: %s\n", screen.failure().words.c_str());
        return 1;
    }
    winsys::WindowSystem system(**screen);
    TickRecorder recorder(system, std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(seconds)));
    // The monitor itself: quorin's own dialog, a Close button and five automatic check boxes.
    const auto monitor =
        resources::programModule().find(resources::ResourceType::Dialog, IDD_MONITOR);
    if (!monitor) {
        std::fprintf(stderr, "qt_tick_rate: the program's resources hold no monitor dialog\n");
        return 1;
    }
    const auto monitorTemplate = resources::decodeDialogTemplate(*monitor);
    if (!monitorTemplate) {
        std::fprintf(stderr, "qt_tick_rate: %s\n", monitorTemplate.failure().words.c_str());
        return 1;
    }
    const winsys::WindowHandle dialog = system.createDialog(*monitorTemplate, 0, &recorder);
    if (dialog == 0 || !system.setTimer(dialog, 1, kPeriodMs)) {
        std::fprintf(stderr, "qt_tick_rate: could not make the dialog or its timer\n");
        return 1;
    }
    const double cpuBefore = cpuSeconds();
    system.runModal(dialog);
    const double cpuUsed = cpuSeconds() - cpuBefore;
    system.destroyWindow(dialog);

    const std::vector<Clock::time_point>& ticks = recorder.ticks();
    if (ticks.size() < 3) {
        std::fprintf(stderr, "qt_tick_rate: only %zu ticks arrived\n", ticks.size());
        return 1;
    }
    std::vector<double> intervals;
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        intervals.push_back(
            std::chrono::duration<double, std::milli>(ticks[i] - ticks[i - 1]).count());
    }
    std::sort(intervals.begin(), intervals.end());
    const double span = std::chrono::duration<double>(ticks.back() - ticks.front()).count();
    std::printf("platform            %s\n", qPrintable(QGuiApplication::platformName()));
    std::printf("ticks               %zu in %.3f s\n", ticks.size(), span);
    std::printf("ticks/s             %.1f (period asked: %u ms)\n",
                static_cast<double>(intervals.size()) / span, kPeriodMs);
    std::printf("interval ms         min %.3f  median %.3f  p90 %.3f  p99 %.3f  max %.3f\n",
                intervals.front(), bench::nearestRank(intervals, 0.5),
                bench::nearestRank(intervals, 0.9), bench::nearestRank(intervals, 0.99),
                intervals.back());
    std::printf("cpu                 %.1f %% of one core\n", 100.0 * cpuUsed / span);
    return 0;
}
