// SPDX-License-Identifier: MIT
// quorin-simport: its patterns and command line, the files it refuses, and what it writes as read
// back through the real /dev/port reader code pointed at its file.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "port/dev_port_access.h"
#include "simport/command_line.h"
#include "simport/pin_patterns.h"
#include "simport/sim_port_file.h"

namespace {

using ::testing::HasSubstr;

TEST(SimportPatterns, WalkRaisesOnePinAtATimeInQuorinsOrder) {
    std::vector<unsigned> walked;
    for (std::size_t step = 0; step < 7; ++step) walked.push_back(simport::walkValue(step));
    // Seven steps over five pins show the wrap: steps 5 and 6 give 0x40 and 0x80 again.
    EXPECT_EQ(walked, (std::vector<unsigned>{0x40, 0x80, 0x20, 0x10, 0x08, 0x40, 0x80}));
}

TEST(SimportPatterns, AlternateSwitchesBetweenNoPinAndAllFive) {
    EXPECT_EQ(simport::alternateValue(0), 0x00);
    // 0xF8 is the five pin masks together: 0x80 + 0x40 + 0x20 + 0x10 + 0x08.
    EXPECT_EQ(simport::alternateValue(1), 0xF8);
    EXPECT_EQ(simport::alternateValue(2), 0x00);
}

TEST(SimportPatterns, KeysOneToFiveToggleTheirPinOnly) {
    const std::pair<char, unsigned> keys[] = {
        {'1', 0x40}, {'2', 0x80}, {'3', 0x20}, {'4', 0x10}, {'5', 0x08}};
    for (const auto& [key, mask] : keys) {
        // Starting from 0x07 shows that the three low bits, which belong to no pin, are kept: key
        // '1' gives 0x47. The next line goes the other way, where the same key turns 0xFF into
        // 0xBF.
        EXPECT_EQ(simport::toggleKey(0x07, key), 0x07 | mask) << key;
        EXPECT_EQ(simport::toggleKey(static_cast<std::uint8_t>(0xFF), key), 0xFF & ~mask) << key;
    }
    // A key that is no pin gives nullopt and not the unchanged byte, so a caller can tell
    // "ignored" from "toggled".
    for (const char other : {'0', '6', 'a', ' ', 'q'}) {
        EXPECT_EQ(simport::toggleKey(0x00, other), std::nullopt) << other;
    }
}

TEST(SimportPatterns, StatusBytesAreHexWithPrefixOnly) {
    // One or two digits must follow the prefix, so "0x7" is read but "0x", "0x058" and "0x100" are
    // not. A bare number is refused even where it would fit a byte, since "10" could mean ten or
    // sixteen.
    const std::pair<const char*, std::optional<std::uint8_t>> cases[] = {
        {"0x58", 0x58}, {"0XF8", 0xF8}, {"0xff", 0xFF}, {"0x0", 0x00}, {"0x7", 0x07}, {"88", {}},
        {"10", {}},     {"0", {}},      {"255", {}},    {"256", {}},   {"0x100", {}}, {"0x058", {}},
        {"0x", {}},     {"", {}},       {"5a", {}},     {"-1", {}},    {"0x5g", {}},  {" 1", {}},
        {"0x 1", {}},   {"+0x1", {}},   {"0x-1", {}},   {"x58", {}}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(simport::parseStatusByte(text), value) << text;
}

TEST(SimportPatterns, DurationsAreAWholeNumberAndItsUnit) {
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"5us", 5'000},
        {"10ms", 10'000'000},
        {"2s", 2'000'000'000},
        {"0us", 0},
        {"007us", 7'000},
        {"4611686018427387us", 4'611'686'018'427'387'000},
        {"4611686018427388us", {}},  // past 2^62 ns
        {"5", {}},
        {"5ns", {}},
        {"5 us", {}},
        {"5US", {}},
        {"5usec", {}},
        {"1.5ms", {}},
        {"-5us", {}},
        {"us", {}},
        {"", {}},
        {"0x10us", {}},
        {"5min", {}},
    };
    for (const auto& [text, ns] : cases) EXPECT_EQ(simport::parseDurationNs(text), ns) << text;
}

TEST(SimportPatterns, APulseFlipsPin10AloneFromItsRestingLevel) {
    EXPECT_EQ(simport::pulsedValue(0x00), 0x40);
    EXPECT_EQ(simport::pulsedValue(0x18), 0x58);
    EXPECT_EQ(simport::pulsedValue(0x58), 0x18) << "a line resting high pulses low";
    EXPECT_EQ(simport::pulsedValue(0xFF), 0xBF);
}

TEST(SimportCommandLine, AcceptsEachCommandWithItsArguments) {
    using simport::Mode;
    const auto parse = [](std::vector<std::string> args) {
        return simport::parseCommandLine(args);
    };

    auto set = parse({"f", "set", "0x58"});
    ASSERT_TRUE(set.ok()) << set.failure().words;
    EXPECT_EQ(set->file, "f");
    EXPECT_EQ(set->mode, Mode::Set);
    EXPECT_EQ(set->value, 0x58);

    auto walk = parse({"f", "walk"});
    ASSERT_TRUE(walk.ok()) << walk.failure().words;
    EXPECT_EQ(walk->periodMs, simport::kDefaultWalkPeriodMs);
    EXPECT_EQ(walk->count, std::nullopt);

    auto counted = parse({"f", "alternate", "--count", "10", "5"});
    ASSERT_TRUE(counted.ok()) << counted.failure().words;
    EXPECT_EQ(counted->mode, Mode::Alternate);
    EXPECT_EQ(counted->periodMs, 5u);
    EXPECT_EQ(counted->count, 10u);

    EXPECT_EQ(parse({"f", "alternate"})->periodMs, simport::kDefaultAlternatePeriodMs);
    EXPECT_EQ(parse({"f", "toggle"})->mode, Mode::Toggle);
    EXPECT_FALSE(parse({"f", "toggle"})->checkOnly);
    EXPECT_TRUE(parse({"--help"})->help);

    struct Pulses {
        std::vector<std::string> args;
        std::int64_t widthNs;
        std::int64_t periodNs;
        std::optional<unsigned long> count;
    };
    const Pulses pulses[] = {
        {{"f", "pulses"}, 5'000, 10'000'000, {}},
        {{"f", "pulses", "20us"}, 20'000, 10'000'000, {}},
        {{"f", "pulses", "5us", "1ms"}, 5'000, 1'000'000, {}},
        {{"f", "pulses", "--count", "3", "1s", "2s"}, 1'000'000'000, 2'000'000'000, 3},
        {{"f", "pulses", "1us", "--count", "7", "2us"}, 1'000, 2'000, 7},
        {{"f", "pulses", "999ms", "60s"}, 999'000'000, 60'000'000'000, {}},
    };
    for (const Pulses& want : pulses) {
        auto parsed = parse(want.args);
        ASSERT_TRUE(parsed.ok()) << parsed.failure().words;
        EXPECT_EQ(parsed->mode, Mode::Pulses);
        EXPECT_EQ(parsed->pulseWidthNs, want.widthNs) << want.args.back();
        EXPECT_EQ(parsed->pulsePeriodNs, want.periodNs) << want.args.back();
        EXPECT_EQ(parsed->count, want.count) << want.args.back();
    }

    EXPECT_FALSE(parse({"f", "replay", "r.jsonl"})->waitForReader);
    auto waiting = parse({"f", "replay", "--wait-for-reader", "r.jsonl"});
    ASSERT_TRUE(waiting.ok()) << waiting.failure().words;
    EXPECT_TRUE(waiting->waitForReader);
    EXPECT_EQ(waiting->record, "r.jsonl");

    auto checked = parse({"--check", "f", "walk", "20"});
    ASSERT_TRUE(checked.ok()) << checked.failure().words;
    EXPECT_TRUE(checked->checkOnly);
    EXPECT_EQ(checked->file, "f");
    EXPECT_EQ(checked->periodMs, 20u);
}

TEST(SimportCommandLine, RefusesWhatItCannotCarryOut) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "a file and a command"},
        {{"f"}, "a file and a command"},
        {{"f", "blink"}, "unknown command 'blink'"},
        {{"f", "set"}, "set takes one value"},
        {{"f", "set", "0x1FF"}, "0x00 to 0xFF, not '0x1FF'"},
        {{"f", "set", "10"}, "write 0x0A for decimal 10, 0x10 for hex 10"},
        {{"f", "set", "200"}, "write 0xC8 for decimal 200"},
        {{"f", "set", "300"}, "decimal is not read"},
        {{"f", "set", "5a"}, "write it 0x5A"},
        {{"f", "set", "0xZZ"}, "in hex, written 0x00 to 0xFF, not '0xZZ'"},
        {{"f", "set", "0x41", "0x42"}, "set takes one value"},
        {{"f", "walk", "0"}, "positive number of milliseconds"},
        {{"f", "walk", "-5"}, "not '-5'"},
        {{"f", "walk", "0x10"}, "not '0x10'"},
        {{"f", "walk", "fast"}, "not 'fast'"},
        {{"f", "walk", "5", "6"}, "unexpected argument '6'"},
        {{"f", "walk", "--count"}, "--count needs"},
        {{"f", "alternate", "--count", "0"}, "positive whole number"},
        {{"f", "toggle", "1"}, "toggle takes no arguments"},
        {{"f", "pulses", "5"}, "the width is a whole number and its unit, us, ms or s"},
        {{"f", "pulses", "5us", "10"}, "the period is a whole number and its unit"},
        {{"f", "pulses", "5us", "10ms", "20ms"}, "unexpected argument '20ms'"},
        {{"f", "pulses", "0us"}, "the width is 1us to 1s"},
        {{"f", "pulses", "2s", "3s"}, "the width is 1us to 1s"},
        {{"f", "pulses", "10ms", "10ms"}, "the period is longer than the width"},
        {{"f", "pulses", "5us", "61s"}, "at most 60s"},
        {{"f", "pulses", "--count", "0"}, "positive whole number, not '0'"},
        {{"f", "pulses", "--count"}, "--count needs a number of pulses"},
        {{"f", "walk", "--wait-for-reader"}, "--wait-for-reader is replay's"},
        {{"--wait-for-reader", "f", "pulses"}, "--wait-for-reader is replay's"},
    };
    for (const auto& [args, says] : cases) {
        const base::Result<simport::Command> parsed = simport::parseCommandLine(args);
        ASSERT_FALSE(parsed.ok()) << says;
        EXPECT_THAT(parsed.failure().words, HasSubstr(says));
    }
}

// The bytes of a regular file; a directory or a missing file as words.
std::string contents(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return "(missing)";
    if (S_ISDIR(info.st_mode)) return "(directory)";
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void putFile(const std::string& path, const std::string& bytes) {
    // Replaces what the file held. The temporary stream is closed at the end of the statement, so
    // the bytes are in the file before a tool started next can read it.
    std::ofstream(path, std::ios::binary) << bytes;
}

struct ToolRun {
    // The tool's exit status, or -1 when it could not be started or did not exit normally.
    int status;
    std::string output;  // stdout and stderr
};

// Runs the real tool on files in a fresh directory and reads them back as quorin would read
// /dev/port.
class SimportTool : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/quorin-simport-test-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        dir_ = dir;
        file_ = dir_ + "/port";
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // `arguments` after the program name, with FILE standing for the file under test;
    // `meanwhile` runs once the tool has started.
    ToolRun runOn(const std::string& file, const std::string& arguments,
                  const std::string& input = "", const std::function<void()>& meanwhile = {}) {
        std::string words = arguments;
        words.replace(words.find("FILE"), 4, file);
        std::string command = std::string{QUORIN_SIMPORT} + " " + words + " 2>&1";
        command = "printf '" + input + "' | " + command;
        FILE* pipe = ::popen(command.c_str(), "r");
        EXPECT_NE(pipe, nullptr);
        if (pipe == nullptr) return {-1, {}};
        if (meanwhile) meanwhile();
        std::string output;
        char buffer[512];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, got);
        const int status = ::pclose(pipe);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
    }
    int run(const std::string& arguments, const std::string& input = "") {
        const bool named = arguments.find("FILE") != std::string::npos;
        return runOn(file_, named ? arguments : "FILE " + arguments, input).status;
    }
    std::optional<std::uint8_t> readThroughDevPortReader() {
        port::WayResult opening =
            port::openDevPort(port::linuxSyscalls(), port::Lockdown::None, file_);
        EXPECT_TRUE(opening.ok()) << port::refusalLine(opening.failure());
        if (!opening.ok()) return std::nullopt;
        const port::RegisterRead read = opening.value()->read();
        return read.ok() ? std::optional{*read} : std::nullopt;
    }
    std::string dir_;
    std::string file_;
};

TEST_F(SimportTool, SetCreatesAMarkedPortFileWhoseStatusByteTheDevPortReaderSees) {
    ASSERT_EQ(run("set 0x58"), 0);
    const std::string bytes = contents(file_);
    // 0x37A is 890 bytes: the status register's offset, 0x379, plus one, so the status byte is the
    // last in the file.
    EXPECT_EQ(bytes.size(), 0x37Au);
    EXPECT_EQ(bytes.substr(0, simport::kMarker.size()), simport::kMarker);
    EXPECT_EQ(readThroughDevPortReader(), 0x58);

    // The second run meets the file the first one made and must take it as its own.
    ASSERT_EQ(run("set 0xA0"), 0);
    EXPECT_EQ(readThroughDevPortReader(), 0xA0);
}

TEST_F(SimportTool, WalkAndToggleLeaveTheStateTheyWalkedTo) {
    ASSERT_EQ(run("walk 1 --count 3"), 0);
    EXPECT_EQ(readThroughDevPortReader(), 0x20) << "pin 10, pin 11, then pin 12";

    // Clears the pins left by the walk, so what is read below comes from the keys alone.
    ASSERT_EQ(run("set 0x00"), 0);
    // Followed key by key: '1' gives 0x40, '5' gives 0x48, 'x' changes nothing, '3' gives 0x68,
    // and 'q' ends it. Had the '4' been read, 0x10 would be set as well.
    ASSERT_EQ(run("toggle", "15x3q4"), 0) << "keys after q are not read";
    EXPECT_EQ(readThroughDevPortReader(), 0x40 | 0x08 | 0x20);
}

// Pin 10 flips for at least the width asked, the other lines as they rest, and is back at rest
// afterwards; a stop request during a pulse still ends it.
TEST_F(SimportTool, PulsesFlipPin10ForTheirWidthAndLeaveItAtRest) {
    ASSERT_EQ(run("set 0x58"), 0);
    ToolRun counted = runOn(file_, "FILE pulses 20us 1ms --count 5");
    ASSERT_EQ(counted.status, 0) << counted.output;
    EXPECT_THAT(counted.output, HasSubstr("pin 10 pulses: low for 20 us every 1 ms (status 0x58, "
                                          "0x18 during a pulse)\n"));
    double shortest = 0;
    double longest = 0;
    ASSERT_EQ(std::sscanf(counted.output.c_str() + counted.output.find("drove"),
                          "drove 5 pulses of pin 10: %lf us shortest, %*f us mean, %lf us longest",
                          &shortest, &longest),
              2)
        << counted.output;
    EXPECT_GE(shortest, 20.0);
    EXPECT_GE(longest, shortest);
    EXPECT_EQ(readThroughDevPortReader(), 0x58);

    ASSERT_EQ(run("set 0x00"), 0);
    // 300 ms into pulses of 200 ms every 201 ms: stopped while the line is high.
    const std::string stopped = "timeout --preserve-status -s TERM 0.3 " +
                                std::string{QUORIN_SIMPORT} + " " + file_ +
                                " pulses 200ms 201ms >" + dir_ + "/out 2>&1";
    EXPECT_EQ(std::system(stopped.c_str()), 0);
    EXPECT_THAT(contents(dir_ + "/out"), HasSubstr("drove 1 pulse of pin 10: "));
    EXPECT_EQ(readThroughDevPortReader(), 0x00);
}

// With --wait-for-reader the record's first state is written at once, and its time starts only
// once a program has read the port twice: 400 ms after the start, with the second step due 50 ms
// into the record, the port still holds the first; reading it then lets the replay go on.
TEST_F(SimportTool, ReplayWaitsForItsReaderWhenAsked) {
    const std::string record = dir_ + "/r.jsonl";
    putFile(record,
            "{\"kind\":\"state\",\"seconds\":1,\"register\":\"0x18\"}\n"
            "{\"kind\":\"change\",\"seconds\":1.05,\"register\":\"0x58\"}\n");
    ASSERT_EQ(run("set 0x00"), 0);
    std::vector<std::uint8_t> seen;
    ToolRun waited = runOn(file_, "FILE replay --wait-for-reader " + record, "", [&] {
        ::usleep(400'000);
        for (int ms = 0; ms < 5'000 && (seen.empty() || seen.back() != 0x58); ms += 5) {
            seen.push_back(readThroughDevPortReader().value_or(0xFF));
            ::usleep(5'000);
        }
    });
    EXPECT_EQ(waited.status, 0) << waited.output;
    EXPECT_THAT(waited.output, HasSubstr("replayed 2 of 2 steps"));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0x18) << "the first state, and only it, before any read";
    EXPECT_EQ(seen.back(), 0x58) << "the second step after the reads";
}

// A port going away: its own file cut back below the register is still its own.
TEST_F(SimportTool, APortFileCutShortIsGrownBack) {
    ASSERT_EQ(run("set 0x58"), 0);
    // Cuts off the status register but leaves the start of the file, where the marker is.
    ASSERT_EQ(::truncate(file_.c_str(), 256), 0);
    // The check must accept the short file, as the real run below does, without growing it.
    ASSERT_EQ(run("--check FILE set 0x30"), 0);
    EXPECT_EQ(contents(file_).size(), 256u) << "--check changes nothing";

    ASSERT_EQ(run("set 0x30"), 0);
    EXPECT_EQ(contents(file_).size(), 0x37Au);
    EXPECT_EQ(readThroughDevPortReader(), 0x30);
}

TEST_F(SimportTool, CheckCreatesAndWritesNothing) {
    // A missing file is no reason to refuse, since a real run would create it.
    EXPECT_EQ(run("--check FILE walk 1 --count 2"), 0);
    EXPECT_EQ(::access(file_.c_str(), F_OK), -1) << "--check created " << file_;

    ASSERT_EQ(run("set 0x58"), 0);
    const std::string before = contents(file_);
    // The value differs from the one in the file, so a write would show in the comparison.
    EXPECT_EQ(run("--check FILE set 0x41"), 0);
    EXPECT_EQ(contents(file_), before);
}

// Every existing file it did not create is refused with status 2 and left as it was, whatever
// the command; so are refused arguments, before any file is made.
TEST_F(SimportTool, RefusesEveryFileItDidNotCreate) {
    // The right marker and the right size, with zeros for the rest: the base from which the setups
    // below each spoil one thing.
    std::string marked(simport::kMarker);
    marked.resize(0x37A, '\0');
    std::string text;
    while (text.size() < 3900) text += "a line of someone's notes, not a port file at all\n";
    std::string almostMarked = marked;
    // One bit near the marker's end is flipped, so comparing only its beginning would not be
    // enough to refuse the file.
    almostMarked[simport::kMarker.size() - 2] ^= 1;

    struct Setup {
        const char* what;
        std::function<void(const std::string& path)> make;
        const char* says;
    };
    // The target of the symbolic link. Until that setup has run, contents(own) is "(missing)" both
    // before and after, so the comparison holds for the other setups too.
    const std::string own = dir_ + "/own";
    const Setup setups[] = {
        {"a text file of 3.9 kB", [&](const std::string& p) { putFile(p, text); },
         "3900 bytes, more than a port file's 890"},
        {"the port file's size in zeros",
         [&](const std::string& p) { putFile(p, std::string(0x37A, '\0')); },
         "does not begin with quorin-simport's marker"},
        {"an empty file", [&](const std::string& p) { putFile(p, ""); },
         "does not begin with quorin-simport's marker"},
        {"the marker, but longer than a port file",
         [&](const std::string& p) { putFile(p, marked + "more"); }, "894 bytes"},
        {"a marker with one bit changed", [&](const std::string& p) { putFile(p, almostMarked); },
         "does not begin with quorin-simport's marker"},
        {"a symbolic link to a port file of its own",
         [&](const std::string& p) {
             // The target is a file the tool would accept under its own name, so the link alone is
             // the reason for the refusal. An ASSERT in here leaves only the lambda, not the test.
             ASSERT_EQ(runOn(own, "FILE set 0x00").status, 0);
             ASSERT_EQ(::symlink(own.c_str(), p.c_str()), 0);
         },
         "is a symbolic link"},
        {"a directory", [&](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0755), 0); },
         "is a directory"},
    };
    // Each command that writes is tried, and --check as well, which must give the same refusal as
    // the real run. The second member is what the tool gets on standard input.
    const std::pair<const char*, const char*> commands[] = {{"FILE set 0x41", ""},
                                                            {"FILE walk 1 --count 2", ""},
                                                            {"FILE toggle", "1q"},
                                                            {"FILE alternate 1 --count 2", ""},
                                                            {"--check FILE set 0x41", ""}};
    int n = 0;
    for (const Setup& setup : setups) {
        for (const auto& [command, input] : commands) {
            SCOPED_TRACE(std::string{setup.what} + ": " + command);
            // A new path for each pair, because mkdir and symlink fail where something already
            // exists.
            const std::string path = dir_ + "/case" + std::to_string(n++);
            setup.make(path);
            // Taken after make, which for the link writes this file itself.
            const std::string ownBefore = contents(own);
            const std::string before = contents(path);
            const ToolRun result = runOn(path, command, input);
            EXPECT_EQ(result.status, 2) << result.output;
            // The space after the path marks its end, so a message about case10 could not pass for
            // one about case1.
            EXPECT_THAT(result.output, HasSubstr(path + " "));
            EXPECT_THAT(result.output, HasSubstr(setup.says));
            EXPECT_THAT(result.output, HasSubstr("writes only a port file it created itself"));
            EXPECT_EQ(contents(path), before);
            EXPECT_EQ(contents(own), ownBefore);
        }
    }
}

TEST_F(SimportTool, RefusesANodeWithoutOpeningIt) {
    // Nothing written to /dev/null could be read back, so the status and the words are what show
    // the refusal.
    const ToolRun result = runOn("/dev/null", "FILE set 0x58");
    EXPECT_EQ(result.status, 2);
    EXPECT_THAT(result.output, HasSubstr("/dev/null is a character device, not a regular file"));
}

TEST_F(SimportTool, RefusedArgumentsEndWithStatus2BeforeAnyFileIsMade) {
    const std::pair<const char*, const char*> cases[] = {
        {"set 10", "write 0x0A for decimal 10"},   {"set 0xZZ", "not '0xZZ'"},
        {"set 256", "decimal is not read"},        {"walk -5", "not '-5'"},
        {"blink", "unknown command 'blink'"},      {"alternate --count 0", "positive whole number"},
        {"toggle 1", "toggle takes no arguments"},
    };
    for (const auto& [arguments, says] : cases) {
        SCOPED_TRACE(arguments);
        for (const char* check : {"", "--check "}) {
            const ToolRun result = runOn(file_, std::string{check} + "FILE " + arguments);
            EXPECT_EQ(result.status, 2) << result.output;
            EXPECT_THAT(result.output, HasSubstr(says));
            // One line, as the other programs refuse: the reason and where the help is.
            EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << result.output;
            EXPECT_THAT(result.output,
                        ::testing::EndsWith("(quorin-simport --help lists the commands and "
                                            "options)\n"));
            EXPECT_EQ(::access(file_.c_str(), F_OK), -1) << "a file was made";
        }
    }
}

// The help is an answer like any other: one that cannot be written (a full disk) says so.
TEST_F(SimportTool, HelpIntoAFullDiskSaysSoWithStatus1) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full to write to";
    const ToolRun shown = runOn(file_, "--help FILE");
    EXPECT_EQ(shown.status, 0);
    EXPECT_THAT(shown.output, HasSubstr("usage: quorin-simport"));
    const std::string said = dir_ + "/said";
    const std::string command = std::string{QUORIN_SIMPORT} + " --help >/dev/full 2>'" + said + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(contents(said),
              "quorin-simport: writing the output failed: No space left on device\n");
}

TEST_F(SimportTool, AFileItCannotCreateEndsWithStatus1) {
    const ToolRun result = runOn(dir_ + "/missing/port", "FILE set 0x58");
    // Status 1 sets a failure to create the file apart from the refusals, which end with 2.
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.output, HasSubstr("cannot create " + dir_ + "/missing/port"));
}

