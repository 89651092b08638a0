// SPDX-License-Identifier: MIT
// A run of read failures is reported once and never turned into a register value; a port that
// keeps failing and recovering is reported at most once a second, every failure counted.
#include "port/reporting_reader.h"
#include "base/parallel_port.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <regex>

namespace port {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

// A register that answers from a script, one entry per read.
class ScriptedRegister : public StatusRegister {
  public:
    // One entry is used up by each read, and front() on an empty deque is undefined, so a script
    // needs at least as many entries as the test makes reads.
    explicit ScriptedRegister(std::deque<RegisterRead> script) : script_(std::move(script)) {}
    std::string path() const override { return "/scripted"; }
    RegisterRead read() override {
        ++reads;
        RegisterRead next = script_.front();
        script_.pop_front();
        return next;
    }
    std::string describeFailure(const ReadFailure& failure) const override {
        // strerrorname_np gives the symbolic name, such as "EIO", which does not change with the
        // locale. It returns null for a number it does not know, so scripts must use real errno
        // values.
        return "/scripted: " + std::string{::strerrorname_np(failure.code)};
    }
    ReadCall readCall() const override { return {}; }
    void letGoAfterFork() override {}
    // Lets a test show that a request was turned away before it reached the register.
    int reads = 0;

  private:
    std::deque<RegisterRead> script_;
};

RegisterRead ok(std::uint8_t value) { return value; }
RegisterRead broken(int error) { return callFailed(error); }

// A line on the sink and the clock's reading when it came, in milliseconds.
struct Told {
    long atMs;
    std::string line;
};

// Puts a ReportingReader over a scripted register, a sink that records lines and a clock that
// moves only when the test sets it, so no test here waits in real time.
class ReportingReaderTest : public ::testing::Test {
  protected:
    void use(std::deque<RegisterRead> script) {
        auto reg = std::make_unique<ScriptedRegister>(std::move(script));
        // The raw pointer is taken before ownership moves into the reader, and it is good only as
        // long as that reader lives.
        reg_ = reg.get();
        // On a second call this assignment destroys the reader that is still installed, so no read
        // may happen before installReader below puts the new one in its place.
        reader_ = std::make_unique<ReportingReader>(
            std::move(reg),
            [this](const std::string& line) {
                lines.push_back(line);
                // Each line is stamped with the test's clock as the sink is called, so atMs is the
                // reading at which the line was told.
                told.push_back({nowMs(), line});
            },
            [this] { return now_; });
        installReader(reader_.get());
    }
    // Runs before the fixture's members are destroyed, so the installed pointer never outlives
    // reader_.
    void TearDown() override { installReader(nullptr); }

    // Millisecond 0 lies one hour after the clock's epoch, which keeps it apart from a default
    // time_point. nowMs takes the same hour off again: setClockMs(1500) gives 1 h + 1.5 s, and
    // nowMs gives 1500.
    void setClockMs(long ms) { now_ = std::chrono::steady_clock::time_point{} + 1h + ms * 1ms; }
    long nowMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   now_ - std::chrono::steady_clock::time_point{} - 1h)
            .count();
    }

    std::vector<std::string> lines;
    std::vector<Told> told;
    ScriptedRegister* reg_ = nullptr;

  private:
    std::chrono::steady_clock::time_point now_ = std::chrono::steady_clock::time_point{} + 1h;
    std::unique_ptr<ReportingReader> reader_;
};

TEST_F(ReportingReaderTest, EachRunOfFailuresIsReportedOnceAndReadsAsFailed) {
    use({ok(0x48), broken(EIO), broken(EIO), broken(EIO), ok(0x50), broken(ENODEV),
         broken(ENODEV)});

    std::vector<int> values;
    for (int i = 0; i < 7; ++i) {
        setClockMs(i * 2000);
        values.push_back(_inp(base::kLpt1Status));
    }

    EXPECT_THAT(values, ElementsAre(0x48, kReadFailed, kReadFailed, kReadFailed, 0x50, kReadFailed,
                                    kReadFailed));
    EXPECT_THAT(lines,
                ElementsAre("quorin: cannot read the parallel port status: /scripted: EIO",
                            "quorin: cannot read the parallel port status: /scripted: ENODEV"));
}

TEST_F(ReportingReaderTest, OnlyTheStatusPortIsOpen) {
    use({ok(0x10)});
    EXPECT_EQ(_inp(base::kLpt1Base), kReadFailed);
    EXPECT_EQ(_inp(base::kLpt1Base), kReadFailed);
    EXPECT_EQ(reg_->reads, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr("port 0x378 was asked for; only 0x379 is open"));
    EXPECT_EQ(_inp(base::kLpt1Status), 0x10);
}

// The runs of failures a line counts: "failed N times" on a failure line (this run included),
// "failed N time(s) more" on the line that says reads work again; 1 for a plain failure line.
unsigned long runsCounted(const std::string& line) {
    // The optional "s" and the closing space let one pattern match both "failed 2 times since" and
    // "failed 1 time more".
    static const std::regex count{"failed ([0-9]+) times? "};
    std::smatch match;
    if (std::regex_search(line, match, count)) return std::stoul(match[1]);
    return line.find("cannot read") != std::string::npos ? 1 : 0;
}

