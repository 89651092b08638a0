// SPDX-License-Identifier: MIT
// The keys of the keyboard move.
#include "winsys/keyboard_move.h"

namespace winsys {
namespace {

Rect offset(Rect rect, int dx, int dy) {
    return Rect{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

}  // namespace

// Keeps only the starting corner, for Escape; a move already under way is replaced.
void KeyboardMove::start(WindowHandle window, Rect where) {
    m_move = Move{window, {where.left, where.top}};
}

void KeyboardMove::end(WindowHandle window) {
    if (moves(window)) m_move.reset();
}

// Moves nothing itself: it returns the rectangle where the caller is to place the window.
Rect KeyboardMove::press(Key key, Rect where) {
    if (!m_move) return where;
    switch (key) {
        case Key::Left:
            return offset(where, -kStep, 0);
        case Key::Right:
            return offset(where, kStep, 0);
        case Key::Up:
            return offset(where, 0, -kStep);
        case Key::Down:
            return offset(where, 0, kStep);
        case Key::Enter:
            m_move.reset();
            return where;
        case Key::Escape: {
            // Copied first, since the reset destroys the move that holds it. A window begun at
            // left 100 and now at 120 is offset by -20, keeping its present size.
            const Point start = m_move->start;
            m_move.reset();
            return offset(where, start.x - where.left, start.y - where.top);
        }
        default:
            return where;  // swallowed: the key was meant for the move
    }
}

}  // namespace winsys
