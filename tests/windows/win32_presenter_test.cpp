// SPDX-License-Identifier: MIT
// The Win32 presenter against the native windows it makes: geometry from the measured font,
// labels widened to their text, chrome, check boxes that never toggle themselves, keys and system
// commands reaching the core, the system menu kept in step, windows destroyed from outside, other
// windows natively disabled for a modal run however it ends, icons, placement, the 2 ms wait and
// ticks inside the system's own modal loops. Run under Wine with a display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "../support/recording_procedure.h"
#include "../support/template_builder.h"
#include "resources/module.h"
#include "winsys/dialog_units.h"
#include "winsys/win32/win32_presenter.h"
#include "winsys/window_system.h"

// After the core's headers, whose constants <windows.h> makes macros of (same values).
#include <windows.h>

namespace {

using testing_support::RecordingProcedure;
using winsys::WindowHandle;

constexpr std::uint32_t kAboutCommand = 0x0010;
constexpr std::uintptr_t kWatchdogTimer = 0x7FFF;
constexpr int kRunTimedOut = -1000;

struct Win32Core {
    Win32Core() {
        procedure.onMessage = [this](WindowHandle window, std::uint32_t message,
                                     winsys::WParam wParam,
                                     winsys::LParam) -> std::optional<winsys::LResult> {
            const int command = winsys::lowWord(wParam);
            if (message == WM_COMMAND && (command == IDOK || command == IDCANCEL)) {
                system.endDialog(window, command);
                return 0;
            }
            if (message == WM_TIMER && wParam == kWatchdogTimer) {
                system.endDialog(window, kRunTimedOut);
                return 0;
            }
            return std::nullopt;
        };
    }

    HWND native(WindowHandle window) const {
        return static_cast<HWND>(screen->nativeWindow(window));
    }
    HWND control(WindowHandle dialog, int id) const {
        return native(system.dialogItem(dialog, id));
    }

    // Runs the core's loop until `done`, at most `patience`; a thread timer wakes the wait.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds patience = std::chrono::milliseconds(5000)) {
        const UINT_PTR waker = SetTimer(nullptr, 0, 20, nullptr);
        const auto deadline = std::chrono::steady_clock::now() + patience;
        system.runUntil([&] { return done() || std::chrono::steady_clock::now() >= deadline; });
        KillTimer(nullptr, waker);
        return done();
    }

    // The modal run's end code, or kRunTimedOut when nothing ended it within 3 s.
    int runModalWithin(WindowHandle dialog) {
        system.setTimer(dialog, kWatchdogTimer, 3000);
        return system.runModal(dialog);
    }

    void runFor(std::chrono::milliseconds time) {
        runUntil([] { return false; }, time);
    }

    const std::unique_ptr<winsys::win32::Win32Presenter> screen =
        winsys::win32::Win32Presenter::start("quorin").value();
    winsys::WindowSystem system{*screen};
    RecordingProcedure procedure{system};
};

resources::DialogTemplate monitorTemplate() {
    const auto data =
        resources::programModule().find(resources::ResourceType::Dialog, 102);  // IDD_MONITOR
    EXPECT_TRUE(data.has_value());
    return resources::decodeDialogTemplate(*data).value();
}

std::wstring classOf(HWND hwnd) {
    wchar_t name[64];
    const int length = GetClassNameW(hwnd, name, 64);
    return std::wstring(name, static_cast<std::size_t>(length));
}

std::wstring textOf(HWND hwnd) {
    wchar_t text[256];
    const int length = GetWindowTextW(hwnd, text, 256);
    return std::wstring(text, static_cast<std::size_t>(length));
}

RECT pixels(int x, int y, int cx, int cy, winsys::BaseUnits base) {
    const int left = winsys::horizontalPixels(x, base);
    const int top = winsys::verticalPixels(y, base);
    return RECT{left, top, left + winsys::horizontalPixels(cx, base),
                top + winsys::verticalPixels(cy, base)};
}

RECT childRect(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string narrow(const wchar_t* text) {
    char buffer[256];
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, 256, nullptr, nullptr);
    return std::string(buffer, static_cast<std::size_t>(length > 0 ? length - 1 : 0));
}

std::string describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

