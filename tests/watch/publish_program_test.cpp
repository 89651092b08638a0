// SPDX-License-Identifier: MIT
// quorin-watch --publish itself, on the simulated port (scripts/demo), to a real mosquitto broker
// read by mosquitto_sub: the messages are standard output's records, numbered; --publish-only
// leaves standard output empty; the broker stopped for two seconds mid-run loses nothing; the
// watch's own stop while the broker is away ends with the summary; a refusal is one line.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "mosquitto_broker.h"

namespace {

using namespace std::chrono_literals;
using watch::testing::Child;
using watch::testing::fileLines;
using watch::testing::MosquittoBroker;
using watch::testing::readFile;
using watch::testing::Subscriber;
using watch::testing::TempDir;

constexpr const char* kTopic = "lab/bench1";

std::uint64_t sequenceOf(const std::string& message) {
    return std::stoull(message.substr(message.find(':') + 1));
}
// The record the message carries: the message without the number it puts first.
std::string recordOf(const std::string& message) {
    // Appended rather than "{" + ...: GCC 12 at -O3 warns (-Wrestrict) on a string put in front.
    std::string record = "{";
    record += std::string_view{message}.substr(message.find(',') + 1);
    return record;
}
std::string kindOf(const std::string& record) {
    const std::size_t at = record.find("\"kind\":\"");
    if (at == std::string::npos) return {};
    return record.substr(at + 8, record.find('"', at + 8) - at - 8);
}
bool isGap(const std::string& record) { return kindOf(record) == "gap"; }
int exitStatus(int wait) { return WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait); }

// The lines quorin-watch wrote on standard error (the simulated port's own are there too).
std::vector<std::string> watchLines(const std::string& path) {
    std::vector<std::string> lines;
    for (const std::string& line : fileLines(path)) {
        if (line.rfind("quorin-watch: ", 0) == 0) lines.push_back(line);
    }
    return lines;
}
bool anyHas(const std::vector<std::string>& lines, const std::string& words) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(words) != std::string::npos;
    });
}

// Each number from 1 once, repeats dropped; the records in the order of their numbers.
std::vector<std::string> withoutRepeats(const std::vector<std::string>& messages) {
    std::vector<std::string> records;
    for (const std::string& message : messages) {
        const std::uint64_t seq = sequenceOf(message);
        if (seq <= records.size()) continue;
        EXPECT_EQ(seq, records.size() + 1) << "a record was lost before " << message;
        records.push_back(recordOf(message));
    }
    return records;
}

class PublishProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0 &&
            std::system("unshare --user --map-root-user --mount true 2>/dev/null") != 0) {
            GTEST_SKIP() << "no mount namespace here for the simulated port";
        }
    }

    // The watch on the simulated port, a process group of its own (a terminal's job).
    std::unique_ptr<Child> watch(const std::string& pattern, const std::vector<std::string>& args) {
        std::vector<std::string> argv{QUORIN_DEMO, "--simport", QUORIN_SIMPORT,
                                      "--pattern", pattern,     QUORIN_WATCH};
        argv.insert(argv.end(), args.begin(), args.end());
        return std::make_unique<Child>(argv, m_dir.file("watch.out"), m_dir.file("watch.err"),
                                       true);
    }
    static std::string url(const MosquittoBroker& broker) {
        return "mqtt://127.0.0.1:" + std::to_string(broker.port()) + "/" + kTopic;
    }
    std::string err() const { return readFile(m_dir.file("watch.err")); }
    // An anonymous broker, its persistence on, and a subscriber to the topic, both ready.
    void startBroker() {
        m_broker = std::make_unique<MosquittoBroker>(
            m_dir, std::vector<std::string>{"allow_anonymous true"});
        ASSERT_TRUE(m_broker->start()) << m_broker->log();
        m_subscriber = std::make_unique<Subscriber>(m_dir, *m_broker, kTopic);
        ASSERT_TRUE(m_subscriber->subscribed()) << m_broker->log();
    }

    TempDir m_dir;
    std::unique_ptr<MosquittoBroker> m_broker;
    std::unique_ptr<Subscriber> m_subscriber;
};

