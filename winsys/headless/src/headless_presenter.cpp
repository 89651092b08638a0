// SPDX-License-Identifier: MIT
// The headless presenter's clock, script and person-like input.
#include "winsys/headless/headless_presenter.h"

#include "winsys/messages.h"

namespace winsys::headless {

WindowSystem& HeadlessPresenter::system() const {
    if (m_system == nullptr) throw std::logic_error("the headless presenter has no window system");
    return *m_system;
}

void HeadlessPresenter::advance(std::chrono::nanoseconds duration) {
    m_advanceTo = std::max(m_advanceTo, m_now) + duration;
}

void HeadlessPresenter::waitForInput(std::optional<Nanoseconds> deadline) {
    if (!m_arrived.empty()) {
        takePendingInput();
        return;
    }
    if (m_now < m_advanceTo) {
        m_now = deadline ? std::min(std::max(*deadline, m_now), m_advanceTo) : m_advanceTo;
        return;
    }
    if (m_steps.empty()) throw ScriptRanDry();
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    step();
}

void HeadlessPresenter::takePendingInput() {
    // Input that arrives while these steps run waits for the next time.
    std::deque<Step> arrived;
    arrived.swap(m_arrived);
    for (Step& input : arrived) input();
}

FontMetrics HeadlessPresenter::measureFont(const Font&) { return kFontMetrics; }

int HeadlessPresenter::textWidth(const Window& control) {
    int characters = 0;
    for (const char byte : control.text) {
        // Every byte but a UTF-8 continuation byte begins a character.
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++characters;
    }
    return characters * kCharacterWidth;
}

void HeadlessPresenter::click(WindowHandle dialog, int controlId) {
    system().click(system().dialogItem(dialog, controlId));
}

void HeadlessPresenter::pressKey(WindowHandle window, Key key) { system().pressKey(window, key); }

void HeadlessPresenter::rightClick(WindowHandle window, Point screen) {
    system().contextClick(window, screen);
}

void HeadlessPresenter::closeBox(WindowHandle window) { system().closeBox(window); }

void HeadlessPresenter::chooseSystemMenuItem(WindowHandle window, std::uint32_t id) {
    system().chooseSystemMenuItem(window, id);
}

void HeadlessPresenter::minimise(WindowHandle window) { system().requestMinimise(window); }

void HeadlessPresenter::restore(WindowHandle window) { system().requestRestore(window); }

void HeadlessPresenter::resizeClient(WindowHandle window, int width, int height) {
    system().clientResized(window, width, height);
}

void HeadlessPresenter::takeAway(WindowHandle window) { system().takenAway(window); }

std::vector<WindowHandle> HeadlessPresenter::openWindows() const {
    std::vector<WindowHandle> open;
    for (const WindowHandle handle : system().topLevelWindows()) {
        if (system().find(handle)->visible) open.push_back(handle);
    }
    return open;
}

WindowHandle HeadlessPresenter::windowWithCaption(const std::string& caption) const {
    for (const WindowHandle handle : openWindows()) {
        if (system().find(handle)->text == caption) return handle;
    }
    return 0;
}

const Window& HeadlessPresenter::control(WindowHandle dialog, int controlId) const {
    const Window* control = system().find(system().dialogItem(dialog, controlId));
    if (control == nullptr) throw std::logic_error("no such control");
    return *control;
}

int HeadlessPresenter::checkState(WindowHandle dialog, int controlId) const {
    return control(dialog, controlId).check;
}

bool HeadlessPresenter::isGreyed(WindowHandle dialog, int controlId) const {
    return !control(dialog, controlId).enabled;
}

std::vector<std::string> HeadlessPresenter::systemMenuTexts(WindowHandle window) const {
    std::vector<std::string> texts;
    const Window* top = system().find(window);
    if (top == nullptr) return texts;
    for (const MenuItem& item : system().menuItems(top->systemMenu)) {
        texts.push_back((item.flags & MF_SEPARATOR) != 0 ? "-" : item.text);
    }
    return texts;
}

}  // namespace winsys::headless
