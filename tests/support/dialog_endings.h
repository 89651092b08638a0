// SPDX-License-Identifier: MIT
// The ways a person ends a dialog on the headless presenter, with the end code each gives.
#pragma once

#include "winsys/headless/headless_presenter.h"
#include "winsys/messages.h"

namespace testing_support {

struct DialogEnding {
    const char* way;
    void (*act)(winsys::headless::HeadlessPresenter& screen, winsys::WindowHandle dialog);
    int code;  // for a dialog whose default push button is IDOK
};

inline constexpr DialogEnding kDialogEndings[] = {
    {"its IDOK button", [](auto& s, auto d) { s.click(d, winsys::IDOK); }, winsys::IDOK},
    {"Enter", [](auto& s, auto d) { s.pressKey(d, winsys::Key::Enter); }, winsys::IDOK},
    {"Escape", [](auto& s, auto d) { s.pressKey(d, winsys::Key::Escape); }, winsys::IDCANCEL},
    {"the close box", [](auto& s, auto d) { s.closeBox(d); }, winsys::IDCANCEL},
    {"the system menu's Close",
     [](auto& s, auto d) { s.chooseSystemMenuItem(d, winsys::SC_CLOSE); }, winsys::IDCANCEL},
    {"Alt+F4", [](auto& s, auto d) { s.pressKey(d, winsys::Key::AltF4); }, winsys::IDCANCEL},
    {"the display taking its window away", [](auto& s, auto d) { s.takeAway(d); },
     winsys::IDCANCEL},
};

}  // namespace testing_support
