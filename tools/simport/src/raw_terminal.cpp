// SPDX-License-Identifier: MIT
// Raw terminal mode for the toggle command.
#include "raw_terminal.h"

#include <unistd.h>

namespace simport {

RawTerminal::RawTerminal(int fd) : m_fd(fd) {
    if (!::isatty(m_fd) || ::tcgetattr(m_fd, &m_saved) != 0) return;
    termios raw = m_saved;
    ::cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    m_active = ::tcsetattr(m_fd, TCSAFLUSH, &raw) == 0;
}

RawTerminal::~RawTerminal() {
    if (m_active) ::tcsetattr(m_fd, TCSAFLUSH, &m_saved);
}

}  // namespace simport