TEST_F(PublishProgram, EachRecordIsAMessageBesideStandardOutputsRecordAndTheStateIsKept) {
    ASSERT_NO_FATAL_FAILURE(startBroker());
    MosquittoBroker& broker = *m_broker;
    Subscriber& subscriber = *m_subscriber;
    auto run = watch("walk 20", {"--format", "jsonl", "--count", "30", "--publish", url(broker)});
    ASSERT_EQ(exitStatus(run->wait(60s)), 0) << err();

    const std::vector<std::string> record = fileLines(m_dir.file("watch.out"));
    // Header, state, 30 changes, summary; and a gap where a busy machine held the sampler up.
    ASSERT_EQ(record.size() - std::ranges::count_if(record, isGap), 33U)
        << readFile(m_dir.file("watch.out"));
    EXPECT_EQ(kindOf(record.front()), "header");
    EXPECT_EQ(kindOf(record.back()), "summary");
    const std::vector<std::string> got =
        subscriber.waitFor([&](const auto& lines) { return lines.size() >= record.size(); }, 10s);
    ASSERT_EQ(got.size(), record.size());
    for (std::size_t i = 0; i < record.size(); ++i) {
        EXPECT_EQ(sequenceOf(got[i]), i + 1);
        EXPECT_EQ(recordOf(got[i]), record[i]);
    }
    const std::vector<std::string> state =
        watch::testing::receive(broker, std::string{kTopic} + "/state", 1);
    ASSERT_EQ(state.size(), 1U);
    EXPECT_NE(state[0].find("\"header\":" + got.front()), std::string::npos) << state[0];
    const auto lastState = std::find_if(got.rbegin() + 1, got.rend(), std::not_fn(isGap));
    EXPECT_NE(state[0].find("\"state\":" + *lastState), std::string::npos) << state[0];
    EXPECT_NE(state[0].find("\"summary\":" + got.back()), std::string::npos) << state[0];
    EXPECT_EQ(watchLines(m_dir.file("watch.err")), std::vector<std::string>{});
}

TEST_F(PublishProgram, PublishOnlyLeavesStandardOutputEmptyAndTellsTheSummaryOnStandardError) {
    ASSERT_NO_FATAL_FAILURE(startBroker());
    MosquittoBroker& broker = *m_broker;
    Subscriber& subscriber = *m_subscriber;
    auto run = watch("walk 20", {"--count", "5", "--publish-only", url(broker)});
    ASSERT_EQ(exitStatus(run->wait(60s)), 0) << err();
    EXPECT_EQ(readFile(m_dir.file("watch.out")), "");
    EXPECT_NE(err().find("# summary: "), std::string::npos) << err();
    const std::vector<std::string> got = subscriber.waitFor(
        [](const auto& lines) { return !lines.empty() && kindOf(lines.back()) == "summary"; }, 10s);
    // Header, state, 5 changes, summary; and a gap where a busy machine held the sampler up.
    ASSERT_EQ(got.size() - std::ranges::count_if(got, isGap), 8U);
    EXPECT_EQ(kindOf(got.front()), "header");
    EXPECT_EQ(kindOf(got.back()), "summary");
}

// The broker, its persistence on, stopped for two seconds mid-run and started again: the
// changes wait in the capture buffer, the watch connects again and says so, and the subscriber
// (whose session the broker kept) has every record, in order, the summary last.
TEST_F(PublishProgram, TheBrokerStoppedForTwoSecondsMidRunLosesNothing) {
    ASSERT_NO_FATAL_FAILURE(startBroker());
    MosquittoBroker& broker = *m_broker;
    Subscriber& subscriber = *m_subscriber;
    auto run = watch("walk 25", {"--duration", "6", "--publish-only", url(broker)});
    // The records come while the watch runs (half a second of it), not at its end.
    ASSERT_GE(subscriber.waitFor([](const auto& lines) { return lines.size() >= 20; }, 3s).size(),
              20U)
        << err();
    broker.stop();
    std::this_thread::sleep_for(2s);
    ASSERT_TRUE(broker.start()) << broker.log();
    ASSERT_EQ(exitStatus(run->wait(60s)), 0) << err();

    const std::vector<std::string> got = subscriber.waitFor(
        [](const auto& lines) { return !lines.empty() && kindOf(lines.back()) == "summary"; }, 20s);
    const std::vector<std::string> records = withoutRepeats(got);
    ASSERT_GT(records.size(), 100U);  // 40 changes a second for 6 s
    EXPECT_EQ(kindOf(records.front()), "header");
    EXPECT_EQ(kindOf(records.back()), "summary");
    for (const std::string& record : records) EXPECT_NE(kindOf(record), "overflow") << record;
    const std::vector<std::string> told = watchLines(m_dir.file("watch.err"));
    EXPECT_TRUE(anyHas(told, "the broker went away")) << err();
    EXPECT_TRUE(anyHas(told, "connected again after")) << err();
}

