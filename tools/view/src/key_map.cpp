// SPDX-License-Identifier: MIT
// Which key does what.
#include "view/key_map.h"

#include <curses.h>

namespace view {

std::optional<Action> actionForKey(int key) {
    switch (key) {
        case 'q':
        case 'Q':
        case 3:  // Ctrl-C, where the terminal passes it on as a key
            return Action::Quit;
        case ' ':
        case 'p':
            return Action::TogglePause;
        case 'f':
        case KEY_END:
            return Action::Follow;
        case '+':
        case '=':
        case 'i':
            return Action::ZoomIn;
        case '-':
        case '_':
        case 'o':
            return Action::ZoomOut;
        case 'z':
            return Action::Fit;
        case KEY_LEFT:
        case 'h':
            return Action::CursorLeft;
        case KEY_RIGHT:
        case 'l':
            return Action::CursorRight;
        case KEY_PPAGE:
        case KEY_SLEFT:
        case 'H':
            return Action::PanLeft;
        case KEY_NPAGE:
        case KEY_SRIGHT:
        case 'L':
            return Action::PanRight;
        case KEY_UP:
        case 'k':
            return Action::LaneUp;
        case KEY_DOWN:
        case 'j':
            return Action::LaneDown;
        case 'n':
            return Action::NextEdge;
        case 'N':
        case 'b':
            return Action::PreviousEdge;
        case KEY_HOME:
        case 'g':
            return Action::Start;
        default:
            return std::nullopt;
    }
}

}  // namespace view
