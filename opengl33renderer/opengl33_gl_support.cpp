// The capability check and report of start-up, and the texts and caps it computes without GL.
#include "opengl33renderer/opengl33_renderer.h"

#include <algorithm>
#include <string>
#include <string_view>

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "core/logs.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "gfx/texture_limits.h"
#include "gl/capabilities.h"

namespace opengl33 {

// Capability checks and log output at renderer start-up, plus small helpers that turn driver
// answers and settings into texts and limits. Check_Gl_Support drives it: it logs the driver,
// tests the API version, probes line width, then writes capped values back into the global
// settings. The helpers in namespace opengl33 make no GL calls and work on their arguments alone,
// while those in the anonymous namespace query the current context. Results reach the rest of the
// renderer through the global settings, gl::capabilities() and shadow_map_size, so the check has
// to run before code that reads those.
std::string debug_message_text(std::uint32_t type, std::uint32_t id, std::uint32_t severity, char const *message) {
    char const *word = "unknown";
    switch (severity) {
    case GL_DEBUG_SEVERITY_HIGH:
        word = "high severity";
        break;
    case GL_DEBUG_SEVERITY_MEDIUM:
        word = "medium severity";
        break;
    case GL_DEBUG_SEVERITY_LOW:
        word = "low severity";
        break;
    case GL_DEBUG_SEVERITY_NOTIFICATION:
        word = "notification";
        break;
    default:
        break;
    }
    // The first operand is made a std::string so that the + chain joins text instead of adding
    // pointers. Only the error type gets the loud prefix, whatever the severity, and a null
    // message becomes empty text.
    return std::string(type == GL_DEBUG_TYPE_ERROR ? "** GL ERROR ** " : "") + "bad gfx code: " +
           to_hex_string(static_cast<int>(id), 4) + " (" + word + ") " + (message != nullptr ? message : "");
}

// The setting is an exponent: n stands for 2^n samples. The loop climbs one step while the next
// count still fits the driver. With setting 3 and max_samples 4 it tests 2, then 4, then stops at
// 8 and returns 2, which is 4 samples. A negative setting or a limit below 2 gives 0.
int capped_multisampling(int setting, int max_samples) {
    int capped = 0;
    while (capped < setting && (2 << capped) <= max_samples) {
        ++capped;
    }
    return capped;
}

std::string software_rasteriser_hint(std::string_view gl_renderer, int multisampling, float anisotropy) {
    // Matching is done on a lower-case copy because drivers differ in how they spell these names;
    // the hint itself quotes the name unchanged.
    auto const name = to_lower_copy(gl_renderer);
    bool const software = name.find("llvmpipe") != std::string::npos ||
                          name.find("softpipe") != std::string::npos || name.find("swrast") != std::string::npos;
    bool const samples = multisampling > 0;
    bool const anisotropic = anisotropy > 1.f;
    // An empty result means there is nothing to tell the user, and the caller tests for that. An
    // anisotropy of exactly 1 counts as off.
    if (!software || (!samples && !anisotropic)) {
        return {};
    }
    std::string const prefix = "software rasteriser (" + std::string(gl_renderer) + "): ";
    // together they cost seconds a frame there; either alone adds little
    if (samples && anisotropic) {
        return prefix + "multisampling together with anisotropic filtering costs most of each frame on it; "
                        "\"multisampling 0\" and \"anisotropicfiltering 1\" in zq41.ini turn them off";
    }
    if (samples) {
        return prefix + "multisampling adds to the cost of each frame on it; \"multisampling 0\" in zq41.ini turns it off";
    }
    return prefix + "anisotropic filtering adds to the cost of each frame on it; \"anisotropicfiltering 1\" in zq41.ini "
                    "turns it off";
}

int capped_shadow_map_size(unsigned setting, int max_texture_size) {
    // A negative limit is raised to 0 before the cast, otherwise it would wrap to a huge unsigned
    // value and cap nothing. Since the limit came from an int, the result fits an int again: 8192
    // with a limit of 4096 gives 4096.
    auto const limit = static_cast<unsigned>(std::max(max_texture_size, 0));
    return static_cast<int>(std::min(setting, limit));
}

} // namespace opengl33

std::string ivec2_text(glm::ivec2 value) {
    return "ivec2(" + std::to_string(value.x) + ", " + std::to_string(value.y) + ")";
}

namespace {

// Driver texts are data: written as they are, never used as formats.
void log_gl_string(char const *prefix, GLenum name) {
    auto const *text = reinterpret_cast<char const *>(glGetString(name));
    // glGetString returns null on an error, and a std::string can't be built from null, so that
    // case logs the prefix alone.
    write_log_str(std::string(prefix) + (text != nullptr ? text : ""), log_types::generic);
}

void log_driver() {
    write_log("Dravoln OpenGL Renderer");
    log_gl_string("Renderer: ", GL_RENDERER);
    log_gl_string("Vendor: ", GL_VENDOR);
    log_gl_string("GL version: ", GL_VERSION);
    write_log("--------");
    write_log("Supported extensions:");
    // The count starts at 0, so a query that fails leaves the loop with nothing to do. Extensions
    // are read one by one with glGetStringi because core profiles dropped the single long
    // extension string.
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint index = 0; index < count; ++index) {
        auto const *name = reinterpret_cast<char const *>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(index)));
        write_log_str(name != nullptr ? name : "", log_types::generic);
    }
    write_log("--------");
}

