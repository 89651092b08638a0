// SPDX-License-Identifier: MIT
// Publishing to an MQTT broker through libmosquitto, on a network thread of the publisher's own.
#include "watch/mqtt_publisher.h"

#include <mosquitto.h>
#include <netdb.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "base/clock.h"
#include "base/escaping.h"
#include "mosquitto_calls.h"

namespace watch {
namespace {

// How long one pass of libmosquitto's loop waits for the socket: how soon a stop is seen.
constexpr int kLoopWaitMs = 100;
// Messages the broker may hold unacknowledged at once on the wire; more wait in libmosquitto's
// queue, within the window.
constexpr int kInFlight = 100;

// "250ms", "2.4s", "30s".
std::string duration(std::int64_t ns) {
    char text[32];
    if (ns < base::kSecondNs) {
        std::snprintf(text, sizeof text, "%lldms", static_cast<long long>(ns / 1'000'000));
    } else {
        std::snprintf(text, sizeof text, ns < 10 * base::kSecondNs ? "%.1fs" : "%.0fs",
                      static_cast<double>(ns) / 1e9);
    }
    return text;
}

// "quorin-watch-HOST-PID": which bench it is, in the broker's log.
std::string clientId() {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    return "quorin-watch-" + std::string{host} + "-" + std::to_string(::getpid());
}

// The library's calls; start() has loaded it before any is made.
const MosquittoCalls& libmosquitto() { return *mosquittoCalls().value(); }

}  // namespace

// libmosquitto's set-up, once for the process while any publisher lives.
class MqttPublisher::Library {
  public:
    Library() { libmosquitto().lib_init(); }
    ~Library() { libmosquitto().lib_cleanup(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    static std::shared_ptr<Library> take() {
        static std::mutex mutex;
        static std::weak_ptr<Library> current;
        const std::lock_guard<std::mutex> lock(mutex);
        std::shared_ptr<Library> library = current.lock();
        if (!library) {
            library = std::make_shared<Library>();
            current = library;
        }
        return library;
    }
};

MqttPublisher::MqttPublisher(const PublishRequest& request, Tell tell,
                             const PublisherTiming& timing)
    : m_request(request),
      m_where(request.text()),
      m_stateTopic(request.address.topic + "/state"),
      m_tell(std::move(tell)),
      m_timing(timing) {}

base::Result<std::unique_ptr<MqttPublisher>> MqttPublisher::connect(
    const PublishRequest& request, const std::optional<std::string>& password, Tell tell,
    const PublisherTiming& timing) {
    std::unique_ptr<MqttPublisher> publisher(new MqttPublisher(request, std::move(tell), timing));
    QUORIN_TRY(publisher->start(password));
    return publisher;
}

base::Result<void> MqttPublisher::start(const std::optional<std::string>& password) {
    QUORIN_TRY(mosquittoCalls());
    m_library = Library::take();
    m_mosq = libmosquitto().create(clientId().c_str(), true, this);
    if (m_mosq == nullptr) {
        const int error = errno;
        return base::failure(m_where + ": " + std::strerror(error), error);
    }
    libmosquitto().int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    libmosquitto().int_option(m_mosq, MOSQ_OPT_SEND_MAXIMUM, kInFlight);
    // Records are published from the caller's thread while the network thread runs the loop:
    // libmosquitto then only queues them, and the loop writes them.
    libmosquitto().threaded_set(m_mosq, true);
    libmosquitto().connect_callback_set(m_mosq, onConnect);
    libmosquitto().publish_callback_set(m_mosq, onPublish);
    if (m_request.user) {
        if (libmosquitto().username_pw_set(m_mosq, m_request.user->c_str(),
                                           password ? password->c_str() : nullptr) !=
            MOSQ_ERR_SUCCESS) {
            return base::failure(m_where + ": the user name or password is not valid UTF-8");
        }
    }
    if (m_request.tls()) {
        int rc = MOSQ_ERR_SUCCESS;
        if (m_request.caFile) {
            // libmosquitto only says "invalid"; the system says why.
            if (std::FILE* file = std::fopen(m_request.caFile->c_str(), "r")) {
                std::fclose(file);
            } else {
                const int error = errno;
                return base::failure("--cafile " + base::printableText(*m_request.caFile) + ": " +
                                         std::strerror(error),
                                     error);
            }
            rc = libmosquitto().tls_set(m_mosq, m_request.caFile->c_str(), nullptr, nullptr,
                                        nullptr, nullptr);
        } else {
            rc = libmosquitto().int_option(m_mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        }
        if (rc != MOSQ_ERR_SUCCESS) {
            return base::failure(m_where +
                                 ": TLS could not be set up: " + libmosquitto().strerror(rc));
        }
    }
    return firstConnection();
}

base::Result<void> MqttPublisher::firstConnection() {
    libmosquitto().log_callback_set(m_mosq, onLog);
    const std::string& host = m_request.address.host;
    int rc =
        libmosquitto().connect_async(m_mosq, host.c_str(), m_request.port(), m_timing.keepAliveS);
    int error = errno;
    const std::int64_t deadline = base::monotonicNs() + m_timing.answerNs;
    m_accepted = false;
    while (rc == MOSQ_ERR_SUCCESS && !m_accepted) {
        if (base::monotonicNs() >= deadline) {
            return base::failure(m_where + ": no answer from the broker within " +
                                 duration(m_timing.answerNs) +
                                 " (is it an MQTT broker, and does it take TLS where mqtts:// or "
                                 "--cafile asks for it?)");
        }
        rc = libmosquitto().loop(m_mosq, kLoopWaitMs, 1);
        error = errno;
    }
    if (rc == MOSQ_ERR_CONN_LOST) {
        return base::failure(m_where +
                             ": the broker closed the connection without answering (does it want "
                             "TLS on this port: mqtts:// or --cafile?)");
    }
    if (rc != MOSQ_ERR_SUCCESS) return base::failure(m_where + ": " + why(rc, error), error);
    libmosquitto().log_callback_set(m_mosq, nullptr);
    markConnected(true);
    // The thread takes no signal: a stop request goes to the thread whose waits it must end.
    sigset_t all;
    sigset_t before;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    m_thread = std::thread([this] { run(); });
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return {};
}

std::string MqttPublisher::why(int rc, int error) const {
    const std::string login = "check --user and the password (--password-file or " +
                              std::string{kPasswordEnvironment} + ")";
    switch (rc) {
        case MOSQ_ERR_CONN_REFUSED:
            // mosquitto answers a wrong password "not authorised" (5), others "bad user name
            // or password" (4): the same advice for both.
            if (m_connackCode == 4 || m_connackCode == 5) {
                return std::string{"the broker refused the login ("} +
                       libmosquitto().connack_string(m_connackCode) + "): " + login;
            }
            return std::string{"the broker refused the connection: "} +
                   libmosquitto().connack_string(m_connackCode);
        case MOSQ_ERR_EAI:
            return std::string{"the host's address was not found: "} + gai_strerror(error);
        case MOSQ_ERR_ERRNO:
            if (error == ECONNREFUSED) {
                return "connection refused: no broker listens on port " +
                       std::to_string(m_request.port());
            }
            return std::strerror(error);
        case MOSQ_ERR_TLS:
        case MOSQ_ERR_TLS_HANDSHAKE: {
            std::string reason;
            {
                const std::lock_guard<std::mutex> lock(m_logMutex);
                reason = m_lastError;
            }
            // "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed"
            if (const std::size_t routines = reason.find("::"); routines != std::string::npos) {
                reason = reason.substr(routines + 2);
            }
            const bool certificate = reason.find("certificate") != std::string::npos;
            return "TLS failed" + (reason.empty() ? "" : " (" + reason + ")") +
                   (!certificate ? ": does the broker take TLS on port " +
                                       std::to_string(m_request.port()) + "?"
                    : m_request.caFile ? ": --cafile must hold the certificate of the CA that "
                                         "signed the broker's, for this host name"
                                       : ": give the CA that signed the broker's certificate "
                                         "with --cafile FILE");
        }
        case MOSQ_ERR_CONN_LOST:
            return "the connection was lost";
        case MOSQ_ERR_KEEPALIVE:
            return "the broker stopped answering";
        default:
            return libmosquitto().strerror(rc);
    }
}

void MqttPublisher::run() {
    bool away = false;
    std::int64_t lostAtNs = 0;
    std::int64_t retryNs = m_timing.firstRetryNs;
    std::string lastWhy;
    while (!m_stopping.load()) {
        if (!away) {
            const int rc = libmosquitto().loop(m_mosq, kLoopWaitMs, 1);
            const int error = errno;
            if (rc == MOSQ_ERR_SUCCESS) continue;
            markConnected(false);
            if (m_stopping.load()) break;
            away = true;
            lostAtNs = base::monotonicNs();
            retryNs = m_timing.firstRetryNs;
            lastWhy = why(rc, error);
            m_tell("quorin-watch: " + m_where + ": the broker went away (" + lastWhy +
                   "); the changes wait in the capture buffer while quorin-watch connects again, " +
                   duration(m_timing.firstRetryNs) + " to " + duration(m_timing.longestRetryNs) +
                   " apart");
            continue;
        }
        waitToRetry(retryNs);
        if (m_stopping.load()) break;
        retryNs = std::min(retryNs * 2, m_timing.longestRetryNs);
        {
            const std::lock_guard<std::mutex> lock(m_logMutex);
            m_lastError.clear();
        }
        m_connackCode = 0;
        libmosquitto().log_callback_set(m_mosq, onLog);
        m_accepted = false;
        int rc = libmosquitto().reconnect_async(m_mosq);
        int error = errno;
        const std::int64_t deadline = base::monotonicNs() + m_timing.answerNs;
        while (rc == MOSQ_ERR_SUCCESS && !m_accepted && !m_stopping.load()) {
            if (base::monotonicNs() >= deadline) {
                rc = MOSQ_ERR_TIMEOUT;
                break;
            }
            rc = libmosquitto().loop(m_mosq, kLoopWaitMs, 1);
            error = errno;
        }
        libmosquitto().log_callback_set(m_mosq, nullptr);
        if (m_accepted) {
            away = false;
            m_tell("quorin-watch: " + m_where + ": connected again after " +
                   duration(base::monotonicNs() - lostAtNs) + "; publishing what waited");
            {
                // A broker that came back without its persistence has lost the retained state.
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (m_messages.hasState()) {
                    send(m_stateTopic, m_messages.stateMessage(), Kind::State);
                }
            }
            markConnected(true);
            continue;
        }
        if (m_stopping.load()) break;
        const std::string now =
            rc == MOSQ_ERR_TIMEOUT ? "no answer from the broker" : why(rc, error);
        if (now != lastWhy) {
            lastWhy = now;
            m_tell("quorin-watch: " + m_where + ": " + now + "; trying again");
        }
    }
}

void MqttPublisher::waitToRetry(std::int64_t ns) {
    std::unique_lock<std::mutex> lock(m_waitMutex);
    m_changed.wait_for(lock, std::chrono::nanoseconds{ns}, [this] { return m_stopping.load(); });
}

MqttPublisher::~MqttPublisher() {
    {
        const std::lock_guard<std::mutex> lock(m_waitMutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
    if (m_mosq == nullptr) return;
    // One thread from here on: the DISCONNECT is written at once.
    libmosquitto().threaded_set(m_mosq, false);
    if (m_connected.load()) libmosquitto().disconnect(m_mosq);
    libmosquitto().destroy(m_mosq);
}

bool MqttPublisher::ready() const {
    const std::lock_guard<std::mutex> lock(m_waitMutex);
    return m_connected.load() && m_outstanding.size() < kWindow;
}

bool MqttPublisher::waitReady(std::int64_t ns) {
    std::unique_lock<std::mutex> lock(m_waitMutex);
    return m_changed.wait_for(lock, std::chrono::nanoseconds{ns}, [this] {
        return m_connected.load() && m_outstanding.size() < kWindow;
    });
}

std::uint64_t MqttPublisher::unacknowledged() const {
    const std::lock_guard<std::mutex> lock(m_waitMutex);
    return m_outstanding.size();
}

std::uint64_t MqttPublisher::unacknowledgedChanges() const {
    const std::lock_guard<std::mutex> lock(m_waitMutex);
    return m_outstandingChanges;
}

void MqttPublisher::publish(std::string_view records) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    while (!records.empty()) {
        const std::size_t end = records.find('\n');
        const std::string_view record = records.substr(0, end);
        records = end == std::string_view::npos ? std::string_view{} : records.substr(end + 1);
        if (record.empty()) continue;
        send(m_request.address.topic, m_messages.message(record),
             recordKind(record) == "change" ? Kind::Change : Kind::Record);
    }
    if (m_messages.stateChanged()) send(m_stateTopic, m_messages.stateMessage(), Kind::State);
}

void MqttPublisher::send(const std::string& topic, const std::string& payload, Kind kind) {
    int rc = MOSQ_ERR_SUCCESS;
    {
        const std::lock_guard<std::mutex> lock(m_waitMutex);
        int mid = 0;
        rc = libmosquitto().publish(m_mosq, &mid, topic.c_str(), static_cast<int>(payload.size()),
                                    payload.data(), 1, kind == Kind::State);
        // Without a connection the message is queued all the same, and sent when it is back.
        if (rc == MOSQ_ERR_SUCCESS || rc == MOSQ_ERR_NO_CONN) {
            m_outstanding[mid] = kind;
            if (kind == Kind::Change) ++m_outstandingChanges;
            return;
        }
    }
    m_tell("quorin-watch: " + m_where +
           ": a record could not be published: " + libmosquitto().strerror(rc));
}

bool MqttPublisher::flush(const std::function<bool()>& giveUp) {
    constexpr auto kLookEvery = std::chrono::milliseconds{10};
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_waitMutex);
            if (m_changed.wait_for(lock, kLookEvery, [this] { return m_outstanding.empty(); })) {
                return true;
            }
        }
        if (giveUp()) return false;
    }
}

std::uint64_t MqttPublisher::lastSequence() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages.lastSequence();
}

void MqttPublisher::markConnected(bool connected) {
    {
        const std::lock_guard<std::mutex> lock(m_waitMutex);
        m_connected = connected;
    }
    m_changed.notify_all();
}

void MqttPublisher::onConnect(mosquitto*, void* self, int code) {
    auto* publisher = static_cast<MqttPublisher*>(self);
    publisher->m_connackCode = code;
    publisher->m_accepted = code == 0;
}

void MqttPublisher::onPublish(mosquitto*, void* self, int mid) {
    auto* publisher = static_cast<MqttPublisher*>(self);
    {
        const std::lock_guard<std::mutex> lock(publisher->m_waitMutex);
        const auto found = publisher->m_outstanding.find(mid);
        if (found != publisher->m_outstanding.end()) {
            if (found->second == Kind::Change) --publisher->m_outstandingChanges;
            publisher->m_outstanding.erase(found);
        }
    }
    publisher->m_changed.notify_all();
}

void MqttPublisher::onLog(mosquitto*, void* self, int level, const char* text) {
    if (level != MOSQ_LOG_ERR) return;
    auto* publisher = static_cast<MqttPublisher*>(self);
    const std::lock_guard<std::mutex> lock(publisher->m_logMutex);
    publisher->m_lastError = base::printableText(text);
}

}  // namespace watch
