// The desktop's key repeat rate through XKB, on the 0..31 scale of the desktop's keyboard speed setting.
#include "platform/keyboard_repeat.h"

#include <algorithm>
#include <cmath>

#include "platform/xkb_display.h"

namespace platform {

namespace {
constexpr int fastest = 31;
constexpr double slowest_rate = 2.5;  // repeats a second at 0
constexpr double fastest_rate = 30.0; // at 31
} // namespace

int repeat_speed_of_interval(unsigned interval_ms)
{
    if (interval_ms == 0) {
        return fastest;
    }
    double const rate = 1000.0 / interval_ms;
    double const speed = (rate - slowest_rate) * fastest / (fastest_rate - slowest_rate);
    return std::clamp(static_cast<int>(std::lround(speed)), 0, fastest);
}

int keyboard_repeat_speed()
{
    Display *display = open_xkb_display();
    if (display == nullptr) {
        return fastest;
    }
    unsigned delay = 0;
    unsigned interval = 0;
    bool const known = XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay, &interval) == True;
    XCloseDisplay(display);
    return known ? repeat_speed_of_interval(interval) : fastest;
}

} // namespace platform
