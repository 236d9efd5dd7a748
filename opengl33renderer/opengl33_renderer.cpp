// The modern renderer: construction, start-up, VR shut-down and its registration as "modern".
#include "opengl33renderer/opengl33_renderer.h"

#include <cstring>

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "core/logs.h"
#include "core/settings.h"
#include "gfx/builtin_renderers.h"
#include "gfx/geometry_bank.h"
#include "gfx/renderer_registry.h"
#include "gfx/transform_stacks.h"
#include "gfx/vr_hooks.h"
#include "gl/bind_record.h"
#include "gl/bloom.h"
#include "gl/buffer.h"
#include "gl/capabilities.h"
#include "gl/cubemap.h"
#include "gl/framebuffer.h"
#include "gl/postfx.h"
#include "gl/program.h"
#include "gl/query.h"
#include "gl/sampler.h"
#include "gl/shader.h"
#include "gl/shader_source.h"
#include "gl/ubo.h"
#include "gl/vao.h"
#include "opengl33renderer/opengl33_vaogeometrybank.h"
#include "opengl33renderer/precipitation_drawer.h"
#include "opengl33renderer/skydome_drawer.h"
#include "opengl33renderer/smoke_drawer.h"
#include "resources/material.h"
#include "resources/shader_exception.h"
#include "resources/texture.h"

// Builds the state that the drawing passes later read: programs, uniform blocks, viewports,
// shadow, environment and picking targets. The constructor makes only the caches and touches no
// window; Startup takes the window and runs five steps whose results are chained with &&, so the
// first failure skips the rest and returns false. The steps share members and depend on their
// order: picking, for instance, chooses its depth format before the ES helper allocates with it.
// GL calls act on the current context and bound objects, so several steps finish by unbinding or
// by switching back to the main window.
std::unique_ptr<gfx_renderer> make_opengl33_renderer() { return std::make_unique<opengl33_renderer>(); }

namespace {

// Nothing reads the flag. Its initialiser runs during static initialisation and is there for the
// side effect of adding the factory to the registry, hence maybe_unused.
[[maybe_unused]] bool const registered = renderer_registry::add("modern", make_opengl33_renderer);

constexpr int dynamic_light_limit = 49;
constexpr int pick_target_size = 1024;
constexpr int environment_size = 1024;
constexpr int fallback_cube_size = 16;

// ES renders into and builds mipmaps of no three-channel float format: a cube there keeps four.
void allocate_colour_cube(gl::cubemap &cube, int size) {
    auto const &settings = global_settings();
    if (settings.gfx_usegles) {
        // On ES the colour format setting is ignored here, and the external format has to be
        // GL_RGBA to match the four-channel storage.
        cube.allocate(GL_RGBA16F, size, size, GL_RGBA, GL_FLOAT);
    } else {
        cube.allocate(settings.gfx_format_color, size, size, GL_RGB, GL_FLOAT);
    }
}

void GLAD_API_PTR gl_debug_callback(GLenum, GLenum type, GLuint id, GLenum severity, GLsizei, GLchar const *message,
                                    void const *) {
    report_error(opengl33::debug_message_text(type, id, severity, message), log_types::generic);
}

// Does nothing unless the setting asks for debug output and the driver has KHR_debug; without the
// extension the entry points picked below could both be null.
void install_debug_output() {
    if (!global_settings().gfx_gldebug || !gl::capabilities().khr_debug) {
        return;
    }
    glEnable(GL_DEBUG_OUTPUT);
    // Synchronous output makes the driver call back on the calling thread, before the offending GL
    // call returns, so a breakpoint in the callback shows which call caused the message.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    // GLES has only the KHR-suffixed entry points
    auto const control = glad_glDebugMessageControl != nullptr ? glad_glDebugMessageControl : glad_glDebugMessageControlKHR;
    auto const callback =
        glad_glDebugMessageCallback != nullptr ? glad_glDebugMessageCallback : glad_glDebugMessageCallbackKHR;
    // The two filters mute notifications and performance hints. They are set before the callback
    // is installed, so neither kind reaches the log in between.
    control(GL_DONT_CARE, GL_DONT_CARE, GL_DEBUG_SEVERITY_NOTIFICATION, 0, nullptr, GL_FALSE);
    control(GL_DONT_CARE, GL_DEBUG_TYPE_PERFORMANCE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
    callback(gl_debug_callback, nullptr);
}

// Four corners in triangle-strip order: top left, top right, bottom left, bottom right. Startup
// must therefore register them as GL_TRIANGLE_STRIP. The u coordinate runs against x: the corner
// at x = -1.25 gets u = 1 and the one at x = 1.25 gets u = 0.
gfx::vertex_list billboard_vertices() {
    gfx::vertex_list vertices(4);
    glm::vec3 const positions[] = {{-1.25f, 1.25f, 0.f}, {1.25f, 1.25f, 0.f}, {-1.25f, -1.25f, 0.f}, {1.25f, -1.25f, 0.f}};
    glm::vec2 const coordinates[] = {{1.f, 1.f}, {0.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}};
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        vertices[i].position = positions[i];
        vertices[i].texture = coordinates[i];
    }
    return vertices;
}

// Allocates without checking completeness; callers attach the result to a framebuffer and check
// that. The layer count defaults to one, and the shadow map passes 3.
std::unique_ptr<opengl_texture> render_target(std::uint32_t internal_format, std::uint32_t format, int width,
                                              int height, int layers = 1) {
    auto texture = make_opengl_texture();
    texture->setup_render_target(internal_format, format, width, height, layers, 1, GL_CLAMP_TO_EDGE);
    return texture;
}

} // namespace

