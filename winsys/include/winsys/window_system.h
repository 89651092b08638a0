// SPDX-License-Identifier: MIT
// The window-system core: windows, messages, default handling, dialogs, timers, menus, painting.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "resources/dialog_template.h"
#include "winsys/icon_table.h"
#include "winsys/keyboard_move.h"
#include "winsys/keys.h"
#include "winsys/menu_table.h"
#include "winsys/modal_runs.h"
#include "winsys/presenter.h"
#include "winsys/timer_queue.h"
#include "winsys/types.h"
#include "winsys/window.h"

namespace winsys {

struct WindowDescription {
    WindowKind kind = WindowKind::TopLevel;
    WindowHandle parent = 0;
    WindowHandle owner = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    int id = 0;
    std::string text;
    Rect rect;
    Font font;
    WindowProcedure* procedure = nullptr;
};

// One core per process; every window lives on the thread that made it. The presenter shows the
// windows and feeds input and time; all semantics live here, once, for every presenter. This
// class owns the windows, the queue and the loop, and joins the parts that each keep one rule:
// the timers (TimerQueue), the menus (MenuTable), the icons (IconTable), the keyboard move
// (KeyboardMove) and the modal runs (ModalRuns).
class WindowSystem {
  public:
    explicit WindowSystem(Presenter& presenter);
    ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    // The core that is alive now; there must be one.
    static WindowSystem& current();
    static WindowSystem* currentOrNull();

    Presenter& presenter() { return m_presenter; }

    // Windows.
    WindowHandle createWindow(const WindowDescription& description);
    // Builds a dialog and its controls from a template, in template order, and sends
    // WM_INITDIALOG. Returns 0 when the template cannot be realised.
    WindowHandle createDialog(const resources::DialogTemplate& dialogTemplate, WindowHandle owner,
                              WindowProcedure* procedure, LParam initParam = 0);
    void destroyWindow(WindowHandle window);
    bool isWindow(WindowHandle window) const;
    const Window* find(WindowHandle window) const;
    std::vector<WindowHandle> topLevelWindows() const;  // in creation order
    WindowHandle dialogItem(WindowHandle dialog, int id) const;
    // The control at `position` in template order (0 the first): the way to a control that has
    // no id of its own (-1); 0 when the dialog has no control there.
    WindowHandle dialogItemAt(WindowHandle dialog, std::size_t position) const;
    void setText(WindowHandle window, std::string text);
    // A label (a static control that shows text) whose text is wider than it is widened on
    // screen to hold the text, as widenedToFit (text_fit.h) says; anything else is left as it is.
    void widenToFitText(WindowHandle control);
    void enableWindow(WindowHandle window, bool enabled);
    void showWindow(WindowHandle window, bool visible);
    void setFocus(WindowHandle control);
    // Gives the window another procedure, as a program that subclasses a control does; returns
    // the one it had (null: the system's own handling).
    WindowProcedure* setProcedure(WindowHandle window, WindowProcedure* procedure);
    IconHandle setIcon(WindowHandle window, IconHandle icon, bool big);  // returns the previous one
    Rect clientRect(WindowHandle window) const;                          // origin 0,0
    bool isMinimised(WindowHandle window) const;

    // Messages.
    LResult send(WindowHandle window, std::uint32_t message, WParam wParam = 0, LParam lParam = 0);
    void post(WindowHandle window, std::uint32_t message, WParam wParam = 0, LParam lParam = 0);
    // The system's own handling of a message: what a window gets for what it does not handle.
    LResult defaultProc(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);

    // Modal runs. runModal shows the dialog, makes the application's other windows take no
    // input, and dispatches every window's messages until endDialog; it returns the end code and
    // leaves the window to its caller to destroy. Runs nest.
    int runModal(WindowHandle dialog);
    void endDialog(WindowHandle dialog, int code);
    // The program is told to quit (a WM_QUIT in the platform's queue): every modal run in
    // progress ends with -1, innermost first, as a dialog's own loop ends on it; a run that was
    // already ending keeps its code.
    void quitModalRuns();
    // Dispatches until `done` is true (the loop of a modal run, also usable without one).
    void runUntil(const std::function<bool()>& done);
    // Dispatches one pending message (a window the display took away, then posted, paint,
    // timer); false when none is due.
    // Before a tick, input that is waiting is taken in first, so ticks that take longer than
    // their period cannot keep input out.
    bool dispatchOne();

    // Timers: a tick is made only when nothing else is pending, at most one per timer, and
    // never after the timer or its window is gone.
    bool setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t periodMs);
    bool killTimer(WindowHandle window, std::uintptr_t id);

    // Menus.
    MenuHandle systemMenu(WindowHandle window, bool revert);
    bool appendMenu(MenuHandle menu, std::uint32_t flags, std::uint32_t id, std::string text);
    const std::vector<MenuItem>& menuItems(MenuHandle menu) const;

