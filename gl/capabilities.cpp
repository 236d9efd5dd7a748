// Capability flags read from the glad loader.
#include "gl/capabilities.h"

#include <glad/gl.h>

namespace gl {

namespace {

struct flag_store {
    capability_flags flags;
    bool read = false;
};

flag_store &store() {
    static flag_store instance;
    return instance;
}

} // namespace

capability_flags &capabilities() {
    auto &held = store();
    // the first use after the loader ran reads them, so start-up needs no extra call
    if (!held.read && glad_glGetString != nullptr) {
        read_capabilities();
    }
    return held.flags;
}

void read_capabilities() {
    auto &held = store();
    held.read = true;
    held.flags.direct_state_access = GLAD_GL_ARB_direct_state_access != 0 && glad_glBindTextureUnit != nullptr;
    held.flags.anisotropic_filtering =
        GLAD_GL_ARB_texture_filter_anisotropic != 0 || GLAD_GL_EXT_texture_filter_anisotropic != 0;
    held.flags.clip_control = GLAD_GL_ARB_clip_control != 0 || GLAD_GL_EXT_clip_control != 0;
}

} // namespace gl
