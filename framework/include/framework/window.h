// SPDX-License-Identifier: MIT
// A framework window: a window-system handle with a message map and the default handlers.
#pragma once

#include <cstdint>

#include "framework/command_target.h"
#include "framework/menu.h"
#include "framework/messages.h"
#include "winsys/types.h"

namespace framework {

class Window : public CommandTarget, private winsys::WindowProcedure {
  public:
    Window() = default;
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    winsys::WindowHandle handle() const { return m_handle; }

    LResult sendMessage(std::uint32_t message, WParam wParam = 0, LParam lParam = 0);
    bool isIconic() const;
    // Enabled windows take input; a disabled control is drawn greyed.
    void enableWindow(bool enabled);
    Rect clientRect() const;
    // Returns the icon that was set before.
    IconHandle setIcon(IconHandle icon, bool big);
    // A window timer without a callback: each expiry arrives as WM_TIMER with `id`.
    bool setTimer(std::uintptr_t id, std::uint32_t periodMs);
    // The window's system menu, or null when it has none. With `revert` the menu goes back to
    // the system's own items and null is returned.
    Menu* systemMenu(bool revert);
    void destroyWindow();

    // Makes this object stand for an existing window without owning it (a dialog's control).
    void attach(winsys::WindowHandle window);
    void detach();

  protected:
    // The window system's default handling, with the handler's own arguments.
    void onSysCommand(std::uint32_t commandId, std::int32_t parameter);
    void onPaint();
    void onTimer(unsigned int timerId);
    // Where every message that no entry takes, and every default handler, ends up.
    virtual LResult defWindowProc(std::uint32_t message, WParam wParam, LParam lParam);

    // Called once the window is gone; the object lives on.
    virtual void onWindowGone();

    LResult windowProc(winsys::WindowHandle window, std::uint32_t message, WParam wParam,
                       LParam lParam) override;
    winsys::WindowProcedure* procedure() { return this; }

  private:
    bool routeToApplication(std::uint32_t message, WParam wParam, LParam lParam);
    void stopBeingMainWindow();

    winsys::WindowHandle m_handle = 0;
    bool m_owned = false;  // this object made the window and destroys it
    Menu m_systemMenu;
};

}  // namespace framework