TEST(Win32Presenter, MonitorGeometryFollowsDialogUnitsOfTheFontTheControlsDrawIn) {
    Win32Core core;
    const resources::DialogTemplate dialogTemplate = monitorTemplate();
    const WindowHandle dialog = core.system.createDialog(dialogTemplate, 0, &core.procedure);
    ASSERT_NE(dialog, 0u);
    HWND window = core.native(dialog);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(textOf(window), L"quorin");

    // The font every control was given: the template's face at 8 points for the screen.
    const std::vector<WindowHandle>& controls = core.system.find(dialog)->children;
    ASSERT_EQ(controls.size(), dialogTemplate.items.size());
    const auto font =
        reinterpret_cast<HFONT>(SendMessageW(core.native(controls[0]), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW logical{};
    GetObjectW(font, sizeof logical, &logical);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(std::wstring(logical.lfFaceName), L"MS Sans Serif");
    EXPECT_EQ(logical.lfHeight, -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72));

    // The base units measured here, from that font, independently of the presenter.
    HGDIOBJ old = SelectObject(screen, font);
    SIZE extent{};
    GetTextExtentPoint32W(screen, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52,
                          &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    const winsys::BaseUnits base{(extent.cx + 26) / 52, static_cast<int>(metrics.tmHeight)};
    ASSERT_GT(base.x, 0);
    const winsys::FontMetrics measured = core.screen->measureFont(core.system.find(dialog)->font);
    EXPECT_EQ(measured.averageCharWidth, base.x);
    EXPECT_EQ(measured.charHeight, base.y);

    RECT client{};
    GetClientRect(window, &client);
    EXPECT_TRUE(sameRect(client, pixels(0, 0, dialogTemplate.cx, dialogTemplate.cy, base)))
        << describe(client);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const resources::DialogItem& item = dialogTemplate.items[i];
        HWND child = core.native(controls[i]);
        ASSERT_NE(child, nullptr) << i;
        EXPECT_EQ(GetParent(child), window);
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)), font);
        const RECT expected = pixels(item.x, item.y, item.cx, item.cy, base);
        EXPECT_TRUE(sameRect(childRect(child), expected))
            << i << ": " << describe(childRect(child)) << " for " << describe(expected);
    }
    // Native controls of the classes the template names; check boxes never automatic.
    for (const int pin : {1000, 1001, 1002, 1003, 1004}) {
        HWND box = core.control(dialog, pin);
        EXPECT_EQ(classOf(box), L"Button");
        EXPECT_EQ(GetWindowLongW(box, GWL_STYLE) & BS_TYPEMASK, BS_CHECKBOX) << pin;
    }
    EXPECT_EQ(GetWindowLongW(core.control(dialog, IDOK), GWL_STYLE) & BS_TYPEMASK,
              BS_DEFPUSHBUTTON);
    EXPECT_EQ(textOf(core.control(dialog, IDOK)), L"Close");
}

// The monitor's two labels (no id: the seventh and eighth controls) as the program sets them for
// another port: a text that fits leaves the native static where the template put it; a wider one
// widens it natively to the core's rectangle, until the text, measured in the static's own font
// as a static draws it, fits on one line.
TEST(Win32Presenter, AMonitorLabelTooNarrowForItsTextIsWidenedNatively) {
    struct Case {
        std::size_t position;
        const wchar_t* text;
        bool widens;  // the template's width is too small for it in Wine's fonts here
    };
    for (const Case& c : {Case{6, L"LPT1", false}, Case{7, L"Status Port: 0x379", false},
                          Case{6, L"parport123456", true}, Case{7, L"Status Port: 0xDDDD", true},
                          Case{7, L"Status Port: unknown", true}}) {
        SCOPED_TRACE(narrow(c.text));
        Win32Core core;
        const WindowHandle dialog = core.system.createDialog(monitorTemplate(), 0, &core.procedure);
        const WindowHandle item = core.system.dialogItemAt(dialog, c.position);
        HWND label = core.native(item);
        ASSERT_NE(label, nullptr);
        const RECT inTemplate = childRect(label);
        core.system.setText(item, narrow(c.text));
        core.system.widenToFitText(item);

        EXPECT_EQ(textOf(label), c.text);
        const winsys::Rect& rect = core.system.find(item)->rect;
        const RECT shown = childRect(label);
        EXPECT_TRUE(sameRect(shown, RECT{rect.left, rect.top, rect.right, rect.bottom}))
            << describe(shown);
        EXPECT_EQ(!sameRect(shown, inTemplate), c.widens) << describe(shown);
        EXPECT_EQ(shown.top, inTemplate.top);
        EXPECT_EQ(shown.bottom, inTemplate.bottom);

        HDC screen = GetDC(nullptr);
        HGDIOBJ old =
            SelectObject(screen, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
        RECT needed{0, 0, 0, 0};
        DrawTextW(screen, c.text, -1, &needed, DT_CALCRECT | DT_SINGLELINE);
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);
        RECT client{};
        GetClientRect(core.native(dialog), &client);
        EXPECT_LE(needed.right, shown.right - shown.left);
        EXPECT_GE(shown.left, 0);
        EXPECT_LE(shown.right, client.right);
    }
}

