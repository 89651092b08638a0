// SPDX-License-Identifier: MIT
// The lines quorin-watch writes for a scripted sequence of register values, parsed back field by
// field in each format, and the summary's shortest spells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "record_text.h"
#include "simport/replay_record.h"
#include "watch/record.h"

namespace {

using watch::Format;
using watch::Recorder;

constexpr std::int64_t kMs = 1'000'000;
// 2026-03-01T14:03:12.000000 UTC.
constexpr std::int64_t kStart = 1'772'373'792LL * 1'000'000'000;

struct Step {
    std::int64_t atNs;
    std::uint8_t value;
};

// The scripted sequence: at start 0x58 (pins 10, 13, 15 set); bits 0-2 only (not watched); pin
// 10 falls; pins 11 and 12 rise together; pin 10 rises again 1.5 ms later.
const std::vector<Step> kSteps = {
    {0, 0x58}, {2 * kMs, 0x5F}, {3 * kMs, 0x1F}, {10 * kMs, 0xBF}, {11'500'000, 0xFF}};

// What each line must say.
struct Expected {
    std::string time;
    std::string seconds;
    std::string reg;
    std::vector<int> bits;     // pins 10, 11, 12, 13, 15
    std::string levels;        // the same lines' levels, H or L
    std::vector<int> changed;  // pin numbers
    std::string previousMs;    // "" for the state at start
    bool sinceStart = false;
    std::string previousSample;  // the seconds of the sample before it; "" for the state at start
};
const std::vector<Expected> kExpected = {
    {"2026-03-01T14:03:12.000000+00:00",
     "0.000000",
     "0x58",
     {1, 0, 0, 1, 1},
     "HHLHH",
     {},
     "",
     false,
     ""},
    {"2026-03-01T14:03:12.003000+00:00",
     "0.003000",
     "0x1F",
     {0, 0, 0, 1, 1},
     "LHLHH",
     {10},
     "3.000",
     true,
     "0.002000"},
    {"2026-03-01T14:03:12.010000+00:00",
     "0.010000",
     "0xBF",
     {0, 1, 1, 1, 1},
     "LLHHH",
     {11, 12},
     "7.000",
     false,
     "0.003000"},
    {"2026-03-01T14:03:12.011500+00:00",
     "0.011500",
     "0xFF",
     {1, 1, 1, 1, 1},
     "HLHHH",
     {10},
     "1.500",
     false,
     "0.010000"},
};

class Utc : public ::testing::Environment {
  public:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};
const auto* const kUtc = ::testing::AddGlobalTestEnvironment(new Utc);

using watch::testing::lines;
using watch::testing::split;

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

std::vector<int> numbers(const std::string& text, char separator) {
    std::vector<int> out;
    for (const std::string& part : split(text, separator)) {
        if (!part.empty()) out.push_back(std::atoi(part.c_str()));
    }
    return out;
}

// The raw text of a JSON member `key` in `line` (a string without its quotes); "" if absent.
std::string jsonMember(const std::string& line, const std::string& key) {
    const std::string needle = "\"" + key + "\":";
    const std::size_t at = line.find(needle);
    if (at == std::string::npos) return {};
    std::size_t start = at + needle.size();
    std::size_t end = start;
    if (line[start] == '"') {
        end = line.find('"', start + 1) + 1;
        return line.substr(start + 1, end - start - 2);
    }
    const char open = line[start];
    if (open == '[' || open == '{') {
        end = line.find(open == '[' ? ']' : '}', start) + 1;
    } else {
        end = line.find_first_of(",}", start);
    }
    return line.substr(start, end - start);
}

// Every sample through the recorder; the lines it wrote.
std::vector<std::string> record(Format format, bool levels) {
    Recorder recorder(format, levels, kStart);
    std::string out;
    for (const Step& step : kSteps) out += recorder.sample(step.atNs, step.value);
    return lines(out);
}

TEST(RecorderLines, TextSaysEveryField) {
    const std::vector<std::string> got = record(Format::Text, true);
    ASSERT_EQ(got.size(), kExpected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(got[i]);
        const Expected& want = kExpected[i];
        const std::vector<std::string> w = words(got[i]);
        ASSERT_GE(w.size(), 14U);
        EXPECT_EQ(w[0], want.time);
        EXPECT_EQ(w[1], want.seconds);
        EXPECT_EQ(w[2], want.reg);
        for (std::size_t b = 0; b < 5; ++b) EXPECT_EQ(w[3 + b], std::to_string(want.bits[b]));
        std::string levels;
        for (std::size_t b = 0; b < 5; ++b) levels += w[8 + b];
        EXPECT_EQ(levels, want.levels);
        if (want.previousMs.empty()) {
            EXPECT_EQ(w[13], "(at");
            continue;
        }
        EXPECT_EQ(numbers(w[13], ','), want.changed);
        EXPECT_EQ(w[14], (want.sinceStart ? ">=" : "") + want.previousMs);
        EXPECT_EQ(w[15], "ms");
        ASSERT_EQ(w.size(), 17U);
        EXPECT_EQ(w[16], want.previousSample);
    }
}

TEST(RecorderLines, CsvRowsMatchTheHeaderRow) {
    Recorder recorder(Format::Csv, true, kStart);
    const std::vector<std::string> header = split(
        lines(recorder.header({"quorin-watch 1", "LPT1", 0x379, "/dev/port", 2 * kMs, {}}))[0],
        ',');
    const std::vector<std::string> rows = record(Format::Csv, true);
    ASSERT_EQ(rows.size(), kExpected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i]);
        const std::vector<std::string> cells = split(rows[i], ',');
        ASSERT_EQ(cells.size(), header.size());
        std::map<std::string, std::string> row;
        for (std::size_t c = 0; c < cells.size(); ++c) row[header[c]] = cells[c];
        const Expected& want = kExpected[i];
        EXPECT_EQ(row["time"], want.time);
        EXPECT_EQ(row["seconds"], want.seconds);
        EXPECT_EQ(row["register"], want.reg);
        const int pins[] = {10, 11, 12, 13, 15};
        for (std::size_t b = 0; b < 5; ++b) {
            EXPECT_EQ(row["pin" + std::to_string(pins[b])], std::to_string(want.bits[b]));
            EXPECT_EQ(row["level" + std::to_string(pins[b])], std::string(1, want.levels[b]));
        }
        EXPECT_EQ(numbers(row["changed"], ' '), want.changed);
        EXPECT_EQ(row["previous_ms"], want.previousMs);
        EXPECT_EQ(row["previous_since_start"],
                  want.previousMs.empty() ? "" : (want.sinceStart ? "1" : "0"));
        EXPECT_EQ(row["previous_sample_seconds"], want.previousSample);
        EXPECT_EQ(row["kind"], want.previousMs.empty() ? "state" : "change");
    }
}

