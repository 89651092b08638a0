// SPDX-License-Identifier: MIT
// The sampling cycle: each tick reads the register once and sets the five boxes from it.
#include <gtest/gtest.h>

#include <deque>

#include "../support/recording_procedure.h"
#include "quorin_fixture.h"

using namespace std::chrono_literals;

// Static, not in an anonymous namespace: gtest finds it by argument-dependent lookup, which looks
// in CheckChange's own namespace only.
namespace winsys::headless {
static void PrintTo(const CheckChange& change, std::ostream* out) {
    *out << "(" << change.controlId << ", " << change.state << ")";
}
}  // namespace winsys::headless

// Works on the table alone, with no dialog or port. Status 0x78 has bits 0x40, 0x20, 0x10 and 0x08
// set, so pins 10, 12, 13 and 15 give their masks and pin 11 gives 0. Status 0x07 lies below every
// mask and gives five zeros.
TEST(PinTable, DecodesRegisterValuesWithoutInvertingAnyBit) {
    struct Case {
        int status;
        // Each entry is the bit left in place, not shifted down to 1, and the order must match
        // kPinTable because the loop pairs them by index.
        std::array<int, 5> masked;  // pins 10, 11, 12, 13, 15
    };
    const Case cases[] = {
        {0x00, {0, 0, 0, 0, 0}},    {0xFF, {0x40, 0x80, 0x20, 0x10, 0x08}},
        {0x07, {0, 0, 0, 0, 0}},    {0x80, {0, 0x80, 0, 0, 0}},
        {0x40, {0x40, 0, 0, 0, 0}}, {0x78, {0x40, 0, 0x20, 0x10, 0x08}},
    };
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < kPinTable.size(); ++i) {
            const PinRow& row = kPinTable[i];
            const int masked = c.status & row.mask;
            EXPECT_EQ(masked, c.masked[i])
                << std::hex << c.status << " pin " << std::dec << row.pin;
            // A masked value equal to its mask maps to 1 and zero maps to 0, so 0x80 for pin 11
            // becomes check state 1.
            EXPECT_EQ(checkStateOf(masked, row.mask), c.masked[i] != 0 ? 1 : 0);
        }
    }
    // A value that is neither 0 nor the mask has no check state.
    EXPECT_EQ(checkStateOf(1, 0x80), std::nullopt);
}

// Gives these tests their own suite name; each test gets a new presenter, port and application
// object from the fixture.
class Sampling : public QuorinFixture {};

TEST_F(Sampling, EachTickShowsTheRegisterAndKeepsTheMaskedValues) {
    struct Case {
        std::uint8_t status;
        std::vector<int> boxes;  // pins 10, 11, 12, 13, 15
    };
    const std::vector<Case> cases = {
        {0x00, {0, 0, 0, 0, 0}}, {0xFF, {1, 1, 1, 1, 1}}, {0x07, {0, 0, 0, 0, 0}},
        {0x80, {0, 1, 0, 0, 0}}, {0x40, {1, 0, 0, 0, 0}}, {0x78, {1, 0, 1, 1, 1}},
    };
    ObservedQuorinDlg dialog;
    for (const Case& c : cases) {
        // The loop only queues steps, which run later inside doModal. Capturing by reference works
        // because c refers to an element of cases, and cases outlives that call.
        screen.then([&] {
            port.value = c.status;
            screen.advance(2ms);
        });
        // The checks sit in a step of their own so that the dialog can handle the tick between the
        // two.
        screen.then([&] {
            SCOPED_TRACE(testing::Message() << "status 0x" << std::hex << int{c.status});
            EXPECT_EQ(boxes(dialog.handle()), c.boxes);
            EXPECT_EQ(dialog.m_status, c.status);
            // The members keep the masked bit itself: for status 0x78, m_pin10 is 64 and m_pin11
            // is 0.
            EXPECT_EQ(dialog.m_pin10, c.status & 0x40);
            EXPECT_EQ(dialog.m_pin11, c.status & 0x80);  // 128, not 1
            EXPECT_EQ(dialog.m_pin12, c.status & 0x20);
            EXPECT_EQ(dialog.m_pin13, c.status & 0x10);
            EXPECT_EQ(dialog.m_pin15, c.status & 0x08);
        });
    }
    screen.then([&] { screen.pressKey(dialog.handle(), winsys::Key::Escape); });
    // Runs the queued steps and returns once Escape has closed the dialog, so the count of reads
    // below is final: six cases, six reads.
    dialog.doModal();
    // One read per tick, of the status register only.
    EXPECT_EQ(port.ports, std::vector<std::uint16_t>(cases.size(), 0x379));
}

