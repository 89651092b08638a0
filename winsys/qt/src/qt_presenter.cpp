// SPDX-License-Identifier: MIT
// The Qt presenter: its parts joined (display start, input, wait, frame pacing, window mirror),
// the fonts, the system menu and the desktop's move.
#include "winsys/qt/qt_presenter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWindow>
#include <stdexcept>

#include "display_start.h"
#include "frame_timer.h"
#include "input.h"
#include "platform_conventions.h"
#include "qt_conversions.h"
#include "wake_up.h"
#include "window_mirror.h"
#include "winsys/dialog_units.h"

namespace winsys::qt {
namespace {}  // namespace

// The presenter is its parts, a file pair each, cut as the other presenter is: window mirror,
// input, wait, frame pacing (the core's FramePacer) and display start. So a part is found in the
// same place in both, and a fault fixed in one is looked for in the other's same part.
struct QtPresenter::State {
    State(const Presenter& clock, const std::string& programName)
        : name(programName),
          application(startApplication(name, argc, argv)),
          frames([&clock] { return clock.now(); },
                 [this](WindowHandle control, int check) { mirror.showCheck(control, check); }) {
        application->installEventFilter(&input);
        // After the input filter, whose keys the keyboard cues must see first.
        installPlatformConventions(*application, core);
        application->installNativeEventFilter(&destroyedWatch);
    }

    // A window of ours that is gone from the display, by another client's doing.
    void takenAway(std::uint32_t nativeId) {
        const WindowHandle handle = mirror.topLevelShownAs(nativeId);
        if (handle != 0 && core.system != nullptr) core.system->takenAway(handle);
    }

    std::string name;  // argv[0] points into it for the application's whole life
    int argc = 1;
    // Qt sees the program name only: options on the real command line change nothing.
    char* argv[2] = {name.data(), nullptr};
    std::unique_ptr<QApplication> application;
    AttachedCore core;
    InputFilter input{core};
    DestroyedWindowWatch destroyedWatch{[this](std::uint32_t id) { takenAway(id); }};
    std::unique_ptr<WakeUp> wakeUp;  // made by start(), which fails without one
    FrameTimer frames;
    WindowMirror mirror{core, frames};  // goes first, while the rest still stands
};

base::Result<std::unique_ptr<QtPresenter>> QtPresenter::start(const std::string& programName) {
    if (QCoreApplication::instance() != nullptr) {
        throw std::logic_error("the Qt presenter needs the process's only QApplication");
    }
    // The display the check opened stays open until Qt has connected to it.
    const DisplayCheck check(programName);
    if (check.problem()) return base::failure(*check.problem());
    std::unique_ptr<QtPresenter> presenter(new QtPresenter(programName));
    QUORIN_TRY_ASSIGN(presenter->m_state->wakeUp, makeWakeUp());
    return presenter;
}

QtPresenter::QtPresenter(const std::string& programName)
    : m_state(std::make_unique<State>(*this, programName)) {}

QtPresenter::~QtPresenter() = default;

QWidget* QtPresenter::widget(WindowHandle window) const { return m_state->mirror.find(window); }

void QtPresenter::attach(WindowSystem* system) {
    // A core that goes away takes its windows with it.
    if (system == nullptr) m_state->mirror.destroyAll();
    m_state->core.system = system;
}

void QtPresenter::waitForInput(std::optional<Nanoseconds> deadline) {
    if (deadline) {
        m_state->wakeUp->arm(*deadline);
    } else {
        m_state->wakeUp->disarm();
    }
    // One pass: whatever woke the loop (input, the deadline, a frame) goes back to the core.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void QtPresenter::takePendingInput() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

FontMetrics QtPresenter::measureFont(const Font& font) {
    const QFontMetrics metrics(toQFont(font));
    const QString sample = QString::fromLatin1(kAverageWidthSample.data(),
                                               static_cast<qsizetype>(kAverageWidthSample.size()));
    return FontMetrics{averageWidthFromExtent(metrics.horizontalAdvance(sample)), metrics.height()};
}

int QtPresenter::textWidth(const Window& control) {
    // The label's own font where it has one: what it is drawn in. Laid out as a label lays out
    // its text, fractional advances rounded up: their sum rounded down can be a pixel short, and
    // the label would then break the text onto a second line.
    const QWidget* label = m_state->mirror.find(control.handle);
    const QFontMetrics metrics =
        label != nullptr ? label->fontMetrics() : QFontMetrics(toQFont(control.font));
    return metrics.size(Qt::TextSingleLine, staticDisplayText(control.text, control.style)).width();
}

void QtPresenter::windowCreated(const Window& window) { m_state->mirror.created(window); }

void QtPresenter::windowChanged(const Window& window, Change change) {
    m_state->mirror.changed(window, change);
}

void QtPresenter::windowDestroyed(const Window& window) { m_state->mirror.destroyed(window); }

void QtPresenter::showSystemMenu(const Window& window, const std::vector<MenuItem>& items,
                                 std::optional<Point> at) {
    DialogWidget* dialog = m_state->mirror.topLevel(window.handle);
    if (dialog == nullptr) return;
    dialog->showSystemMenu(items, at ? QPoint(at->x, at->y) : dialog->clientOrigin());
}

bool QtPresenter::startInteractiveMove(const Window& window) {
    DialogWidget* dialog = m_state->mirror.topLevel(window.handle);
    QWindow* native = dialog != nullptr ? dialog->windowHandle() : nullptr;
    // The window manager's or compositor's move, where there is one that takes the request.
    if (native != nullptr && native->startSystemMove()) return true;
    // The core's keyboard move starts from where the window is now.
    if (dialog != nullptr) dialog->reportPosition();
    return false;
}

void QtPresenter::eraseIconBackground(const Window&) {}

void QtPresenter::drawIcon(const Window&, Point, IconHandle, const std::vector<IconBitmap>&) {}

}  // namespace winsys::qt
