// SPDX-License-Identifier: MIT
// An icon from a module: its group's images, decoded, in group order.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/decode_failure.h"
#include "resources/icon_group.h"
#include "resources/icon_image.h"
#include "resources/module.h"

namespace resources {

// Empty when the module has no such icon group. Refused when the group or one of its images is
// malformed, or when the group names an image the module does not hold or one that differs from
// what the group says of it.
Decoded<std::vector<IconImage>> loadIconGroup(const Module& module, std::uint16_t groupId,
                                              std::uint16_t language = kEnglishUnitedStates);

}  // namespace resources