    // Icons.
    IconHandle createIcon(std::vector<IconBitmap> images);
    const std::vector<IconBitmap>* iconImages(IconHandle icon) const;
    // The one icon for `resourceId`, made by `load` the first time; 0 when it gives no image.
    IconHandle sharedIcon(std::uint32_t resourceId,
                          const std::function<std::vector<IconBitmap>()>& load);
    // Loads the icon that an SS_ICON control of a template names by resource number.
    void setIconLoader(std::function<IconHandle(std::uint16_t)> loader);

    // Painting.
    void invalidate(WindowHandle window);
    DeviceHandle beginPaint(WindowHandle window);
    void endPaint(DeviceHandle device);
    bool drawIcon(DeviceHandle device, int x, int y, IconHandle icon);
    // GetSystemMetrics-style values: SM_CXICON and SM_CYICON, the size of an icon; 0 for any
    // other index. The core owns them, so every presenter shows an icon at the same size.
    static int systemMetric(int index);

    // Input, as presenters report it. Input for a window that takes none is dropped, also when
    // the window stopped taking it between the input's arrival and its handling (type-ahead
    // meant for a window that a modal run has disabled since).
    bool acceptsInput(WindowHandle topLevel) const;
    void click(WindowHandle control);
    void pressKey(WindowHandle topLevel, Key key);
    // A right-button press in the window, at `screen`: the system menu opens there, for every
    // press, however soon it follows the one before.
    void contextClick(WindowHandle topLevel, Point screen);
    void closeBox(WindowHandle topLevel);
    void chooseSystemMenuItem(WindowHandle topLevel, std::uint32_t id);
    void requestMinimise(WindowHandle topLevel);
    void requestRestore(WindowHandle topLevel);
    void clientResized(WindowHandle topLevel, int width, int height);
    // The desktop moved the window: its client area's top-left corner is at x, y on the screen.
    void clientMoved(WindowHandle topLevel, int x, int y);
    void exposed(WindowHandle topLevel) { invalidate(topLevel); }
    // The display destroyed the window (another client did): it is closed as by its close box,
    // even while a modal run disables it, together with the windows it owns, before anything
    // else is dispatched. A window that refuses to close is destroyed: nothing would show it.
    void takenAway(WindowHandle topLevel);
    // Whether the keyboard move of the system menu's Move runs for this window.
    bool isMovingByKeyboard(WindowHandle topLevel) const { return m_keyboardMove.moves(topLevel); }

  private:
    // What a modal run disables and enables again: this system's top-level windows.
    class RunWindows final : public ModalRuns::Windows {
      public:
        explicit RunWindows(WindowSystem& system) : m_system(system) {}
        std::vector<WindowHandle> topLevelWindows() const override;
        bool isEnabled(WindowHandle window) const override;
        void enableWindow(WindowHandle window, bool enabled) override;

      private:
        WindowSystem& m_system;
    };

    struct PostedMessage {
        WindowHandle window;
        std::uint32_t message;
        WParam wParam;
        LParam lParam;
        bool fromInput = false;  // dropped when its window takes no input by then
    };

    Window* lookup(WindowHandle window);
    const Window* lookup(WindowHandle window) const;
    // The system's own handling of a control's, a dialog's and a plain window's messages.
    LResult controlDefault(Window& control, std::uint32_t message, WParam wParam, LParam lParam);
    LResult dialogDefault(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
    LResult windowDefault(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
    void postInput(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
    WindowHandle topLevelOf(WindowHandle window) const;
    void destroyOwnedBy(WindowHandle owner);
    void closeNextTakenAway();
    void openSystemMenu(WindowHandle topLevel, std::optional<Point> at);
    void startMove(WindowHandle topLevel);
    void placeAt(Window& topLevel, Rect where);
    void setMinimised(WindowHandle window, bool minimised);
    void toggleAutoCheckBox(Window& control);
    void notifyClicked(const Window& control);
    void moveFocus(Window& topLevel, bool forward);
    void focusFirstTabStop(const Window& topLevel);
    WindowHandle defaultButton(const Window& dialog) const;

    Presenter& m_presenter;
    std::unordered_map<WindowHandle, Window> m_windows;
    std::vector<WindowHandle> m_topLevels;  // in creation order
    WindowHandle m_nextHandle = 1;
    std::deque<PostedMessage> m_posted;
    std::vector<WindowHandle> m_takenAway;  // windows the display destroyed, to be closed
    TimerQueue m_timers;
    MenuTable m_menus;
    IconTable m_icons;
    std::function<IconHandle(std::uint16_t)> m_iconLoader;
    std::unordered_map<DeviceHandle, WindowHandle> m_devices;  // paints begun and not ended
    DeviceHandle m_nextDevice = 1;
    RunWindows m_runWindows;
    ModalRuns m_modalRuns;
    KeyboardMove m_keyboardMove;
    // Whether the presenter was asked for input since the last tick: a tick goes only after it.
    bool m_inputAskedSinceTick = false;
};

}  // namespace winsys
