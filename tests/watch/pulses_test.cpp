// SPDX-License-Identifier: MIT
// Pin 10's pulses counted by interrupt: the record's line for them in each format, the header's
// word on counting, and the sampler taking the count through the ppdev seam (pulses between
// samples, a port without an interrupt line, a count that cannot be read).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <linux/ppdev.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/clock.h"
#include "engine_run.h"
#include "fake_syscalls.h"
#include "port/ppdev_access.h"
#include "port/read_failure_report.h"
#include "record_text.h"
#include "watch/record.h"

namespace {

using ::testing::ElementsAre;
using watch::Format;
using watch::Recorder;

// 2026-03-01T14:03:12.000000 UTC.
constexpr std::int64_t kStart = 1'772'373'792LL * 1'000'000'000;

using watch::testing::split;

class RecorderPulses : public ::testing::Test {
  protected:
    void SetUp() override { setenv("TZ", "UTC", 1); }
};

TEST_F(RecorderPulses, TheCountIsALineOfItsOwnKindInEachFormat) {
    struct Case {
        Format format;
        unsigned long count;
        const char* line;
    };
    const Case cases[] = {
        {Format::Text, 3,
         "2026-03-01T14:03:12.003000+00:00     0.003000  Pin 10: 3 pulses between samples\n"},
        {Format::Text, 1,
         "2026-03-01T14:03:12.003000+00:00     0.003000  Pin 10: 1 pulse between samples\n"},
        {Format::Csv, 3,
         "2026-03-01T14:03:12.003000+00:00,0.003000,pulses,3,,,,,10,,,0.001000,pulses\n"},
        {Format::Jsonl, 3,
         R"({"kind":"pulses","time":"2026-03-01T14:03:12.003000+00:00","seconds":0.003000,)"
         R"("previous_sample_seconds":0.001000,"pin":10,"count":3})"
         "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Recorder recorder(c.format, false, kStart);
        // The pulses came between the sample before (1 ms) and the one that counted them (3 ms).
        recorder.sample(1'000'000, 0x58);
        recorder.sample(3'000'000, 0x58);
        EXPECT_EQ(recorder.pulses(3'000'000, c.count), c.line);
        EXPECT_EQ(recorder.pulses(3'000'000, 0), "") << "no pulse, no line";
        // Told before the sample that counted them is given: the same sample before.
        Recorder ahead(c.format, false, kStart);
        ahead.sample(1'000'000, 0x58);
        EXPECT_EQ(ahead.pulses(3'000'000, c.count), c.line);
    }
}

// A CSV pulses row fills the same columns as the column row, with or without levels: the pin 10
// column holds the count, the register's the row's kind.
TEST_F(RecorderPulses, ACsvPulsesRowHasEveryColumnOfTheTable) {
    for (const bool levels : {false, true}) {
        Recorder recorder(Format::Csv, levels, kStart);
        const std::vector<std::string> columns = split(
            recorder.header({"quorin-watch 1", "LPT1", 0x379, "/dev/parport0", 2, {7, {}}}), ',');
        std::string row = recorder.pulses(5'000'000, 12);
        row.pop_back();
        const std::vector<std::string> fields = split(row, ',');
        ASSERT_EQ(fields.size(), columns.size()) << row;
        std::map<std::string, std::string> byColumn;
        for (std::size_t i = 0; i < fields.size(); ++i) byColumn[columns[i]] = fields[i];
        EXPECT_EQ(byColumn["register"], "pulses");
        EXPECT_EQ(byColumn["pin10"], "12");
        EXPECT_EQ(byColumn["pin11"], "");
        EXPECT_EQ(byColumn["changed"], "10");
        EXPECT_EQ(byColumn["seconds"], "0.005000");
    }
}

TEST_F(RecorderPulses, TheHeaderSaysWhetherPin10IsCountedOrWhyItIsSampledOnly) {
    const watch::PortHeader counted{"quorin-watch 1", "LPT1", 0x379, "/dev/parport0", 2, {7, {}}};
    const watch::PortHeader sampled{
        "quorin-watch 1", "LPT1", 0x379,
        "/dev/parport0",  2,      {{}, "parport0 has no interrupt line"}};
    struct Case {
        Format format;
        const char* counts;
        const char* samples;
    };
    const Case cases[] = {
        {Format::Text,
         "\n# Pin 10 is counted by interrupt (irq 7): pulses between samples are "
         "recorded\n",
         "\n# Pin 10 is sampled only: parport0 has no interrupt line\n"},
        {Format::Csv, "; Pin 10 is counted by interrupt (irq 7)",
         "; Pin 10 is sampled only: parport0 has no interrupt line; a pulse of"},
        {Format::Jsonl, R"(,"pin10_interrupt":7})",
         R"(,"pin10_interrupt":null,"pin10_sampled_only":"parport0 has no interrupt line"})"},
        {Format::Vcd, "; Pin 10 is counted by interrupt (irq 7)",
         "; Pin 10 is sampled only: parport0 has no interrupt line; a gap is an interval"},
    };
    for (const Case& c : cases) {
        Recorder recorder(c.format, false, kStart);
        // CSV says it in the note on standard error, so that the output stays one table.
        const auto said = [&](const watch::PortHeader& port) {
            return c.format == Format::Csv ? recorder.headerOnStandardError(port)
                                           : recorder.header(port);
        };
        EXPECT_THAT(said(counted), ::testing::HasSubstr(c.counts));
        EXPECT_THAT(said(sampled), ::testing::HasSubstr(c.samples));
        EXPECT_THAT(said(sampled), ::testing::Not(::testing::HasSubstr("counted by")));
    }
}

// ppdev over fake calls: read N of the register (the opening's test read is read 0) delivers
// `statuses[N]`, after `pulsesBefore[N]` interrupts came since the read before.
class PulsingPort final : public port::testing::FakeSyscalls {
  public:
    std::vector<std::uint8_t> statuses;
    std::vector<int> pulsesBefore;
    std::size_t reads = 0;

    base::SystemResult<int> ioctl(int fd, unsigned long request, void* argument) override {
        if (request == PPRSTATUS) {
            const std::size_t n = std::min(reads++, statuses.size() - 1);
            status = statuses[n];
            if (n < pulsesBefore.size()) interrupts += pulsesBefore[n];
        }
        return FakeSyscalls::ioctl(fd, request, argument);
    }
};

struct Watched {
    std::vector<std::string> lines;  // the record, one JSON object each
    std::vector<std::string> told;   // what was said on standard error
};

// quorin-watch's sampler on the port until two changes, its record in JSON Lines.
Watched watchUntilTwoChanges(PulsingPort& calls) {
    port::WayResult opened = port::openPpdev(calls).opening;
    EXPECT_TRUE(opened.ok()) << port::refusalLine(opened.failure());
    if (!opened) return {};
    port::StatusRegister& reg = *opened.value();
    watch::SamplerSettings settings;
    settings.periodNs = 1'000'000;
    settings.count = 2;
    settings.countPulses = reg.pulseCounting().irq.has_value();
    const watch::testing::EngineRun run =
        watch::testing::runEngine(reg, settings, watch::systemClock(), Format::Jsonl);
    Watched got;
    got.told = run.told;
    for (std::string& line : split(run.record, '\n'))
        if (!line.empty()) got.lines.push_back(line);
    return got;
}

// The kind of each line but gaps, with a pulses line's count: "state", "pulses 3", "change".
std::vector<std::string> kinds(const std::vector<std::string>& lines) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        const std::size_t at = line.find("\"kind\":\"") + 8;
        std::string kind = line.substr(at, line.find('"', at) - at);
        // A loaded machine leaves gaps at any period: they are not what these tests look at.
        if (kind == "gap") continue;
        if (kind == "pulses") {
            const std::size_t count = line.find("\"count\":") + 8;
            kind.append(" ").append(line, count, line.find('}', count) - count);
        }
        found.push_back(kind);
    }
    return found;
}

