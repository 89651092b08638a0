// SPDX-License-Identifier: MIT
// The storm's events, the effect each must have, and the checks made before the next one.
#include "message_storm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <sstream>

#include "framework/application.h"
#include "framework/window.h"
#include "pin_table.h"
#include "resource.h"
#include "winsys/messages.h"

namespace storm {
namespace {

using winsys::Key;
using winsys::WindowHandle;

// Drives the running program with random events and checks each one's effect before sending the
// next. Each step first compares the windows and check boxes with what the previous event should
// have caused, then sends a new event, records it in m_last, updates the expectations and queues
// the next step. Events that must end the monitor also end the current run, so beginSession and
// endSession bracket every run while the event budget, the shuffled command ids and the counts
// carry on across runs. When budget and ids are used up, or a check has failed, finish closes
// everything in order.
constexpr std::uint32_t kFirstAboutId = IDM_ABOUT;
constexpr int kMaxClientSide = 10'000;

// The categories of random events, with their weights.
enum Category {
    // The enumerators index kWeights by position, so a category added or moved here needs its
    // weight at the same place there.
    SystemCommand,
    TimerAdvance,
    PostedTick,
    Stall,
    Click,
    KeyPress,
    CloseBoxClick,
    Minimise,
    Restore,
    Resize,
    Expose,
    OpenAbout,
    CloseAbout,
    kCategories
};
// Closing the monitor is rare enough that a run of the program lasts some hundred events.
constexpr double kWeights[kCategories] = {40, 20, 10, 2, 3, 3, 0.2, 3, 3, 5, 1, 2, 8};

// Indexed by the numeric value of the Key, so the order must follow the enumerators of Key.
const char* const kKeyNames[] = {"Enter", "Escape", "Space", "Tab",    "BackTab", "Left",
                                 "Right", "Up",     "Down",  "Alt+F4", "Menu",    "Shift+F10"};

// Returns 0 both when there is no application and when it has no main window; step reads 0 as a
// monitor that is gone.
WindowHandle monitorWindow() {
    const framework::Application* app = framework::application();
    return app != nullptr && app->mainWindow() != nullptr ? app->mainWindow()->handle() : 0;
}

}  // namespace

MessageStorm::MessageStorm(std::uint64_t seed, std::size_t events, CensusPresenter& screen,
                           winsys::WindowSystem& system, StormPort& port)
    : m_random(seed), m_screen(screen), m_system(system), m_port(port), m_eventsLeft(events) {
    // Holds all 65536 ids once each. Shuffling with the storm's own generator makes their order
    // part of what a seed replays, and walking the list with m_nextCommandId sends none of them
    // twice.
    m_commandIds.resize(0x10000);
    std::iota(m_commandIds.begin(), m_commandIds.end(), 0u);
    std::shuffle(m_commandIds.begin(), m_commandIds.end(), m_random);
}

int MessageStorm::random(int low, int high) {
    // Draws from the same generator as the id shuffle and the category choice, so adding, dropping
    // or reordering a draw changes everything that follows for a given seed. low must not exceed
    // high.
    return std::uniform_int_distribution<int>(low, high)(m_random);
}

std::string MessageStorm::lastEvent() const {
    std::ostringstream text;
    text << m_last.what << " on the " << (m_last.target == Target::About ? "About box" : "monitor")
         << " (0x" << std::hex << m_last.value << std::dec << "), event " << m_counts.events;
    return text.str();
}

bool MessageStorm::takesInput(WindowHandle window) const {
    return window != 0 && m_system.acceptsInput(window);
}

void MessageStorm::beginSession() {
    // The port's count runs on across sessions, so the marks tell old readings from new ones. If
    // 500 values were read before this run, a count of 500 means the new monitor has seen none
    // yet, and 501 means it has.
    m_sessionMark = m_port.delivered();
    m_toggleMark = m_sessionMark;
    m_toggledThisSession = false;
    m_expectAboutBoxes = 0;
    // A session that a step ended has the storm's next step queued already.
    if (m_screen.stepsLeft() == 0) m_screen.then([this] { step(); });
}

void MessageStorm::endSession() {
    ++m_counts.sessions;
    // expectEnd sets the flag when an event should close the monitor, so a run that returns
    // without it ended on its own.
    EXPECT_TRUE(m_expectMonitorEnd)
        << "the program ended after " << lastEvent() << ", which must not end it";
    EXPECT_EQ(m_screen.aboutBoxesAlive(), 0) << "an About box outlived the program";
    m_expectMonitorEnd = false;
    // Other endings leave the storm unfinished, and the caller starts the next run of the program.
    if (m_finalCloseSent) m_finished = true;
}

void MessageStorm::step() {
    // Both handles are looked up afresh in every step, since the last event may have destroyed or
    // created either window.
    const WindowHandle monitor = monitorWindow();
    const WindowHandle about = m_screen.aboutBox();
    checkLastEvent(monitor, about);
    if (monitor == 0) return;  // reported; with no step left the run fails at once

    // Both conditions must hold, so the storm runs past its event budget for as long as command
    // ids remain unsent.
    const bool spent = m_eventsLeft == 0 && m_nextCommandId == m_commandIds.size();
    if (spent || ::testing::Test::HasFailure()) {
        finish(monitor, about);
    } else {
        randomEvent(monitor, about);
        // The count is unsigned and would wrap round if decremented at 0 while ids are still left.
        if (m_eventsLeft > 0) --m_eventsLeft;
        ++m_counts.events;
    }
    // Queued even if the event just sent ends the program: the step then stays in the script and
    // opens the next run, which is why beginSession may find one waiting. After the final close
    // nothing is queued, so the last run leaves no step behind.
    if (!m_finalCloseSent) m_screen.then([this] { step(); });
}

void MessageStorm::checkLastEvent(WindowHandle monitor, WindowHandle about) {
    if (monitor == 0) {
        ADD_FAILURE() << "the monitor is gone but the program still runs, after " << lastEvent();
        return;
    }
    // A step that still finds a monitor proves it survived, so an end expected from the last event
    // did not happen.
    EXPECT_FALSE(m_expectMonitorEnd) << lastEvent() << " did not end the monitor";
    EXPECT_EQ(m_screen.aboutBoxesAlive(), m_expectAboutBoxes)
        << "About boxes after " << lastEvent();
    // The handle is tested first because find is dereferenced. The box must be visible exactly
    // when one is expected, so a box that exists but stays hidden fails too.
    EXPECT_EQ(about != 0 && m_system.find(about)->visible, m_expectAboutBoxes == 1)
        << "a shown About box after " << lastEvent();
    checkBoxes(monitor);
}

void MessageStorm::checkBoxes(WindowHandle monitor) {
    m_boxesVerified = false;
    const std::uint64_t delivered = m_port.delivered();
    // The boxes can be judged in two states only: a value arrived after both the session start and
    // the last possible toggle, or nothing has touched them since the start. With a session mark
    // of 500 and a click at 510, a count of 510 skips the check and 511 allows it.
    const bool fresh = delivered > std::max(m_sessionMark, m_toggleMark);
    // The flag is needed besides the count, since a click before the first reading leaves the
    // count equal to the session mark.
    const bool untouched = delivered == m_sessionMark && !m_toggledThisSession;
    if (!fresh && !untouched) return;
    // The handles belong to one monitor window, so they are looked up again when a new run brings
    // another.
    if (m_boxesOf != monitor) {
        m_boxes.clear();
        for (const PinRow& row : kPinTable)
            m_boxes.push_back(m_system.dialogItem(monitor, row.controlId));
        m_boxesOf = monitor;
    }
    // A box shows its register bit; before the first value of a run every box is cleared.
    const int value = fresh ? m_port.lastValue() : 0;
    for (std::size_t i = 0; i < kPinTable.size(); ++i) {
        const PinRow& row = kPinTable[i];
        // Any common bit checks the box: a mask of 0x10 gives 1 for the value 0x30 and 0 for 0x20.
        const int expected = (value & row.mask) != 0 ? 1 : 0;
        if (m_system.find(m_boxes[i])->check != expected) {
            ADD_FAILURE() << row.label << " shows " << 1 - expected << " for register 0x"
                          << std::hex << value << std::dec << " after " << lastEvent();
            // Stops at the first wrong box, leaving the check uncounted and the boxes unverified.
            return;
        }
    }
    ++m_counts.boxChecks;
    // A match with the cleared state at the start is counted but does not satisfy finish, which
    // waits for a value really read.
    m_boxesVerified = fresh;
}

// Does one thing per call and relies on step to call it again: first the About box is closed, then
// time advances until the boxes have been verified, then the monitor is closed. The About box must
// go first because the monitor drops input while it is open.
void MessageStorm::finish(WindowHandle monitor, WindowHandle about) {
    if (about != 0) {
        // During a keyboard move, Escape would only end the move and the box would stay open
        // against the expectation.
        endKeyboardMove(about);
        m_last = {"closing the About box before the end", Target::About, 0};
        m_screen.pressKey(about, Key::Escape);
        expectEnd(about, true);
    } else if (!m_boxesVerified && !::testing::Test::HasFailure()) {
        // The last word goes to the register: the boxes must show the last value read.
        m_last = {"the last ticks", Target::Monitor, 2};
        // Repeated on later steps until a fresh value has been compared. After a failure this wait
        // is skipped and the program is closed directly.
        m_screen.advance(std::chrono::milliseconds(2));
    } else {
        m_last = {"the final close box", Target::Monitor, winsys::SC_CLOSE};
        m_screen.closeBox(monitor);
        expectEnd(monitor, false);
        m_finalCloseSent = true;
    }
}

void MessageStorm::endKeyboardMove(WindowHandle window) {
    // The keyboard move takes Enter and Escape for itself; Enter ends it where it stands.
    if (m_system.isMovingByKeyboard(window)) m_screen.pressKey(window, Key::Enter);
}

void MessageStorm::expectEnd(WindowHandle window, bool isAbout) {
    // Input to a window that does not take it is dropped, so no end may be expected. This covers
    // the monitor behind an open About box and lets callers use expectEnd without checking first.
    if (!takesInput(window)) return;
    if (isAbout) {
        m_expectAboutBoxes = 0;
    } else {
        m_expectMonitorEnd = true;
    }
}

void MessageStorm::randomEvent(WindowHandle monitor, WindowHandle about) {
    double weights[kCategories];
    std::copy(std::begin(kWeights), std::end(kWeights), weights);
    // With the list used up, systemCommand would index past its end.
    if (m_nextCommandId == m_commandIds.size()) weights[SystemCommand] = 0;
    // closeAbout needs a real window. The weights are relative, so dropping its 8 leaves a total
    // of 92.2 and raises a system command from about 40 to about 43 percent.
    if (about == 0) weights[CloseAbout] = 0;
    std::discrete_distribution<int> pick(std::begin(weights), std::end(weights));
    const auto category = static_cast<Category>(pick(m_random));

    // Input goes to one of the open windows; the monitor drops it while the About box is open.
    const bool toAbout = about != 0 && random(0, 1) == 1;
    const WindowHandle window = toAbout ? about : monitor;
    // The default record for the handlers. Those that take only the window fill in the rest, and
    // resize keeps this target; the others replace the record whole.
    m_last = {"", toAbout ? Target::About : Target::Monitor, 0};

    switch (category) {
        case SystemCommand:
            systemCommand(monitor, about);
            break;
        case TimerAdvance:
            m_last = {"time passing", Target::Monitor, static_cast<std::uint64_t>(random(0, 12))};
            m_screen.advance(std::chrono::milliseconds(m_last.value));
            break;
        case PostedTick: {
            m_last.what = "a posted tick";
            m_last.value = m_random();
            // The timer id is a random number and the receiver may be either window. No
            // expectation changes, so the tick must neither open nor end anything.
            m_system.post(window, winsys::WM_TIMER, static_cast<winsys::WParam>(m_last.value));
            break;
        }
        case Stall:
            m_last = {"a stall", Target::Monitor, static_cast<std::uint64_t>(random(0, 100))};
            m_screen.stall(std::chrono::milliseconds(m_last.value));
            break;
        case Click:
            click(window, toAbout);
            break;
        case KeyPress:
            key(window, toAbout);
            break;
        case CloseBoxClick:
            closeBox(window, toAbout);
            break;
        case Minimise:
            m_last.what = "minimise";
            m_screen.minimise(window);
            break;
        case Restore:
            m_last.what = "restore";
            m_screen.restore(window);
            break;
        case Resize:
            resize(window);
            break;
        case Expose:
            m_last.what = "an expose";
            m_system.exposed(window);
            break;
        case OpenAbout:
            openAbout(monitor);
            break;
        case CloseAbout:
            closeAbout(about);
            break;
        // Never drawn, as the distribution yields 0 to 12; listed so that the switch names every
        // enumerator.
        case kCategories:
            break;
    }
}

void MessageStorm::systemCommand(WindowHandle monitor, WindowHandle about) {
    if (takesInput(monitor)) {
        // Every id once, to the monitor while it takes input.
        const std::uint32_t id = m_commandIds[m_nextCommandId++];
        ++m_counts.monitorCommandIds;
        m_last = {"a system command", Target::Monitor, id};
        m_screen.chooseSystemMenuItem(monitor, id);
        // The low four bits of a system command are not part of its identity, so sixteen
        // neighbouring ids must all open the box. Since each id is sent once, this path alone
        // opens it repeatedly.
        if ((id & 0xFFF0) == kFirstAboutId) m_expectAboutBoxes = 1;
        if ((id & 0xFFF0) == winsys::SC_CLOSE) expectEnd(monitor, false);
        return;
    }
    // These ids go to the About box, may repeat and do not advance the list, so the monitor still
    // gets every id later.
    const auto id = static_cast<std::uint32_t>(random(0, 0xFFFF));
    m_last = {"a system command", Target::About, id};
    m_screen.chooseSystemMenuItem(about, id);
    if ((id & 0xFFF0) == winsys::SC_CLOSE) expectEnd(about, true);
}

void MessageStorm::click(WindowHandle window, bool isAbout) {
    const std::vector<WindowHandle>& controls = m_system.find(window)->children;
    // Relies on the dialog having at least one control; with none the range would be 0 to -1.
    const auto index = static_cast<std::size_t>(random(0, static_cast<int>(controls.size()) - 1));
    const winsys::Window* clicked = m_system.find(controls[index]);
    const Target target = isAbout ? Target::About : Target::Monitor;
    // Records every control of the dialog, clicked or not, so that the two counts are equal only
    // once all have been hit. Positions are used because they mean the same in every run, and the
    // sets absorb repeats.
    for (std::size_t i = 0; i < controls.size(); ++i) m_controls.insert({target, i});
    m_clicked.insert({target, index});
    m_counts.controls = m_controls.size();
    m_counts.controlsClicked = m_clicked.size();
    m_last = {"a click", target, static_cast<std::uint64_t>(clicked->id)};
    // Read before the click, which may close the dialog and take the control with it.
    const bool pushButton = clicked->id == winsys::IDOK;
    m_system.click(controls[index]);
    if (pushButton) {
        expectEnd(window, isAbout);
    } else if (!isAbout) {
        // The control is not known to be a check box, so the click only suspends the comparison
        // until a newer value is read.
        mayToggleBoxes();
    }
}

void MessageStorm::key(WindowHandle window, bool isAbout) {
    // Mostly the keys that keep the window open.
    static constexpr Key kKeys[] = {
        Key::Enter,   Key::Escape,  Key::Space,   Key::Space,   Key::Space,    Key::Space,
        Key::Tab,     Key::Tab,     Key::Tab,     Key::Tab,     Key::Tab,      Key::Tab,
        Key::BackTab, Key::BackTab, Key::BackTab, Key::BackTab, Key::BackTab,  Key::BackTab,
        Key::Space,   Key::Space,   Key::Left,    Key::Menu,    Key::ShiftF10, Key::AltF4};
    // Repeated entries act as weights: of 24, twelve are Tab or BackTab, six are Space and three
    // (Enter, Escape, Alt+F4) close the window.
    const Key pressed = kKeys[random(0, static_cast<int>(std::size(kKeys)) - 1)];
    m_last = {kKeyNames[static_cast<int>(pressed)], isAbout ? Target::About : Target::Monitor, 0};
    // The focus is read before the key is pressed, since the key may move it or close the window.
    const WindowHandle focus = m_system.find(window)->focus;
    const bool focusOnPushButton = focus != 0 && m_system.find(focus)->id == winsys::IDOK;
    // After Move from the system menu, every key is the keyboard move's until Enter or Escape.
    const bool moving = m_system.isMovingByKeyboard(window);
    m_screen.pressKey(window, pressed);
    if (moving) {
        // Any key but Enter and Escape must leave the move running, even Alt+F4. The early return
        // matters because the dialog never sees the key, so no end or toggle may be expected.
        EXPECT_TRUE(m_system.isMovingByKeyboard(window) ==
                    (pressed != Key::Enter && pressed != Key::Escape))
            << "a key of the keyboard move ended it or left it running wrongly";
        return;
    }
    switch (pressed) {
        case Key::Enter:
        case Key::Escape:
        case Key::AltF4:
            // Enter reaches the default push button wherever the focus is.
            expectEnd(window, isAbout);
            break;
        case Key::Space:
            // Space acts on the focused control, so it ends the window only from the push button;
            // elsewhere in the monitor it may toggle a box.
            if (focusOnPushButton) {
                expectEnd(window, isAbout);
            } else if (!isAbout) {
                mayToggleBoxes();
            }
            break;
        case Key::Tab:
        case Key::BackTab:
        case Key::Left:
        case Key::Right:
        case Key::Up:
        case Key::Down:
        case Key::Menu:  // the menu is shown; no choice follows
        case Key::ShiftF10:
            break;
    }
}

void MessageStorm::closeBox(WindowHandle window, bool isAbout) {
    m_last.what = "the close box";
    m_screen.closeBox(window);
    expectEnd(window, isAbout);
}

void MessageStorm::resize(WindowHandle window) {
    // Half the sizes lie around the icon's, the others anywhere up to the largest.
    const int limit = random(0, 1) == 0 ? 2 * winsys::WindowSystem::systemMetric(winsys::SM_CXICON)
                                        : kMaxClientSide;
    // Both sides can be 0. A uniform choice up to 10000 would rarely fall below the icon's size,
    // which is why the small range gets half the draws.
    const int width = random(0, limit);
    const int height = random(0, limit);
    // Width and height share one number, width in the upper part: 300 by 20 becomes 0x12C0014. The
    // largest side, 10000, fits in 16 bits, so the two never overlap.
    m_last = {"a resize and paint", m_last.target,
              static_cast<std::uint64_t>(width) << 16 | static_cast<std::uint64_t>(height)};
    m_screen.resizeClient(window, width, height);
}

void MessageStorm::openAbout(WindowHandle monitor) {
    // Through the monitor's menu; while a box is open the monitor takes no input, and a second
    // box must never appear.
    const auto id = kFirstAboutId + static_cast<std::uint32_t>(random(0, 15));
    m_last = {"the About item", Target::Monitor, id};
    // Asked before the choice, because an opening box would itself stop the monitor from taking
    // input. When the answer is no, the expected count stays as it was.
    const bool opens = takesInput(monitor);
    m_screen.chooseSystemMenuItem(monitor, id);
    if (opens) m_expectAboutBoxes = 1;
}

void MessageStorm::closeAbout(WindowHandle about) {
    endKeyboardMove(about);
    m_last = {"", Target::About, 0};
    // Five equally likely ways out, and each must end the box, so one expectation after the switch
    // serves them all.
    switch (random(0, 4)) {
        case 0:
            m_last.what = "the OK button";
            m_screen.click(about, winsys::IDOK);
            break;
        case 1:
            m_last.what = "Enter";
            m_screen.pressKey(about, Key::Enter);
            break;
        case 2:
            m_last.what = "Escape";
            m_screen.pressKey(about, Key::Escape);
            break;
        case 3:
            m_last.what = "the close box";
            m_screen.closeBox(about);
            break;
        default:
            m_last.what = "the system menu's Close";
            // Adds random low bits, as every one of the sixteen variants must count as Close.
            m_last.value = winsys::SC_CLOSE | static_cast<std::uint32_t>(random(0, 15));
            m_screen.chooseSystemMenuItem(about, static_cast<std::uint32_t>(m_last.value));
            break;
    }
    expectEnd(about, true);
}

}  // namespace storm
