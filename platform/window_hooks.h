// Window-system hooks that only Windows has: the window-message link and the top-most flag.
#pragma once

// Installs the window-message link's hook in place of the window procedure; nothing on Linux.
void platform_install_window_hook(void *native_window);
// Takes the window out of the top-most band without moving or sizing it; nothing on Linux.
void platform_set_not_topmost(void *native_window);