// Members are initialised in the order the class declares them, so the material cache receives a
// reference to a renderer whose texture cache is still null. Its constructor may keep the
// reference but must not look up textures through it.
opengl33_renderer::opengl33_renderer()
    : banks(std::make_unique<gfx::bank_registry>()), materials(std::make_unique<material_cache>(*this)),
      textures(std::make_unique<texture_cache>()) {}

opengl33_renderer::~opengl33_renderer() {
    // Released explicitly so that the VR back-end goes before the textures are deleted; left to
    // member destruction, it would go after them.
    vr.reset();
    // the texture cache owns GL names; the others go with their wrappers
    if (main_window != nullptr) {
        textures->delete_all();
    }
}

void opengl33_renderer::Shutdown_Vr() { vr.reset(); }

// Compiles both stages anew at each call, so programs naming the same vertex file do not share a
// shader object. Startup_Shaders calls it inside its try block, where a gl::shader_exception
// becomes a failed start-up.
std::unique_ptr<gl::program> opengl33_renderer::Make_Program(std::string const &vertex, std::string const &fragment) {
    return std::make_unique<gl::program>(
        std::vector<std::shared_ptr<gl::shader>>{std::make_shared<gl::shader>(vertex), std::make_shared<gl::shader>(fragment)});
}

bool opengl33_renderer::Startup(GLFWwindow *window) {
    // Comes first so that messages from the GL calls below are already reported.
    install_debug_output();
    if (!Check_Gl_Support()) {
        return false;
    }
    write_log("preparing renderer..");
    gfx::global_transform_stacks().upload = false;
    main_window = window;
    gl::build_common_text();

    auto &settings = global_settings();
    // Replaces the colour but keeps the alpha from the settings. The result is a slightly warm
    // white, about (1, 0.949, 0.906).
    settings.daylight.diffuse = {1.f, 242.f / 255.f, 231.f / 255.f, settings.daylight.diffuse.a};
    settings.daylight.enabled = true;
    // Index 0 belongs to the sun and dynamic lights count from 1: with dynamiclights = 3 the loop
    // adds lights 1, 2 and 3, all disabled. A setting of 0 adds none.
    sun_light.index = 0;
    for (int index = 1; index <= settings.dynamiclights; ++index) {
        opengl_light light;
        light.enabled = false;
        light.index = index;
        dynamic_lights.push_back(light);
    }

    write_log("Loading common gfx data...");
    constexpr int srgb_alpha = GL_SRGB_ALPHA;
    glare_texture = Lookup_Texture("fx/lightglare", true, srgb_alpha);
    sun_texture = Lookup_Texture("fx/sun", true, srgb_alpha);
    moon_texture = Lookup_Texture("fx/moon", true, srgb_alpha);
    smoke_texture = Lookup_Texture("fx/smoke", true, srgb_alpha);
    headlight_texture = Lookup_Texture("fx/headlights:st", true, srgb_alpha);
    write_log("...gfx data pre-loading done");

    auto const billboard_bank = Make_Geometry_Bank();
    billboard_geometry = banks->add_chunk(billboard_vertices(), billboard_bank, GL_TRIANGLE_STRIP);
    // A core-profile context rejects draw calls while no vertex array is bound, even if the shader
    // reads no attributes. This one can be bound for such draws.
    empty_vao = std::make_unique<gl::vao>();

    return Startup_Shaders() && Startup_Blocks_And_Effects() && Startup_Viewports() &&
           Startup_Shadow_And_Environment() && Startup_Picking();
}

