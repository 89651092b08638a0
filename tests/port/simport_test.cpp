// quorin-simport: its patterns and command line, and what it writes as read back through the real
// /dev/port reader code pointed at its file.
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "port/dev_port_access.h"
#include "simport/command_line.h"
#include "simport/pin_patterns.h"

namespace {

using ::testing::HasSubstr;

TEST(SimportPatterns, WalkRaisesOnePinAtATimeInQuorinsOrder) {
    std::vector<unsigned> walked;
    for (std::size_t step = 0; step < 7; ++step) walked.push_back(simport::walkValue(step));
    EXPECT_EQ(walked, (std::vector<unsigned>{0x40, 0x80, 0x20, 0x10, 0x08, 0x40, 0x80}));
}

TEST(SimportPatterns, AlternateSwitchesBetweenNoPinAndAllFive) {
    EXPECT_EQ(simport::alternateValue(0), 0x00);
    EXPECT_EQ(simport::alternateValue(1), 0xF8);
    EXPECT_EQ(simport::alternateValue(2), 0x00);
}

TEST(SimportPatterns, KeysOneToFiveToggleTheirPinOnly) {
    const std::pair<char, unsigned> keys[] = {
        {'1', 0x40}, {'2', 0x80}, {'3', 0x20}, {'4', 0x10}, {'5', 0x08}};
    for (const auto& [key, mask] : keys) {
        EXPECT_EQ(simport::toggleKey(0x07, key), 0x07 | mask) << key;
        EXPECT_EQ(simport::toggleKey(static_cast<std::uint8_t>(0xFF), key), 0xFF & ~mask) << key;
    }
    for (const char other : {'0', '6', 'a', ' ', 'q'}) {
        EXPECT_EQ(simport::toggleKey(0x00, other), std::nullopt) << other;
    }
}

TEST(SimportPatterns, StatusBytesAreHexWithPrefixOrDecimal) {
    const std::pair<const char*, std::optional<std::uint8_t>> cases[] = {
        {"0x58", 0x58}, {"0XF8", 0xF8}, {"0xff", 0xFF}, {"0x0", 0x00}, {"88", 88},
        {"255", 255},   {"256", {}},    {"0x100", {}},  {"0x", {}},    {"", {}},
        {"5a", {}},     {"-1", {}},     {"0x5g", {}},   {" 1", {}}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(simport::parseStatusByte(text), value) << text;
}

TEST(SimportCommandLine, AcceptsEachCommandWithItsArguments) {
    using simport::Mode;
    const auto parse = [](std::vector<std::string> args) {
        return simport::parseCommandLine(args);
    };

    auto set = parse({"f", "set", "0x58"});
    ASSERT_TRUE(set.command) << set.error;
    EXPECT_EQ(set.command->file, "f");
    EXPECT_EQ(set.command->mode, Mode::Set);
    EXPECT_EQ(set.command->value, 0x58);

    auto walk = parse({"f", "walk"});
    ASSERT_TRUE(walk.command) << walk.error;
    EXPECT_EQ(walk.command->periodMs, simport::kDefaultWalkPeriodMs);
    EXPECT_EQ(walk.command->count, std::nullopt);

    auto counted = parse({"f", "alternate", "--count", "10", "5"});
    ASSERT_TRUE(counted.command) << counted.error;
    EXPECT_EQ(counted.command->mode, Mode::Alternate);
    EXPECT_EQ(counted.command->periodMs, 5u);
    EXPECT_EQ(counted.command->count, 10u);

    EXPECT_EQ(parse({"f", "alternate"}).command->periodMs, simport::kDefaultAlternatePeriodMs);
    EXPECT_EQ(parse({"f", "toggle"}).command->mode, Mode::Toggle);
    EXPECT_TRUE(parse({"--help"}).help);
}

TEST(SimportCommandLine, RefusesWhatItCannotCarryOut) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "a file and a command"},
        {{"f"}, "a file and a command"},
        {{"f", "blink"}, "unknown command 'blink'"},
        {{"f", "set"}, "set takes one value"},
        {{"f", "set", "0x1FF"}, "from 0x00 to 0xFF"},
        {{"f", "walk", "0"}, "positive number of milliseconds"},
        {{"f", "walk", "fast"}, "not 'fast'"},
        {{"f", "walk", "5", "6"}, "unexpected argument '6'"},
        {{"f", "walk", "--count"}, "--count needs"},
        {{"f", "alternate", "--count", "0"}, "positive whole number"},
        {{"f", "toggle", "1"}, "toggle takes no arguments"},
    };
    for (const auto& [args, says] : cases) {
        const simport::ParsedCommandLine parsed = simport::parseCommandLine(args);
        EXPECT_FALSE(parsed.command) << says;
        EXPECT_THAT(parsed.error, HasSubstr(says));
    }
}

// Runs the real tool on a fresh file and reads the file back as quorin would read /dev/port.
class SimportTool : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/quorin-simport-test-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        dir_ = dir;
        file_ = dir_ + "/port";
    }
    void TearDown() override {
        ::unlink(file_.c_str());
        ::rmdir(dir_.c_str());
    }
    int run(const std::string& arguments, const std::string& input = "") {
        std::string command =
            std::string{QUORIN_SIMPORT} + " " + file_ + " " + arguments + " >/dev/null 2>&1";
        if (!input.empty()) command = "printf '" + input + "' | " + command;
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::optional<std::uint8_t> readThroughDevPortReader() {
        port::Opening opening =
            port::openDevPort(port::linuxSyscalls(), port::Lockdown::None, file_);
        EXPECT_TRUE(opening.reg) << opening.failure;
        return opening.reg ? opening.reg->read().value : std::nullopt;
    }
    std::string dir_;
    std::string file_;
};

TEST_F(SimportTool, SetWritesTheStatusByteThatTheDevPortReaderSees) {
    ASSERT_EQ(run("set 0x58"), 0);
    struct stat info {};
    ASSERT_EQ(::stat(file_.c_str(), &info), 0);
    EXPECT_GE(info.st_size, 0x37A);
    EXPECT_EQ(readThroughDevPortReader(), 0x58);

    ASSERT_EQ(run("set 0xA0"), 0);
    EXPECT_EQ(readThroughDevPortReader(), 0xA0);
}

TEST_F(SimportTool, WalkAndToggleLeaveTheStateTheyWalkedTo) {
    ASSERT_EQ(run("walk 1 --count 3"), 0);
    EXPECT_EQ(readThroughDevPortReader(), 0x20) << "pin 10, pin 11, then pin 12";

    ASSERT_EQ(run("set 0x00"), 0);
    ASSERT_EQ(run("toggle", "15x3q4"), 0) << "keys after q are not read";
    EXPECT_EQ(readThroughDevPortReader(), 0x40 | 0x08 | 0x20);
}

TEST_F(SimportTool, RefusesToWriteAnythingButARegularFile) {
    const std::string command = std::string{QUORIN_SIMPORT} + " /dev/null set 0x58 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char text[512] = {};
    const std::size_t got = std::fread(text, 1, sizeof text - 1, pipe);
    const int status = ::pclose(pipe);
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_THAT(std::string(text, got), HasSubstr("/dev/null is not a regular file"));
}

}  // namespace
