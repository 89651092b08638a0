// SPDX-License-Identifier: MIT
// ppdev's count of Pin 10 pulses: where the kernel gives the port an interrupt line, taking the
// count through PPCLRIRQ, a count that cannot be read, and that counting writes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <linux/ppdev.h>

#include "fake_syscalls.h"
#include "port/ppdev_access.h"
#include "port/system_ports.h"

namespace port {
namespace {

using ::testing::ElementsAre;
using testing::FakeSyscalls;

TEST(PpdevPulses, PulsesAreCountedOnlyWhereTheKernelGivesThePortAnInterruptLine) {
    struct Case {
        const char* irqFile;  // nullptr: the port has no irq file
        std::optional<unsigned> irq;
        const char* sampledOnlyWhy;
    };
    for (const Case& c : {Case{"7\n", 7u, ""}, Case{"5", 5u, ""},
                          Case{"-1\n", {}, "parport0 has no interrupt line"},
                          Case{"none\n", {}, "parport0 has no interrupt line"},
                          Case{nullptr,
                               {},
                               "parport0's interrupt line is unknown (No such file or directory "
                               "(ENOENT))"}}) {
        SCOPED_TRACE(c.irqFile ? c.irqFile : "no irq file");
        FakeSyscalls calls;
        calls.addParport(0, 0x378, 4);
        if (c.irqFile) calls.irq(0, c.irqFile);

        // The port found as LPT1, and the same node named by the user.
        for (const bool named : {false, true}) {
            const WayResult opened =
                named ? openPpdevNode(calls, "/dev/parport0").opening : openPpdev(calls).opening;
            ASSERT_TRUE(opened.ok()) << refusalLine(opened.failure());
            const PulseCounting counting = opened.value()->pulseCounting();
            EXPECT_EQ(counting.irq, c.irq);
            EXPECT_EQ(counting.sampledOnlyWhy, c.sampledOnlyWhy);
        }
    }
}

// LPT1 as parportN on interrupt 7, its node opening as `fd`, opened through ppdev.
WayResult openedOnIrq7(FakeSyscalls& calls, unsigned number, int fd) {
    calls.addParport(number, 0x378, fd);
    calls.irq(number, "7\n");
    WayResult opening = openPpdev(calls).opening;
    EXPECT_TRUE(opening.ok()) << refusalLine(opening.failure());
    return opening;
}

TEST(PpdevPulses, TakingTheCountClearsItAndNothingIsWrittenToThePort) {
    FakeSyscalls calls;
    WayResult opening = openedOnIrq7(calls, 0, 4);
    ASSERT_TRUE(opening.ok());
    StatusRegister& reg = *opening.value();

    calls.interrupts = 3;
    EXPECT_EQ(reg.takePulseCount().value(), 3u);
    EXPECT_EQ(reg.takePulseCount().value(), 0u) << "a take clears the count";
    calls.interrupts = 1;
    EXPECT_EQ(reg.read().value(), 0x00);
    EXPECT_EQ(reg.takePulseCount().value(), 1u);
    opening.value().reset();

    // The claim enables the port's interrupt itself: no control register write (PPWCONTROL,
    // PPFCONTROL) is made for counting.
    EXPECT_THAT(calls.calls("ioctl"), ::testing::IsEmpty());
    EXPECT_THAT(calls.calls("PP"),
                ElementsAre("PPCLAIM 4", "PPRSTATUS 4", "PPCLRIRQ 4", "PPCLRIRQ 4", "PPRSTATUS 4",
                            "PPCLRIRQ 4", "PPRELEASE 4"));
}

TEST(PpdevPulses, ACountThatCannotBeReadIsAFailureNamingTheNodeAndTheError) {
    FakeSyscalls calls;
    WayResult opening = openedOnIrq7(calls, 1, 6);
    ASSERT_TRUE(opening.ok());

    calls.ioctlResults[PPCLRIRQ] = -EINVAL;
    const PulseCount count = opening.value()->takePulseCount();
    ASSERT_FALSE(count.ok());
    EXPECT_EQ(count.failure().words, "/dev/parport1: PPCLRIRQ failed: Invalid argument (EINVAL)");
    EXPECT_EQ(count.failure().code, EINVAL);
    EXPECT_EQ(opening.value()->read().value(), 0x00) << "the register still reads";
}

TEST(PpdevPulses, TheIrqFileHoldsTheLineOrNone) {
    struct Case {
        const char* text;
        std::optional<unsigned> irq;
    };
    for (const Case& c :
         {Case{"7\n", 7u}, Case{" 12 \n", 12u}, Case{"0\n", 0u}, Case{"-1\n", {}},
          Case{"none\n", {}}, Case{"", {}}, Case{"7x\n", {}}, Case{"99999999999\n", {}}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseIrq(c.text), c.irq);
    }
}

}  // namespace
}  // namespace port
