// The shared modifier states.
#include "application/modifier_states.h"

#include <GLFW/glfw3.h>

#include "core/settings.h"

// Rewrites all three shared flags from one GLFW modifier mask, so a released key is cleared by the
// next event stored; other modifier bits are ignored.
bool store_modifier_states(int mods) {
    auto &settings = global_settings();
    settings.shift_pressed = (mods & GLFW_MOD_SHIFT) != 0;
    settings.ctrl_pressed = (mods & GLFW_MOD_CONTROL) != 0;
    settings.alt_pressed = (mods & GLFW_MOD_ALT) != 0;
    return settings.shift_pressed || settings.ctrl_pressed || settings.alt_pressed;
}