// A time replay cannot wait for is refused with the line, the value and the latest it takes, in
// one line and before the port file is even made; the latest itself is taken.
TEST_F(SimportTool, ReplayRefusesTimesItCannotWaitForBeforeAnythingIsWritten) {
    const std::string record = dir_ + "/r.jsonl";
    const auto changeAt = [&record](const std::string& seconds) {
        // The time goes in as raw text, so a case can use what a number type could not carry: NaN,
        // a quoted word or more digits than a double holds. It stands on the record's second line,
        // which the messages must name.
        putFile(record,
                "{\"kind\":\"state\",\"seconds\":0,\"register\":\"0x00\"}\n"
                "{\"kind\":\"change\",\"seconds\":" +
                    seconds + ",\"register\":\"0x58\"}\n");
    };
    // The fourth case is one billionth of a second over the limit. A double near 1000000000 has
    // steps of about 0.0000001, so it would round that time to the limit itself and take it.
    const std::pair<const char*, const char*> refused[] = {
        {"1e10", "\"seconds\" is 1e10, later than replay takes (1000000000 at most"},
        {"9223372030", "\"seconds\" is 9223372030, later than replay takes (1000000000 at most"},
        {"1e300", "\"seconds\" is 1e300, later than replay takes (1000000000 at most"},
        {"1000000000.000000001", "is 1000000000.000000001, later than replay takes"},
        {"-1", "\"seconds\" is -1, before the start"},
        {"NaN", "not one JSON object"},
        {"\"soon\"", "without \"seconds\", a number"},
    };
    for (const auto& [seconds, says] : refused) {
        SCOPED_TRACE(seconds);
        changeAt(seconds);
        for (const char* check : {"", "--check "}) {
            const ToolRun result = runOn(file_, std::string{check} + "FILE replay " + record);
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.output.rfind("quorin-simport: " + record + ":2: ", 0), 0U)
                << result.output;
            EXPECT_THAT(result.output, HasSubstr(says));
            EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1)
                << result.output;
            EXPECT_EQ(::access(file_.c_str(), F_OK), -1) << "a port file was made";
        }
    }
    // The limit itself is tried with --check only, since a real replay would wait more than 31
    // years for the second step.
    changeAt("1000000000");
    const ToolRun latest = runOn(file_, "--check FILE replay " + record);
    EXPECT_EQ(latest.status, 0) << latest.output;
    EXPECT_EQ(latest.output, "");
}

