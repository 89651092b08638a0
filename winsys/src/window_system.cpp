// SPDX-License-Identifier: MIT
// The core's windows, message queue and loop, and the calls it hands on to its parts.
#include "winsys/window_system.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "winsys/messages.h"
#include "winsys/styles.h"
#include "winsys/text_fit.h"

namespace winsys {
namespace {
WindowSystem* g_current = nullptr;
// One size for every icon a window or an icon static shows: the images are drawn unscaled.
constexpr int kIconSize = 32;
}  // namespace

WindowSystem::WindowSystem(Presenter& presenter)
    : m_presenter(presenter), m_runWindows(*this), m_modalRuns(m_runWindows) {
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

std::vector<WindowHandle> WindowSystem::RunWindows::topLevelWindows() const {
    return m_system.topLevelWindows();
}

bool WindowSystem::RunWindows::isEnabled(WindowHandle window) const {
    const Window* found = m_system.lookup(window);
    return found != nullptr && found->enabled;
}

void WindowSystem::RunWindows::enableWindow(WindowHandle window, bool enabled) {
    m_system.enableWindow(window, enabled);
}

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
        m_topLevels.push_back(handle);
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
    destroyOwnedBy(handle);
    window = lookup(handle);
    if (window == nullptr) return;
    const std::vector<WindowHandle> children = window->children;
    for (const WindowHandle child : children) destroyWindow(child);
    window = lookup(handle);
    if (window == nullptr) return;

    m_keyboardMove.end(handle);
    std::erase(m_takenAway, handle);
    m_timers.killAllOf(handle);
    std::erase_if(m_posted, [&](const PostedMessage& posted) { return posted.window == handle; });
    std::erase_if(m_devices, [&](const auto& device) { return device.second == handle; });
    if (window->systemMenu != 0) m_menus.destroy(window->systemMenu);
    if (window->parent != 0) {
        if (Window* parent = lookup(window->parent)) std::erase(parent->children, handle);
    } else {
        std::erase(m_topLevels, handle);
    }
    m_modalRuns.forget(handle);
    m_presenter.windowDestroyed(*window);
    m_windows.erase(handle);
}

void WindowSystem::destroyOwnedBy(WindowHandle owner) {
    for (const WindowHandle other : topLevelWindows()) {
        const Window* candidate = lookup(other);
        if (candidate != nullptr && candidate->owner == owner) destroyWindow(other);
    }
}

bool WindowSystem::isWindow(WindowHandle window) const { return lookup(window) != nullptr; }

const Window* WindowSystem::find(WindowHandle window) const { return lookup(window); }

std::vector<WindowHandle> WindowSystem::topLevelWindows() const { return m_topLevels; }

WindowHandle WindowSystem::dialogItem(WindowHandle dialog, int id) const {
    const Window* window = lookup(dialog);
    if (window == nullptr) return 0;
    for (const WindowHandle child : window->children) {
        if (lookup(child)->id == id) return child;
    }
    return 0;
}

WindowHandle WindowSystem::dialogItemAt(WindowHandle dialog, std::size_t position) const {
    const Window* window = lookup(dialog);
    if (window == nullptr || position >= window->children.size()) return 0;
    return window->children[position];
}

void WindowSystem::setText(WindowHandle handle, std::string text) {
    if (Window* window = lookup(handle)) {
        window->text = std::move(text);
        m_presenter.windowChanged(*window, Change::Text);
    }
}

void WindowSystem::widenToFitText(WindowHandle handle) {
    Window* control = lookup(handle);
    if (control == nullptr || control->kind != WindowKind::Static || control->isIconStatic())
        return;
    const Window* parent = lookup(control->parent);
    if (parent == nullptr) return;
    const Rect fitted = widenedToFit(control->rect, m_presenter.textWidth(*control), control->style,
                                     parent->rect.width());
    if (fitted == control->rect) return;
    control->rect = fitted;
    m_presenter.windowChanged(*control, Change::Position);
}

void WindowSystem::enableWindow(WindowHandle handle, bool enabled) {
    Window* window = lookup(handle);
    if (window == nullptr || window->enabled == enabled) return;
    window->enabled = enabled;
    // A window that takes no keys can no longer be moved by them: it stays where it is.
    if (!enabled) m_keyboardMove.end(handle);
    m_presenter.windowChanged(*window, Change::Enabled);
}

void WindowSystem::showWindow(WindowHandle handle, bool visible) {
    Window* window = lookup(handle);
    if (window == nullptr || window->visible == visible) return;
    window->visible = visible;
    if (!visible) m_keyboardMove.end(handle);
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

WindowProcedure* WindowSystem::setProcedure(WindowHandle handle, WindowProcedure* procedure) {
    Window* window = lookup(handle);
    if (window == nullptr) return nullptr;
    return std::exchange(window->procedure, procedure);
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
    // A control's own handling straight away: every tick sets each box through here.
    if (!window->isTopLevel()) return controlDefault(*window, message, wParam, lParam);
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
    // The other windows' ticks and paints go on through this loop.
    const ModalRuns::Run run(m_modalRuns, dialog);
    showWindow(dialog, true);
    // A dialog destroyed under its own run ends it with -1.
    runUntil([&] { return m_modalRuns.isEnding(dialog) || !isWindow(dialog); });
    return run.endCode();
}

void WindowSystem::endDialog(WindowHandle dialog, int code) {
    if (isWindow(dialog)) m_modalRuns.end(dialog, code);
}

void WindowSystem::quitModalRuns() { m_modalRuns.endAll(-1); }

void WindowSystem::runUntil(const std::function<bool()>& done) {
    while (!done()) {
        if (!dispatchOne()) {
            m_presenter.waitForInput(m_timers.nextDue());
            m_inputAskedSinceTick = true;
        }
    }
}

bool WindowSystem::dispatchOne() {
    if (!m_takenAway.empty()) {
        closeNextTakenAway();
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
    for (const WindowHandle handle : m_topLevels) {
        const Window* window = lookup(handle);
        if (window->needsPaint && window->visible) {
            send(handle, WM_PAINT);
            return true;
        }
    }
    const std::optional<std::chrono::nanoseconds> due = m_timers.nextDue();
    if (!due) return false;
    const auto now = m_presenter.now();
    if (*due > now) return false;
    // A tick is the least urgent message: when ticks follow each other without a wait (each
    // took its period or more), the input that came meanwhile is taken in before the next. On
    // the usual path the wait before the tick has just done that, so it costs nothing there.
    if (!m_inputAskedSinceTick) {
        m_inputAskedSinceTick = true;
        m_presenter.takePendingInput();
        return true;
    }
    m_inputAskedSinceTick = false;
    const Tick tick = *m_timers.take(now);
    send(tick.window, WM_TIMER, tick.id);
    return true;
}

bool WindowSystem::setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t periodMs) {
    if (!isWindow(window)) return false;
    // A period of 0 would make a tick due always; the shortest is 1 ms.
    const std::chrono::nanoseconds period =
        std::chrono::milliseconds(std::max<std::uint32_t>(periodMs, 1));
    m_timers.set(window, id, period, m_presenter.now());
    return true;
}

bool WindowSystem::killTimer(WindowHandle window, std::uintptr_t id) {
    return m_timers.kill(window, id);
}

MenuHandle WindowSystem::systemMenu(WindowHandle handle, bool revert) {
    Window* window = lookup(handle);
    if (window == nullptr || !window->isTopLevel() || (window->style & WS_SYSMENU) == 0) return 0;
    if (revert) {
        if (window->systemMenu != 0) m_menus.revertSystemMenu(window->systemMenu, window->style);
        return 0;
    }
    if (window->systemMenu == 0) window->systemMenu = m_menus.createSystemMenu(window->style);
    return window->systemMenu;
}

bool WindowSystem::appendMenu(MenuHandle menu, std::uint32_t flags, std::uint32_t id,
                              std::string text) {
    return m_menus.append(menu, flags, id, std::move(text));
}

const std::vector<MenuItem>& WindowSystem::menuItems(MenuHandle menu) const {
    return m_menus.items(menu);
}

int WindowSystem::systemMetric(int index) {
    return index == SM_CXICON || index == SM_CYICON ? kIconSize : 0;
}

IconHandle WindowSystem::createIcon(std::vector<IconBitmap> images) {
    return m_icons.create(std::move(images));
}

const std::vector<IconBitmap>* WindowSystem::iconImages(IconHandle icon) const {
    return m_icons.images(icon);
}

IconHandle WindowSystem::sharedIcon(std::uint32_t resourceId,
                                    const std::function<std::vector<IconBitmap>()>& load) {
    return m_icons.shared(resourceId, load);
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