TEST(PulsesInTheLoop, PulsesBetweenSamplesAreRecordedAtTheSampleAfterThem) {
    PulsingPort calls;
    calls.addParport(0, 0x378, 4);
    calls.irq(0, "7\n");
    // Read 0 is the opening's; pulses before read 1, the first sample, came before the record.
    calls.statuses = {0x58, 0x58, 0x58, 0x18, 0x18, 0x18, 0x58};
    calls.pulsesBefore = {2, 1, 3, 0, 1, 0, 0};
    const Watched got = watchUntilTwoChanges(calls);
    EXPECT_THAT(kinds(got.lines), ElementsAre("state", "pulses 3", "change", "pulses 1", "change"));
    EXPECT_TRUE(got.told.empty());
    EXPECT_EQ(calls.calls("PPCLRIRQ").size(), calls.calls("PPRSTATUS").size() - 1)
        << "one take after every read of the loop";
}

TEST(PulsesInTheLoop, APortWithoutAnInterruptLineIsSampledOnly) {
    PulsingPort calls;
    calls.addParport(0, 0x378, 4);
    calls.irq(0, "-1\n");
    calls.statuses = {0x58, 0x58, 0x18, 0x58};
    calls.pulsesBefore = {0, 5, 5, 5};
    const Watched got = watchUntilTwoChanges(calls);
    EXPECT_THAT(kinds(got.lines), ElementsAre("state", "change", "change"));
    EXPECT_TRUE(calls.calls("PPCLRIRQ").empty()) << "no count is asked for";
}

TEST(PulsesInTheLoop, ACountThatCannotBeReadIsToldOnceAndSamplingGoesOn) {
    PulsingPort calls;
    calls.addParport(0, 0x378, 4);
    calls.irq(0, "7\n");
    calls.ioctlResults[PPCLRIRQ] = -EIO;
    calls.statuses = {0x58, 0x58, 0x58, 0x18, 0x18, 0x58};
    calls.pulsesBefore = {0, 1, 1, 1, 1, 1};
    const Watched got = watchUntilTwoChanges(calls);
    EXPECT_THAT(kinds(got.lines), ElementsAre("state", "change", "change"));
    EXPECT_THAT(got.told, ElementsAre("quorin-watch: /dev/parport0: PPCLRIRQ failed: "
                                      "Input/output error (EIO); Pin 10 is sampled only from "
                                      "here on"));
    EXPECT_EQ(calls.calls("PPCLRIRQ").size(), 1U) << "not asked again after it failed";
}

}  // namespace