// A record that cannot be read, or holds nothing to replay, is refused before a port file is made.
TEST_F(SimportTool, ReplayRefusesARecordItCannotReadBeforeAPortFileIsMade) {
    ASSERT_EQ(::mkdir((dir_ + "/directory").c_str(), 0755), 0);
    putFile(dir_ + "/headers", "{\"kind\":\"header\",\"program\":\"quorin-watch 1\"}\n\n");
    putFile(dir_ + "/empty", "");
    putFile(dir_ + "/blank", "\n \r\n\t\n");
    const std::pair<const char*, const char*> cases[] = {
        {"empty", "empty: the record is empty (it holds no line but blank ones)"},
        {"blank", "blank: the record is empty (it holds no line but blank ones)"},
        {"missing", "missing: cannot open the record: No such file or directory"},
        {"directory", "directory: cannot read the record: it is a directory"},
        {"headers", "headers: holds no state or change to replay"},
    };
    for (const auto& [name, says] : cases) {
        const ToolRun result = runOn(file_, "FILE replay " + dir_ + "/" + name);
        EXPECT_EQ(result.status, 2) << name;
        EXPECT_EQ(result.output, "quorin-simport: " + dir_ + "/" + says + "\n");
        EXPECT_EQ(::access(file_.c_str(), F_OK), -1) << name << ": a port file was made";
    }
}

