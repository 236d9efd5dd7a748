// The "Debug Traction" switch, off until the debug panel turns it on.
#include "ui/traction_debug.h"

namespace ui {
bool debug_traction = false;
} // namespace ui
