// Window-system hooks: no-ops outside Windows.
#include "platform/window_hooks.h"

void platform_install_window_hook(void *) {}

void platform_set_not_topmost(void *) {}