// Hostile records, each refused in one line that names its line, whatever bytes it quotes: every
// control byte (ESC, CR, LF, BEL, NUL, C1) and every byte that is not UTF-8 shown as \xNN, so that
// nothing reaches the terminal, and a port file that is there left as it was, byte for byte.
TEST_F(SimportTool, HostileRecordsAreRefusedInOneEscapedLineAndThePortStaysAsItWas) {
    ASSERT_EQ(run("set 0x11"), 0);
    const std::string port = contents(file_);
    const std::string state = "{\"kind\":\"state\",\"seconds\":0,\"register\":\"0x58\"}\n";
    const std::string dump =
        "$timescale 1 us $end\n$scope module LPT1 $end\n$var wire 1 ! pin10_nAck $end\n"
        "$var wire 1 \" pin11_nBusy $end\n$var wire 1 # pin12_PError $end\n"
        "$var wire 1 $ pin13_Select $end\n$var wire 1 % pin15_nFault $end\n$upscope $end\n"
        "$enddefinitions $end\n#0\n1! 0\" 0# 1$ 1%\n";
    const std::string text =
        "# quorin-watch 1.0: LPT1\n2026-03-01T14:03:12.000000+00:00 0.000000 0x58 1 0 0 1 1\n";
    std::string block = "$date 2026 $end\n$scope\n";
    while (block.size() < 70'000) block += "module LPT1\n";
    struct Case {
        const char* what;
        std::string record;
        std::string says;  // after "RECORD:"
    };
    const Case cases[] = {
        {"a kind that clears the screen", state + R"({"kind":"\u001b[2J\rOK\nreplayed\u0007"})",
         R"(2: unknown kind "\x1b[2J\x0dOK\x0areplayed\x07")"},
        {"a kind with a NUL", state + R"({"kind":"\u0000abc"})", R"(2: unknown kind "\x00abc")"},
        {"a kind of raw C1 and stray bytes", state + "{\"kind\":\"\xc2\x9b[2J\xff\"}",
         R"(2: unknown kind "\xc2\x9b[2J\xff")"},
        {"a dump's token that sets the title", dump + "#5\n1\x1b]0;owned\x07\x1b[2J!\n",
         R"(13: '1\x1b]0;owned\x07\x1b[2J!' names no declared wire)"},
        {"a time scale with an escape", "$timescale 1\x1b[2Jus $end\n",
         R"(1: $timescale 1\x1b[2Jus: a replay takes 1, 10 or 100 s, ms, us or ns a tick)"},
        {"a wire named with a bell", "$var wire 1 ! pin10\x07 $end\n",
         R"(1: a wire named pin10\x07, which is none of quorin-watch's)"},
        {"a first line with an escape", "\x1b[2Jhello\n" + state,
         R"(1: not a record of quorin-watch: it begins with '\x1b[2Jhello', where a record )"},
        {"text whose seconds hold an escape",
         text + "2026-03-01T14:03:12.100000+00:00 0.1\x1b[2J 0x58 1 0 0 1 1\n",
         R"(3: "seconds" is 0.1\x1b[2J, not a number)"},
        {"a CSV kind in colour",
         "time,seconds,register,kind\n2026-03-01T14:03:12.0+00:00,0,0x58,\x1b[31mred\n",
         R"(2: unknown kind \x1b[31mred)"},
        {"a declaration of 70 kB", block,
         "5464: the $scope begun on line 2 runs past 65536 bytes without its $end"},
        {"UTF-16", std::string{"\xFF\xFE{\0\"\0", 6},
         "1: the record is UTF-16 (it begins with a byte-order mark FF FE)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string record = dir_ + "/r";
        putFile(record, c.record);
        for (const char* check : {"", "--check "}) {
            const ToolRun result = runOn(file_, std::string{check} + "FILE replay " + record);
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.output.rfind("quorin-simport: " + record + ":" + c.says, 0), 0U)
                << result.output;
            EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1)
                << result.output;
            EXPECT_TRUE(std::none_of(result.output.begin(), result.output.end() - 1, [](char b) {
                const auto u = static_cast<unsigned char>(b);
                return u < 0x20 || u == 0x7F;
            })) << result.output;
            EXPECT_EQ(contents(file_), port) << "the port file was written";
        }
    }
    // The record's name is quoted too.
    const std::string named = dir_ + "/r\x1b[2J.jsonl";
    putFile(named, "{}\n");
    const ToolRun result = runOn(file_, "FILE replay '" + named + "'");
    EXPECT_EQ(result.output, "quorin-simport: " + dir_ + "/r\\x1b[2J.jsonl:1: no \"kind\" " +
                                 "(quorin-watch --format jsonl writes one on every line)\n");
}

// A regular file is checked whole before the first write; a pipe can be read only once, so each
// line is checked as it comes, the steps before a malformed one are written, and the closing line
// says so.
TEST_F(SimportTool, ReplayChecksAFileWholeAndAPipeAsItComes) {
    // The times begin at 7 and lie one millisecond apart; what a replay waits for is the gap
    // between steps, so this one is over almost at once.
    const std::string good =
        "{\"kind\":\"state\",\"seconds\":7,\"register\":\"0x00\"}\n"
        "{\"kind\":\"change\",\"seconds\":7.001,\"register\":\"0x58\"}\n";
    // The first two lines stay good, so what tells the two ways of reading apart is whether those
    // steps are written.
    const std::string bad = good + "{\"kind\":\"change\",\"seconds\":7.002}\n";
    const std::string record = dir_ + "/r.jsonl";
    const char* malformed = ":3: a change without \"register\", a byte such as \"0x58\"\n";

    putFile(record, bad);
    ToolRun result = runOn(file_, "FILE replay " + record);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output, "quorin-simport: " + record + malformed);
    EXPECT_EQ(::access(file_.c_str(), F_OK), -1) << "a port file was made";

    // 0x11 appears in neither step, so the 0x58 read below can only come from the replay.
    ASSERT_EQ(run("set 0x11"), 0);
    // runOn feeds the text through a shell pipeline, so /dev/stdin is a pipe here and not a
    // regular file.
    result = runOn(file_, "FILE replay /dev/stdin", bad);
    EXPECT_EQ(result.status, 2);
    EXPECT_THAT(result.output, HasSubstr("quorin-simport: /dev/stdin" + std::string{malformed}));
    EXPECT_THAT(result.output, HasSubstr("replayed 2 steps before the record's end; the latest"));
    // The second step was written before the third line was found malformed, and it stays.
    EXPECT_EQ(readThroughDevPortReader(), 0x58);

    ASSERT_EQ(run("set 0x11"), 0);
    result = runOn(file_, "FILE replay /dev/stdin", good);
    EXPECT_EQ(result.status, 0);
    EXPECT_THAT(result.output, HasSubstr("replayed 2 of 2 steps; the latest write came "));
    EXPECT_EQ(readThroughDevPortReader(), 0x58);
}

// A file is replayed as it was checked: lines added meanwhile (a record still being written
// through tee) are left for the next replay, and a file cut short meanwhile is said to be so.
// Each change comes while the replay waits 2 s for its second step.
TEST_F(SimportTool, ReplayPlaysAFileAsItWasChecked) {
    const std::string record = dir_ + "/r.jsonl";
    const std::string twoSteps =
        "{\"kind\":\"state\",\"seconds\":1,\"register\":\"0x00\"}\n"
        "{\"kind\":\"change\",\"seconds\":3,\"register\":\"0x58\"}\n";
    // Past the first piece the replay reads (64 KiB), so that a cut there is seen.
    const std::string header =
        "{\"kind\":\"header\",\"note\":\"" + std::string(40000, 'x') + "\"}\n";
    // A third step with a value of its own: if it were played after being added, 0xF8 would be
    // read at the end and not 0x58.
    const std::string later = "{\"kind\":\"change\",\"seconds\":3.5,\"register\":\"0xF8\"}\n";
    // Each change once the replay's first write is seen (a tool that never makes one fails
    // below rather than hanging here).
    const auto replayChanging = [&](const std::string& text, const std::function<void()>& change) {
        // The first step writes 0x00, so the byte ceasing to be 0x11 is the sign that checking is
        // over and playing has begun.
        EXPECT_EQ(run("set 0x11"), 0);
        putFile(record, text);
        return runOn(file_, "FILE replay " + record, "", [&] {
            // Gives up after 20000 tries of at least 1 ms each and makes the change anyway.
            for (int ms = 0; ms < 20'000 && readThroughDevPortReader() == 0x11; ++ms)
                ::usleep(1000);
            change();
        });
    };

    ToolRun grown =
        replayChanging(twoSteps, [&] { std::ofstream(record, std::ios::app) << later; });
    EXPECT_EQ(grown.status, 0) << grown.output;
    // The step added during the wait is not in the total either: the count is the one from the
    // check.
    EXPECT_THAT(grown.output, HasSubstr("replayed 2 of 2 steps"));
    EXPECT_EQ(readThroughDevPortReader(), 0x58);

    // The two steps take 95 bytes and each header 40028, so the record is over 80000 bytes long
    // and the cut at 70000 falls inside the second header, past the first 65536 bytes. The third
    // step lies beyond it.
    ToolRun cut = replayChanging(twoSteps + header + header + later,
                                 [&] { EXPECT_EQ(::truncate(record.c_str(), 70000), 0); });
    EXPECT_EQ(cut.status, 2) << cut.output;
    EXPECT_THAT(cut.output, HasSubstr("quorin-simport: " + record +
                                      ": the record was cut short after it was checked, at "
                                      "byte 70000\n"));
    // The total still counts the step that was cut off, since it was there when the file was
    // checked.
    EXPECT_THAT(cut.output, HasSubstr("replayed 2 of 3 steps"));
    // The steps before the cut have been played, and the last of them is left in the port file.
    EXPECT_EQ(readThroughDevPortReader(), 0x58);
}

}  // namespace
