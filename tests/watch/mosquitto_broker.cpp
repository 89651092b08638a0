// SPDX-License-Identifier: MIT
// The test's broker and subscriber: mosquitto and mosquitto_sub run as the user would.
#include "mosquitto_broker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace watch::testing {
namespace {

constexpr auto kStartLimit = std::chrono::seconds{10};

// A port that nothing listens on now: the system's choice for a socket bound to port 0.
std::uint16_t freeLocalPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

bool listening(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

std::string required(const std::string& name) {
    const std::string path = findProgram(name);
    if (path.empty()) {
        throw std::runtime_error(name +
                                 " is not installed (scripts/install-deps --tests installs "
                                 "mosquitto and mosquitto-clients)");
    }
    return path;
}

// mosquitto_sub's arguments for `topic` on the broker, each payload a line: `how` (QoS, session,
// count) then the caller's `extra`.
std::vector<std::string> subscription(const MosquittoBroker& broker, const std::string& topic,
                                      std::vector<std::string> how,
                                      const std::vector<std::string>& extra) {
    std::vector<std::string> argv{required("mosquitto_sub"),
                                  "-h",
                                  "127.0.0.1",
                                  "-p",
                                  std::to_string(broker.port()),
                                  "-t",
                                  topic,
                                  "-F",
                                  "%p"};
    argv.insert(argv.end(), how.begin(), how.end());
    argv.insert(argv.end(), extra.begin(), extra.end());
    return argv;
}

}  // namespace

TempDir::TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string{tmp != nullptr && *tmp != '\0' ? tmp : "/tmp"} + "/quorin-mqtt-test.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string readFile(const std::string& path) {
    std::ifstream in{path, std::ios::binary};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> fileLines(const std::string& path) {
    std::vector<std::string> out;
    std::istringstream text{readFile(path)};
    std::string line;
    while (std::getline(text, line)) out.push_back(line);
    return out;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream{path, std::ios::binary} << text;
}

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders{std::string{path != nullptr ? path : ""} + ":/usr/sbin:/sbin"};
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/" + name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

Child::Child(const std::vector<std::string>& argv, const std::string& out, const std::string& err,
             bool ownGroup)
    : m_ownGroup(ownGroup) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    if (::posix_spawn(&m_pid, args[0], &actions, &attributes, args.data(), environ) != 0) {
        m_pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

Child::~Child() {
    if (m_pid > 0) stop(SIGTERM);
}

int Child::wait(std::chrono::milliseconds limit) {
    if (m_pid <= 0) return 0;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return status;
        }
        if (std::chrono::steady_clock::now() >= end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds{5});
    }
}

void Child::signal(int signal) {
    if (m_pid > 0) ::kill(m_ownGroup ? -m_pid : m_pid, signal);
}

void Child::stop(int signal) {
    if (m_pid <= 0) return;
    this->signal(signal);
    if (wait(std::chrono::seconds{10}) == -1) {
        this->signal(SIGKILL);
        wait(std::chrono::seconds{10});
    }
}

MosquittoBroker::MosquittoBroker(const TempDir& dir, std::vector<std::string> settings,
                                 bool persistence)
    : m_port(freeLocalPort()),
      m_config(dir.file("mosquitto-" + std::to_string(m_port) + ".conf")),
      m_log(dir.file("broker-" + std::to_string(m_port) + ".log")) {
    std::string config = "listener " + std::to_string(m_port) + " 127.0.0.1\n";
    for (const std::string& line : settings) config += line + "\n";
    if (persistence) {
        const std::string folder = dir.file("persistence-" + std::to_string(m_port));
        std::filesystem::create_directories(folder);
        config += "persistence true\npersistence_location " + folder + "/\n";
    }
    // Started as root, mosquitto would become the user "mosquitto", who cannot write here.
    const passwd* user = ::getpwuid(::geteuid());
    if (user != nullptr) config += std::string{"user "} + user->pw_name + "\n";
    // A subscriber that falls behind (a slow machine) is not dropped messages: the tests count
    // what the watch sends, not the broker's limit for a slow reader (1000 by default).
    config += "max_queued_messages 1000000\n";
    // "ID QOS TOPIC" for each subscription: the subscriber waits for its line.
    config +=
        "log_dest stderr\nlog_type error\nlog_type warning\nlog_type notice\n"
        "log_type information\nlog_type subscribe\n";
    writeFile(m_config, config);
}

bool MosquittoBroker::start() {
    m_process = std::make_unique<Child>(
        std::vector<std::string>{required("mosquitto"), "-c", m_config}, m_log, m_log);
    const auto end = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < end) {
        if (listening(m_port)) return true;
        if (m_process->wait(std::chrono::milliseconds{10}) != -1) return false;
    }
    return false;
}

void MosquittoBroker::stop() {
    if (m_process) m_process->stop(SIGTERM);
    m_process.reset();
}

Subscriber::Subscriber(const TempDir& dir, const MosquittoBroker& broker, const std::string& topic,
                       const std::vector<std::string>& extra)
    : m_broker(broker), m_topic(topic) {
    static std::atomic<int> made{0};
    m_id = "sub-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
    m_out = dir.file(m_id + ".out");
    m_process =
        std::make_unique<Child>(subscription(broker, topic, {"-q", "1", "-c", "-i", m_id}, extra),
                                m_out, dir.file(m_id + ".err"));
}

bool Subscriber::subscribed() {
    const std::string line = m_id + " 1 " + m_topic;
    const auto end = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < end) {
        if (m_broker.log().find(line) != std::string::npos) return true;
        pause();
    }
    return false;
}

std::vector<std::string> Subscriber::lines() const { return fileLines(m_out); }

void Subscriber::pause() { std::this_thread::sleep_for(std::chrono::milliseconds{20}); }

std::vector<std::string> receive(const MosquittoBroker& broker, const std::string& topic, int count,
                                 const std::vector<std::string>& extra) {
    TempDir dir;
    {
        Child sub(subscription(broker, topic, {"-C", std::to_string(count), "-W", "10"}, extra),
                  dir.file("out"), dir.file("err"));
        sub.wait(std::chrono::seconds{15});
    }
    return fileLines(dir.file("out"));
}

}  // namespace watch::testing
