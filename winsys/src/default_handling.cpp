// SPDX-License-Identifier: MIT
// The system's own handling of the messages of windows, dialogs and controls.
#include "winsys/messages.h"
#include "winsys/window_system.h"

namespace winsys {

// The order of the tests matters: an unknown handle answers 0, a control goes to controlDefault
// whatever its kind, and only a top-level window is then split into dialog or plain window. The
// dialog and window handlers get the handle, not the pointer, because they send messages or
// destroy the window and a pointer kept across that could dangle.
LResult WindowSystem::defaultProc(WindowHandle handle, std::uint32_t message, WParam wParam,
                                  LParam lParam) {
    Window* window = lookup(handle);
    if (window == nullptr) return 0;
    if (!window->isTopLevel()) return controlDefault(*window, message, wParam, lParam);
    if (window->kind == WindowKind::Dialog) return dialogDefault(handle, message, wParam, lParam);
    return windowDefault(handle, message, wParam, lParam);
}

// Takes only the messages in which a dialog differs from a plain window and leaves the rest to
// windowDefault. Nothing here destroys the dialog: WM_CLOSE becomes an IDCANCEL command, and a
// command that gets this far is dropped, so the dialog stays unless its procedure acts on the
// cancel.
LResult WindowSystem::dialogDefault(WindowHandle handle, std::uint32_t message, WParam wParam,
                                    LParam lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return 1;  // let the system give the focus to the first tab stop
        case WM_CLOSE:
            // Closing a dialog is cancelling it.
            send(handle, WM_COMMAND, makeWParam(IDCANCEL, BN_CLICKED),
                 static_cast<LParam>(dialogItem(handle, IDCANCEL)));
            return 0;
        case WM_COMMAND:
            return 0;
        default:
            return windowDefault(handle, message, wParam, lParam);
    }
}

LResult WindowSystem::windowDefault(WindowHandle handle, std::uint32_t message, WParam wParam,
                                    LParam lParam) {
    switch (message) {
        case WM_SYSCOMMAND:
            // The low four bits of the command are ignored, so 0xF012 is compared as 0xF010.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    // Sent rather than destroying at once, so that a dialog can turn the close
                    // into its cancel.
                    send(handle, WM_CLOSE);
                    break;
                case SC_MINIMIZE:
                    setMinimised(handle, true);
                    break;
                case SC_RESTORE:
                    setMinimised(handle, false);
                    break;
                case SC_MOVE:
                    startMove(handle);
                    break;
                default:
                    // These windows cannot be sized or maximised.
                    break;
            }
            return 0;
        case WM_CLOSE:
            destroyWindow(handle);
            return 0;
        case WM_PAINT:
            endPaint(beginPaint(handle));
            return 0;
        case WM_ICONERASEBKGND:
            if (const Window* window = lookup(handle)) m_presenter.eraseIconBackground(*window);
            return 1;
        case WM_SETICON:
            // A wParam of 0 sets the small icon and any other value the big one, as with
            // ICON_SMALL and ICON_BIG on Windows.
            return static_cast<LResult>(
                setIcon(handle, static_cast<IconHandle>(lParam), wParam != 0));
        default:
            return 0;
    }
}

// Only buttons hold state here, their check; a static answers 0 to everything.
LResult WindowSystem::controlDefault(Window& control, std::uint32_t message, WParam wParam,
                                     LParam) {
    if (control.kind != WindowKind::Button) return 0;
    switch (message) {
        case BM_SETCHECK: {
            // Two states are kept: a wParam of 2 is stored as BST_CHECKED just as 1 is. The
            // presenter hears only of a real change, and unlike a click this posts no WM_COMMAND.
            const int state = wParam == 0 ? BST_UNCHECKED : BST_CHECKED;
            if (control.check != state) {
                control.check = state;
                m_presenter.windowChanged(control, Change::Check);
            }
            return 0;
        }
        case BM_GETCHECK:
            return control.check;
        default:
            return 0;
    }
}

// Asking for the state the window already has does nothing. The new state is stored before the
// presenter is told, as it is handed the window itself, and both directions mark the window for
// painting.
void WindowSystem::setMinimised(WindowHandle handle, bool minimised) {
    Window* window = lookup(handle);
    if (window == nullptr || window->minimised == minimised) return;
    window->minimised = minimised;
    window->needsPaint = true;
    m_presenter.windowChanged(*window, Change::Minimised);
}

void WindowSystem::startMove(WindowHandle handle) {
    const Window* window = lookup(handle);
    if (window == nullptr || !window->isTopLevel()) return;
    // The desktop's own move where it has one; the core's keyboard move where it refuses.
    if (!m_presenter.startInteractiveMove(*window)) m_keyboardMove.start(handle, window->rect);
}

}  // namespace winsys
