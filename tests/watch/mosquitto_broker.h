// SPDX-License-Identifier: MIT
// A real mosquitto broker for a test, on 127.0.0.1 at a port free when the test runs, with its
// files in a directory of the test's own; and mosquitto_sub as the subscriber that reads it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace watch::testing {

// A directory of its own under TMPDIR, removed with what it holds.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

std::string readFile(const std::string& path);
// The file's lines, without their newlines.
std::vector<std::string> fileLines(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

// The program's path: on PATH, else in /usr/sbin (mosquitto is there, off a user's PATH).
// Empty when it is in neither.
std::string findProgram(const std::string& name);

// A program run in the background, its standard output and error going to files; with
// `ownGroup` the leader of a process group, which stop() signals whole (as a terminal's Ctrl-C
// reaches every process of its job).
class Child {
  public:
    Child(const std::vector<std::string>& argv, const std::string& out, const std::string& err,
          bool ownGroup = false);
    ~Child();  // SIGTERM, and waited for
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return m_pid > 0; }
    // Waits up to `limit` for it to end: its wait status, or -1 while it still runs.
    int wait(std::chrono::milliseconds limit);
    // Sends `signal` and waits for it to end.
    void stop(int signal);

    // Sends `signal` (to the whole group with ownGroup), without waiting.
    void signal(int signal);

  private:
    pid_t m_pid = -1;
    bool m_ownGroup = false;
};

class MosquittoBroker {
  public:
    // `settings`: mosquitto.conf lines besides the listener, persistence and logging (such as
    // "allow_anonymous true").
    MosquittoBroker(const TempDir& dir, std::vector<std::string> settings, bool persistence = true);
    // Starts it and waits until it takes connections; false (and why in log()) when it did not.
    bool start();
    // SIGTERM: it saves its persistence file and ends.
    void stop();
    std::uint16_t port() const { return m_port; }
    std::string log() const { return readFile(m_log); }

  private:
    std::uint16_t m_port;
    std::string m_config;
    std::string m_log;
    std::unique_ptr<Child> m_process;
};

// mosquitto_sub on the broker, QoS 1, a persistent session of its own id (the broker keeps what
// comes while it is away), each message's payload a line of its output.
class Subscriber {
  public:
    // `extra`: more mosquitto_sub arguments (--cafile, -u).
    Subscriber(const TempDir& dir, const MosquittoBroker& broker, const std::string& topic,
               const std::vector<std::string>& extra = {});
    // Waits until the broker has its subscription; false when it did not come.
    bool subscribed();
    // The payloads so far, one a line.
    std::vector<std::string> lines() const;
    // Waits until `enough` says the lines are, or `limit` passes; the lines then.
    template <typename Enough>
    std::vector<std::string> waitFor(Enough enough, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            std::vector<std::string> now = lines();
            if (enough(now) || std::chrono::steady_clock::now() >= end) return now;
            pause();
        }
    }

  private:
    static void pause();

    const MosquittoBroker& m_broker;
    std::string m_id;
    std::string m_topic;
    std::string m_out;
    std::unique_ptr<Child> m_process;
};

// The payloads mosquitto_sub gets from one subscription to `topic` with `extra` arguments,
// waiting for `count` of them (a retained message comes at once).
std::vector<std::string> receive(const MosquittoBroker& broker, const std::string& topic, int count,
                                 const std::vector<std::string>& extra = {});

}  // namespace watch::testing
