// SPDX-License-Identifier: MIT
// The terminal through ncurses.
#include "terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace view {
namespace {

// Colour pairs: one a lane, then the roles that have a colour of their own.
constexpr short kLanePairs = 1;  // 1 to 5
constexpr short kUnseenPair = 6;
constexpr short kAxisPair = 7;
constexpr short kStatusPair = 8;
constexpr short kWarningPair = 9;
constexpr short kHelpPair = 10;

// Where the locale cannot show our box characters, curses' line drawing set stands in (which
// itself falls back to + - | on terminals without one) and the arrows become letters.
chtype plainFor(char32_t c) {
    switch (c) {
        case U'─':
            return ACS_HLINE;
        case U'│':
            return ACS_VLINE;
        case U'┌':
            return ACS_ULCORNER;
        case U'┐':
            return ACS_URCORNER;
        case U'└':
            return ACS_LLCORNER;
        case U'┘':
            return ACS_LRCORNER;
        case U'┬':
            return ACS_TTEE;
        case U'░':
            return ACS_BOARD;
        case U'▒':
            return ACS_CKBOARD;
        case U'←':
            return '<';
        case U'→':
            return '>';
        case U'↑':
            return '^';
        case U'↓':
            return 'v';
        default:
            return c < 0x80 ? static_cast<chtype>(c) : '?';
    }
}

}  // namespace

base::Result<std::unique_ptr<Terminal>> Terminal::open() {
    if (::isatty(STDOUT_FILENO) == 0)
        return base::failure("standard output is not a terminal: the view draws on one");
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0')
        return base::failure("TERM is not set: the terminal's type is needed to draw on it");
    int status = 0;
    if (setupterm(term, STDOUT_FILENO, &status) != OK)
        return base::failure(std::string{"the terminal type '"} + term +
                             "' is unknown here (its terminfo entry is missing)");
    const char* moveCursor = tigetstr(const_cast<char*>("cup"));
    const bool canDraw = moveCursor != nullptr && moveCursor != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    if (!canDraw)
        return base::failure(std::string{"the terminal type '"} + term +
                             "' cannot place the cursor, so it cannot draw the view");
    // Keys come from the terminal itself: standard input is the record when it is piped in.
    std::FILE* input = ::isatty(STDIN_FILENO) != 0 ? nullptr : std::fopen("/dev/tty", "re");
    if (::isatty(STDIN_FILENO) == 0 && input == nullptr)
        return base::failure(std::string{"no terminal to read keys from (/dev/tty: "} +
                             std::strerror(errno) + ")");
    screen* opened = newterm(term, stdout, input != nullptr ? input : stdin);
    if (opened == nullptr) {
        if (input != nullptr) std::fclose(input);
        return base::failure(std::string{"the terminal '"} + term + "' could not be set up");
    }
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::unique_ptr<Terminal> terminal(new Terminal(opened, input, utf8));
    return terminal;
}

Terminal::Terminal(screen* opened, std::FILE* input, bool utf8)
    : m_screen(opened), m_input(input), m_utf8(utf8) {
    set_term(m_screen);
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    curs_set(0);
    if (has_colors()) {
        m_colour = start_color() == OK;
        use_default_colors();
        const short laneColours[] = {COLOR_GREEN, COLOR_YELLOW, COLOR_CYAN, COLOR_MAGENTA,
                                     COLOR_BLUE};
        for (short lane = 0; lane < 5; ++lane)
            init_pair(static_cast<short>(kLanePairs + lane), laneColours[lane], -1);
        init_pair(kUnseenPair, COLOR_RED, -1);
        init_pair(kAxisPair, -1, -1);
        init_pair(kStatusPair, COLOR_WHITE, COLOR_BLUE);
        init_pair(kWarningPair, COLOR_RED, -1);
        init_pair(kHelpPair, COLOR_BLACK, COLOR_WHITE);
    }
}

Terminal::~Terminal() {
    endwin();
    delscreen(m_screen);
    if (m_input != nullptr) std::fclose(m_input);
}

std::size_t Terminal::width() const { return static_cast<std::size_t>(std::max(COLS, 0)); }
std::size_t Terminal::height() const { return static_cast<std::size_t>(std::max(LINES, 0)); }

short Terminal::pairFor(const Cell& cell) const {
    if (!m_colour) return 0;
    switch (cell.role) {
        case Role::Lane:
            return static_cast<short>(kLanePairs + cell.lane);
        case Role::Unseen:
            return kUnseenPair;
        case Role::Axis:
            return kAxisPair;
        case Role::Status:
            return kStatusPair;
        case Role::Warning:
            return kWarningPair;
        case Role::Help:
            return kHelpPair;
        case Role::Plain:
        case Role::Label:
            return 0;
    }
    return 0;
}

void Terminal::paint(const Frame& frame) {
    // (term.h makes macros of "lines" and "columns": these names are kept apart from them.)
    const std::size_t rowCount = std::min(frame.height(), height());
    const std::size_t columnCount = std::min(frame.width(), width());
    for (std::size_t row = 0; row < rowCount; ++row) {
        for (std::size_t column = 0; column < columnCount; ++column) {
            const Cell& cell = frame.at(row, column);
            const short colourPair = pairFor(cell);
            attr_t attributes = cell.reverse ? A_REVERSE : A_NORMAL;
            // Without colour the status and help lines stand out by their look alone.
            if (!m_colour && (cell.role == Role::Status || cell.role == Role::Help))
                attributes |= A_BOLD;
            if (!m_colour && cell.role == Role::Unseen) attributes |= A_DIM;
            const int y = static_cast<int>(row);
            const int x = static_cast<int>(column);
            if (m_utf8) {
                const wchar_t text[2] = {static_cast<wchar_t>(cell.ch), L'\0'};
                cchar_t wide;
                setcchar(&wide, text, attributes, colourPair, nullptr);
                mvadd_wch(y, x, &wide);
            } else {
                mvaddch(y, x, plainFor(cell.ch) | attributes | COLOR_PAIR(colourPair));
            }
        }
    }
    refresh();
}

int Terminal::key(int timeoutMs) {
    timeout(timeoutMs);
    return getch();
}

}  // namespace view
