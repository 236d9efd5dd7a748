// Viewports: extra windows and the "MAIN" entry, each context's state and the render targets of a viewport.
#include "opengl33renderer/opengl33_renderer.h"

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "application/application.h"
#include "core/logs.h"
#include "core/settings.h"
#include "gl/bind_record.h"
#include "gl/bloom.h"
#include "gl/buffer.h"
#include "gl/capabilities.h"
#include "gl/framebuffer.h"
#include "gl/program.h"
#include "gl/ubo.h"
#include "gl/vao.h"
#include "resources/shader_exception.h"
#include "resources/texture.h"

namespace {

// Sets up the windows the renderer draws into. Register_Viewport fills in an entry and
// Init_Viewport makes its context current, sets the state and uniform bindings that belong to that
// context, and has Init_Viewport_Targets build the render targets. Every change of window goes
// through Switch_Context, which also drops the recorded bindings. Registration ends back in the
// main window's context, and a viewport counts as initialized only after each step has succeeded.
constexpr GLclampf clear_red = 0.2f;
constexpr GLclampf clear_green = 0.4f;
constexpr GLclampf clear_blue = 0.33333334f;

// Edges are clamped, so a filter reading just past the border gets the border's colour and not the
// opposite side.
std::unique_ptr<opengl_texture> viewport_texture(std::uint32_t internal_format, std::uint32_t format, int width,
                                                 int height) {
    auto texture = make_opengl_texture();
    texture->setup_render_target(internal_format, format, width, height, 1, 1, GL_CLAMP_TO_EDGE);
    return texture;
}

// The motion-blur input reads depth as a value: no compare mode, and GLES filters no depth.
void read_depth_as_value(opengl_texture &texture) {
    // The parameters apply to the texture bound on the active unit, so the unit is selected first.
    // The bind goes past opengl_texture, and note_direct_bind keeps its record of the unit true.
    opengl_texture::select_unit(0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture.id));
    opengl_texture::note_direct_bind(static_cast<std::uint32_t>(texture.id));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

std::unique_ptr<gl::renderbuffer> scene_renderbuffer(std::uint32_t format, int width, int height, int samples) {
    auto buffer = std::make_unique<gl::renderbuffer>();
    buffer->allocate_storage(format, width, height, samples);
    return buffer;
}

// All of this is state of the current context, so it has to run once in each window's context,
// after the switch to it.
void set_context_state() {
    auto const &settings = global_settings();
    auto const &capabilities = gl::capabilities();
    // Rows are packed without padding. An RGB picture 3 pixels wide has rows of 9 bytes, which the
    // default alignment of 4 would read as 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glClearColor(clear_red, clear_green, clear_blue, 1.f);
    glFrontFace(GL_CCW);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    // reversed depth
    if (settings.gfx_usegles) {
        // Far is 0 and near is 1, so the buffer is cleared to 0 and GL_GEQUAL lets the nearer
        // surface win. Clear value and comparison have to change together; GLES has only the float
        // form of the call.
        glClearDepthf(0.f);
    } else {
        glClearDepth(0.0);
    }
    glDepthFunc(GL_GEQUAL);
    // Puts clip depth into 0 to 1, where reversed depth gains its precision. With neither
    // extension the range stays -1 to 1, the case depth_remap and shadow_bias handle by their
    // second branch.
    if (capabilities.arb_clip_control) {
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    } else if (capabilities.ext_clip_control) {
        glClipControlEXT(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    }
    if (!settings.gfx_usegles) {
        // GLES has no such switch: there the shader's point size always applies.
        glEnable(GL_PROGRAM_POINT_SIZE);
    }
}

} // namespace

// Use this instead of calling glfwMakeContextCurrent alone: a binding recorded in the old context
// would pass for one already made in the new one.
void opengl33_renderer::Switch_Context(GLFWwindow *window) {
    glfwMakeContextCurrent(window);
    // programs, framebuffers, arrays and buffers are per context; queries stay with the main one
    gl::forget_context_bindings();
    opengl_texture::forget_unit_bindings();
}

// "MAIN" changes the first entry, which must exist by then; any other name adds an entry with a
// window of its own, on the monitor of that name. Returns whether the viewport could be
// initialized.
bool opengl33_renderer::Register_Viewport(extraviewport_config const &config) {
    viewport_config *viewport = viewports.front().get();
    if (config.name != "MAIN") {
        viewports.push_back(std::make_unique<viewport_config>());
        viewport = viewports.back().get();
        viewport->window = global_application().get_window(-1, true, config.width, config.height,
                                                           sim_application::monitor_by_name(config.name), true, true);
    } else if (viewport->width != config.width || viewport->height != config.height) {
        // targets of the old size would crop the picture
        viewport->release_targets();
    }
    viewport->width = config.width;
    viewport->height = config.height;
    // The corners lie flat in the configuration, three numbers each: corner 2 takes elements 6, 7
    // and 8.
    for (std::size_t corner = 0; corner < viewport->screen.size(); ++corner) {
        viewport->screen[corner] = {config.screen[corner * 3], config.screen[corner * 3 + 1], config.screen[corner * 3 + 2]};
    }
    viewport->projection = projection_kind::screen;
    viewport->draw_range = config.draw_range;
    bool const result = Init_Viewport(*viewport);
    // Init_Viewport may leave another window's context current. The vertex array is unbound before
    // the buffers, because clearing the element buffer with an array bound would take it out of
    // that array.
    Switch_Context(main_window);
    gl::vao::unbind();
    gl::buffer::unbind_all();
    return result;
}

// Does nothing more once the viewport is initialized, and fails without a window. On success or
// failure the viewport's context stays current, so the caller has to switch back.
bool opengl33_renderer::Init_Viewport(viewport_config &viewport) {
    if (viewport.initialized) {
        return true;
    }
    if (viewport.window == nullptr) {
        return false;
    }
    Switch_Context(viewport.window);
    write_log_str("init viewport: " + std::to_string(viewport.width) + " x " + std::to_string(viewport.height),
                  log_types::generic);
    auto const &settings = global_settings();
    // The swap interval belongs to the current context, hence after the switch.
    if (viewport.real_window) {
        glfwSwapInterval(settings.vsync ? 1 : 0);
    }
    set_context_state();
    if (!gl::vao::use_vao) {
        // core profiles have no default array: the emulation needs one real array in every context
        GLuint context_array = 0;
        glGenVertexArrays(1, &context_array);
        glBindVertexArray(context_array);
    }
    // Indexed buffer bindings are not shared between contexts, although the buffers are, so each
    // context binds the three blocks again.
    model_ubo->bind_to_index();
    scene_ubo->bind_to_index();
    light_ubo->bind_to_index();
    if (!settings.gfx_skippipeline) {
        // the bloom chain compiles its shaders here: a broken one fails the viewport, not the program
        bool targets_made = false;
        try {
            targets_made = Init_Viewport_Targets(viewport);
        } catch (gl::shader_exception const &error) {
            report_error(std::string("invalid shader: ") + error.what(), log_types::generic);
        }
        if (!targets_made) {
            return false;
        }
    }
    if (viewport.custom_backbuffer) {
        viewport.backbuffer_tex = viewport_texture(GL_SRGB8, GL_RGB, viewport.width, viewport.height);
        viewport.backbuffer_fb = std::make_unique<gl::framebuffer>();
        viewport.backbuffer_fb->attach_texture(*viewport.backbuffer_tex, GL_COLOR_ATTACHMENT0);
        if (!viewport.backbuffer_fb->check_status()) {
            return false;
        }
    }
    // Set only at the very end, so that a failed attempt is not taken for a finished one and a
    // later call starts over.
    viewport.initialized = true;
    return true;
}

// Needs the viewport's context to be current, as framebuffers are not shared between contexts.
// Returns false as soon as a checked framebuffer is incomplete.
bool opengl33_renderer::Init_Viewport_Targets(viewport_config &viewport) {
    auto const &settings = global_settings();
    // The setting is a power of two: 0 gives 1 sample, 2 gives 4 and 3 gives 8.
    int const samples = 1 << settings.multisampling;
    auto const width = viewport.width;
    auto const height = viewport.height;
    viewport.msaa_rbc = scene_renderbuffer(settings.gfx_format_color, width, height, samples);
    viewport.msaa_rbd = scene_renderbuffer(settings.gfx_format_depth, width, height, samples);
    viewport.msaa_fb = std::make_unique<gl::framebuffer>();
    viewport.msaa_fb->attach_renderbuffer(*viewport.msaa_rbc, GL_COLOR_ATTACHMENT0);
    viewport.msaa_fb->attach_renderbuffer(*viewport.msaa_rbd, GL_DEPTH_ATTACHMENT);
    if (settings.gfx_bloom_layers != 0) {
        viewport.bloom = std::make_unique<gl::bloom>(width, height);
        // its blocks were made on binding 0
        scene_ubo->bind_to_index();
    }
    bool const motion_blur = settings.gfx_postfx_motionblur_enabled;
    // bloom needs a second full-size target: it cannot write the picture it reads
    if (settings.gfx_postfx_chromaticaberration_enabled || motion_blur || settings.gfx_bloom_layers != 0) {
        viewport.main_tex = viewport_texture(settings.gfx_format_color, GL_RGB, width, height);
        viewport.main_texd = viewport_texture(settings.gfx_format_depth, GL_DEPTH_COMPONENT, width, height);
        read_depth_as_value(*viewport.main_texd);
        viewport.main_fb = std::make_unique<gl::framebuffer>();
        viewport.main_fb->attach_texture(*viewport.main_tex, GL_COLOR_ATTACHMENT0);
        viewport.main_fb->attach_texture(*viewport.main_texd, GL_DEPTH_ATTACHMENT);
        if (motion_blur) {
            viewport.main_texv = viewport_texture(settings.gfx_postfx_motionblur_format, GL_RG, width, height);
            viewport.main_fb->attach_texture(*viewport.main_texv, GL_COLOR_ATTACHMENT1);
        } else if (!viewport.main_fb->check_status()) {
            report_error("main framebuffer setup failed", log_types::generic);
            return false;
        }
    }
    if (motion_blur) {
        // The velocity buffer takes the same sample count as colour and depth, since a framebuffer
        // with differing counts is incomplete. It is attached before the check below, which
        // thereby covers it.
        viewport.msaa_rbv = scene_renderbuffer(settings.gfx_postfx_motionblur_format, width, height, samples);
        viewport.msaa_fb->attach_renderbuffer(*viewport.msaa_rbv, GL_COLOR_ATTACHMENT1);
        write_log("motion blur enabled");
    }
    if (!viewport.msaa_fb->check_status()) {
        report_error("msaa framebuffer setup failed", log_types::generic);
        return false;
    }
    // Made whatever the effects are, with colour only, as no depth test is done against it.
    viewport.main2_tex = viewport_texture(settings.gfx_format_color, GL_RGB, width, height);
    viewport.main2_fb = std::make_unique<gl::framebuffer>();
    viewport.main2_fb->attach_texture(*viewport.main2_tex, GL_COLOR_ATTACHMENT0);
    return viewport.main2_fb->check_status();
}
