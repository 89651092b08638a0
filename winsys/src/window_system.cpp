// SPDX-License-Identifier: MIT
// The core's windows, message queue and loop, timers, menus, icons and painting.
#include "winsys/window_system.h"

#include <algorithm>
#include <stdexcept>

#include "resources/resource_constants.h"
#include "winsys/messages.h"

namespace winsys {
namespace {
WindowSystem* g_current = nullptr;
const std::vector<MenuItem> kNoItems;
// One size for every icon a window or an icon static shows: the images are drawn unscaled.
constexpr int kIconSize = 32;

// The timer due first; the list must not be empty.
template <typename Timers>
auto earliestDue(Timers& timers) {
    return std::min_element(timers.begin(), timers.end(),
                            [](const auto& a, const auto& b) { return a.due < b.due; });
}
}  // namespace

WindowSystem::WindowSystem(Presenter& presenter) : m_presenter(presenter) {
    if (g_current != nullptr) throw std::logic_error("a window system is already running");
    g_current = this;
    m_presenter.attach(this);
}

WindowSystem::~WindowSystem() {
    m_presenter.attach(nullptr);
    g_current = nullptr;
}

WindowSystem& WindowSystem::current() {
    if (g_current == nullptr) throw std::logic_error("no window system is running");
    return *g_current;
}

WindowSystem* WindowSystem::currentOrNull() { return g_current; }

Window* WindowSystem::lookup(WindowHandle window) {
    const auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : &it->second;
}

const Window* WindowSystem::lookup(WindowHandle window) const {
    const auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : &it->second;
}

WindowHandle WindowSystem::createWindow(const WindowDescription& description) {
    Window* parent = nullptr;
    if (description.parent != 0) {
        parent = lookup(description.parent);
        if (parent == nullptr) return 0;
    }
    const WindowHandle handle = m_nextHandle++;
    Window& window = m_windows[handle];
    window.handle = handle;
    window.parent = description.parent;
    window.owner = description.owner;
    window.kind = description.kind;
    window.style = description.style;
    window.exStyle = description.exStyle;
    window.id = description.id;
    window.text = description.text;
    window.rect = description.rect;
    window.font = description.font;
    window.procedure = description.procedure;
    window.enabled = (description.style & WS_DISABLED) == 0;
    window.visible = (description.style & WS_VISIBLE) != 0;
    if (parent != nullptr) {
        parent->children.push_back(handle);
    } else {
        m_creationOrder.push_back(handle);
    }
    m_presenter.windowCreated(window);
    return handle;
}

void WindowSystem::destroyWindow(WindowHandle handle) {
    Window* window = lookup(handle);
    if (window == nullptr) return;
    // WM_DESTROY reaches the window while it and its controls still exist, so its handler can
    // still read them (a dialog's data exchange, its focus) before anything is torn down.
    send(handle, WM_DESTROY);
    window = lookup(handle);
    if (window == nullptr) return;
    // Windows that this one owns go first.
    for (const WindowHandle other : topLevelWindows()) {
        const Window* candidate = lookup(other);
        if (candidate != nullptr && candidate->owner == handle) destroyWindow(other);
    }
    window = lookup(handle);
    if (window == nullptr) return;
    const std::vector<WindowHandle> children = window->children;
    for (const WindowHandle child : children) destroyWindow(child);
    window = lookup(handle);
    if (window == nullptr) return;

    if (isMovingByKeyboard(handle)) m_keyboardMove.reset();
    std::erase(m_takenAway, handle);
    std::erase_if(m_timers, [&](const Timer& timer) { return timer.window == handle; });
    std::erase_if(m_posted, [&](const PostedMessage& posted) { return posted.window == handle; });
    std::erase_if(m_devices, [&](const auto& device) { return device.second == handle; });
    if (window->systemMenu != 0) m_menus.erase(window->systemMenu);
    if (window->parent != 0) {
        if (Window* parent = lookup(window->parent)) std::erase(parent->children, handle);
    } else {
        std::erase(m_creationOrder, handle);
    }
    // A modal run of this window still needs its end code; nobody else does.
    if (std::find(m_modalRuns.begin(), m_modalRuns.end(), handle) == m_modalRuns.end()) {
        m_endCodes.erase(handle);
    }
    m_presenter.windowDestroyed(*window);
    m_windows.erase(handle);
}

bool WindowSystem::isWindow(WindowHandle window) const { return lookup(window) != nullptr; }

const Window* WindowSystem::find(WindowHandle window) const { return lookup(window); }

std::vector<WindowHandle> WindowSystem::topLevelWindows() const { return m_creationOrder; }

WindowHandle WindowSystem::dialogItem(WindowHandle dialog, int id) const {
    const Window* window = lookup(dialog);
    if (window == nullptr) return 0;
    for (const WindowHandle child : window->children) {
        if (lookup(child)->id == id) return child;
    }
    return 0;
}

void WindowSystem::setText(WindowHandle handle, std::string text) {
    if (Window* window = lookup(handle)) {
        window->text = std::move(text);
        m_presenter.windowChanged(*window, Change::Text);
    }
}

void WindowSystem::enableWindow(WindowHandle handle, bool enabled) {
    Window* window = lookup(handle);
    if (window == nullptr || window->enabled == enabled) return;
    window->enabled = enabled;
    // A window that takes no keys can no longer be moved by them: it stays where it is.
    if (!enabled && isMovingByKeyboard(handle)) m_keyboardMove.reset();
    m_presenter.windowChanged(*window, Change::Enabled);
}

void WindowSystem::showWindow(WindowHandle handle, bool visible) {
    Window* window = lookup(handle);
    if (window == nullptr || window->visible == visible) return;
    window->visible = visible;
    if (!visible && isMovingByKeyboard(handle)) m_keyboardMove.reset();
    if (visible && window->isTopLevel()) window->needsPaint = true;
    m_presenter.windowChanged(*window, Change::Visible);
}

void WindowSystem::setFocus(WindowHandle control) {
    Window* window = lookup(control);
    if (window == nullptr) return;
    Window* top = window->isTopLevel() ? window : lookup(window->parent);
    if (top == nullptr || top->focus == control) return;
    top->focus = window->isTopLevel() ? 0 : control;
    m_presenter.windowChanged(*top, Change::Focus);
}

IconHandle WindowSystem::setIcon(WindowHandle handle, IconHandle icon, bool big) {
    Window* window = lookup(handle);
    if (window == nullptr) return 0;
    IconHandle& slot = big ? window->bigIcon : window->smallIcon;
    const IconHandle previous = slot;
    slot = icon;
    m_presenter.windowChanged(*window, Change::Icon);
    return previous;
}

Rect WindowSystem::clientRect(WindowHandle handle) const {
    const Window* window = lookup(handle);
    if (window == nullptr) return {};
    return Rect{0, 0, window->rect.width(), window->rect.height()};
}

bool WindowSystem::isMinimised(WindowHandle handle) const {
    const Window* window = lookup(handle);
    return window != nullptr && window->minimised;
}

LResult WindowSystem::send(WindowHandle handle, std::uint32_t message, WParam wParam,
                           LParam lParam) {
    Window* window = lookup(handle);
    if (window == nullptr) return 0;
    if (window->procedure != nullptr) {
        return window->procedure->windowProc(handle, message, wParam, lParam);
    }
    if (!window->isTopLevel()) return controlProc(*window, message, wParam, lParam);
    return defaultProc(handle, message, wParam, lParam);
}

void WindowSystem::post(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
    if (!isWindow(window)) return;
    m_posted.push_back({window, message, wParam, lParam});
}

void WindowSystem::postInput(WindowHandle window, std::uint32_t message, WParam wParam,
                             LParam lParam) {
    if (!isWindow(window)) return;
    m_posted.push_back({window, message, wParam, lParam, true});
}

WindowHandle WindowSystem::topLevelOf(WindowHandle handle) const {
    const Window* window = lookup(handle);
    if (window == nullptr) return 0;
    return window->isTopLevel() ? handle : window->parent;
}

int WindowSystem::runModal(WindowHandle dialog) {
    if (!isWindow(dialog)) return -1;
    m_endCodes.erase(dialog);
    // The application's other windows take no input while the dialog runs; their ticks and
    // paints go on through this loop.
    std::vector<WindowHandle> disabled;
    for (const WindowHandle other : topLevelWindows()) {
        const Window* window = lookup(other);
        if (other != dialog && window->enabled) {
            enableWindow(other, false);
            disabled.push_back(other);
        }
    }
    showWindow(dialog, true);
    struct Reenable {
        WindowSystem& system;
        std::vector<WindowHandle>& windows;
        ~Reenable() {
            for (const WindowHandle window : windows) system.enableWindow(window, true);
        }
    } reenable{*this, disabled};

    m_modalRuns.push_back(dialog);
    struct PopRun {
        std::vector<WindowHandle>& runs;
        ~PopRun() { runs.pop_back(); }
    } popRun{m_modalRuns};

    // A dialog destroyed under its own run ends it with -1.
    runUntil([&] { return m_endCodes.contains(dialog) || !isWindow(dialog); });
    const auto end = m_endCodes.find(dialog);
    const int code = end == m_endCodes.end() ? -1 : end->second;
    m_endCodes.erase(dialog);
    return code;
}

void WindowSystem::endDialog(WindowHandle dialog, int code) {
    if (isWindow(dialog)) m_endCodes[dialog] = code;
}

void WindowSystem::runUntil(const std::function<bool()>& done) {
    while (!done()) {
        if (!dispatchOne()) {
            m_presenter.waitForInput(nextTimerDue());
            m_inputTakenSinceTick = true;
        }
    }
}

bool WindowSystem::dispatchOne() {
    if (!m_takenAway.empty()) {
        closeTakenAway();
        return true;
    }
    if (!m_posted.empty()) {
        const PostedMessage posted = m_posted.front();
        m_posted.pop_front();
        // Input handled after its window stopped taking input is dropped: a second menu choice
        // typed ahead must not reach a window that the first one's modal run has disabled.
        if (posted.fromInput && !acceptsInput(topLevelOf(posted.window))) return true;
        send(posted.window, posted.message, posted.wParam, posted.lParam);
        return true;
    }
    for (const WindowHandle handle : m_creationOrder) {
        const Window* window = lookup(handle);
        if (window->needsPaint && window->visible) {
            send(handle, WM_PAINT);
            return true;
        }
    }
    if (m_timers.empty()) return false;
    const auto now = m_presenter.now();
    const auto due = earliestDue(m_timers);
    if (due->due > now) return false;
    // A tick is the least urgent message: when ticks follow each other without a wait (each
    // took its period or more), the input that came meanwhile is taken in before the next. On
    // the usual path the wait before the tick has just done that, so it costs nothing there.
    if (!m_inputTakenSinceTick) {
        m_inputTakenSinceTick = true;
        m_presenter.takePendingInput();
        return true;
    }
    m_inputTakenSinceTick = false;
    // A late tick merges with the ones it missed: the next is one period on, never in the past.
    due->due += due->period;
    if (due->due <= now) due->due = now + due->period;
    const WindowHandle window = due->window;
    const std::uintptr_t id = due->id;
    send(window, WM_TIMER, id);
    return true;
}

std::optional<std::chrono::nanoseconds> WindowSystem::nextTimerDue() const {
    if (m_timers.empty()) return std::nullopt;
    return earliestDue(m_timers)->due;
}

bool WindowSystem::setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t periodMs) {
    if (!isWindow(window)) return false;
    const std::chrono::nanoseconds period =
        std::chrono::milliseconds(std::max<std::uint32_t>(periodMs, 1));
    const auto due = m_presenter.now() + period;
    for (Timer& timer : m_timers) {
        if (timer.window == window && timer.id == id) {
            timer.period = period;
            timer.due = due;
            return true;
        }
    }
    m_timers.push_back({window, id, period, due});
    return true;
}