TEST_F(Sampling, BeforeTheFirstTickTheBoxesAreClearedWhateverThePortHolds) {
    // With every bit high, a sample taken too early would check all five boxes and show up at
    // once.
    port.value = 0xFF;
    ObservedQuorinDlg dialog;
    screen.then([&] {
        EXPECT_EQ(boxes(dialog.handle()), (std::vector<int>{0, 0, 0, 0, 0}));
        EXPECT_TRUE(port.ports.empty());
        // One millisecond is half of the 2 ms after which the other tests expect a tick.
        screen.advance(1ms);  // not yet due
    });
    screen.then([&] {
        EXPECT_TRUE(port.ports.empty());
        screen.pressKey(dialog.handle(), winsys::Key::Escape);
    });
    dialog.doModal();
}

TEST_F(Sampling, EveryTickSetsAllFiveBoxesEvenWhenNothingChanged) {
    // 0x50 is 0x40 plus 0x10: pins 10 and 13 are high, the rest low, so the second tick brings no
    // change for either kind of box.
    port.value = 0x50;
    ObservedQuorinDlg dialog;
    // Each box's messages pass through a recording procedure on their way to the box.
    std::deque<testing_support::RecordingProcedure> recorders;
    screen.then([&] {
        for (const PinRow& row : kPinTable) {
            const winsys::WindowHandle box = system.dialogItem(dialog.handle(), row.controlId);
            // The deque matters here: emplace_back leaves earlier elements where they are, so the
            // pointers already handed to the window system stay valid as more are added. The null
            // result shows that no procedure was set on the box before.
            EXPECT_EQ(system.setProcedure(box, &recorders.emplace_back(system)), nullptr);
        }
        // Two ticks, both after the recorders are in place, hence two BM_SETCHECK messages for
        // each box.
        screen.advance(4ms);
    });
    screen.then([&] {
        for (std::size_t i = 0; i < kPinTable.size(); ++i) {
            EXPECT_EQ(recorders[i].messagesOf(winsys::BM_SETCHECK).size(), 2u)
                << kPinTable[i].label;
        }
        screen.pressKey(dialog.handle(), winsys::Key::Escape);
    });
    dialog.doModal();
}

TEST_F(Sampling, ATickWithAForeignIdSamplesAndIsHandedOnWithThatId) {
    port.value = 0x80;
    ObservedQuorinDlg dialog;
    // The clock does not move in this step, so the sample seen next can only come from the posted
    // message.
    screen.then([&] { system.post(dialog.handle(), framework::WM_TIMER, 42); });
    screen.then([&] {
        EXPECT_EQ(boxes(dialog.handle()), (std::vector<int>{0, 1, 0, 0, 0}));
        EXPECT_EQ(dialog.defaulted(framework::WM_TIMER), (std::vector<winsys::WParam>{42}));
        screen.advance(2ms);
    });
    screen.then([&] {
        EXPECT_EQ(dialog.defaulted(framework::WM_TIMER),
                  (std::vector<winsys::WParam>{42, SAMPLE_TIMER_ID}));
        screen.pressKey(dialog.handle(), winsys::Key::Escape);
    });
    dialog.doModal();
}

TEST_F(Sampling, AClickOnABoxLastsOnlyUntilTheNextTick) {
    port.value = 0x00;
    ObservedQuorinDlg dialog;
    // One sample of 0x00 first, so the boxes checked later owe their state to the user's input.
    screen.then([&] { screen.advance(2ms); });
    screen.then([&] {
        screen.click(dialog.handle(), IDC_PIN12);
        screen.pressKey(dialog.handle(), winsys::Key::Tab);  // from "Pin 12" to "Pin 13"
        screen.pressKey(dialog.handle(), winsys::Key::Space);
    });
    screen.then([&] {
        // No time has passed since the input, so pins 12 and 13 still show it although the
        // register reads 0x00.
        EXPECT_EQ(boxes(dialog.handle()), (std::vector<int>{0, 0, 1, 1, 0}));
        screen.advance(2ms);
    });
    screen.then([&] {
        EXPECT_EQ(boxes(dialog.handle()), (std::vector<int>{0, 0, 0, 0, 0}));
        EXPECT_TRUE(screen.windowWithCaption("quorin") != 0);  // no handler ended anything
        screen.pressKey(dialog.handle(), winsys::Key::Escape);
    });
    dialog.doModal();
}

