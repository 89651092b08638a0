// SPDX-License-Identifier: MIT
// The keyboard move of a window: the system menu's Move where the desktop has none of its own.
#pragma once

#include <optional>

#include "winsys/keys.h"
#include "winsys/types.h"

namespace winsys {

// One window at a time is moved by keys: the arrows move it a step, Enter keeps it where it is,
// Escape puts it back where the move started, and every other key is the move's, so that none
// reaches the window meanwhile.
class KeyboardMove {
  public:
    // A few dozen presses cross a screen, and a window still lands where it is wanted.
    static constexpr int kStep = 8;

    // Starts moving the window, which stands at `where`.
    void start(WindowHandle window, Rect where);
    bool moves(WindowHandle window) const { return m_move && m_move->window == window; }
    // Ends the window's move where the window stands; nothing when that window is not moved.
    void end(WindowHandle window);
    // A key pressed in the moved window, which stands at `where`: where it is to stand now, at
    // its present size.
    Rect press(Key key, Rect where);

  private:
    struct Move {
        WindowHandle window;
        Point start;  // where Escape puts the window back
    };
    std::optional<Move> m_move;
};

}  // namespace winsys
