// SPDX-License-Identifier: MIT
// Puts a terminal in raw mode for single-key input, and puts it back however the program ends.
#pragma once

#include <termios.h>

namespace simport {

class RawTerminal {
  public:
    // Does nothing when `fd` is not a terminal (keys then come from a pipe or file, unbuffered).
    explicit RawTerminal(int fd);
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    bool active() const { return m_active; }

  private:
    int m_fd;
    termios m_saved{};
    bool m_active = false;
};

}  // namespace simport