TEST(RecorderLines, JsonLinesSayEveryFieldAndReplayBack) {
    const std::vector<std::string> got = record(Format::Jsonl, true);
    ASSERT_EQ(got.size(), kExpected.size());
    std::string all;
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(got[i]);
        const Expected& want = kExpected[i];
        EXPECT_EQ(jsonMember(got[i], "kind"), want.previousMs.empty() ? "state" : "change");
        EXPECT_EQ(jsonMember(got[i], "time"), want.time);
        EXPECT_EQ(jsonMember(got[i], "seconds"), want.seconds);
        EXPECT_EQ(jsonMember(got[i], "register"), want.reg);
        const int pins[] = {10, 11, 12, 13, 15};
        std::string bits = "{";
        std::string levels = "{";
        for (std::size_t b = 0; b < 5; ++b) {
            const std::string key = (b ? ",\"" : "\"") + std::to_string(pins[b]) + "\":";
            bits += key + std::to_string(want.bits[b]);
            levels += key + "\"" + want.levels[b] + "\"";
        }
        EXPECT_EQ(jsonMember(got[i], "pins"), bits + "}");
        EXPECT_EQ(jsonMember(got[i], "levels"), levels + "}");
        const std::string changed = jsonMember(got[i], "changed");
        EXPECT_EQ(numbers(changed.substr(1, changed.size() - 2), ','), want.changed);
        EXPECT_EQ(jsonMember(got[i], "previous_ms"),
                  want.previousMs.empty() ? "null" : want.previousMs);
        EXPECT_EQ(jsonMember(got[i], "previous_sample_seconds"), want.previousSample);
        all += got[i] + "\n";
    }
    // quorin-simport reads the same lines back as the steps that made them.
    const simport::ReplayRecord replay = simport::parseReplayRecord(all, "record");
    ASSERT_EQ(replay.error, "");
    ASSERT_EQ(replay.steps.size(), kExpected.size());
    const std::int64_t at[] = {0, 3 * kMs, 10 * kMs, 11'500'000};
    const std::uint8_t value[] = {0x58, 0x1F, 0xBF, 0xFF};
    for (std::size_t i = 0; i < replay.steps.size(); ++i) {
        EXPECT_EQ(replay.steps[i].atNs, at[i]);
        EXPECT_EQ(replay.steps[i].value, value[i]);
    }
}

