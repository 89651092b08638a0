// SPDX-License-Identifier: MIT
// The publisher against a real mosquitto broker on 127.0.0.1, read by mosquitto_sub: every record
// in order with contiguous numbers, the state retained, nothing lost while the broker is stopped
// and started again, the login and TLS refused and taken, and a stop while the broker is away.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "mosquitto_broker.h"
#include "watch/mqtt_publisher.h"

namespace {

using namespace std::chrono_literals;
using watch::MqttPublisher;
using watch::PublishRequest;
using watch::testing::MosquittoBroker;
using watch::testing::Subscriber;
using watch::testing::TempDir;

constexpr const char* kTopic = "lab/bench1";
constexpr std::int64_t kMs = 1'000'000;

// Short delays, so that a test sees the reconnection soon after the broker is back.
const watch::PublisherTiming kQuick{5'000 * kMs, 50 * kMs, 400 * kMs, 5};

PublishRequest requestFor(const MosquittoBroker& broker) {
    PublishRequest request;
    request.address.host = "127.0.0.1";
    request.address.port = broker.port();
    request.address.topic = kTopic;
    return request;
}

// The records of a run as the watch writes them: the header, the state at start, changes.
std::string header() { return R"({"kind":"header","program":"quorin-watch test","port":"LPT1"})"; }
std::string change(int n) {
    return R"({"kind":"change","seconds":)" + std::to_string(n) + R"(,"register":"0x)" +
           (n % 2 == 0 ? "78" : "F8") + R"("})";
}
std::string numbered(std::uint64_t seq, const std::string& record) {
    return "{\"seq\":" + std::to_string(seq) + "," + record.substr(1);
}

// What the publisher told for standard error.
class Told {
  public:
    MqttPublisher::Tell tell() {
        return [this](const std::string& line) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(line);
        };
    }
    std::string all() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        std::string text;
        for (const std::string& line : m_lines) text += line + "\n";
        return text;
    }

  private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// The messages' sequence numbers, in the order they came.
std::vector<std::uint64_t> sequenceOf(const std::vector<std::string>& messages) {
    std::vector<std::uint64_t> numbers;
    for (const std::string& message : messages) {
        numbers.push_back(std::stoull(message.substr(message.find(':') + 1)));
    }
    return numbers;
}

// An anonymous broker, its persistence on, a subscriber to the topic and the publisher, ready.
class Published : public ::testing::Test {
  protected:
    void SetUp() override {
        m_broker = std::make_unique<MosquittoBroker>(
            m_dir, std::vector<std::string>{"allow_anonymous true"});
        ASSERT_TRUE(m_broker->start()) << m_broker->log();
        m_subscriber = std::make_unique<Subscriber>(m_dir, *m_broker, kTopic);
        ASSERT_TRUE(m_subscriber->subscribed()) << m_broker->log();
        auto publisher =
            MqttPublisher::connect(requestFor(*m_broker), std::nullopt, m_told.tell(), kQuick);
        ASSERT_TRUE(publisher.ok()) << publisher.failure().words;
        m_publisher = std::move(*publisher);
    }

    TempDir m_dir;
    std::unique_ptr<MosquittoBroker> m_broker;
    std::unique_ptr<Subscriber> m_subscriber;
    Told m_told;
    std::unique_ptr<MqttPublisher> m_publisher;
};

