// platform::keyboard_repeat_speed: the desktop's key repeat rate on the 0 (slowest) to 31 (fastest) scale.
#pragma once

namespace platform {

// The X server's auto-repeat rate on that scale, from about 2.5 to 30 repeats a second; 31 (the
// usual desktop default) without a display or XKB.
int keyboard_repeat_speed();

// The scale's value for a repeat interval in milliseconds.
int repeat_speed_of_interval(unsigned interval_ms);

} // namespace platform
