// SPDX-License-Identifier: MIT
// Cost of one sampling tick through the framework on the headless presenter, port read excluded.
#include <benchmark/benchmark.h>

#include <chrono>

#include "framework/application.h"
#include "framework/program_resources.h"
#include "port/inp.h"
#include "quorinDlg.h"
#include "resources/module.h"
#include "winsys/headless/headless_presenter.h"
#include "winsys/messages.h"

namespace {

// Alternates all five lines on every read, so every set-check call changes a box.
class AlternatingPort : public port::PortReader {
  public:
    std::optional<std::uint8_t> read(std::uint16_t) override { return m_value ^= 0xF8; }

  private:
    std::uint8_t m_value = 0;
};

// The headless presenter without its log of check changes, which for tests keeps every change
// and would grow by five entries a tick here: what is measured is the program's tick.
class UnloggedPresenter final : public winsys::headless::HeadlessPresenter {
  public:
    void windowChanged(const winsys::Window&, winsys::Change) override {}
};

// Runs `body` inside the monitor's modal run, with its window made and its timer started.
template <class Body>
void insideMonitor(Body body) {
    UnloggedPresenter screen;
    winsys::WindowSystem system(screen);
    AlternatingPort port;
    port::installReader(&port);
    framework::setProgramResources(&resources::programModule());
    framework::Application app;
    QuorinDlg dialog;
    screen.then([&] {
        body(screen, system, dialog.handle());
        screen.pressKey(dialog.handle(), winsys::Key::Escape);
    });
    dialog.doModal();
    port::installReader(nullptr);
}

// WM_TIMER sent straight to the dialog: message map, handler, five set-checks, default handling.
void SentTick(benchmark::State& state) {
    insideMonitor([&](auto&, winsys::WindowSystem& system, winsys::WindowHandle dialog) {
        for (auto _ : state) system.send(dialog, winsys::WM_TIMER, 1);
    });
}
BENCHMARK(SentTick);

// The whole road of a tick: the clock passes a period, the loop finds the due timer and
// dispatches it.
void TimerTick(benchmark::State& state) {
    insideMonitor([&](winsys::headless::HeadlessPresenter& screen, winsys::WindowSystem& system,
                      winsys::WindowHandle) {
        for (auto _ : state) {
            screen.stall(std::chrono::milliseconds(2));
            benchmark::DoNotOptimize(system.dispatchOne());
        }
    });
}
BENCHMARK(TimerTick);

}  // namespace

BENCHMARK_MAIN();
