// SPDX-License-Identifier: MIT
// Forked children for tests that change the process itself.
#include "child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace port::testing {

ChildVerdict runInChild(const std::function<std::string()>& body) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {false, std::string{"pipe: "} + std::strerror(errno)};
    const pid_t pid = ::fork();
    if (pid < 0) return {false, std::string{"fork: "} + std::strerror(errno)};
    if (pid == 0) {
        ::close(pipeFds[0]);
        const std::string text = body();
        const char* data = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            const ssize_t wrote = ::write(pipeFds[1], data, left);
            if (wrote <= 0) ::_exit(3);
            data += wrote;
            left -= static_cast<std::size_t>(wrote);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    ChildVerdict verdict;
    char chunk[512];
    ssize_t got = 0;
    while ((got = ::read(pipeFds[0], chunk, sizeof chunk)) > 0) {
        verdict.text.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    verdict.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (WIFSIGNALED(status))
        verdict.text += std::string{"killed by "} + strsignal(WTERMSIG(status));
    return verdict;
}

std::map<std::string, std::string> processStatus() {
    std::map<std::string, std::string> fields;
    std::ifstream status{"/proc/self/status"};
    std::string line;
    while (std::getline(status, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const auto value = line.find_first_not_of(" \t", colon + 1);
        fields[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
    }
    return fields;
}

}  // namespace port::testing