bool opengl33_renderer::Startup_Shaders() {
    try {
        shaders.vertex = std::make_shared<gl::shader>("vertex.vert");
        shaders.traction = Make_Program("traction.vert", "traction.frag");
        shaders.freespot = Make_Program("freespot.vert", "freespot.frag");
        shaders.shadow = Make_Program("simpleuv.vert", "shadowmap.frag");
        shaders.alpha_shadow = Make_Program("simpleuv.vert", "alphashadowmap.frag");
        shaders.pick = Make_Program("vertexonly.vert", "pick.frag");
        shaders.pick_surface = Make_Program("simpleuv.vert", "pick_surface.frag");
        shaders.billboard = Make_Program("simpleuv.vert", "billboard.frag");
        shaders.sun = Make_Program("sun.vert", "sun.frag");
        shaders.moon = Make_Program("moon.vert", "moon.frag");
        shaders.hidden_area = Make_Program("hiddenarea.vert", "hiddenarea.frag");
        shaders.copy = Make_Program("quad.vert", "copy.frag");
        // Made on ES only; elsewhere the pointer stays null, so code using it has to be on the ES
        // path.
        if (global_settings().gfx_usegles) {
            shaders.depth_pointer = Make_Program("quad.vert", "gles_depthpointer.frag");
        }
        // Loaded at once and inside the try, so a shader exception raised while loading this
        // material also ends start-up with false.
        fallback_material = Lookup_Material("invalid", true);
    } catch (gl::shader_exception const &error) {
        report_error(std::string("invalid shader: ") + error.what(), log_types::generic);
        return false;
    }
    return true;
}

bool opengl33_renderer::Startup_Blocks_And_Effects() {
    auto const &settings = global_settings();
    scene_ubo = std::make_unique<gl::ubo>(sizeof(scene_ubs), 0, GL_DYNAMIC_DRAW);
    model_ubo = std::make_unique<gl::ubo>(sizeof(model_ubs), 1, GL_STREAM_DRAW);
    light_ubo = std::make_unique<gl::ubo>(sizeof(light_ubs), 2, GL_DYNAMIC_DRAW);
    // Zeroing covers padding as well as members, so the first upload sends no indeterminate bytes.
    // It also overwrites any defaults the block types set. The cast to void* avoids the compiler
    // warning about memset on a class type.
    std::memset(static_cast<void *>(&scene_ubs), 0, sizeof(scene_ubs));
    std::memset(static_cast<void *>(&model_ubs), 0, sizeof(model_ubs));
    std::memset(static_cast<void *>(&light_ubs), 0, sizeof(light_ubs));
    scene_ubo->upload_range(&scene_ubs, 0, sizeof(scene_ubs));
    model_ubo->upload_range(&model_ubs, 0, sizeof(model_ubs));
    light_ubo->upload_range(&light_ubs, 0, sizeof(light_ubs));
    // The setting is an exponent: 0 means 1 sample and leaves this off, 2 means 4 samples and
    // turns it on. ES 3.0 has no GL_MULTISAMPLE switch, so it is left out there.
    if (!settings.gfx_usegles && (1 << settings.multisampling) > 1) {
        glEnable(GL_MULTISAMPLE);
    }
    try {
        post_passes.motionblur = std::make_unique<gl::postfx>("motionblur");
        post_passes.tonemapping = std::make_unique<gl::postfx>("tonemapping");
        post_passes.chromaticaberration = std::make_unique<gl::postfx>("chromaticaberration");
        post_passes.eyeadaptation = std::make_unique<gl::postfx>("eyeadaptation");
    } catch (gl::shader_exception const &error) {
        report_error(std::string("invalid shader: ") + error.what(), log_types::generic);
        return false;
    }
    // Made whether or not the environment map is enabled.
    targets.fallback_cube = std::make_unique<gl::cubemap>();
    allocate_colour_cube(*targets.fallback_cube, fallback_cube_size);
    return true;
}

