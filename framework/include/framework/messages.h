// SPDX-License-Identifier: MIT
// The message numbers, command ids and metrics that programs written on the framework use.
#pragma once

#include "winsys/messages.h"
#include "winsys/types.h"

namespace framework {

using winsys::BN_CLICKED;
using winsys::IDCANCEL;
using winsys::IDOK;
using winsys::MF_SEPARATOR;
using winsys::MF_STRING;
using winsys::SC_CLOSE;
using winsys::SC_MINIMIZE;
using winsys::SC_MOVE;
using winsys::SC_RESTORE;
using winsys::SM_CXICON;
using winsys::SM_CYICON;
using winsys::WM_COMMAND;
using winsys::WM_ICONERASEBKGND;
using winsys::WM_PAINT;
using winsys::WM_QUERYDRAGICON;
using winsys::WM_SYSCOMMAND;
using winsys::WM_TIMER;

using winsys::DeviceHandle;
using winsys::IconHandle;
using winsys::LParam;
using winsys::LResult;
using winsys::Rect;
using winsys::WParam;

// The framework's standard Help command.
inline constexpr std::uint16_t ID_HELP = 0xE146;

// A system metric (SM_CXICON, ...), in pixels.
int getSystemMetrics(int index);

}  // namespace framework
