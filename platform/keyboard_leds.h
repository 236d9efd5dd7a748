// platform::keyboard_leds: the desktop's Caps Lock and Scroll Lock lamps; the X11 back-end through XKB.
#pragma once

#include <memory>

namespace platform {

enum class keyboard_lamp { caps_lock, scroll_lock };

class keyboard_leds {
public:
    virtual ~keyboard_leds() = default;
    virtual bool lamp(keyboard_lamp which) = 0;
    // Changes the desktop's lock state, as a key press would.
    virtual void set_lamp(keyboard_lamp which, bool on) = 0;
};

// A connection of its own to the X server named by DISPLAY; null without a display or XKB.
std::unique_ptr<keyboard_leds> open_x11_keyboard_leds();

} // namespace platform