struct ChromeCase {
    std::uint32_t extraStyle;
    bool minimiseBox;
    bool maximiseBox;
};

class Win32Chrome : public testing::TestWithParam<ChromeCase> {};

TEST_P(Win32Chrome, CaptionSystemMenuAndOnlyTheBoxesTheStyleHas) {
    Win32Core core;
    resources::DialogTemplate dialogTemplate = testing_support::smallDialog(u"Fish & Chips");
    dialogTemplate.style |= GetParam().extraStyle;
    HWND window = core.native(core.system.createDialog(dialogTemplate, 0, &core.procedure));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(textOf(window), L"Fish & Chips");
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_NE(style & WS_SYSMENU, 0);
    EXPECT_EQ(style & WS_THICKFRAME, 0);
    EXPECT_EQ((style & WS_MINIMIZEBOX) != 0, GetParam().minimiseBox);
    EXPECT_EQ((style & WS_MAXIMIZEBOX) != 0, GetParam().maximiseBox);
    EXPECT_NE(IsWindowVisible(window), FALSE);
}

INSTANTIATE_TEST_SUITE_P(Styles, Win32Chrome,
                         testing::Values(ChromeCase{0, false, false},
                                         ChromeCase{WS_MINIMIZEBOX, true, false},
                                         ChromeCase{WS_MAXIMIZEBOX, false, true}));

