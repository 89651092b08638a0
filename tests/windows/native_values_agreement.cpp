// SPDX-License-Identifier: MIT
// A build-time check that the core's styles, command ids and messages have <windows.h>'s values.
//
// The Win32 presenter hands the core's styles and menu flags to native windows unchanged and
// reads them with the native names. Each core value is copied while its name still means the
// core's constant; once <windows.h> is read, each name is its macro, and the copies are
// compared with it.
#include <utility>

#include "winsys/constant_names.h"
#include "winsys/messages.h"
#include "winsys/styles.h"

namespace {

// A pasted name is never expanded as a macro: kCore_WS_VISIBLE stays a name below.
#define QUORIN_COPY_WINSYS(name) constexpr auto kCore_##name = winsys::name;
WINSYS_STYLE_NAMES(QUORIN_COPY_WINSYS)
WINSYS_COMMAND_ID_NAMES(QUORIN_COPY_WINSYS)
WINSYS_MESSAGE_NAMES(QUORIN_COPY_WINSYS)
#undef QUORIN_COPY_WINSYS

}  // namespace

#include <windows.h>

namespace {

#define QUORIN_COMPARE(name)                            \
    static_assert(std::cmp_equal(kCore_##name, (name)), \
                  "the core's " #name " differs from <windows.h>'s");
WINSYS_STYLE_NAMES(QUORIN_COMPARE)
WINSYS_COMMAND_ID_NAMES(QUORIN_COMPARE)
WINSYS_MESSAGE_NAMES(QUORIN_COMPARE)
#undef QUORIN_COMPARE

}  // namespace
