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
#include <optional>
#include <vector>

#include "resources/dialog_template.h"
#include "resources/resource_constants.h"
#include "winsys/messages.h"
#include "winsys/qt/qt_presenter.h"
#include "winsys/window_system.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kPeriodMs = 2;
constexpr int kBoxes = 5;

resources::DialogItem control(std::uint16_t atom, int id, std::u16string text, std::uint32_t style,
                              std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy) {
    resources::DialogItem item;
    item.windowClass = {atom, {}};
    item.title = {std::nullopt, std::move(text)};
    item.id = id;
    item.style = WS_CHILD | WS_VISIBLE | style;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    return item;
}

// The monitor's shape: a Close button and five automatic check boxes.
resources::DialogTemplate monitorShape() {
    resources::DialogTemplate result;
    result.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    result.exStyle = WS_EX_APPWINDOW;
    result.cx = 131;
    result.cy = 86;
    result.title = u"qt_tick_rate";
    result.font = resources::DialogFont{8, 0, false, 1, u"MS Sans Serif"};
    result.items.push_back(control(resources::kButtonClassAtom, IDOK, u"Close",
                                   WS_TABSTOP | BS_DEFPUSHBUTTON, 74, 7, 50, 14));
    for (int box = 0; box < kBoxes; ++box) {
        result.items.push_back(control(resources::kButtonClassAtom, 1000 + box, u"Pin",
                                       WS_TABSTOP | BS_AUTOCHECKBOX, 7,
                                       static_cast<std::int16_t>(7 + 10 * box), 41, 8));
    }
    return result;
}

class TickRecorder : public winsys::WindowProcedure {
  public:
    TickRecorder(winsys::WindowSystem& system, Clock::duration runFor)
        : m_system(system), m_runFor(runFor) {}

    winsys::LResult windowProc(winsys::WindowHandle window, std::uint32_t message,
                               winsys::WParam wParam, winsys::LParam lParam) override {
        if (message == winsys::WM_TIMER) {
            const Clock::time_point now = Clock::now();
            if (m_ticks.empty()) m_start = now;
            m_ticks.push_back(now);
            // Every box changes on every tick: the worst case for the screen.
            for (int box = 0; box < kBoxes; ++box) {
                m_system.send(m_system.dialogItem(window, 1000 + box), winsys::BM_SETCHECK,
                              m_ticks.size() % 2);
            }
            if (now - m_start >= m_runFor) m_system.endDialog(window, IDOK);
            return 0;
        }
        if (message == winsys::WM_COMMAND &&
            (winsys::lowWord(wParam) == IDOK || winsys::lowWord(wParam) == IDCANCEL)) {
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

double percentile(const std::vector<double>& sorted, double fraction) {
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
    return sorted[index];
}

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
    winsys::qt::QtPresenter screen("qt_tick_rate");
    winsys::WindowSystem system(screen);
    TickRecorder recorder(system, std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(seconds)));
    const winsys::WindowHandle dialog = system.createDialog(monitorShape(), 0, &recorder);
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
                intervals.front(), percentile(intervals, 0.5), percentile(intervals, 0.9),
                percentile(intervals, 0.99), intervals.back());
    std::printf("cpu                 %.1f %% of one core\n", 100.0 * cpuUsed / span);
    return 0;
}