TEST_F(Published, EveryRecordArrivesInOrderNumberedAndTheStateIsRetained) {
    std::vector<std::string> records{header(), R"({"kind":"state","register":"0x78"})"};
    constexpr int kChanges = 3000;
    for (int n = 0; n < kChanges; ++n) records.push_back(change(n));
    // Batches of a few records, as the writer hands them on, each when the publisher is ready.
    for (std::size_t at = 0; at < records.size(); at += 7) {
        std::string batch;
        for (std::size_t i = at; i < std::min(records.size(), at + 7); ++i)
            batch += records[i] + "\n";
        ASSERT_TRUE(m_publisher->waitReady(5'000 * kMs));
        m_publisher->publish(batch);
    }
    EXPECT_TRUE(m_publisher->flush([] { return false; }));
    EXPECT_EQ(m_publisher->lastSequence(), records.size());
    EXPECT_EQ(m_publisher->unacknowledgedChanges(), 0U);

    const std::vector<std::string> got = m_subscriber->waitFor(
        [&](const std::vector<std::string>& lines) { return lines.size() >= records.size(); }, 20s);
    ASSERT_EQ(got.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        ASSERT_EQ(got[i], numbered(i + 1, records[i])) << "message " << i;
    }
    // A subscriber that comes later knows the lines at once.
    const std::vector<std::string> state =
        watch::testing::receive(*m_broker, std::string{kTopic} + "/state", 1);
    ASSERT_EQ(state.size(), 1U);
    EXPECT_EQ(state[0], "{\"seq\":" + std::to_string(records.size()) +
                            ",\"header\":" + numbered(1, records[0]) +
                            ",\"state\":" + numbered(records.size(), records.back()) + "}");
    EXPECT_EQ(m_told.all(), "");
}

// The broker goes for two seconds mid-run: the records wait with the caller (as they wait in the
// capture buffer), the publisher connects again and says so, and the subscriber, whose session
// the broker kept, gets every number; a repeat (a record the broker had not acknowledged when it
// went) may come, a gap never.
TEST_F(Published, TheBrokerStoppedAndStartedAgainLosesNothing) {
    MqttPublisher& p = *m_publisher;

    std::vector<std::string> records{header()};
    for (int n = 0; n < 600; ++n) records.push_back(change(n));
    std::size_t next = 0;
    const auto publishSome = [&](std::size_t count) {
        std::string batch;
        for (; count > 0 && next < records.size(); --count) batch += records[next++] + "\n";
        p.publish(batch);
    };
    while (next < 200) {
        ASSERT_TRUE(p.waitReady(5'000 * kMs));
        publishSome(10);
    }
    // Stopped with records on their way: what the broker had not acknowledged is sent again.
    publishSome(50);
    m_broker->stop();
    const auto stoppedAt = std::chrono::steady_clock::now();
    // The caller holds what comes meanwhile: it gives records only while the publisher is ready.
    while (std::chrono::steady_clock::now() - stoppedAt < 2s) {
        if (p.ready()) publishSome(10);
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(p.connected());
    const std::size_t beforeRestart = next;
    ASSERT_TRUE(m_broker->start()) << m_broker->log();
    while (next < records.size()) {
        ASSERT_TRUE(p.waitReady(10'000 * kMs)) << m_told.all();
        publishSome(10);
    }
    EXPECT_TRUE(p.flush([] { return false; }));
    EXPECT_LT(beforeRestart, std::size_t{300}) << "records were taken while the broker was away";

    const std::vector<std::string> got = m_subscriber->waitFor(
        [&](const std::vector<std::string>& lines) {
            const std::vector<std::uint64_t> seq = sequenceOf(lines);
            return std::find(seq.begin(), seq.end(), records.size()) != seq.end();
        },
        20s);
    // Each number once, repeats dropped: 1, 2, 3, ... in order.
    std::uint64_t expected = 1;
    for (const std::string& message : got) {
        const std::uint64_t seq = sequenceOf({message})[0];
        if (seq < expected) continue;
        ASSERT_EQ(seq, expected) << "a record was lost; told:\n" << m_told.all();
        EXPECT_EQ(message, numbered(seq, records[seq - 1]));
        ++expected;
    }
    EXPECT_EQ(expected, records.size() + 1);
    const std::string said = m_told.all();
    EXPECT_NE(said.find("the broker went away"), std::string::npos) << said;
    EXPECT_NE(said.find("connected again after"), std::string::npos) << said;
}

// A broker that lost its retained messages with a restart (no persistence) has the state again
// from the publisher once it is back.
TEST(MqttPublisher, TheStateIsRetainedAgainByABrokerThatForgotIt) {
    TempDir dir;
    MosquittoBroker broker(dir, {"allow_anonymous true"}, false);
    ASSERT_TRUE(broker.start()) << broker.log();
    Told told;
    auto publisher = MqttPublisher::connect(requestFor(broker), std::nullopt, told.tell(), kQuick);
    ASSERT_TRUE(publisher.ok()) << publisher.failure().words;
    (*publisher)->publish(header() + "\n" + change(1) + "\n");
    ASSERT_TRUE((*publisher)->flush([] { return false; }));
    broker.stop();
    ASSERT_TRUE(broker.start()) << broker.log();
    ASSERT_TRUE((*publisher)->waitReady(10'000 * kMs)) << told.all();
    ASSERT_TRUE((*publisher)->flush([] { return false; }));
    const std::vector<std::string> state =
        watch::testing::receive(broker, std::string{kTopic} + "/state", 1);
    ASSERT_EQ(state.size(), 1U) << broker.log();
    EXPECT_NE(state[0].find(numbered(2, change(1))), std::string::npos) << state[0];
}

// The watch's own stop while the broker is away: the wait for it ends when asked, what was not
// acknowledged is counted, and the publisher ends without the broker.
TEST(MqttPublisher, AStopWhileTheBrokerIsAwayEndsTheWait) {
    TempDir dir;
    MosquittoBroker broker(dir, {"allow_anonymous true"});
    ASSERT_TRUE(broker.start()) << broker.log();
    Told told;
    auto publisher = MqttPublisher::connect(requestFor(broker), std::nullopt, told.tell(), kQuick);
    ASSERT_TRUE(publisher.ok()) << publisher.failure().words;
    broker.stop();
    std::string batch = header() + "\n";
    for (int n = 0; n < 20; ++n) batch += change(n) + "\n";
    (*publisher)->publish(batch);
    int asked = 0;
    EXPECT_FALSE((*publisher)->flush([&] { return ++asked == 20; }));
    EXPECT_EQ(asked, 20);
    // 21 records (20 changes) and the state, none acknowledged.
    EXPECT_EQ((*publisher)->unacknowledged(), 22U);
    EXPECT_EQ((*publisher)->unacknowledgedChanges(), 20U);
    const auto before = std::chrono::steady_clock::now();
    std::unique_ptr<MqttPublisher>{std::move(*publisher)}.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
}

class Login : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string passwd = watch::testing::findProgram("mosquitto_passwd");
        ASSERT_FALSE(passwd.empty()) << "mosquitto_passwd is missing (mosquitto installs it)";
        watch::testing::Child make({passwd, "-b", "-c", m_dir.file("passwords"), "bench", "right"},
                                   m_dir.file("passwd.out"), m_dir.file("passwd.out"));
        ASSERT_EQ(make.wait(10s), 0) << watch::testing::readFile(m_dir.file("passwd.out"));
        m_broker = std::make_unique<MosquittoBroker>(
            m_dir, std::vector<std::string>{"allow_anonymous false",
                                            "password_file " + m_dir.file("passwords")});
        ASSERT_TRUE(m_broker->start()) << m_broker->log();
    }

    base::Result<std::unique_ptr<MqttPublisher>> connect(std::optional<std::string> user,
                                                         std::optional<std::string> password) {
        PublishRequest request = requestFor(*m_broker);
        request.user = std::move(user);
        return MqttPublisher::connect(request, password, m_told.tell(), kQuick);
    }

    TempDir m_dir;
    std::unique_ptr<MosquittoBroker> m_broker;
    Told m_told;
};

TEST_F(Login, AWrongPasswordOrNoneIsOneLineNamingTheBroker) {
    const std::string where = "mqtt://127.0.0.1:" + std::to_string(m_broker->port()) + "/" + kTopic;
    struct Case {
        std::optional<std::string> user;
        std::optional<std::string> password;
        const char* says;
    };
    const Case cases[] = {
        {"bench", "wr0ng", "the broker refused the login"},
        {"nobody", "right", "the broker refused the login"},
        {std::nullopt, std::nullopt, "the broker refused the login"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const auto publisher = connect(c.user, c.password);
        ASSERT_FALSE(publisher.ok());
        const std::string& said = publisher.failure().words;
        EXPECT_EQ(said.rfind(where + ": ", 0), 0U) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_NE(said.find("--password-file"), std::string::npos) << said;
        EXPECT_EQ(said.find("wr0ng"), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), std::string::npos) << said;
    }
}

TEST_F(Login, TheRightPasswordPublishes) {
    Subscriber subscriber(m_dir, *m_broker, kTopic, {"-u", "bench", "-P", "right"});
    ASSERT_TRUE(subscriber.subscribed()) << m_broker->log();
    auto publisher = connect("bench", "right");
    ASSERT_TRUE(publisher.ok()) << publisher.failure().words;
    (*publisher)->publish(header() + "\n");
    ASSERT_TRUE((*publisher)->flush([] { return false; }));
    EXPECT_EQ(subscriber.waitFor([](const auto& lines) { return !lines.empty(); }, 10s),
              std::vector<std::string>{numbered(1, header())});
}

// A CA, and a broker certificate it signs for 127.0.0.1, made by openssl for the test.
class Tls : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string openssl = watch::testing::findProgram("openssl");
        ASSERT_FALSE(openssl.empty()) << "openssl is missing";
        const auto run = [&](std::vector<std::string> args) {
            args.insert(args.begin(), openssl);
            watch::testing::Child child(args, m_dir.file("openssl.log"), m_dir.file("openssl.log"));
            return child.wait(30s) == 0;
        };
        watch::testing::writeFile(m_dir.file("san.ext"), "subjectAltName=IP:127.0.0.1\n");
        for (const char* ca : {"ca", "other-ca"}) {
            ASSERT_TRUE(run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                             std::string{"/CN=quorin test "} + ca, "-keyout",
                             m_dir.file(std::string{ca} + ".key"), "-out",
                             m_dir.file(std::string{ca} + ".pem")}))
                << watch::testing::readFile(m_dir.file("openssl.log"));
        }
        ASSERT_TRUE(run({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
                         "-keyout", m_dir.file("broker.key"), "-out", m_dir.file("broker.csr")}));
        ASSERT_TRUE(
            run({"x509", "-req", "-in", m_dir.file("broker.csr"), "-CA", m_dir.file("ca.pem"),
                 "-CAkey", m_dir.file("ca.key"), "-CAcreateserial", "-days", "2", "-extfile",
                 m_dir.file("san.ext"), "-out", m_dir.file("broker.pem")}))
            << watch::testing::readFile(m_dir.file("openssl.log"));
        m_broker = std::make_unique<MosquittoBroker>(
            m_dir,
            std::vector<std::string>{"allow_anonymous true", "cafile " + m_dir.file("ca.pem"),
                                     "certfile " + m_dir.file("broker.pem"),
                                     "keyfile " + m_dir.file("broker.key")});
        ASSERT_TRUE(m_broker->start()) << m_broker->log();
    }

    base::Result<std::unique_ptr<MqttPublisher>> connect(const std::string& caFile) {
        PublishRequest request = requestFor(*m_broker);
        request.caFile = caFile;
        return MqttPublisher::connect(request, std::nullopt, m_told.tell(), kQuick);
    }

    TempDir m_dir;
    std::unique_ptr<MosquittoBroker> m_broker;
    Told m_told;
};

TEST_F(Tls, TheBrokerSignedByTheCaIsPublishedTo) {
    Subscriber subscriber(m_dir, *m_broker, kTopic, {"--cafile", m_dir.file("ca.pem")});
    ASSERT_TRUE(subscriber.subscribed()) << m_broker->log();
    auto publisher = connect(m_dir.file("ca.pem"));
    ASSERT_TRUE(publisher.ok()) << publisher.failure().words;
    (*publisher)->publish(header() + "\n");
    ASSERT_TRUE((*publisher)->flush([] { return false; }));
    EXPECT_EQ(subscriber.waitFor([](const auto& lines) { return !lines.empty(); }, 10s),
              std::vector<std::string>{numbered(1, header())});
}

TEST_F(Tls, AWrongCaOrTlsOnOneSideOnlyIsOneLineSayingWhatToCheck) {
    MosquittoBroker plain(m_dir, {"allow_anonymous true"}, false);
    ASSERT_TRUE(plain.start()) << plain.log();
    struct Case {
        const MosquittoBroker& broker;
        std::optional<std::string> caFile;
        bool mqtts;
        const char* says;
    };
    const Case cases[] = {
        {*m_broker, m_dir.file("other-ca.pem"), false,
         "TLS failed (certificate verify failed): --cafile must hold the certificate of the CA"},
        {*m_broker, m_dir.file("broker.key"), false,
         "TLS failed (no certificate or crl found): --cafile must hold"},
        {*m_broker, std::nullopt, false, "does it want TLS on this port: mqtts:// or --cafile?"},
        {plain, std::nullopt, true, "does the broker take TLS on port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        PublishRequest request = requestFor(c.broker);
        request.caFile = c.caFile;
        request.address.tls = c.mqtts;
        const auto publisher = MqttPublisher::connect(request, std::nullopt, m_told.tell(), kQuick);
        ASSERT_FALSE(publisher.ok());
        const std::string& said = publisher.failure().words;
        EXPECT_EQ(said.rfind(request.text() + ": ", 0), 0U) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
    const auto missing = connect(m_dir.file("no-such.pem"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.failure().words,
              "--cafile " + m_dir.file("no-such.pem") + ": No such file or directory");
}

TEST(MqttPublisher, NoSuchHostOrNoBrokerIsOneLine) {
    TempDir dir;
    MosquittoBroker notStarted(dir, {});
    Told told;
    PublishRequest request = requestFor(notStarted);
    const auto refused = MqttPublisher::connect(request, std::nullopt, told.tell(), kQuick);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.failure().words.find("connection refused: no broker listens on port " +
                                           std::to_string(notStarted.port())),
              std::string::npos)
        << refused.failure().words;

    request.address.host = "no-such-host.invalid";
    const auto unknown = MqttPublisher::connect(request, std::nullopt, told.tell(), kQuick);
    ASSERT_FALSE(unknown.ok());
    EXPECT_NE(unknown.failure().words.find(
                  "mqtt://no-such-host.invalid:" + std::to_string(notStarted.port()) +
                  "/lab/bench1: the host's address was not found"),
              std::string::npos)
        << unknown.failure().words;
}

}  // namespace
