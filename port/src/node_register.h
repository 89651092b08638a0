// SPDX-License-Identifier: MIT
// A status register read through an opened node (/dev/port, /dev/parportN): its path, its
// descriptor, and letting go of it after a fork.
#pragma once

#include <string>
#include <utility>

#include "port/status_register.h"
#include "port/syscalls.h"

namespace port {

class NodeRegister : public StatusRegister {
  public:
    NodeRegister(Syscalls& calls, std::string path, int fd)
        : m_calls(calls), m_path(std::move(path)), m_fd(fd) {}
    // Closes the node, if this process still holds it.
    ~NodeRegister() override {
        if (m_fd >= 0) (void)m_calls.close(m_fd);
    }
    NodeRegister(const NodeRegister&) = delete;
    NodeRegister& operator=(const NodeRegister&) = delete;

    std::string path() const override { return m_path; }

    // Only this process's descriptor is closed: the other process keeps its own, and with it
    // the open file and whatever the file holds (a ppdev claim is released when the last
    // descriptor of the file is closed).
    void letGoAfterFork() override {
        (void)m_calls.close(m_fd);
        m_fd = -1;
    }

  protected:
    Syscalls& m_calls;
    std::string m_path;
    int m_fd;  // -1 once let go
};

}  // namespace port
