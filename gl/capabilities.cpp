// Capability flags read from the glad loader.
#include "gl/capabilities.h"

#include <cstring>

#include <glad/gl.h>

namespace gl {

namespace {

// Holds the process-wide capability flags and whether they have been read. capabilities() fills
// them through read_capabilities() on first use once the loader has its entry points; before that
// it returns the defaults and tries again next time. Callers get a reference to the stored flags,
// so a flag changed by hand lasts until read_capabilities() runs again and overwrites it.
struct flag_store {
    capability_flags flags;
    bool read = false;
};

flag_store &store() {
    static flag_store instance;
    return instance;
}

// glad packs a version as major * 10000 + minor, so 3.1 is 30001: 3.2 (30002) passes a >= test and
// 3.0 (30000) doesn't.
constexpr int es31_version = GLAD_MAKE_VERSION(3, 1);

} // namespace

capability_flags &capabilities() {
    auto &held = store();
    // the first use after the loader ran reads them, so start-up needs no extra call
    if (!held.read && glad_glGetString != nullptr) {
        read_capabilities();
    }
    return held.flags;
}

namespace {

// The number glad itself would return: the context's own version.
int context_version() {
    // Should a query fail, its zero remains and the version compares as too old.
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    return GLAD_MAKE_VERSION(major, minor);
}

// The merged loader keeps the flags of an earlier context of the other API: ask the context itself.
bool is_es_context() {
    auto const *version = reinterpret_cast<char const *>(glGetString(GL_VERSION));
    // ES contexts start their version string with this prefix, desktop ones with the number; a
    // null string counts as desktop.
    return version != nullptr && std::strncmp(version, "OpenGL ES", 9) == 0;
}

} // namespace

void read_capabilities() {
    auto &held = store();
    auto &flags = held.flags;
    held.read = true;
    bool const es = is_es_context();
    bool const desktop = !es;
    // An extension flag alone isn't enough: the entry point must have loaded too, or a call would
    // go through a null pointer. The other flags that stand for functions follow the same pattern.
    flags.direct_state_access = desktop && GLAD_GL_ARB_direct_state_access != 0 && glad_glBindTextureUnit != nullptr;
    // This extension only adds texture parameters, so there is no entry point to test.
    flags.anisotropic_filtering =
        GLAD_GL_ARB_texture_filter_anisotropic != 0 || GLAD_GL_EXT_texture_filter_anisotropic != 0;
    flags.arb_clip_control = desktop && GLAD_GL_ARB_clip_control != 0 && glad_glClipControl != nullptr;
    flags.ext_clip_control = es && GLAD_GL_EXT_clip_control != 0 && glad_glClipControlEXT != nullptr;
    // At most one of the two is set, since one needs a desktop context and the other an ES one.
    flags.clip_control = flags.arb_clip_control || flags.ext_clip_control;
    flags.multi_bind = desktop && GLAD_GL_ARB_multi_bind != 0 && glad_glBindTextures != nullptr;
    flags.srgb_decode = GLAD_GL_EXT_texture_sRGB_decode != 0;
    flags.draw_base_vertex = desktop && (GLAD_GL_VERSION_3_2 != 0 || GLAD_GL_ARB_draw_elements_base_vertex != 0) &&
                             glad_glDrawRangeElementsBaseVertex != nullptr;
    flags.draw_base_vertex_oes =
        es && GLAD_GL_OES_draw_elements_base_vertex != 0 && glad_glDrawElementsBaseVertexOES != nullptr;
    flags.khr_debug = GLAD_GL_KHR_debug != 0 &&
                      (glad_glDebugMessageCallback != nullptr || glad_glDebugMessageCallbackKHR != nullptr);
    flags.timer_query = desktop && GLAD_GL_VERSION_3_3 != 0 && glad_glGetQueryObjecti64v != nullptr;
    flags.string_marker = GLAD_GL_GREMEDY_string_marker != 0 && glad_glStringMarkerGREMEDY != nullptr;
    // Set without a test, so reading again also undoes a probe that cleared it.
    flags.wide_lines = true;
    flags.gles31 = es && context_version() >= es31_version;
    bool const arb_framebuffers = desktop && (GLAD_GL_VERSION_3_0 != 0 || GLAD_GL_ARB_framebuffer_object != 0) &&
                                  glad_glGenFramebuffers != nullptr;
    bool const ext_framebuffers =
        desktop && GLAD_GL_EXT_framebuffer_object != 0 && glad_glGenFramebuffersEXT != nullptr;
    flags.framebuffer_objects = arb_framebuffers || ext_framebuffers;
    // The ARB or core entry points win when both exist; this flag is set only when the EXT ones
    // are all there is.
    flags.framebuffer_objects_ext = !arb_framebuffers && ext_framebuffers;
}

} // namespace gl
