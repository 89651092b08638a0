// SPDX-License-Identifier: MIT
// The terminal through curses: opened only where it can draw, painted from a frame, restored
// when closed however the program ends its run.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

#include "base/result.h"
#include "view/frame.h"

struct screen;

namespace view {

class Terminal {
  public:
    // The terminal on standard output, its keys read from the controlling terminal (standard
    // input is often the record). Refused, with the reason, where it cannot draw: standard
    // output not a terminal, TERM unset, unknown, or a type that cannot place the cursor (dumb).
    static base::Result<std::unique_ptr<Terminal>> open();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    std::size_t width() const;
    std::size_t height() const;
    void paint(const Frame& frame);
    // The next key, waiting at most `timeoutMs`; nothing (ERR) when none came.
    int key(int timeoutMs);

  private:
    Terminal(screen* screen, std::FILE* input, bool utf8);
    short pairFor(const Cell& cell) const;

    screen* m_screen;
    std::FILE* m_input;
    bool m_utf8;
    bool m_colour = false;
};

}  // namespace view
