// SPDX-License-Identifier: MIT
// What assistive technology is told about our top-level windows.
#pragma once

namespace winsys::qt {

// Our top-levels are plain widgets, which Qt exposes as a "client" area (AT-SPI "filler");
// they are dialogs, and are exposed as such. Their controls keep Qt's own interfaces.
void installDialogAccessibility();

}  // namespace winsys::qt
