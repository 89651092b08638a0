// SPDX-License-Identifier: MIT
// A build-time check that the C++ constants hold the values the resource script's macros give.
//
// Each value is copied while its name still means the C++ constant; once the macro header is
// read, each of these names is a macro, and the copies are compared with it.
#include <utility>

#include "resources/dialog_template.h"
#include "resources/version_info.h"
#include "winsys/constant_names.h"
#include "winsys/messages.h"
#include "winsys/styles.h"

namespace {

// A pasted name is never expanded as a macro: kCore_WS_VISIBLE stays a name below.
#define QUORIN_COPY_WINSYS(name) constexpr auto kCore_##name = winsys::name;
WINSYS_STYLE_NAMES(QUORIN_COPY_WINSYS)
WINSYS_COMMAND_ID_NAMES(QUORIN_COPY_WINSYS)
#undef QUORIN_COPY_WINSYS

#define QUORIN_COMPARING_RESOURCE_SCRIPT_CONSTANTS
#include "resources/resource_constants.h"

#define QUORIN_COMPARE(name)                            \
    static_assert(std::cmp_equal(kCore_##name, (name)), \
                  "the C++ " #name " differs from the resource script's");
WINSYS_STYLE_NAMES(QUORIN_COMPARE)
WINSYS_COMMAND_ID_NAMES(QUORIN_COMPARE)
#undef QUORIN_COMPARE
static_assert(std::cmp_equal(resources::kSetFontStyle, DS_SETFONT),
              "resources::kSetFontStyle differs from the resource script's DS_SETFONT");
static_assert(std::cmp_equal(resources::kVersionInfoId, VS_VERSION_INFO),
              "resources::kVersionInfoId differs from the resource script's VS_VERSION_INFO");

}  // namespace
