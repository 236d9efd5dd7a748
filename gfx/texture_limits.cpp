// The texture-size settings against the driver's limit.
#include "gfx/texture_limits.h"

#include "core/settings.h"

// Caps both size settings in place, then copies the general one, so the current size already
// respects the driver limit.
void apply_max_texture_size(int driver_limit) {
    auto &settings = global_settings();
    if (settings.maxtexturesize > driver_limit) {
        settings.maxtexturesize = driver_limit;
    }
    if (settings.maxcabtexturesize > driver_limit) {
        settings.maxcabtexturesize = driver_limit;
    }
    settings.current_max_texture_size = settings.maxtexturesize;
}
