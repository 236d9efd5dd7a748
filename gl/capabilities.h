// What the GL driver offers beyond the core profile, read once from the loader.
#pragma once

namespace gl {

// Stand-in until the GL-layer issue fills the rest; tests may force a flag off.
struct capability_flags {
    bool direct_state_access = false;   // GL_ARB_direct_state_access
    bool anisotropic_filtering = false; // GL_ARB_ or GL_EXT_texture_filter_anisotropic
    bool clip_control = false;          // GL_ARB_ or GL_EXT_clip_control
};

capability_flags &capabilities();

// Read on the first use after the loader ran; call again after loading another context.
void read_capabilities();

} // namespace gl
