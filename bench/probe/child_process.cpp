// SPDX-License-Identifier: MIT
// Starting, watching and stopping the measured program.
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace bench {
namespace {

// Forks the measured program, watches it through a pidfd and ends it with signals. The child side
// sets up its environment and output, then execs and never returns into the probe's code. The
// parent side keeps the pid and the pidfd, and m_status holds the wait status once the child is
// reaped. A reaped pid must not be signalled or waited for again, so stop, endedStatus and the
// destructor look at m_status first.
[[noreturn]] void becomeProgram(const LaunchPlan& plan) {
    for (const std::string& assignment : plan.environment) {
        const std::size_t equals = assignment.find('=');
        // Splits at the first '=', so A=b=c sets A to b=c. The 1 lets a later assignment replace
        // an earlier or inherited one.
        setenv(assignment.substr(0, equals).c_str(), assignment.substr(equals + 1).c_str(), 1);
    }
    if (!plan.logPath.empty()) {
        const int log = open(plan.logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (log >= 0) {
            // The copies made by dup2 do not carry O_CLOEXEC, so they stay open across the exec
            // while the original descriptor closes.
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
    }
    std::vector<char*> argv;
    for (const std::string& word : plan.command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "bench_probe: cannot run %s: %s\n", argv[0], std::strerror(errno));
    // _exit skips the flush of stdio buffers copied from the parent at the fork, which exit would
    // write a second time.
    _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const LaunchPlan& plan) {
    m_pid = fork();
    if (m_pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (m_pid == 0) becomeProgram(plan);
    m_pidFd = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
    if (m_pidFd < 0) {
        // No destructor runs when a constructor throws, so the child is killed and reaped here,
        // with errno saved before those calls can change it.
        const int error = errno;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        throw std::system_error(error, std::generic_category(), "pidfd_open");
    }
}

ChildProcess::~ChildProcess() {
    if (!m_status) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    close(m_pidFd);
}

bool ChildProcess::endsWithin(std::chrono::milliseconds wait) const {
    using Clock = std::chrono::steady_clock;
    // The pidfd turns readable when the child ends; a signal only shortens one poll.
    pollfd entry{m_pidFd, POLLIN, 0};
    const Clock::time_point until = Clock::now() + wait;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        const int ready = poll(&entry, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

std::optional<int> ChildProcess::endedStatus() {
    if (m_status) return m_status;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) m_status = status;
    return m_status;
}

int ChildProcess::stop(std::chrono::milliseconds grace) {
    if (endedStatus()) return *m_status;
    kill(m_pid, SIGTERM);
    // With a grace of 0 the poll returns at once, so a child still running gets SIGKILL straight
    // after SIGTERM.
    if (!endsWithin(grace)) kill(m_pid, SIGKILL);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_status = status;
    return status;
}

std::string describeWaitStatus(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

}  // namespace bench