bool opengl33_renderer::Startup_Viewports() {
    auto const &settings = global_settings();
    auto main = std::make_unique<viewport_config>();
    main->width = settings.gfx_framebuffer_width;
    main->height = settings.gfx_framebuffer_height;
    main->main = true;
    main->shadow_fit = true;
    main->window = main_window;
    main->draw_range = 1.f;
    main->real_window = true;
    main->projection = projection_kind::main_window;
    viewports.push_back(std::move(main));
    // Stays valid when the vector grows, because the vector holds owning pointers and the
    // configurations themselves do not move. The left reference below relies on the same thing.
    current_viewport = viewports.front().get();
    if (settings.vr_enabled) {
        vr = make_vr_backend(settings.vr_backend);
    }
    // Without a back-end the size is zero, and the reset below is then harmless on the null
    // pointer. One test thus covers both VR switched off and a headset that gave no size.
    auto const eye = vr ? glm::ivec2(vr->eye_target_size()) : glm::ivec2(0);
    // a back-end whose headset failed to start has no picture size: run as without one
    if (eye.x <= 0 || eye.y <= 0) {
        vr.reset();
    }
    if (vr) {
        write_log_str("using vr rendertarget: " + ivec2_text(eye), log_types::generic);
        // The main viewport is turned into the left eye, taking the headset's size instead of the
        // window's, and a second viewport is added for the right eye. Both must have their final
        // size and projection before Init_Viewport sees them.
        auto &left = *viewports.front();
        left.width = eye.x;
        left.height = eye.y;
        left.custom_backbuffer = true;
        left.projection = projection_kind::vr_left;
        auto right = std::make_unique<viewport_config>();
        right->width = eye.x;
        right->height = eye.y;
        right->window = main_window;
        right->real_window = false;
        right->custom_backbuffer = true;
        right->projection = projection_kind::vr_right;
        right->draw_range = 1.f;
        right->shadow_fit = true;
        viewports.push_back(std::move(right));
        if (!Init_Viewport(*viewports.back())) {
            return false;
        }
    }
    if (!Init_Viewport(*viewports.front())) {
        return false;
    }
    // Leaves the main window current with no vertex array or buffer bound, so the following steps
    // do not alter objects left bound by viewport set-up.
    Switch_Context(main_window);
    gl::vao::unbind();
    gl::buffer::unbind_all();
    return true;
}

