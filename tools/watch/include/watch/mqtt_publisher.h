// SPDX-License-Identifier: MIT
// The connection to an MQTT broker that quorin-watch publishes its records to (libmosquitto):
// QoS 1, a sequence number on each record, the state retained; while the broker is away the
// records wait with the caller, and the connection is made again with a growing delay.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "base/result.h"
#include "watch/publish_options.h"
#include "watch/record_messages.h"
#include "watch/record_publisher.h"

struct mosquitto;

namespace watch {

struct PublisherTiming {
    std::int64_t answerNs = 10'000'000'000;        // the first connection's answer, at most
    std::int64_t firstRetryNs = 250'000'000;       // after a loss; doubled each failed attempt ...
    std::int64_t longestRetryNs = 30'000'000'000;  // ... up to this
    int keepAliveS = 15;  // a broker that stops answering is seen lost within 1.5 times this
};

class MqttPublisher final : public RecordPublisher {
  public:
    // A line for standard error (the broker gone, back, failing), without its newline.
    using Tell = std::function<void(const std::string&)>;

    // Messages unacknowledged by the broker at most: past that the publisher is not ready().
    static constexpr std::uint64_t kWindow = 1000;

    // Connects to the broker and waits for its answer. A refusal (no such host, nothing
    // listening, TLS or the login refused, no answer in time) is one line naming the broker and
    // what to do; it never holds the password. `tell` is called from the publisher's own thread.
    static base::Result<std::unique_ptr<MqttPublisher>> connect(
        const PublishRequest& request, const std::optional<std::string>& password, Tell tell,
        const PublisherTiming& timing = {});
    ~MqttPublisher() override;
    MqttPublisher(const MqttPublisher&) = delete;
    MqttPublisher& operator=(const MqttPublisher&) = delete;

    // Connected, and fewer than kWindow records wait for the broker's acknowledgement: the
    // caller gives records only then, and keeps them while the broker is away.
    bool ready() const override;
    bool connected() const override { return m_connected.load(); }
    // Waits up to `ns` for ready(); true when it is.
    bool waitReady(std::int64_t ns) override;

    // Each line of `records` (whole JSON Lines records) a message on the topic, QoS 1, with the
    // next sequence number; then the state message on TOPIC/state, retained. Taken whether
    // ready() or not: what the broker has not acknowledged is sent again when it is back.
    void publish(std::string_view records) override;

    // Waits until the broker has acknowledged every record published (true), or `giveUp` says
    // to wait no longer (false); `giveUp` is asked every few milliseconds.
    bool flush(const std::function<bool()>& giveUp) override;
    // Messages published that the broker has not acknowledged (the state's among them), and the
    // changes among them: what a stop while the broker is away leaves unpublished.
    std::uint64_t unacknowledged() const;
    std::uint64_t unacknowledgedChanges() const override;
    const std::string& where() const override { return m_where; }
    std::uint64_t lastSequence() const;

  private:
    class Library;
    MqttPublisher(const PublishRequest& request, Tell tell, const PublisherTiming& timing);

    base::Result<void> start(const std::optional<std::string>& password);
    base::Result<void> firstConnection();
    void run();
    void waitToRetry(std::int64_t ns);
    void markConnected(bool connected);
    enum class Kind { Record, Change, State };
    void send(const std::string& topic, const std::string& payload, Kind kind);
    std::string why(int rc, int error) const;

    static void onConnect(mosquitto*, void* self, int code);
    static void onPublish(mosquitto*, void* self, int mid);
    static void onLog(mosquitto*, void* self, int level, const char* text);

    std::shared_ptr<Library> m_library;
    PublishRequest m_request;
    std::string m_where;  // mqtt://HOST:PORT/TOPIC, for the lines told
    std::string m_stateTopic;
    Tell m_tell;
    PublisherTiming m_timing;
    mosquitto* m_mosq = nullptr;

    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_stopping{false};
    // The broker's answer to the last CONNECT, set in the loop (the looping thread's). Taking
    // records again waits until the loop has returned from that answer: libmosquitto sends again
    // what was not acknowledged only after its callback, and a record given in between would
    // overtake them.
    int m_connackCode = 0;
    bool m_accepted = false;

    // Held around what a wait looks for. It is held while a message is handed to libmosquitto,
    // so that its acknowledgement (onPublish, which takes it) finds it in m_outstanding; that
    // callback runs holding none of libmosquitto's locks that publishing takes.
    mutable std::mutex m_waitMutex;
    std::condition_variable m_changed;
    std::unordered_map<int, Kind> m_outstanding;  // by message id, until acknowledged
    std::uint64_t m_outstandingChanges = 0;

    // libmosquitto's last error line (TLS's reasons come only there). Its own lock: the log
    // callback runs holding libmosquitto's log lock, which publishing takes too.
    mutable std::mutex m_logMutex;
    std::string m_lastError;

    mutable std::mutex m_mutex;  // the records' numbering, held while they are published
    RecordMessages m_messages;
    std::thread m_thread;
};

}  // namespace watch