// Without a graphics card the default samples and anisotropy cost seconds a frame: the user is told once.
void log_software_rasteriser_hint() {
    auto const &settings = global_settings();
    auto const *text = reinterpret_cast<char const *>(glGetString(GL_RENDERER));
    // Where the driver has no anisotropic filtering the setting has no effect, so 1 is passed and
    // the hint does not blame it.
    float const anisotropy = gl::capabilities().anisotropic_filtering ? settings.anisotropicfiltering : 1.f;
    auto const hint =
        opengl33::software_rasteriser_hint(text != nullptr ? text : "", settings.multisampling, anisotropy);
    if (!hint.empty()) {
        write_log_str(hint, log_types::generic);
    }
}

void log_when(bool present, char const *line) {
    if (present) {
        write_log(line);
    }
}

// Only a version that is too low makes this return false. The missing texture extensions on
// desktop GL are reported as errors yet start-up goes on, and the remaining lines merely record
// optional features. The glad flags are filled when the GL functions are loaded, so that must have
// happened already.
bool check_api() {
    if (global_settings().gfx_usegles) {
        if (GLAD_GL_ES_VERSION_3_0 == 0) {
            report_error("requires OpenGL ES >= 3.0!", log_types::generic);
            return false;
        }
        log_when(GLAD_GL_EXT_texture_filter_anisotropic != 0, "EXT_texture_filter_anisotropic supported!");
        log_when(GLAD_GL_EXT_clip_control != 0, "EXT_clip_control supported!");
        log_when(GLAD_GL_EXT_geometry_shader != 0, "EXT_geometry_shader supported!");
        return true;
    }
    if (GLAD_GL_VERSION_3_3 == 0) {
        report_error("requires OpenGL >= 3.3!", log_types::generic);
        return false;
    }
    if (GLAD_GL_EXT_texture_sRGB == 0) {
        report_error("EXT_texture_sRGB not supported!", log_types::generic);
    }
    if (GLAD_GL_EXT_texture_compression_s3tc == 0) {
        report_error("EXT_texture_compression_s3tc not supported!", log_types::generic);
    }
    log_when(GLAD_GL_ARB_texture_filter_anisotropic != 0, "ARB_texture_filter_anisotropic supported!");
    log_when(GLAD_GL_ARB_multi_bind != 0, "ARB_multi_bind supported!");
    log_when(GLAD_GL_ARB_direct_state_access != 0, "ARB_direct_state_access supported!");
    log_when(GLAD_GL_ARB_clip_control != 0, "ARB_clip_control supported!");
    return true;
}

// Finds out by trying whether lines wider than 1 are allowed: a context that refuses them answers
// glLineWidth(2) with an error. The result is kept in gl::capabilities().wide_lines, and both the
// line width and the debug output state are put back afterwards.
void check_wide_lines() {
    // the probe's expected error is no fault to report
    bool const debug_output = glIsEnabled(GL_DEBUG_OUTPUT) == GL_TRUE;
    if (debug_output) {
        glDisable(GL_DEBUG_OUTPUT);
    }
    // Errors left from earlier calls are drained first, including one that the glIsEnabled query
    // raises where GL_DEBUG_OUTPUT is unknown. Otherwise the test below would take an old error
    // for a refusal of the width.
    while (glGetError() != GL_NO_ERROR) {
    }
    glLineWidth(2.f);
    auto &capabilities = gl::capabilities();
    if (glGetError() != GL_NO_ERROR) {
        write_log("warning: wide lines not supported");
        capabilities.wide_lines = false;
    } else {
        write_log("wide lines supported!");
        capabilities.wide_lines = true;
    }
    glLineWidth(1.f);
    if (debug_output) {
        glEnable(GL_DEBUG_OUTPUT);
    }
    write_log("--------");
}

} // namespace

bool opengl33_renderer::Check_Gl_Support() {
    // The driver is logged before any test, so the log names it even when the check fails and
    // start-up ends.
    log_driver();
    if (!check_api()) {
        return false;
    }
    check_wide_lines();
    auto &settings = global_settings();
    GLint max_texture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture);
    apply_max_texture_size(max_texture);
    write_log_str("texture sizes capped at " + std::to_string(settings.maxtexturesize) + "p (" +
                      std::to_string(settings.maxcabtexturesize) + "p for cab textures)",
                  log_types::generic);
    // The capped size is kept in the member and the setting stays as configured. Prepare_Shadows
    // later uses the member to align the shadow projection to texels, so it has to match the size
    // of the real map.
    shadow_map_size = opengl33::capped_shadow_map_size(settings.shadow_map_size, max_texture);
    write_log_str("shadows map size capped at " + std::to_string(shadow_map_size) + "p", log_types::generic);
    // This is an upper limit only: 60 becomes 49, while 8 stays 8.
    settings.dynamiclights = std::min(settings.dynamiclights, 49);
    if (settings.multisampling != 0) {
        // a count the driver lacks leaves the scene target incomplete
        GLint max_samples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
        settings.multisampling = opengl33::capped_multisampling(settings.multisampling, max_samples);
        // The shift turns the exponent into a sample count, so a capped value of 2 is logged as
        // x4.
        write_log_str("using multisampling x" + std::to_string(1 << settings.multisampling), log_types::generic);
    }
    // Runs after the cap above, so the hint speaks of the multisampling really in use: a setting
    // capped to 0 is not mentioned.
    log_software_rasteriser_hint();
    // A value of -1 means the render size follows the window's framebuffer. Width and height are
    // tested separately, so one can be fixed while the other follows.
    if (settings.gfx_framebuffer_width == -1) {
        settings.gfx_framebuffer_width = settings.framebuffer_width;
    }
    if (settings.gfx_framebuffer_height == -1) {
        settings.gfx_framebuffer_height = settings.framebuffer_height;
    }
    write_log_str("main window size: " + std::to_string(settings.gfx_framebuffer_width) + "x" +
                      std::to_string(settings.gfx_framebuffer_height),
                  log_types::generic);
    return true;
}
