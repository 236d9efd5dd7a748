// platform::open_xkb_display: a connection of its own to the X server named by DISPLAY, with XKB.
#pragma once

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace platform {

// Null without a display or without XKB; the caller closes it with XCloseDisplay.
inline Display *open_xkb_display()
{
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    int error = 0;
    return XkbOpenDisplay(nullptr, nullptr, nullptr, &major, &minor, &error);
}

} // namespace platform
