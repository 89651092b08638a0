// SPDX-License-Identifier: MIT
// The Win32 API for the presenter's files, read after the core's headers.
#pragma once

// <windows.h> makes macros of names that the core's headers declare as constants with the same
// values (WM_COMMAND, BM_SETCHECK, WS_CAPTION, ...): the core's are read first, so that each is
// declared once, and from <windows.h> on only its names are used.
#include "resources/resource_constants.h"
#include "winsys/messages.h"
#include "winsys/window_system.h"

#include <windows.h>
