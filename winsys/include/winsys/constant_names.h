// SPDX-License-Identifier: MIT
// The names of the core's style, command and message constants, as lists for build-time checks.
//
// A check compares these constants with another header's macros of the same names (the resource
// script's, the platform's): X(name) is called once for each name.
#pragma once

// Every constant of winsys/styles.h.
#define WINSYS_STYLE_NAMES(X) \
    X(WS_POPUP)               \
    X(WS_CHILD)               \
    X(WS_VISIBLE)             \
    X(WS_DISABLED)            \
    X(WS_CAPTION)             \
    X(WS_SYSMENU)             \
    X(WS_THICKFRAME)          \
    X(WS_GROUP)               \
    X(WS_TABSTOP)             \
    X(WS_MINIMIZEBOX)         \
    X(WS_MAXIMIZEBOX)         \
    X(WS_EX_APPWINDOW)        \
    X(DS_MODALFRAME)          \
    X(BS_PUSHBUTTON)          \
    X(BS_DEFPUSHBUTTON)       \
    X(BS_CHECKBOX)            \
    X(BS_AUTOCHECKBOX)        \
    X(BS_TYPEMASK)            \
    X(SS_LEFT)                \
    X(SS_CENTER)              \
    X(SS_RIGHT)               \
    X(SS_ICON)                \
    X(SS_TYPEMASK)            \
    X(SS_NOPREFIX)

// The command ids of winsys/messages.h.
#define WINSYS_COMMAND_ID_NAMES(X) \
    X(IDOK)                        \
    X(IDCANCEL)

// The rest of winsys/messages.h.
#define WINSYS_MESSAGE_NAMES(X) \
    X(WM_DESTROY)               \
    X(WM_PAINT)                 \
    X(WM_CLOSE)                 \
    X(WM_ICONERASEBKGND)        \
    X(WM_QUERYDRAGICON)         \
    X(WM_SETICON)               \
    X(WM_INITDIALOG)            \
    X(WM_COMMAND)               \
    X(WM_SYSCOMMAND)            \
    X(WM_TIMER)                 \
    X(BM_GETCHECK)              \
    X(BM_SETCHECK)              \
    X(BN_CLICKED)               \
    X(SC_SIZE)                  \
    X(SC_MOVE)                  \
    X(SC_MINIMIZE)              \
    X(SC_MAXIMIZE)              \
    X(SC_CLOSE)                 \
    X(SC_RESTORE)               \
    X(MF_STRING)                \
    X(MF_SEPARATOR)             \
    X(BST_UNCHECKED)            \
    X(BST_CHECKED)              \
    X(SM_CXICON)                \
    X(SM_CYICON)
