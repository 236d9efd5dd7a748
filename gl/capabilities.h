// What the GL driver offers beyond the core profile, read once from the loader.
#pragma once

namespace gl {

// Tests may force a flag off.
struct capability_flags {
    bool direct_state_access = false;   // GL_ARB_direct_state_access
    bool anisotropic_filtering = false; // GL_ARB_ or GL_EXT_texture_filter_anisotropic
    bool clip_control = false;          // GL_ARB_ or GL_EXT_clip_control
    bool arb_clip_control = false;
    bool ext_clip_control = false;
    bool multi_bind = false;              // GL_ARB_multi_bind
    bool srgb_decode = false;             // GL_EXT_texture_sRGB_decode
    bool draw_base_vertex = false;        // glDrawRangeElementsBaseVertex (desktop 3.2+ or its ARB extension)
    bool draw_base_vertex_oes = false;    // glDrawElementsBaseVertexOES (GLES)
    bool khr_debug = false;               // GL_KHR_debug (KHR-suffixed entry points under GLES)
    bool timer_query = false;             // GL_TIME_ELAPSED queries (desktop)
    bool string_marker = false;           // GL_GREMEDY_string_marker
    bool wide_lines = true;               // the renderer's own line-width probe may clear it
    bool gles31 = false;                  // an ES context of 3.1 or more
    bool framebuffer_objects = false;     // desktop framebuffer objects, ARB (core) or EXT entry points
    bool framebuffer_objects_ext = false; // only the EXT entry points
};

capability_flags &capabilities();

// Read on the first use after the loader ran; call again after loading another context.
void read_capabilities();

} // namespace gl