// Ctrl-C while the broker is away: the watch does not wait for it; standard output's record is
// whole, with its summary, and a line counts the changes the broker did not get.
TEST_F(PublishProgram, AStopWhileTheBrokerIsAwayEndsWithTheSummary) {
    ASSERT_NO_FATAL_FAILURE(startBroker());
    MosquittoBroker& broker = *m_broker;
    Subscriber& subscriber = *m_subscriber;
    auto run = watch("walk 20", {"--format", "jsonl", "--publish", url(broker)});
    ASSERT_GE(subscriber.waitFor([](const auto& lines) { return lines.size() >= 5; }, 20s).size(),
              5U)
        << err();
    broker.stop();
    std::this_thread::sleep_for(1s);
    run->signal(SIGINT);
    const auto stoppedAt = std::chrono::steady_clock::now();
    const int status = run->wait(20s);
    EXPECT_LT(std::chrono::steady_clock::now() - stoppedAt, 5s);
    EXPECT_EQ(exitStatus(status), 1) << err();
    const std::vector<std::string> record = fileLines(m_dir.file("watch.out"));
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(kindOf(record.back()), "summary");
    const std::vector<std::string> told = watchLines(m_dir.file("watch.err"));
    EXPECT_TRUE(anyHas(told, url(broker) + ": stopped while the broker was away: ")) << err();
    EXPECT_TRUE(anyHas(told, "changes were not published")) << err();
}

TEST_F(PublishProgram, ABrokerThatRefusesIsOneLineAndStatusOne) {
    const std::string passwd = watch::testing::findProgram("mosquitto_passwd");
    ASSERT_FALSE(passwd.empty());
    {
        Child make({passwd, "-b", "-c", m_dir.file("passwords"), "bench1", "right"},
                   m_dir.file("passwd.out"), m_dir.file("passwd.out"));
        ASSERT_EQ(make.wait(10s), 0) << readFile(m_dir.file("passwd.out"));
    }
    MosquittoBroker broker(m_dir,
                           {"allow_anonymous false", "password_file " + m_dir.file("passwords")});
    ASSERT_TRUE(broker.start()) << broker.log();
    watch::testing::writeFile(m_dir.file("wrong"), "wr0ng\n");
    MosquittoBroker none(m_dir, {});
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--publish", url(broker), "--user", "bench1", "--password-file", m_dir.file("wrong")},
         "the broker refused the login"},
        {{"--publish", url(broker)}, "the broker refused the login"},
        {{"--publish", url(none)}, "connection refused: no broker listens on port"},
        {{"--publish", url(broker), "--user", "bench1", "--password-file", m_dir.file("none")},
         "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::filesystem::remove(m_dir.file("watch.err"));
        auto run = watch("set 0x58", c.args);
        EXPECT_EQ(exitStatus(run->wait(30s)), 1) << err();
        EXPECT_EQ(readFile(m_dir.file("watch.out")), "");
        const std::vector<std::string> told = watchLines(m_dir.file("watch.err"));
        ASSERT_EQ(told.size(), 1U) << err();
        EXPECT_NE(told[0].find(c.says), std::string::npos) << told[0];
        EXPECT_EQ(told[0].find("wr0ng"), std::string::npos) << told[0];
    }
}

}  // namespace
