// SPDX-License-Identifier: MIT
// The Qt presenter: the QApplication, the mirror of the core's windows, the clock and the wait.
#include "winsys/qt/qt_presenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QWindow>
#include <stdexcept>
#include <unordered_map>

#include "check_throttle.h"
#include "core_link.h"
#include "destroyed_window_watch.h"
#include "dialog_widget.h"
#include "display_start.h"
#include "input_filter.h"
#include "platform_conventions.h"
#include "qt_conversions.h"
#include "wake_up.h"
#include "window_widgets.h"
#include "winsys/dialog_units.h"
#include "winsys/messages.h"

namespace winsys::qt {

struct QtPresenter::State {
    explicit State(const std::string& programName) : name(programName) {
        if (QCoreApplication::instance() != nullptr) {
            throw std::logic_error("the Qt presenter needs the process's only QApplication");
        }
        // Qt sees the program name only: options on the real command line change nothing.
        argv[0] = name.data();
        argv[1] = nullptr;
        // Throws DisplayUnavailable, before Qt would abort, when no display opens.
        application = startApplication(name, argc, argv);
        filter = std::make_unique<InputFilter>(link);
        application->installEventFilter(filter.get());
        installPlatformConventions(*application, link);
        destroyedWatch = std::make_unique<DestroyedWindowWatch>(
            [this](std::uint32_t windowId) { windowDestroyedByDisplay(windowId); });
        application->installNativeEventFilter(destroyedWatch.get());
        wakeUp = makeWakeUp();
        checks = std::make_unique<CheckThrottle>(
            [this](WindowHandle control, int check) { showCheck(control, check); });
    }

    ~State() {
        destroyAllWidgets();
        checks.reset();
        application->removeNativeEventFilter(destroyedWatch.get());
        destroyedWatch.reset();
        wakeUp.reset();
        filter.reset();
        application.reset();
    }

    QWidget* find(WindowHandle handle) const {
        const auto it = widgets.find(handle);
        return it == widgets.end() ? nullptr : it->second;
    }

    void showCheck(WindowHandle control, int check) {
        auto* button = dynamic_cast<QAbstractButton*>(find(control));
        if (button != nullptr && button->isCheckable()) button->setChecked(check != 0);
    }

    DialogWidget* topLevel(WindowHandle handle) const {
        return dynamic_cast<DialogWidget*>(find(handle));
    }

    // A window of ours that is gone from the display: our own windows are out of `widgets`
    // before Qt destroys them, so only another client's doing is found here.
    void windowDestroyedByDisplay(std::uint32_t windowId) {
        if (link.system == nullptr) return;
        for (const auto& [handle, widget] : widgets) {
            if (widget->isWindow() && widget->internalWinId() == windowId) {
                link.system->takenAway(handle);
                return;
            }
        }
    }

    void destroyAllWidgets() {
        std::vector<QWidget*> windows;
        for (const auto& [handle, widget] : widgets) {
            if (widget->isWindow()) windows.push_back(widget);
            checks->forget(handle);
        }
        widgets.clear();
        for (QWidget* window : windows) delete window;
    }

    std::string name;  // argv[0] points into it for the application's whole life
    int argc = 1;
    char* argv[2] = {};
    std::unique_ptr<QApplication> application;
    CoreLink link;
    std::unique_ptr<InputFilter> filter;
    std::unique_ptr<DestroyedWindowWatch> destroyedWatch;
    std::unique_ptr<WakeUp> wakeUp;
    std::unique_ptr<CheckThrottle> checks;
    std::unordered_map<WindowHandle, QWidget*> widgets;  // top-levels own their controls
};

QtPresenter::QtPresenter(const std::string& programName)
    : m_state(std::make_unique<State>(programName)) {}

QtPresenter::~QtPresenter() = default;

QWidget* QtPresenter::widget(WindowHandle window) const { return m_state->find(window); }

void QtPresenter::attach(WindowSystem* system) {
    // A core that goes away takes its windows with it.
    if (system == nullptr) m_state->destroyAllWidgets();
    m_state->link.system = system;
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

void QtPresenter::windowCreated(const Window& window) {
    QWidget* widget = nullptr;
    if (window.isTopLevel()) {
        DialogWidget* dialog = makeTopLevel(window, m_state->find(window.owner), m_state->link);
        if (window.visible) dialog->showFromCore(window.minimised);
        widget = dialog;
    } else if (QWidget* parent = m_state->find(window.parent)) {
        widget = makeControl(window, parent, m_state->link);
    }
    if (widget != nullptr) m_state->widgets[window.handle] = widget;
    // A handle a core had before may come again: its frames start afresh.
    m_state->checks->forget(window.handle);
}

void QtPresenter::windowChanged(const Window& window, Change change) {
    QWidget* widget = m_state->find(window.handle);
    if (widget == nullptr) return;
    auto* dialog = window.isTopLevel() ? static_cast<DialogWidget*>(widget) : nullptr;
    switch (change) {
        case Change::Text:
            showText(window, *widget);
            break;
        case Change::Check:
            m_state->checks->schedule(window.handle, window.check);
            break;
        case Change::Enabled:
            // A top-level is disabled only while another window's modal run goes on: its
            // controls keep their look, since greying them would tell of a fault there is not.
            if (dialog == nullptr) widget->setEnabled(window.enabled);
            break;
        case Change::Visible:
            if (dialog == nullptr) {
                widget->setVisible(window.visible);
            } else if (window.visible) {
                dialog->showFromCore(window.minimised);
            } else {
                dialog->hide();
            }
            break;
        case Change::Minimised:
            if (dialog != nullptr && window.visible) dialog->applyMinimised(window.minimised);
            break;
        case Change::Icon:
            showIcon(window, *widget, m_state->link);
            break;
        case Change::Focus:
            if (dialog != nullptr) dialog->setFocusTarget(m_state->find(window.focus));
            break;
        case Change::Position:
            if (dialog != nullptr) dialog->moveClientTo(QPoint(window.rect.left, window.rect.top));
            break;
    }
}

void QtPresenter::windowDestroyed(const Window& window) {
    m_state->checks->forget(window.handle);
    QWidget* widget = m_state->find(window.handle);
    if (widget == nullptr) return;
    m_state->widgets.erase(window.handle);
    // The core destroys controls before their window; drop any left so none dangles.
    std::erase_if(m_state->widgets, [widget](const auto& entry) {
        return entry.second != widget && widget->isAncestorOf(entry.second);
    });
    delete widget;
}

void QtPresenter::showSystemMenu(const Window& window, const std::vector<MenuItem>& items,
                                 std::optional<Point> at) {
    DialogWidget* dialog = m_state->topLevel(window.handle);
    if (dialog == nullptr) return;
    dialog->showSystemMenu(items, at ? QPoint(at->x, at->y) : dialog->clientOrigin());
}

bool QtPresenter::startInteractiveMove(const Window& window) {
    DialogWidget* dialog = m_state->topLevel(window.handle);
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