bool opengl33_renderer::Startup_Shadow_And_Environment() {
    auto const &settings = global_settings();
    if (settings.gfx_shadowmap_enabled) {
        targets.shadow_fb = std::make_unique<gl::framebuffer>();
        // Three layers, one for each entry of cascade_passes. Only layer 0 is attached here, which
        // is enough for the completeness check.
        targets.shadow_tex = render_target(settings.gfx_format_depth, GL_DEPTH_COMPONENT, shadow_map_size,
                                           shadow_map_size, 3);
        targets.shadow_fb->attach_texture_layer(static_cast<std::uint32_t>(targets.shadow_tex->id),
                                                GL_DEPTH_ATTACHMENT, 0);
        // No colour output, since depth is all this framebuffer holds. The glReadBuffer call that
        // follows acts on the bound framebuffer, so it has to stay next to the calls on shadow_fb.
        targets.shadow_fb->set_draw_buffers(0);
        // a depth-only framebuffer needs no read buffer either (GL 3.3 completeness)
        glReadBuffer(GL_NONE);
        if (!targets.shadow_fb->check_status()) {
            report_error("shadow framebuffer setup failed", log_types::generic);
            return false;
        }
        write_log("shadows enabled");
    }
    if (settings.gfx_envmap_enabled) {
        targets.env_depth = std::make_unique<gl::renderbuffer>();
        targets.env_depth->allocate_storage(settings.gfx_format_depth, environment_size, environment_size, 1);
        targets.env_cube = std::make_unique<gl::cubemap>();
        allocate_colour_cube(*targets.env_cube, environment_size);
        targets.env_fb = std::make_unique<gl::framebuffer>();
        // Clears the six faces to opaque black, since freshly allocated storage has undefined
        // content and could be sampled before the first refresh.
        glClearColor(0.f, 0.f, 0.f, 1.f);
        for (int face = 0; face < 6; ++face) {
            targets.env_fb->attach_cubemap_face(*targets.env_cube, face, GL_COLOR_ATTACHMENT0);
            targets.env_fb->clear_buffers(GL_COLOR_BUFFER_BIT);
        }
        // Drops the sixth face, still attached after the loop, leaving the framebuffer with its
        // depth buffer alone.
        targets.env_fb->detach(GL_COLOR_ATTACHMENT0);
        targets.env_fb->attach_renderbuffer(*targets.env_depth, GL_DEPTH_ATTACHMENT);
        write_log("envmap enabled");
    }
    return true;
}

bool opengl33_renderer::Startup_Picking() {
    auto const &settings = global_settings();
    targets.pick_tex = render_target(GL_RGB8, GL_RGB, pick_target_size, pick_target_size);
    targets.pick_depth = std::make_unique<gl::renderbuffer>();
    targets.pick_depth->allocate_storage(settings.gfx_format_depth, pick_target_size, pick_target_size, 1);
    targets.pick_fb = std::make_unique<gl::framebuffer>();
    targets.pick_fb->attach_texture(*targets.pick_tex, GL_COLOR_ATTACHMENT0);
    targets.pick_fb->attach_renderbuffer(*targets.pick_depth, GL_DEPTH_ATTACHMENT);
    if (!targets.pick_fb->check_status()) {
        report_error("pick framebuffer setup failed", log_types::generic);
        return false;
    }
    control_pick_read = std::make_unique<gl::pbo>();
    node_pick_read = std::make_unique<gl::pbo>();
    depth_pointer_read = std::make_unique<gl::pbo>();
    // GL copies depth between framebuffers only when their formats match. With gfx_skippipeline
    // the format is therefore asked of the window itself; otherwise the configured one applies. It
    // must be known before Startup_Gles_Depth_Pointer and the allocation below use it.
    depth_copy_format = settings.gfx_skippipeline ? window_depth_format(settings.gfx_format_depth)
                                                  : settings.gfx_format_depth;
    if (settings.gfx_usegles) {
        if (!Startup_Gles_Depth_Pointer()) {
            return false;
        }
    } else {
        // Multisampled depth cannot be read back directly and has to be resolved into a
        // single-sampled buffer first. One pixel suffices for the depth under the pointer, hence
        // the 1 by 1 storage. Without multisampling these targets stay null.
        if (settings.multisampling != 0) {
            targets.depth_pointer_depth = std::make_unique<gl::renderbuffer>();
            targets.depth_pointer_depth->allocate_storage(depth_copy_format, 1, 1, 1);
            targets.depth_pointer_fb = std::make_unique<gl::framebuffer>();
            targets.depth_pointer_fb->attach_renderbuffer(*targets.depth_pointer_depth, GL_DEPTH_ATTACHMENT);
            targets.depth_pointer_fb->set_draw_buffers(0);
            glReadBuffer(GL_NONE);
            if (!targets.depth_pointer_fb->check_status()) {
                report_error("depth pointer framebuffer setup failed", log_types::generic);
                return false;
            }
        }
        gpu_timer = std::make_unique<gl::query>(gl::query::time_elapsed);
        // The query is left running when start-up returns, so whoever handles the first frame must
        // end it before beginning another. On ES there is no timer and gpu_timer stays null.
        gpu_timer->begin();
    }
    gl::framebuffer::unbind();
    write_log("picking objects created");
    write_log("Gfx Renderer: setup complete");
    return true;
}