TEST(Win32Presenter, ANativeClickGoesToTheCoreWhichAloneToggles) {
    Win32Core core;
    resources::DialogTemplate dialogTemplate = testing_support::smallDialog();
    // 10 toggles in the core (automatic); 11 is a plain check box, which nothing toggles.
    dialogTemplate.items[2] = testing_support::button(11, u"Eleven", BS_CHECKBOX, 7, 17, 30, 8);
    const WindowHandle dialog = core.system.createDialog(dialogTemplate, 0, &core.procedure);
    HWND automatic = core.control(dialog, 10);
    HWND plain = core.control(dialog, 11);
    ASSERT_NE(automatic, nullptr);
    ASSERT_NE(plain, nullptr);

    SendMessageW(plain, BM_CLICK, 0, 0);
    SendMessageW(automatic, BM_CLICK, 0, 0);
    // Until the core's state is painted, the native boxes show what they showed.
    EXPECT_EQ(SendMessageW(automatic, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(plain, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    const auto clicked = [&](int id) {
        for (const auto& received : core.procedure.received) {
            if (received.message == WM_COMMAND && winsys::lowWord(received.wParam) == id) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(core.runUntil([&] { return clicked(10) && clicked(11); }));
    ASSERT_TRUE(core.runUntil([&] { return SendMessageW(automatic, BM_GETCHECK, 0, 0) != 0; }));
    EXPECT_EQ(core.system.send(core.system.dialogItem(dialog, 10), BM_GETCHECK), BST_CHECKED);
    // The plain box was clicked and told its dialog so, and stays as the core has it.
    EXPECT_EQ(core.system.send(core.system.dialogItem(dialog, 11), BM_GETCHECK), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(plain, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

// What a native box is set to, and what the core holds at that moment: one entry for each
// BM_SETCHECK the box receives, so each state another process could read off it with BM_GETCHECK.
struct NativeCheckLog {
    struct Entry {
        WPARAM native;
        int core;
        bool operator==(const Entry&) const = default;
        friend void PrintTo(const Entry& entry, std::ostream* out) {
            *out << "{native " << entry.native << ", core " << entry.core << "}";
        }
    };

    NativeCheckLog(HWND native, const winsys::WindowSystem& core, WindowHandle boxHandle)
        : box(native), system(core), control(boxHandle) {
        current = this;
        original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&record)));
    }
    ~NativeCheckLog() {
        SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        current = nullptr;
    }
    NativeCheckLog(const NativeCheckLog&) = delete;
    NativeCheckLog& operator=(const NativeCheckLog&) = delete;

    static LRESULT CALLBACK record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == BM_SETCHECK) {
            current->entries.push_back({wParam, current->system.find(current->control)->check});
        }
        return CallWindowProcW(current->original, hwnd, message, wParam, lParam);
    }

    static inline NativeCheckLog* current = nullptr;
    HWND box;
    const winsys::WindowSystem& system;
    WindowHandle control;
    WNDPROC original = nullptr;
    std::vector<Entry> entries;
};

TEST(Win32Presenter, CheckStatesReachTheNativeBoxesByFramesWhileTheCoresStaysExact) {
    Win32Core core;
    const WindowHandle dialog =
        core.system.createDialog(testing_support::smallDialog(), 0, &core.procedure);
    const WindowHandle box = core.system.dialogItem(dialog, 10);
    HWND native = core.control(dialog, 10);
    core.runFor(std::chrono::milliseconds(100));  // a quiet spell
    NativeCheckLog log(native, core.system, box);

    // A pulse shorter than a frame, within one pass: the core holds it no longer, and the next
    // pass shows it.
    core.system.send(box, BM_SETCHECK, BST_CHECKED);
    core.system.send(box, BM_SETCHECK, BST_UNCHECKED);
    EXPECT_EQ(core.system.send(box, BM_GETCHECK), BST_UNCHECKED);
    ASSERT_TRUE(core.runUntil([&] { return !log.entries.empty(); }, std::chrono::milliseconds(20)));
    ASSERT_TRUE(core.runUntil([&] { return log.entries.size() >= 2; }));
    // Read from outside, the box is checked for a frame while the core holds it unchecked, then
    // unchecked.
    const std::vector<NativeCheckLog::Entry> expected{{BST_CHECKED, BST_UNCHECKED},
                                                      {BST_UNCHECKED, BST_UNCHECKED}};
    EXPECT_EQ(log.entries, expected);

    // A burst faster than frames ends with the native box in the core's last state.
    for (int i = 0; i < 101; ++i) {
        core.system.send(box, BM_SETCHECK, i % 2 == 0 ? BST_UNCHECKED : BST_CHECKED);
    }
    core.runFor(std::chrono::milliseconds(200));
    EXPECT_EQ(SendMessageW(native, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

struct KeyCase {
    const char* name;
    WPARAM virtualKey;
    int endCode;
};

class Win32Keys : public testing::TestWithParam<KeyCase> {};

TEST_P(Win32Keys, AKeyPressedOnAControlIsTheCoresAndEndsTheDialog) {
    Win32Core core;
    const WindowHandle dialog =
        core.system.createDialog(testing_support::smallDialog(), 0, &core.procedure);
    // Sent to a check box, which would otherwise take it for itself or ignore it.
    PostMessageW(core.control(dialog, 10), WM_KEYDOWN, GetParam().virtualKey, 1);
    PostMessageW(core.control(dialog, 10), WM_KEYUP, GetParam().virtualKey, 0xC0000001);
    const int code = core.runModalWithin(dialog);
    EXPECT_EQ(code, GetParam().endCode);
}

INSTANTIATE_TEST_SUITE_P(Keys, Win32Keys,
                         testing::Values(KeyCase{"Enter", VK_RETURN, IDOK},
                                         KeyCase{"Escape", VK_ESCAPE, IDCANCEL}),
                         [](const testing::TestParamInfo<KeyCase>& key) {
                             return std::string(key.param.name);
                         });

TEST(Win32Presenter, TabMovesTheCoresFocusAndTheNativeOneFollows) {
    Win32Core core;
    const WindowHandle dialog =
        core.system.createDialog(testing_support::smallDialog(), 0, &core.procedure);
    core.runFor(std::chrono::milliseconds(100));
    const WindowHandle first = core.system.find(dialog)->focus;
    ASSERT_NE(first, 0u);
    PostMessageW(core.native(first), WM_KEYDOWN, VK_TAB, 1);
    ASSERT_TRUE(core.runUntil([&] { return core.system.find(dialog)->focus != first; }));
    const WindowHandle second = core.system.find(dialog)->focus;
    if (GetActiveWindow() == core.native(dialog)) {
        EXPECT_EQ(GetFocus(), core.native(second));
    }
}

TEST(Win32Presenter, TheWindowsOwnSystemMenuShowsTheCoresItemsAndSendsTheirCommandsToIt) {
    Win32Core core;
    const WindowHandle dialog =
        core.system.createDialog(testing_support::smallDialog(), 0, &core.procedure);
    const winsys::MenuHandle menu = core.system.systemMenu(dialog, false);
    core.system.appendMenu(menu, MF_SEPARATOR, 0, "");
    core.system.appendMenu(menu, MF_STRING, kAboutCommand, "&About quorin...");
    HWND window = core.native(dialog);

    // As the window does when Alt+Space or the title bar opens it.
    HMENU native = GetSystemMenu(window, FALSE);
    ASSERT_NE(native, nullptr);
    SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(native), MAKELPARAM(0, TRUE));
    const std::vector<winsys::MenuItem>& items = core.system.menuItems(menu);
    ASSERT_EQ(GetMenuItemCount(native), static_cast<int>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto position = static_cast<UINT>(i);
        if ((items[i].flags & MF_SEPARATOR) != 0) {
            EXPECT_NE(GetMenuState(native, position, MF_BYPOSITION) & MF_SEPARATOR, 0u) << i;
            continue;
        }
        EXPECT_EQ(GetMenuItemID(native, static_cast<int>(i)), items[i].id) << i;
        wchar_t text[64];
        GetMenuStringW(native, position, text, 64, MF_BYPOSITION);
        EXPECT_EQ(narrow(text), items[i].text) << i;
    }

    SendMessageW(window, WM_SYSCOMMAND, kAboutCommand, 0);
    ASSERT_TRUE(core.runUntil([&] { return !core.procedure.messagesOf(WM_SYSCOMMAND).empty(); }));
    EXPECT_EQ(core.procedure.messagesOf(WM_SYSCOMMAND).front(), kAboutCommand);

    // The close box, as SC_CLOSE, closes the dialog through the core: Cancel.
    SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(core.runModalWithin(dialog), IDCANCEL);
}

TEST(Win32Presenter, ANativeWindowDestroyedFromOutsideIsClosedInTheCore) {
    Win32Core core;
    const WindowHandle dialog =
        core.system.createDialog(testing_support::smallDialog(), 0, &core.procedure);
    DestroyWindow(core.native(dialog));
    EXPECT_EQ(core.runModalWithin(dialog), IDCANCEL);
    EXPECT_FALSE(core.procedure.messagesOf(WM_CLOSE).empty());
}

// How a modal run is ended from outside it, natively, as a person or another program would.
struct ModalEndCase {
    const char* name;
    std::function<void(HWND dialog, HWND owner)> end;
    int endCode;
    bool ownerGoes = false;
};

class Win32ModalEnd : public testing::TestWithParam<ModalEndCase> {};

// While a dialog's modal run goes on, the application's other windows are disabled natively
// (IsWindowEnabled 0: the desktop neither activates nor moves them), and enabled again however
// the run ends. Their controls are not disabled with them.
TEST_P(Win32ModalEnd, OtherWindowsAreNativelyDisabledForTheRunAndEnabledAfterIt) {
    Win32Core core;
    const WindowHandle owner =
        core.system.createDialog(testing_support::smallDialog(u"owner"), 0, &core.procedure);
    const WindowHandle bystander =
        core.system.createDialog(testing_support::smallDialog(u"bystander"), 0, &core.procedure);
    const WindowHandle dialog =
        core.system.createDialog(testing_support::smallDialog(u"dialog"), owner, &core.procedure);
    HWND nativeOwner = core.native(owner);
    HWND nativeBystander = core.native(bystander);
    HWND nativeDialog = core.native(dialog);
    ASSERT_EQ(GetWindow(nativeDialog, GW_OWNER), nativeOwner);
    EXPECT_NE(IsWindowEnabled(nativeOwner), FALSE);

    constexpr std::uintptr_t kEndTimer = 0x7FFE;
    std::vector<BOOL> duringRun;
    const auto handling = core.procedure.onMessage;
    core.procedure.onMessage = [&](WindowHandle window, std::uint32_t message,
                                   winsys::WParam wParam,
                                   winsys::LParam lParam) -> std::optional<winsys::LResult> {
        if (message == WM_TIMER && wParam == kEndTimer) {
            core.system.killTimer(window, kEndTimer);
            duringRun = {IsWindowEnabled(nativeOwner), IsWindowEnabled(nativeBystander),
                         IsWindowEnabled(core.control(owner, 10)), IsWindowEnabled(nativeDialog)};
            GetParam().end(nativeDialog, nativeOwner);
            return 0;
        }
        return handling(window, message, wParam, lParam);
    };
    core.system.setTimer(dialog, kEndTimer, 100);
    EXPECT_EQ(core.runModalWithin(dialog), GetParam().endCode);
    if (core.system.isWindow(dialog)) core.system.destroyWindow(dialog);

    EXPECT_EQ(duringRun, (std::vector<BOOL>{FALSE, FALSE, TRUE, TRUE}))
        << "owner, bystander, a control of the owner, the dialog";
    EXPECT_NE(IsWindowEnabled(nativeBystander), FALSE);
    if (GetParam().ownerGoes) {
        EXPECT_EQ(IsWindow(nativeOwner), FALSE);
    } else {
        EXPECT_NE(IsWindowEnabled(nativeOwner), FALSE);
    }
}

void postKey(HWND window, WPARAM key) {
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, Win32ModalEnd,
    testing::Values(
        ModalEndCase{"Enter", [](HWND dialog, HWND) { postKey(dialog, VK_RETURN); }, IDOK},
        ModalEndCase{"Escape", [](HWND dialog, HWND) { postKey(dialog, VK_ESCAPE); }, IDCANCEL},
        ModalEndCase{"CloseBox",
                     [](HWND dialog, HWND) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); },
                     IDCANCEL},
        // Its owner destroyed takes the dialog along, which closes as by its close box.
        ModalEndCase{"OwnerDestroyed", [](HWND, HWND owner) { DestroyWindow(owner); }, IDCANCEL,
                     true},
        // As a dialog's own loop does on WM_QUIT: the run ends without an end code.
        ModalEndCase{"Quit", [](HWND, HWND) { PostQuitMessage(0); }, -1}),
    [](const testing::TestParamInfo<ModalEndCase>& end) { return std::string(end.param.name); });

TEST(Win32Presenter, BigAndSmallIconsFromTheCoresImages) {
    Win32Core core;
    const WindowHandle dialog =
        core.system.createDialog(testing_support::smallDialog(), 0, &core.procedure);
    const auto image = [](int size, std::uint32_t argb) {
        return winsys::IconBitmap{
            size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size * size), argb)};
    };
    const winsys::IconHandle icon =
        core.system.createIcon({image(32, 0xFF0000FFu), image(16, 0xFF00FF00u)});
    core.system.setIcon(dialog, icon, true);
    core.system.setIcon(dialog, icon, false);
    HWND window = core.native(dialog);
    for (const auto& [which, size, colour] :
         {std::tuple{ICON_BIG, 32, RGB(0, 0, 255)}, std::tuple{ICON_SMALL, 16, RGB(0, 255, 0)}}) {
        const auto native = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0));
        ASSERT_NE(native, nullptr) << size;
        ICONINFO info{};
        ASSERT_NE(GetIconInfo(native, &info), FALSE);
        BITMAP bitmap{};
        GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size);
        EXPECT_EQ(bitmap.bmHeight, size);
        // The image of that size, drawn: its colour in the middle.
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP canvas = CreateCompatibleBitmap(screen, size, size);
        HGDIOBJ old = SelectObject(memory, canvas);
        DrawIconEx(memory, 0, 0, native, size, size, 0, nullptr, DI_NORMAL);
        EXPECT_EQ(GetPixel(memory, size / 2, size / 2), colour) << size;
        SelectObject(memory, old);
        DeleteObject(canvas);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
}