TEST_F(Sampling, WhileReadsFailTheBoxesKeepTheLastSampleGreyedUntilTheFirstGoodRead) {
    // Lists the greyed states in pin-table order, one per box, to compare with the five-element
    // vectors below.
    const auto greyed = [&](winsys::WindowHandle dialog) {
        std::vector<bool> states;
        for (const PinRow& row : kPinTable)
            states.push_back(screen.isGreyed(dialog, row.controlId));
        return states;
    };
    const std::vector<bool> none(5, false);
    const std::vector<bool> all(5, true);
    // 0xA8 is 0x80 plus 0x20 plus 0x08, so pins 11, 12 and 15 are checked; this pattern must
    // survive the failed reads.
    port.value = 0xA8;
    ObservedQuorinDlg dialog;
    screen.then([&] { screen.advance(2ms); });
    screen.then([&] {
        EXPECT_EQ(greyed(dialog.handle()), none);
        // An empty value makes the fake port's reads fail.
        port.value = std::nullopt;
        screen.advance(6ms);  // three failed reads
    });
    screen.then([&] {
        // One good read and three failed ones: sampling goes on at each tick during a failure,
        // which is how the recovery gets noticed.
        EXPECT_EQ(port.ports.size(), 4u);
        EXPECT_EQ(boxes(dialog.handle()), (std::vector<int>{0, 1, 1, 0, 1}));
        EXPECT_EQ(greyed(dialog.handle()), all);
        EXPECT_EQ(dialog.m_status, 0xA8);
        EXPECT_EQ(dialog.defaulted(framework::WM_TIMER).size(), 4u);  // each tick is handed on
        port.value = 0x40;
        screen.advance(2ms);
    });
    screen.then([&] {
        EXPECT_EQ(greyed(dialog.handle()), none) << "the first good read ends the greying";
        EXPECT_EQ(boxes(dialog.handle()), (std::vector<int>{1, 0, 0, 0, 0}));
        port.value = std::nullopt;
        screen.advance(2ms);
    });
    screen.then([&] {
        EXPECT_EQ(greyed(dialog.handle()), all) << "a new run of failures greys them again";
        // The state kept is that of the latest good read, 0x40, not the earlier 0xA8.
        EXPECT_EQ(boxes(dialog.handle()), (std::vector<int>{1, 0, 0, 0, 0}));
        screen.pressKey(dialog.handle(), winsys::Key::Escape);
    });
    dialog.doModal();
}

TEST_F(Sampling, EachTickChangesTheBoxesInPinOrder) {
    using winsys::headless::CheckChange;
    port.value = 0x00;
    ObservedQuorinDlg dialog;
    screen.then([&] { screen.advance(2ms); });
    screen.then([&] {
        // The log holds changes of state only, so setting clear boxes to clear on the first tick
        // adds nothing.
        EXPECT_TRUE(screen.checkChanges().empty()) << "nothing changed yet";
        port.value = 0xF8;  // every pin's line goes high at once
        screen.advance(2ms);
    });
    screen.then([&] {
        port.value = 0x00;  // and low at once
        screen.advance(2ms);
    });
    screen.then([&] { screen.pressKey(dialog.handle(), winsys::Key::Escape); });
    dialog.doModal();
    // The order is that of the pins, not of the bits: pin 10 (0x40) comes before pin 11 (0x80),
    // both when rising and when falling.
    EXPECT_EQ(screen.checkChanges(), (std::vector<CheckChange>{{IDC_PIN10, 1},
                                                               {IDC_PIN11, 1},
                                                               {IDC_PIN12, 1},
                                                               {IDC_PIN13, 1},
                                                               {IDC_PIN15, 1},
                                                               {IDC_PIN10, 0},
                                                               {IDC_PIN11, 0},
                                                               {IDC_PIN12, 0},
                                                               {IDC_PIN13, 0},
                                                               {IDC_PIN15, 0}}));
}