// ES cannot read depth with glReadPixels, so this prepares two stages: a framebuffer with a depth
// texture that a shader can sample, and a second one with an integer colour buffer that can be
// read back. Both have the full framebuffer size. Needs depth_copy_format to be set already.
bool opengl33_renderer::Startup_Gles_Depth_Pointer() {
    auto const &settings = global_settings();
    auto const width = settings.gfx_framebuffer_width;
    auto const height = settings.gfx_framebuffer_height;
    targets.depth_pointer_tex = render_target(depth_copy_format, GL_DEPTH_COMPONENT, width, height);
    // read as a value: the compare mode render targets get would give undefined reads, and GLES filters no depth
    targets.depth_pointer_tex->bind_to_unit(0);
    // These calls change whichever texture is bound to the active unit, so they must directly
    // follow the bind.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    targets.depth_pointer_colour = std::make_unique<gl::renderbuffer>();
    targets.depth_pointer_colour->allocate_storage(GL_R16UI, width, height, 1);
    targets.depth_pointer_fb = std::make_unique<gl::framebuffer>();
    targets.depth_pointer_fb->attach_texture(*targets.depth_pointer_tex, GL_DEPTH_ATTACHMENT);
    targets.depth_pointer_fb->set_draw_buffers(0);
    glReadBuffer(GL_NONE);
    if (!targets.depth_pointer_fb->check_status()) {
        report_error("depth pointer framebuffer setup failed", log_types::generic);
        return false;
    }
    // Kept apart from the first framebuffer so that the depth texture is not attached to the
    // target being drawn while a shader samples it, which GL leaves undefined. Colour attachment 0
    // is the default draw and read buffer, so neither needs setting.
    targets.depth_pointer_fb2 = std::make_unique<gl::framebuffer>();
    targets.depth_pointer_fb2->attach_renderbuffer(*targets.depth_pointer_colour, GL_COLOR_ATTACHMENT0);
    if (!targets.depth_pointer_fb2->check_status()) {
        report_error("depth pointer framebuffer2 setup failed", log_types::generic);
        return false;
    }
    return true;
}

// Asks the default framebuffer for its depth type and size, and leaves it bound on return. Both
// values start at 0, so a query that fails or finds no depth falls through to the setting. A
// 24-bit depth gives GL_DEPTH_COMPONENT24.
std::uint32_t opengl33_renderer::window_depth_format(std::uint32_t setting) {
    gl::framebuffer::unbind();
    GLint type = 0;
    GLint bits = 0;
    // the window's depth is GL_DEPTH, not GL_DEPTH_ATTACHMENT
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &type);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
    // Tested before the switch because 32 bits alone is ambiguous: floating-point depth needs
    // GL_DEPTH_COMPONENT32F, while 32-bit normalised depth reaches case 32.
    if (type == GL_FLOAT && bits == 32) {
        return GL_DEPTH_COMPONENT32F;
    }
    switch (bits) {
    case 16:
        return GL_DEPTH_COMPONENT16;
    case 24:
        return GL_DEPTH_COMPONENT24;
    case 32:
        return GL_DEPTH_COMPONENT32;
    default:
        return setting;
    }
}