TEST(RecorderLines, WithoutLevelsNoLevelIsShown) {
    for (const Format format : {Format::Text, Format::Csv, Format::Jsonl}) {
        Recorder recorder(format, false, kStart);
        const std::string text =
            recorder.header({"quorin-watch 1", "LPT1", 0x379, "/dev/port", 2 * kMs, {}}) +
            recorder.sample(0, 0x58);
        EXPECT_EQ(text.find("level"), std::string::npos) << text;
        EXPECT_EQ(text.find(" H "), std::string::npos) << text;
    }
}

// The period as it was asked for; JSON Lines gives it in nanoseconds and, as records always did,
// in milliseconds.
TEST(RecorderLines, HeaderNamesThePortTheWayAndThePeriod) {
    struct Case {
        std::int64_t periodNs;
        const char* text;    // the text header and CSV's note
        const char* jsonMs;  // "period_ms"
        const char* jsonNs;  // "period_ns"
    };
    const Case cases[] = {
        {5 * kMs, "sampled every 5 ms", "5", "5000000"},
        {1000 * kMs, "sampled every 1000 ms", "1000", "1000000000"},
        {500'000, "sampled every 500 us", "0.5", "500000"},
        {10'000, "sampled every 10 us", "0.01", "10000"},
        {1500, "sampled every 1500 ns", "0.0015", "1500"},
        {0, "sampled as fast as the port answers", "0", "0"},
    };
    for (const Case& c : cases) {
        const watch::PortHeader port{"quorin-watch 9", "base 0xd010", 0xd011,
                                     "ioperm",         c.periodNs,    {}};
        for (const Format format : {Format::Text, Format::Csv, Format::Jsonl}) {
            Recorder recorder(format, false, kStart);
            const std::string text = format == Format::Csv ? recorder.headerOnStandardError(port)
                                                           : recorder.header(port);
            SCOPED_TRACE(text);
            EXPECT_NE(text.find("0xd011"), std::string::npos);
            EXPECT_NE(text.find("ioperm"), std::string::npos);
            if (format == Format::Jsonl) {
                EXPECT_EQ(jsonMember(text, "period_ms"), c.jsonMs);
                EXPECT_EQ(jsonMember(text, "period_ns"), c.jsonNs);
            } else {
                EXPECT_NE(text.find(std::string{c.text} + (format == Format::Csv ? ", " : "\n")),
                          std::string::npos);
            }
        }
    }
}

// A gap, in place between the lines around it, parsed back in each format: the window from the
// sample before it to the one after, its length, and that a change inside may be lost. Replay
// passes over it.
TEST(RecorderLines, AGapIsALineOfItsOwnKindInEveryFormat) {
    const std::int64_t from = 3 * kMs;
    const std::int64_t to = 15'250'400;
    for (const Format format : {Format::Text, Format::Csv, Format::Jsonl}) {
        for (const bool levels : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(format)) + (levels ? " levels" : ""));
            Recorder recorder(format, levels, kStart);
            const std::string header =
                recorder.header({"quorin-watch 1", "LPT1", 0x379, "/dev/port", 0, {}});
            std::string before = recorder.sample(0, 0x58);
            before += recorder.sample(from, 0x58);
            const std::string gap = recorder.gap(from, to);
            const std::string after = recorder.sample(to, 0x18);
            ASSERT_EQ(lines(gap).size(), 1U) << gap;
            const std::string line = lines(gap)[0];
            SCOPED_TRACE(line);
            switch (format) {
                case Format::Text:
                    EXPECT_EQ(line,
                              "# gap: 12.250 ms without a sample from 0.003000 s to 0.015250 s: "
                              "changes inside it may be lost");
                    break;
                case Format::Csv: {
                    const std::vector<std::string> names = split(lines(header)[0], ',');
                    const std::vector<std::string> cells = split(line, ',');
                    ASSERT_EQ(cells.size(), names.size());
                    std::map<std::string, std::string> row;
                    for (std::size_t c = 0; c < cells.size(); ++c) row[names[c]] = cells[c];
                    EXPECT_EQ(row["kind"], "gap");
                    EXPECT_EQ(row["time"], "2026-03-01T14:03:12.015250+00:00");
                    EXPECT_EQ(row["seconds"], "0.015250");
                    EXPECT_EQ(row["previous_sample_seconds"], "0.003000");
                    EXPECT_EQ(row["register"], "");
                    EXPECT_EQ(row["pin10"], "");
                    EXPECT_EQ(row["changed"], "");
                    EXPECT_EQ(split(lines(after)[0], ',').size(), names.size());
                    break;
                }
                case Format::Jsonl: {
                    EXPECT_EQ(jsonMember(line, "kind"), "gap");
                    EXPECT_EQ(jsonMember(line, "seconds"), "0.015250");
                    EXPECT_EQ(jsonMember(line, "previous_sample_seconds"), "0.003000");
                    EXPECT_EQ(jsonMember(line, "gap_ms"), "12.250");
                    const simport::ReplayRecord replay =
                        simport::parseReplayRecord(header + before + gap + after, "record");
                    ASSERT_EQ(replay.error, "");
                    ASSERT_EQ(replay.steps.size(), 2U);
                    EXPECT_EQ(replay.steps[1].atNs, 15'250'000);
                    break;
                }
                case Format::Vcd:  // its gap is a wire: vcd_record_test's
                    break;
            }
            // The change after the gap names the sample before it: the edge came inside.
            EXPECT_NE(after.find("0.003000"), std::string::npos) << after;
        }
    }
}