bool WindowSystem::killTimer(WindowHandle window, std::uintptr_t id) {
    return std::erase_if(m_timers, [&](const Timer& timer) {
               return timer.window == window && timer.id == id;
           }) > 0;
}

std::vector<MenuItem> WindowSystem::defaultSystemMenu(std::uint32_t style) const {
    const bool minimiseBox = (style & WS_MINIMIZEBOX) != 0;
    const bool maximiseBox = (style & WS_MAXIMIZEBOX) != 0;
    const bool sizable = (style & WS_THICKFRAME) != 0;
    std::vector<MenuItem> items;
    if (minimiseBox || maximiseBox) items.push_back({MF_STRING, SC_RESTORE, "&Restore"});
    items.push_back({MF_STRING, SC_MOVE, "&Move"});
    if (sizable) items.push_back({MF_STRING, SC_SIZE, "&Size"});
    if (minimiseBox) items.push_back({MF_STRING, SC_MINIMIZE, "Mi&nimize"});
    if (maximiseBox) items.push_back({MF_STRING, SC_MAXIMIZE, "Ma&ximize"});
    if (items.size() > 1) items.push_back({MF_SEPARATOR, 0, ""});
    items.push_back({MF_STRING, SC_CLOSE, "&Close\tAlt+F4"});
    return items;
}

