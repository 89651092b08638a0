// Opening the X and Wayland displays the way Qt's xcb and wayland plugins do, before Qt does.
#pragma once

#include "display_choice.h"

namespace winsys::qt {

// xcb_connect to DISPLAY (as Qt's xcb plugin reads it) and a connect to the Wayland socket;
// each connection is closed again at once.
DisplayProbes systemDisplayProbes();

}  // namespace winsys::qt