TEST(Win32Presenter, FirstShownCentredOnTheScreenThenOwnedWindowsOverTheirOwner) {
    Win32Core core;
    const WindowHandle owner =
        core.system.createDialog(testing_support::smallDialog(u"owner"), 0, &core.procedure);
    HWND ownerWindow = core.native(owner);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(ownerWindow, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT frame{};
    GetWindowRect(ownerWindow, &frame);
    EXPECT_LE(std::abs((frame.left + frame.right) - (monitor.rcWork.left + monitor.rcWork.right)),
              1);
    EXPECT_LE(std::abs((frame.top + frame.bottom) - (monitor.rcWork.top + monitor.rcWork.bottom)),
              1);

    const WindowHandle owned =
        core.system.createDialog(testing_support::smallDialog(u"owned"), owner, &core.procedure);
    HWND ownedWindow = core.native(owned);
    EXPECT_EQ(GetWindow(ownedWindow, GW_OWNER), ownerWindow);
    RECT ownedFrame{};
    GetWindowRect(ownedWindow, &ownedFrame);
    EXPECT_LE(std::abs((ownedFrame.left + ownedFrame.right) - (frame.left + frame.right)), 1);
    EXPECT_LE(std::abs((ownedFrame.top + ownedFrame.bottom) - (frame.top + frame.bottom)), 1);
    // The core knows where the client area came up.
    POINT origin{0, 0};
    ClientToScreen(ownedWindow, &origin);
    EXPECT_EQ(core.system.find(owned)->rect.left, origin.x);
    EXPECT_EQ(core.system.find(owned)->rect.top, origin.y);
}

// The core's keyboard move (the system menu's Move, then the arrows) puts the native client
// area where the core moved it, frame and all: not the frame's corner to the client's place.
TEST(Win32Presenter, TheCoresKeyboardMoveMovesTheNativeClientAreaWithIt) {
    Win32Core core;
    const WindowHandle dialog =
        core.system.createDialog(testing_support::smallDialog(), 0, &core.procedure);
    HWND window = core.native(dialog);
    core.runFor(std::chrono::milliseconds(100));
    const auto clientOrigin = [&] {
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        return origin;
    };
    const POINT start = clientOrigin();
    core.system.chooseSystemMenuItem(dialog, SC_MOVE);
    ASSERT_TRUE(core.runUntil([&] { return core.system.isMovingByKeyboard(dialog); }));
    core.system.pressKey(dialog, winsys::Key::Right);
    core.system.pressKey(dialog, winsys::Key::Down);
    core.system.pressKey(dialog, winsys::Key::Down);
    core.runFor(std::chrono::milliseconds(100));
    const POINT moved = clientOrigin();
    // Eight pixels a step.
    EXPECT_EQ(moved.x, start.x + 8);
    EXPECT_EQ(moved.y, start.y + 16);
    EXPECT_EQ(core.system.find(dialog)->rect.left, moved.x);
    EXPECT_EQ(core.system.find(dialog)->rect.top, moved.y);
}

TEST(Win32Presenter, MinimisedFromOutsideTheCoreHearsOfItAndRestoresThroughIt) {
    Win32Core core;
    resources::DialogTemplate dialogTemplate = testing_support::smallDialog();
    dialogTemplate.style |= WS_MINIMIZEBOX;
    const WindowHandle dialog = core.system.createDialog(dialogTemplate, 0, &core.procedure);
    HWND window = core.native(dialog);
    ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(core.runUntil([&] { return core.system.isMinimised(dialog); }));
    core.system.requestRestore(dialog);
    ASSERT_TRUE(core.runUntil([&] { return !core.system.isMinimised(dialog); }));
    EXPECT_EQ(IsIconic(window), FALSE);
}

// A 2 ms timer ticks about 500 times a second; the platform's own SetTimer would give at most
// 100, however long it runs (a clamped timer here counts 95 to 100). The bound is a tenth over
// that, and well under what two cores kept busy by other work leave, where a wake-up waits for
// the scheduler (137 to 283 a second beside two to four busy loops); the rate itself is the
// benchmark's (tests/windows/measure_ticks.sh).
TEST(Win32Presenter, ATwoMillisecondTimerTicksFasterThanTheSystemsTimerMinimumAllows) {
    Win32Core core;
    const WindowHandle dialog =
        core.system.createDialog(testing_support::smallDialog(), 0, &core.procedure);
    core.system.setTimer(dialog, 7, 2);
    const auto start = std::chrono::steady_clock::now();
    core.runFor(std::chrono::milliseconds(2000));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rate = static_cast<double>(core.procedure.messagesOf(WM_TIMER).size()) / seconds;
    RecordProperty("ticks_per_second", std::to_string(rate));
    std::printf("ticks a second: %.1f\n", rate);
    EXPECT_GT(rate, 110.0);
}

// Posts `message` to `window` from another thread `delayMs` on, as the user's hand would.
class PostLater {
  public:
    PostLater(HWND window, UINT message, WPARAM wParam, DWORD delayMs)
        : m_job{window, message, wParam, delayMs},
          m_thread(CreateThread(nullptr, 0, &PostLater::run, &m_job, 0, nullptr)) {}
    ~PostLater() {
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
    }
    PostLater(const PostLater&) = delete;
    PostLater& operator=(const PostLater&) = delete;

  private:
    struct Job {
        HWND window;
        UINT message;
        WPARAM wParam;
        DWORD delayMs;
    };
    static DWORD WINAPI run(void* data) {
        const Job& job = *static_cast<const Job*>(data);
        Sleep(job.delayMs);
        PostMessageW(job.window, job.message, job.wParam, 0);
        return 0;
    }
    Job m_job;
    HANDLE m_thread;
};

// The system's move by mouse runs a loop of its own inside DefWindowProc, as this one does: it
// announces itself, dispatches what is not its own and ends at the button's release. The core's
// 2 ms timer still ticks in it, a window timer apart (10 ms or more), and the release stays the
// loop's: here it comes just before a tick is dispatched, and a presenter that took input in the
// tick would leave the drag without an end. Only a window timer that comes a core period or more
// after the one before must find a tick due: on a busy machine a late one is caught up at once,
// and the second of the two finds none.
TEST(Win32Presenter, TicksGoOnInsideTheSystemsOwnModalLoopsAndLeaveTheirMessagesToThem) {
    Win32Core core;
    const WindowHandle dialog =
        core.system.createDialog(testing_support::smallDialog(), 0, &core.procedure);
    core.system.setTimer(dialog, 7, 2);
    HWND window = core.native(dialog);
    core.runFor(std::chrono::milliseconds(50));
    core.procedure.received.clear();

    bool released = false;
    int windowTimers = 0;
    auto lastDispatched = std::chrono::steady_clock::now();
    SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!released && std::chrono::steady_clock::now() < giveUp) {
        MSG message;
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) == FALSE) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            continue;
        }
        if (message.message == WM_LBUTTONUP) {
            released = true;
            continue;
        }
        const bool windowTimer = message.message == WM_TIMER && message.hwnd == window;
        if (windowTimer &&
            std::chrono::steady_clock::now() - lastDispatched >= std::chrono::milliseconds(2) &&
            ++windowTimers == 20) {
            PostMessageW(window, WM_LBUTTONUP, 0, 0);
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
        if (windowTimer) lastDispatched = std::chrono::steady_clock::now();
    }
    SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_TRUE(released) << "the loop's button release was taken from it";
    const std::size_t inLoop = core.procedure.messagesOf(WM_TIMER).size();
    EXPECT_GE(inLoop, 19u) << "ticks inside the move loop, one a window timer a period apart";

    // The right-click menu's own loop, ended by Escape as the user would.
    core.procedure.received.clear();
    {
        const PostLater escape(window, WM_KEYDOWN, VK_ESCAPE, 300);
        core.screen->showSystemMenu(*core.system.find(dialog),
                                    core.system.menuItems(core.system.systemMenu(dialog, false)),
                                    std::nullopt);
    }
    EXPECT_GE(core.procedure.messagesOf(WM_TIMER).size(), 10u) << "ticks inside the menu";

    // Out of the loops, the core's own wait runs the ticks at their period again: more than the
    // window timer's 10 ms would give (40), by the margin of the test above.
    core.procedure.received.clear();
    core.runFor(std::chrono::milliseconds(400));
    EXPECT_GT(core.procedure.messagesOf(WM_TIMER).size(), 44u);

    // A window destroyed inside its loop ends the loop without telling it: input is taken again.
    const WindowHandle other =
        core.system.createDialog(testing_support::smallDialog(), 0, &core.procedure);
    SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
    core.system.destroyWindow(dialog);
    core.procedure.received.clear();
    PostMessageW(core.native(other), WM_SYSCOMMAND, kAboutCommand, 0);
    core.screen->takePendingInput();
    testing_support::dispatchPending(core.system);
    EXPECT_EQ(core.procedure.messagesOf(WM_SYSCOMMAND), std::vector<std::uint32_t>{kAboutCommand});
}

}  // namespace
