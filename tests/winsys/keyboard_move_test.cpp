// SPDX-License-Identifier: MIT
// The keyboard move alone: what each key does to where the window stands, and when it ends.
#include <gtest/gtest.h>

#include "winsys/keyboard_move.h"

using winsys::Key;
using winsys::KeyboardMove;
using winsys::Rect;

TEST(KeyboardMove, KeysMoveKeepOrPutBackTheWindow) {
    const Rect start{100, 50, 300, 150};
    struct Case {
        const char* name;
        std::vector<Key> keys;
        Rect end;
        bool moving;
    };
    const Case cases[] = {
        {"arrows, then Enter keeps",
         {Key::Right, Key::Right, Key::Down, Key::Enter},
         {116, 58, 316, 158},
         false},
        {"each arrow a step", {Key::Left, Key::Up}, {92, 42, 292, 142}, true},
        {"Escape puts back", {Key::Left, Key::Down, Key::Down, Key::Escape}, start, false},
        {"other keys are the move's",
         {Key::Tab, Key::BackTab, Key::Space, Key::AltF4, Key::Menu, Key::ShiftF10},
         start,
         true},
        {"keys after the end do nothing", {Key::Enter, Key::Right, Key::Escape}, start, false},
    };
    for (const Case& c : cases) {
        KeyboardMove move;
        move.start(7, start);
        Rect where = start;
        for (const Key key : c.keys) where = move.press(key, where);
        EXPECT_EQ(where, c.end) << c.name;
        EXPECT_EQ(move.moves(7), c.moving) << c.name;
    }
}

TEST(KeyboardMove, EscapePutsTheCornerBackAndKeepsTheSizeTheWindowHasNow) {
    KeyboardMove move;
    move.start(7, {100, 50, 300, 150});
    const Rect resized{108, 50, 208, 100};  // moved a step, then given a new size
    EXPECT_EQ(move.press(Key::Escape, resized), (Rect{100, 50, 200, 100}));
}

TEST(KeyboardMove, OnlyTheMovedWindowsEndEndsTheMove) {
    KeyboardMove move;
    EXPECT_FALSE(move.moves(7));
    move.start(7, {});
    EXPECT_TRUE(move.moves(7));
    EXPECT_FALSE(move.moves(8));
    move.end(8);
    EXPECT_TRUE(move.moves(7));
    move.end(7);
    EXPECT_FALSE(move.moves(7));
    // A new move replaces the old one: one window at a time.
    move.start(7, {});
    move.start(8, {});
    EXPECT_FALSE(move.moves(7));
    EXPECT_TRUE(move.moves(8));
}