// A port file truncated and restored every 3 ms, read every millisecond (fails 1 ms in 3) for
// 5 s, then working.
TEST_F(ReportingReaderTest, AFlappingPortIsToldAtMostOnceASecondWithEveryFailureCounted) {
    constexpr long kFlappingMs = 5000, kAfterMs = 2000;
    std::deque<RegisterRead> script;
    unsigned long runs = 0;
    for (long ms = 0; ms < kFlappingMs + kAfterMs; ++ms) {
        const bool failing = ms < kFlappingMs && ms % 3 == 0;
        runs += failing ? 1 : 0;
        script.push_back(failing ? broken(ENXIO) : ok(0x58));
    }
    use(script);
    for (long ms = 0; ms < kFlappingMs + kAfterMs; ++ms) {
        setClockMs(ms);
        (void)_inp(base::kLpt1Status);
    }

    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front().atMs, 0) << "the first failure is told at once";
    EXPECT_EQ(told.front().line, "quorin: cannot read the parallel port status: /scripted: ENXIO");
    for (std::size_t i = 1; i < told.size(); ++i) {
        EXPECT_GE(told[i].atMs - told[i - 1].atMs, 1000) << told[i].line;
    }
    // One line a second while it flaps, and one when it has read well for a second after.
    EXPECT_EQ(told.size(), 6u);
    for (std::size_t i = 1; i + 1 < told.size(); ++i) {
        EXPECT_THAT(told[i].line, HasSubstr("/scripted: ENXIO"));
        EXPECT_THAT(told[i].line, HasSubstr("working again in between"));
        EXPECT_THAT(told[i].line, HasSubstr("at most once a second"));
    }
    EXPECT_THAT(told.back().line, HasSubstr("works again"));
    EXPECT_THAT(told.back().line, HasSubstr("/scripted: ENXIO"));
    EXPECT_GE(told.back().atMs, kFlappingMs + 1000 - 3);

    unsigned long counted = 0;
    for (const Told& t : told) counted += runsCounted(t.line);
    EXPECT_EQ(counted, runs) << "every run of failures is counted in exactly one line";
}

// Reads every millisecond from 0 to `endMs`, failing within the given [fromMs, toMs) spans.
struct Span {
    // The end is not included: {0, 1} fails the single read at 0 ms, and {500, 520} fails twenty
    // reads that make one run.
    long fromMs, toMs;
};
struct Timing {
    const char* what;
    std::vector<Span> failing;
    long endMs;
    std::vector<std::pair<long, const char*>> expected;  // when each line comes, what it says
};

TEST_F(ReportingReaderTest, WhenEachFailureIsTold) {
    const Timing cases[] = {
        {"a run lasting 3 s is one line", {{100, 3100}}, 4000, {{100, "EIO"}}},
        {"the first failure is told at once, however late", {{5000, 5001}}, 5100, {{5000, "EIO"}}},
        {"a failure a second after the last line is told at once, plainly",
         {{0, 1}, {1500, 1501}},
         1600,
         {{0, "EIO"}, {1500, "status: /scripted: EIO"}}},
        {"a failure within the second is held and counted in the next failure's line",
         {{0, 1}, {400, 401}, {1200, 1201}},
         1300,
         {{0, "EIO"}, {1200, "failed 2 times since the last report 1.2 s ago"}}},
        {"failures held are told once reads have worked for a second",
         {{0, 1}, {500, 520}, {700, 701}},
         2500,
         {{0, "EIO"}, {1701, "works again; it failed 2 times more after the last report"}}},
        {"the line that says reads work again starts a second of its own",
         {{0, 1}, {500, 501}, {1800, 1801}},
         2900,
         {{0, "EIO"}, {1501, "failed 1 time more"}, {2801, "failed 1 time more"}}},
        {"a run that begins within the second is told when the second is up, if it still fails",
         {{0, 1}, {300, 1400}},
         1500,
         {{0, "EIO"}, {1000, "status: /scripted: EIO"}}},
    };
    for (const Timing& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        told.clear();
        std::deque<RegisterRead> script;
        for (long ms = 0; ms <= c.endMs; ++ms) {
            bool failing = false;
            for (const Span& s : c.failing) failing = failing || (ms >= s.fromMs && ms < s.toMs);
            script.push_back(failing ? broken(EIO) : ok(0x40));
        }
        use(script);
        for (long ms = 0; ms <= c.endMs; ++ms) {
            setClockMs(ms);
            (void)_inp(base::kLpt1Status);
        }
        ASSERT_EQ(told.size(), c.expected.size());
        for (std::size_t i = 0; i < told.size(); ++i) {
            EXPECT_EQ(told[i].atMs, c.expected[i].first) << told[i].line;
            EXPECT_THAT(told[i].line, HasSubstr(c.expected[i].second));
        }
        if (std::string{c.what}.find("plainly") != std::string::npos ||
            std::string{c.what}.find("if it still fails") != std::string::npos) {
            ASSERT_EQ(told.size(), 2u);
            EXPECT_THAT(told[1].line, Not(HasSubstr("times")));
        }
    }
}

}  // namespace
}  // namespace port
