// SPDX-License-Identifier: MIT
// The measured program as a child process: started with extra environment, watched, stopped.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct LaunchPlan {
    std::vector<std::string> command;      // the program and its arguments, looked up in PATH
    std::vector<std::string> environment;  // NAME=VALUE added for the child only
    std::string logPath;                   // the child's stdout and stderr; empty: the probe's
};

class ChildProcess {
  public:
    // Forks and execs; throws std::system_error when the fork or the pidfd fails. An exec that
    // fails shows as the child ending with status 127 and a line in its log.
    explicit ChildProcess(const LaunchPlan& plan);
    ~ChildProcess();  // kills and reaps a child still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    int pidFd() const { return m_pidFd; }  // readable once the child has ended

    // Waits up to `wait` for the child to end; true when it has.
    bool endsWithin(std::chrono::milliseconds wait) const;

    // The wait status once the child has ended, without waiting for it.
    std::optional<int> endedStatus();

    // SIGTERM, then SIGKILL after `grace`; returns the wait status.
    int stop(std::chrono::milliseconds grace);

  private:
    pid_t m_pid = -1;
    int m_pidFd = -1;
    std::optional<int> m_status;
};

// "exit status 1", "killed by signal 15": a wait status in words.
std::string describeWaitStatus(int status);

}  // namespace bench
