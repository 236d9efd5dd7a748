// Window-system hooks that only Windows has: the window-message link and the top-most flag.
#pragma once

#include <cstddef>
#include <cstdint>

// Installs the window-message link's hook in place of the window procedure; false where the
// platform has no window messages (Linux).
bool platform_install_window_hook(void *native_window);
// Sends one tagged record to the external program's window; false when there is no such window
// (always on Linux).
bool platform_send_window_message(void *native_window, std::uint32_t tag, void const *record, std::size_t size);
// Takes the window out of the top-most band without moving or sizing it; nothing on Linux.
void platform_set_not_topmost(void *native_window);
