// Window-system hooks outside Windows: no window messages, no top-most band.
#include "platform/window_hooks.h"

bool platform_install_window_hook(void *) { return false; }

bool platform_send_window_message(void *, std::uint32_t, void const *, std::size_t) { return false; }

void platform_set_not_topmost(void *) {}