TEST(RecorderLines, PortWithoutAKnownBaseSaysSo) {
    const watch::PortHeader port{"quorin-watch 9", "/dev/parport7", 0,
                                 "/dev/parport7",  2 * kMs,         {}};
    Recorder text(Format::Text, false, kStart);
    EXPECT_NE(text.header(port).find(
                  "/dev/parport7 status register (base address unknown) via /dev/parport7"),
              std::string::npos)
        << text.header(port);
    Recorder jsonl(Format::Jsonl, false, kStart);
    EXPECT_EQ(jsonMember(jsonl.header(port), "status_register"), "null") << jsonl.header(port);
    Recorder known(Format::Jsonl, false, kStart);
    EXPECT_EQ(jsonMember(known.header({"quorin-watch 9", "LPT1", 0x379, "/dev/port", 2 * kMs, {}}),
                         "status_register"),
              "0x379");
}

// A path holding a newline and a byte that is not UTF-8 (a --device path is the user's): the
// text header stays five lines of '#', CSV's note one, and the JSON header valid UTF-8.
TEST(RecorderLines, APathCannotBreakTheHeader) {
    const std::string path = "/tmp/x\n0x58   1  0  0  1  1\xff/parport0";
    const watch::PortHeader port{"quorin-watch 9", path, 0, path, 2 * kMs, {}};
    Recorder text(Format::Text, false, kStart);
    const std::vector<std::string> textLines = lines(text.header(port));
    ASSERT_EQ(textLines.size(), 5U) << text.header(port);
    for (const std::string& line : textLines) EXPECT_EQ(line.substr(0, 2), "# ") << line;
    EXPECT_NE(textLines[0].find("/tmp/x\\x0a0x58   1  0  0  1  1\\xff/parport0"), std::string::npos)
        << textLines[0];
    Recorder csv(Format::Csv, false, kStart);
    EXPECT_EQ(lines(csv.headerOnStandardError(port)).size(), 1U) << csv.headerOnStandardError(port);
    Recorder jsonl(Format::Jsonl, false, kStart);
    const std::string header = jsonl.header(port);
    EXPECT_EQ(lines(header).size(), 1U);
    EXPECT_NE(header.find(R"("port":"/tmp/x\u000a0x58   1  0  0  1  1\u00ff/parport0")"),
              std::string::npos)
        << header;
    EXPECT_TRUE(std::all_of(header.begin(), header.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        << "the path's one stray byte is escaped, the rest is ASCII: " << header;
    const simport::ReplayRecord replay =
        simport::parseReplayRecord(header + jsonl.sample(0, 0x58), "record");
    EXPECT_EQ(replay.error, "") << "quorin-simport replays a record with such a header";
}

// Pin 10 (bit 6): low spells of 4 ms and 1 ms, high spells of 2 ms and 6 ms; pin 11's level is
// the complement of bit 7: bit 7 set for 0.5 ms is a low pulse of 0.5 ms. Each line's changes,
// edges a second over the run, its high and low pulses counted with their shortest, median and
// longest widths, in JSON Lines and in text.
TEST(RecorderSummary, EachLinesPulsesAreWholeSpellsAtTheLinesLevel) {
    const std::vector<Step> steps = {
        {0, 0x40},         // pin 10 high from before the start: not a whole spell
        {5 * kMs, 0x00},   // low 4 ms follows
        {9 * kMs, 0x40},   // high 2 ms
        {11 * kMs, 0x00},  // low 1 ms
        {12 * kMs, 0x40},  // high 6 ms
        {18 * kMs, 0x00},   {20 * kMs, 0x80},  // Busy low (bit 7 set) for 0.5 ms
        {20'500'000, 0x00}, {30 * kMs, 0x00},  // the current spell is not whole either
    };
    watch::RunFigures figures;
    figures.samples = 4000;
    figures.elapsedNs = 30 * kMs;
    Recorder recorder(Format::Jsonl, false, kStart);
    for (const Step& step : steps) recorder.sample(step.atNs, step.value);
    const std::string summary = recorder.summary(figures);
    EXPECT_EQ(jsonMember(summary, "changes"), "7");
    const std::size_t at10 = summary.find("\"10\":{");
    const std::size_t at11 = summary.find("\"11\":{");
    const std::size_t at12 = summary.find("\"12\":{");
    const std::string line10 = summary.substr(at10, at11 - at10);
    const std::string line11 = summary.substr(at11, at12 - at11);
    const std::map<std::string, std::string> want10 = {{"changes", "5"},
                                                       {"edges_per_second", "166.667"},
                                                       {"high_pulses", "2"},
                                                       {"shortest_high_ms", "2.000"},
                                                       {"longest_high_ms", "6.000"},
                                                       {"low_pulses", "2"},
                                                       {"shortest_low_ms", "1.000"},
                                                       {"longest_low_ms", "4.000"},
                                                       {"last_change_seconds", "0.018000"}};
    for (const auto& [member, value] : want10)
        EXPECT_EQ(jsonMember(line10, member), value) << member;
    // The median of two is the lower, within the table's 1.6 %.
    EXPECT_NEAR(std::stod(jsonMember(line10, "median_high_ms")), 2.0, 2.0 / 64);
    EXPECT_NEAR(std::stod(jsonMember(line10, "median_low_ms")), 1.0, 1.0 / 64);
    EXPECT_EQ(jsonMember(line11, "low_pulses"), "1");
    EXPECT_EQ(jsonMember(line11, "shortest_low_ms"), "0.500");
    EXPECT_EQ(jsonMember(line11, "median_low_ms"), "0.500") << "one pulse: its own width";
    EXPECT_EQ(jsonMember(line11, "high_pulses"), "0");
    EXPECT_EQ(jsonMember(line11, "shortest_high_ms"), "null");
    EXPECT_EQ(jsonMember(line11, "median_high_ms"), "null");

    Recorder text(Format::Text, false, kStart);
    for (const Step& step : steps) text.sample(step.atNs, step.value);
    const std::string said = text.summary(figures);
    EXPECT_NE(said.find("# pin 10 (nAck): 5 changes, 166.667 a second; high 2 (shortest 2.000 "
                        "ms, median 2.0"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("longest 6.000 ms), low 2 (shortest 1.000 ms, median 1.0"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("# pin 11 (Busy): 2 changes, 66.667 a second; high 0, low 1 (shortest "
                        "500.000 us, median 500.000 us, longest 500.000 us); last change "
                        "2026-03-01T14:03:12.020500+00:00 (0.020500 s)"),
              std::string::npos)
        << said;
}

// What the run could see: samples a second, the intervals' median, 99th percentile and largest,
// and the gaps, each in the unit that reads best in text and in fixed units in JSON Lines.
TEST(RecorderSummary, SaysTheRateTheIntervalsAndTheGaps) {
    watch::RunFigures figures;
    figures.samples = 3'000'000;
    figures.elapsedNs = 1'500 * kMs;
    figures.intervalMedianNs = 480;
    figures.intervalP99Ns = 1'234;
    figures.intervalMaxNs = 12'345'678;
    figures.gaps = 2;
    figures.gapThresholdNs = 50'000;
    figures.usualIntervalNs = 480;
    figures.bufferBytes = 64 << 20;
    figures.bufferPeakBytes = 3 << 20;
    figures.overflows = 1;
    figures.changesSeen = 9;
    figures.changesDropped = 4;
    figures.changesWaiting = 5;
    Recorder text(Format::Text, false, kStart);
    const std::vector<std::string> said = lines(text.summary(figures));
    ASSERT_GE(said.size(), 3U);
    EXPECT_EQ(said[0],
              "# summary: 1.500000 s, 3000000 samples (2000000 a second), 9 changes, 0 failed "
              "reads");
    EXPECT_EQ(said[1],
              "# from sample to sample: median 0.480 us, 99th percentile 1.234 us (each within "
              "0.8 %), largest 12.346 ms; 2 gaps (longer than 50.000 us: changes inside may be "
              "lost): a pulse of 50.480 us or longer is either recorded or inside a recorded gap");
    EXPECT_EQ(said[2],
              "# buffer: 64.0 MiB, at most 3.0 MiB held; full 1 time: 4 changes not recorded; 5 "
              "changes stored but not written (the output stopped taking them)");

    Recorder jsonl(Format::Jsonl, false, kStart);
    const std::string summary = jsonl.summary(figures);
    EXPECT_EQ(jsonMember(summary, "samples_per_second"), "2000000");
    EXPECT_EQ(jsonMember(summary, "interval_median_us"), "0.480");
    EXPECT_EQ(jsonMember(summary, "interval_p99_us"), "1.234");
    EXPECT_EQ(jsonMember(summary, "interval_max_us"), "12345.678");
    EXPECT_EQ(jsonMember(summary, "gaps"), "2");
    EXPECT_EQ(jsonMember(summary, "gap_threshold_us"), "50.000");
    EXPECT_EQ(jsonMember(summary, "pulse_guarantee_us"), "50.480");
    EXPECT_EQ(jsonMember(summary, "changes"), "9");
    EXPECT_EQ(jsonMember(summary, "changes_dropped"), "4");
    EXPECT_EQ(jsonMember(summary, "overflows"), "1");
    EXPECT_EQ(jsonMember(summary, "changes_waiting"), "5");
    EXPECT_EQ(jsonMember(summary, "buffer_peak_bytes"), std::to_string(3 << 20));
}

// A count of one is told in the singular, in the run's line and in each pin's.
// The record takes up after an overflow as after the start: the state at its end, the first
// change's previous state "at least" since then, no pulse across it (pin 10 fell at 2 ms and was
// high again at the overflow's end: when it rose is not known).
TEST(RecorderSummary, AnOverflowEndsEveryLinesSpell) {
    Recorder recorder(Format::Jsonl, false, kStart);
    recorder.sample(0, 0x40);
    recorder.sample(2 * kMs, 0x00);
    recorder.overflow(3 * kMs, 4 * kMs, 1, 0x40);
    const std::string change = recorder.sample(6 * kMs, 0x00);
    EXPECT_EQ(jsonMember(change, "changed"), "[10]") << change;
    EXPECT_EQ(jsonMember(change, "previous_ms"), "2.000") << change;
    EXPECT_EQ(jsonMember(change, "previous_since_start"), "true") << change;
    watch::RunFigures figures;
    figures.elapsedNs = 10 * kMs;
    const std::string summary = recorder.summary(figures);
    const std::string line10 = summary.substr(summary.find("\"10\":{"));
    EXPECT_EQ(jsonMember(line10, "changes"), "2") << summary;
    EXPECT_EQ(jsonMember(line10, "high_pulses"), "0") << summary;
    EXPECT_EQ(jsonMember(line10, "low_pulses"), "0") << summary;
}

TEST(RecorderSummary, CountsOfOneAreSingular) {
    Recorder text(Format::Text, false, kStart);
    text.sample(0, 0x00);
    text.sample(kMs, 0x40);
    watch::RunFigures figures;
    figures.samples = 1;
    figures.failedReads = 1;
    figures.gaps = 1;
    figures.elapsedNs = 2 * kMs;
    figures.gapThresholdNs = 50'000;
    figures.overflows = 1;
    figures.changesDropped = 1;
    figures.changesWaiting = 1;
    const std::string said = text.summary(figures);
    EXPECT_NE(said.find(", 1 sample (500 a second), 1 change, 1 failed read\n"), std::string::npos)
        << said;
    EXPECT_NE(said.find("; 1 gap (longer than"), std::string::npos) << said;
    EXPECT_NE(said.find("; full 1 time: 1 change not recorded; 1 change stored but not written"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("# pin 10 (nAck): 1 change, 500.000 a second; high 0, low 0"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("# pin 11 (Busy): 0 changes, "), std::string::npos) << said;
}

TEST(RecorderTime, IsoStampCarriesMicrosecondsAndTheZone) {
    setenv("TZ", "CET-1", 1);
    tzset();
    EXPECT_EQ(watch::isoTime(kStart + 123'456'789), "2026-03-01T15:03:12.123456+01:00");
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(watch::isoTime(kStart + 999'999), "2026-03-01T14:03:12.000999+00:00");
}

}  // namespace