MenuHandle WindowSystem::systemMenu(WindowHandle handle, bool revert) {
    Window* window = lookup(handle);
    if (window == nullptr || !window->isTopLevel() || (window->style & WS_SYSMENU) == 0) return 0;
    if (revert) {
        if (window->systemMenu != 0) m_menus[window->systemMenu] = defaultSystemMenu(window->style);
        return 0;
    }
    if (window->systemMenu == 0) {
        window->systemMenu = m_nextMenu++;
        m_menus[window->systemMenu] = defaultSystemMenu(window->style);
    }
    return window->systemMenu;
}

bool WindowSystem::appendMenu(MenuHandle menu, std::uint32_t flags, std::uint32_t id,
                              std::string text) {
    const auto it = m_menus.find(menu);
    if (it == m_menus.end()) return false;
    if ((flags & MF_SEPARATOR) != 0) {
        it->second.push_back({MF_SEPARATOR, 0, ""});
    } else {
        it->second.push_back({flags, id, std::move(text)});
    }
    return true;
}

const std::vector<MenuItem>& WindowSystem::menuItems(MenuHandle menu) const {
    const auto it = m_menus.find(menu);
    return it == m_menus.end() ? kNoItems : it->second;
}

int WindowSystem::systemMetric(int index) {
    return index == SM_CXICON || index == SM_CYICON ? kIconSize : 0;
}

