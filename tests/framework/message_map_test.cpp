// SPDX-License-Identifier: MIT
// Message maps: lookup through base tables, dispatch to handlers, default handling, signatures.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "../support/template_builder.h"
#include "framework/dialog.h"
#include "winsys/headless/headless_presenter.h"

using namespace std::chrono_literals;
using winsys::headless::HeadlessPresenter;

namespace {

class BaseDialog : public framework::Dialog {
  public:
    BaseDialog() : Dialog(testing_support::smallDialog()) {}
    std::vector<std::string> calls;
    void onTick(unsigned int id) { calls.push_back("base tick " + std::to_string(id)); }
    void onTen() { calls.push_back("base ten"); }

  protected:
    const framework::MessageMap* messageMap() const override { return &s_map; }

  public:
    static const framework::MessageMapEntry s_entries[];
    static const framework::MessageMap s_map;
};

const framework::MessageMapEntry BaseDialog::s_entries[] = {
    framework::timerEntry<&BaseDialog::onTick>(),
    framework::commandEntry<10, &BaseDialog::onTen>(),
};
const framework::MessageMap BaseDialog::s_map{&Dialog::s_messageMap, s_entries};

class DerivedDialog : public BaseDialog {
  public:
    void onTenAgain() { calls.push_back("derived ten"); }
    void onEleven() { calls.push_back("derived eleven"); }

  protected:
    const framework::MessageMap* messageMap() const override { return &s_map; }

  public:
    static const framework::MessageMapEntry s_entries[];
    static const framework::MessageMap s_map;
};

const framework::MessageMapEntry DerivedDialog::s_entries[] = {
    framework::commandEntry<10, &DerivedDialog::onTenAgain>(),
    framework::commandEntry<11, &DerivedDialog::onEleven>(),
};
const framework::MessageMap DerivedDialog::s_map{&BaseDialog::s_map, DerivedDialog::s_entries};

struct WrongSignatures {
    void tick(int) {}
    int paint() { return 0; }
    void sysCommand(std::uint32_t) {}
    void command(int) {}
};

}  // namespace

// A handler that does not fit its entry does not compile.
template <auto H>
concept FitsTimerEntry = requires {
    framework::timerEntry<H>();
};
template <auto H>
concept FitsPaintEntry = requires {
    framework::paintEntry<H>();
};
template <auto H>
concept FitsSysCommandEntry = requires {
    framework::sysCommandEntry<H>();
};
template <auto H>
concept FitsCommandEntry = requires {
    framework::commandEntry<1, H>();
};

static_assert(!FitsTimerEntry<&WrongSignatures::tick>);
static_assert(!FitsPaintEntry<&WrongSignatures::paint>);
static_assert(!FitsSysCommandEntry<&WrongSignatures::sysCommand>);
static_assert(!FitsCommandEntry<&WrongSignatures::command>);
static_assert(FitsTimerEntry<&BaseDialog::onTick>);
static_assert(FitsCommandEntry<&BaseDialog::onTen>);

TEST(MessageMapLookup, FindsTheFirstEntryThroughTheBaseChain) {
    const framework::MessageMap* map = &DerivedDialog::s_map;
    const auto command = [](std::uint16_t id, std::uint16_t code = 0) {
        return winsys::makeWParam(id, code);
    };
    // The derived class's own entry hides the base's for the same command.
    EXPECT_EQ(framework::findEntry(map, winsys::WM_COMMAND, command(10)),
              &DerivedDialog::s_entries[0]);
    EXPECT_EQ(framework::findEntry(map, winsys::WM_TIMER, 1), &BaseDialog::s_entries[0]);
    // The framework dialog's own entries are reached last: OK's entry is found in its table.
    const framework::MessageMapEntry* ok =
        framework::findEntry(map, winsys::WM_COMMAND, command(winsys::IDOK));
    ASSERT_NE(ok, nullptr);
    const std::span<const framework::MessageMapEntry> frameworkDialog =
        BaseDialog::s_map.base->entries;
    EXPECT_TRUE(std::ranges::any_of(
        frameworkDialog, [&](const framework::MessageMapEntry& entry) { return &entry == ok; }));
    EXPECT_EQ(ok->firstId, static_cast<std::uint32_t>(winsys::IDOK));
    // Commands match on id and notification code; nothing else matches.
    EXPECT_EQ(framework::findEntry(map, winsys::WM_COMMAND, command(12)), nullptr);
    EXPECT_EQ(framework::findEntry(map, winsys::WM_COMMAND, command(10, 1)), nullptr);
    EXPECT_EQ(framework::findEntry(map, winsys::WM_PAINT, 0), nullptr);
}

class MessageMapDispatch : public ::testing::Test {
  protected:
    HeadlessPresenter screen;
    winsys::WindowSystem system{screen};
    DerivedDialog dialog;
};

TEST_F(MessageMapDispatch, MessagesReachTheirHandlersAndTheRestTheDefaultHandling) {
    screen.then([&] {
        dialog.setTimer(3, 2);
        screen.click(dialog.handle(), 10);
        screen.click(dialog.handle(), 11);
        screen.advance(2ms);
    });
    // No entry takes the close box's system command: the default handling turns it into a
    // close request and then a cancel, which the framework dialog's own entry ends the run with.
    screen.then([&] { screen.closeBox(dialog.handle()); });
    EXPECT_EQ(dialog.doModal(), winsys::IDCANCEL);
    EXPECT_EQ(dialog.calls,
              (std::vector<std::string>{"derived ten", "derived eleven", "base tick 3"}));
    EXPECT_EQ(dialog.handle(), 0u);
    EXPECT_TRUE(system.topLevelWindows().empty());
}