IconHandle WindowSystem::createIcon(std::vector<IconBitmap> images) {
    const IconHandle handle = m_nextIcon++;
    m_icons.emplace(handle, std::move(images));
    return handle;
}

const std::vector<IconBitmap>* WindowSystem::iconImages(IconHandle icon) const {
    const auto it = m_icons.find(icon);
    return it == m_icons.end() ? nullptr : &it->second;
}

IconHandle WindowSystem::sharedIcon(std::uint32_t resourceId,
                                    const std::function<std::vector<IconBitmap>()>& load) {
    if (const auto it = m_sharedIcons.find(resourceId); it != m_sharedIcons.end())
        return it->second;
    std::vector<IconBitmap> images = load();
    if (images.empty()) return 0;
    const IconHandle handle = createIcon(std::move(images));
    m_sharedIcons.emplace(resourceId, handle);
    return handle;
}

void WindowSystem::setIconLoader(std::function<IconHandle(std::uint16_t)> loader) {
    m_iconLoader = std::move(loader);
}

void WindowSystem::invalidate(WindowHandle handle) {
    if (Window* window = lookup(handle); window != nullptr && window->isTopLevel()) {
        window->needsPaint = true;
    }
}

DeviceHandle WindowSystem::beginPaint(WindowHandle handle) {
    Window* window = lookup(handle);
    if (window == nullptr) return 0;
    window->needsPaint = false;
    const DeviceHandle device = m_nextDevice++;
    m_devices.emplace(device, handle);
    return device;
}

void WindowSystem::endPaint(DeviceHandle device) { m_devices.erase(device); }

bool WindowSystem::drawIcon(DeviceHandle device, int x, int y, IconHandle icon) {
    const auto target = m_devices.find(device);
    const std::vector<IconBitmap>* images = iconImages(icon);
    if (target == m_devices.end() || images == nullptr) return false;
    m_presenter.drawIcon(*lookup(target->second), Point{x, y}, icon, *images);
    return true;
}

}  // namespace winsys
