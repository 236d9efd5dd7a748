// Start-up of the legacy renderer: the capability check, the fixed-function state, lights, textures and framebuffers.
#include "gfx/legacy/opengl_renderer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <glad/gl.h>

#include "core/logs.h"
#include "core/settings.h"
#include "gfx/geometry_bank.h"
#include "gfx/legacy/legacy_gl_state.h"
#include "gfx/texture_limits.h"
#include "gfx/transform_stacks.h"
#include "gl/capabilities.h"
#include "resources/texture.h"

namespace {

// Side of the square picking texture and of its depth buffer, in pixels.
constexpr int pick_target_size = 1024;
// Side of one cube face. Six RGBA8 faces of this size take 1.5 MiB.
constexpr int reflection_size = 256;
constexpr GLenum srgb_alpha = GL_SRGB_ALPHA;

// glGetString returns null when it fails, and a std::string must not be built from null, so a
// failure reads as empty text.
std::string gl_text(GLenum name) {
    auto const *text = reinterpret_cast<char const *>(glGetString(name));
    return text != nullptr ? text : "";
}

// "2.1 Mesa …", "4.5 (Compatibility Profile) …": the leading major.minor.
bool offers_gl_2_1(std::string const &version) {
    int major = 0;
    int minor = 0;
    // Both numbers must parse. An empty version, or one that starts with a word, is refused here.
    // Of the rest, 2.0 fails while 2.1 and 3.0 pass.
    if (std::sscanf(version.c_str(), "%d.%d", &major, &minor) != 2) {
        return false;
    }
    return major > 2 || (major == 2 && minor >= 1);
}

// The ARB (core) entry points, or the EXT ones of the same signatures.
struct framebuffer_calls {
    // The lists in framebuffer_entry_points fill these members by position, so both must keep this
    // order. Some entries share a signature, such as the two gen calls, and swapping those would
    // still compile.
    decltype(glad_glGenFramebuffers) gen_framebuffers;
    decltype(glad_glDeleteFramebuffers) delete_framebuffers;
    decltype(glad_glBindFramebuffer) bind_framebuffer;
    decltype(glad_glFramebufferTexture2D) framebuffer_texture;
    decltype(glad_glGenRenderbuffers) gen_renderbuffers;
    decltype(glad_glDeleteRenderbuffers) delete_renderbuffers;
    decltype(glad_glBindRenderbuffer) bind_renderbuffer;
    decltype(glad_glRenderbufferStorage) renderbuffer_storage;
    decltype(glad_glFramebufferRenderbuffer) framebuffer_renderbuffer;
    decltype(glad_glCheckFramebufferStatus) check_status;
};

// Fetches a table of whichever set the context offers, so callers run the same code for both. The
// pointers are valid once glad has loaded them.
framebuffer_calls framebuffer_entry_points() {
    if (gl::capabilities().framebuffer_objects_ext) {
        return {glad_glGenFramebuffersEXT,      glad_glDeleteFramebuffersEXT,   glad_glBindFramebufferEXT,
                glad_glFramebufferTexture2DEXT, glad_glGenRenderbuffersEXT,     glad_glDeleteRenderbuffersEXT,
                glad_glBindRenderbufferEXT,     glad_glRenderbufferStorageEXT,  glad_glFramebufferRenderbufferEXT,
                glad_glCheckFramebufferStatusEXT};
    }
    return {glad_glGenFramebuffers,      glad_glDeleteFramebuffers,   glad_glBindFramebuffer,
            glad_glFramebufferTexture2D, glad_glGenRenderbuffers,     glad_glDeleteRenderbuffers,
            glad_glBindRenderbuffer,     glad_glRenderbufferStorage,  glad_glFramebufferRenderbuffer,
            glad_glCheckFramebufferStatus};
}

// A texture made on the active unit, which the unit cache then holds as unbound.
GLuint make_target_texture(GLenum target) {
    // The texture stays bound for the caller to size and set its parameters. finish_target_texture
    // must follow, because this bind goes past the texture cache.
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(target, name);
    return name;
}

// Unbinds the texture and tells the cache that the unit holds nothing. Otherwise the cache could
// believe its old texture was still bound and skip a bind that is needed.
void finish_target_texture(GLenum target) {
    glBindTexture(target, 0);
    opengl_texture::note_direct_bind(0);
}

// A framebuffer drawing into the given colour texture face, over a new depth renderbuffer; true when complete.
bool make_colour_target(framebuffer_calls const &calls, GLenum face, GLuint texture, int size, GLuint &framebuffer,
                        GLuint &renderbuffer) {
    // The depth buffer is a renderbuffer because it is needed for depth testing during the draw
    // and isn't attached as a texture. Both new names go to the caller even when the result is
    // incomplete, so the caller's record still owns them.
    calls.gen_renderbuffers(1, &renderbuffer);
    calls.bind_renderbuffer(GL_RENDERBUFFER, renderbuffer);
    calls.renderbuffer_storage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size, size);
    calls.bind_renderbuffer(GL_RENDERBUFFER, 0);
    calls.gen_framebuffers(1, &framebuffer);
    calls.bind_framebuffer(GL_FRAMEBUFFER, framebuffer);
    calls.framebuffer_texture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, face, texture, 0);
    calls.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
    bool const complete = calls.check_status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Goes back to the window's framebuffer whether or not the target is complete.
    calls.bind_framebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

// A 5 by 5 quad centred on the origin and facing +z. The corners run bottom left, bottom right,
// top left, top right, as a triangle strip needs to be front-facing under GL_CCW.
gfx::vertex_list billboard_vertices() {
    gfx::vertex_list vertices(4);
    glm::vec2 const corners[] = {{-2.5f, -2.5f}, {2.5f, -2.5f}, {-2.5f, 2.5f}, {2.5f, 2.5f}};
    glm::vec2 const coordinates[] = {{0.f, 0.f}, {1.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}};
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        vertices[i].position = glm::vec3(corners[i], 0.f);
        vertices[i].normal = {0.f, 0.f, 1.f};
        vertices[i].texture = coordinates[i];
    }
    return vertices;
}

// The stacks' mode indexes the table, so the table's order must follow the mode numbers, and the
// clamp keeps a stray mode inside it. The mode is read at upload time, so callers set it before
// they load a matrix. glm stores columns first, as glLoadMatrixf expects.
void upload_matrix(glm::mat4 const &matrix) {
    static constexpr GLenum modes[] = {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE};
    auto const mode = gfx::global_transform_stacks().mode;
    glMatrixMode(modes[std::clamp(mode, 0, 2)]);
    glLoadMatrixf(&matrix[0][0]);
}

// An ordinary function around glad's entry point, whose address can be handed to opengl_texture.
void tex_envf(gl_enum target, gl_enum name, float value) { glTexEnvf(target, name, value); }

} // namespace

// Needs a current context with glad loaded. The capability check comes first because it settles
// the texture units, size limits and light count that the later steps read. If it fails, no GL
// object has been made and the matrix hook is not installed.
bool opengl_renderer::Startup(GLFWwindow *main_window) {
    window = main_window;
    if (!Check_Capabilities()) {
        return false;
    }
    started = true;
    auto &stacks = gfx::global_transform_stacks();
    // The hook must be in place before any matrix work, since it carries the stacks' matrices to
    // GL.
    stacks.set_upload_hook(upload_matrix);
    stacks.upload = true;
    opengl_texture::legacy_tex_envf = tex_envf;
    // The cached buffer and colour say nothing about a fresh context, so both are dropped before
    // the first draw.
    legacy_gl::forget_bound_buffer();
    legacy_gl::forget_colour();
    Setup_State();
    Setup_Lights();
    Load_Common_Textures();
    Setup_Framebuffers();
    // The billboard quad gets a bank of its own, and its handle is kept for later draws.
    auto const bank = Make_Geometry_Bank();
    billboard = banks->add_chunk(billboard_vertices(), bank, GL_TRIANGLE_STRIP);
    write_log("Gfx Renderer: setup complete");
    return true;
}

// Writes the card's limits back into the global settings, so later code can use those values
// without asking GL again. A context older than 2.1 is refused. A lack of framebuffers or texture
// units only removes features.
bool opengl_renderer::Check_Capabilities() {
    auto &settings = global_settings();
    auto const version = gl_text(GL_VERSION);
    write_log_str("Gfx Renderer: " + gl_text(GL_RENDERER) + " Vendor: " + gl_text(GL_VENDOR) +
                      " OpenGL Version: " + version,
                  log_types::generic);
    if (!offers_gl_2_1(version)) {
        report_error("Requires openGL >= 2.1", log_types::generic);
        return false;
    }
    write_log_str("Supported extensions: \n" + gl_text(GL_EXTENSIONS), log_types::generic);
    write_log(settings.usevbo ? "render path: VBO" : "render path: Display lists");
    framebuffers = gl::capabilities().framebuffer_objects;
    if (framebuffers) {
        write_log("framebuffer objects enabled");
    }
    GLint max_texture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture);
    // A limit of 0 means the query gave nothing, and the configured sizes then stand. Otherwise a
    // shadow map of 4096 on a card limited to 2048 becomes 2048.
    if (max_texture > 0) {
        apply_max_texture_size(max_texture);
        settings.shadow_map_size = std::min(settings.shadow_map_size, static_cast<unsigned>(max_texture));
    }
    write_log_str("texture sizes capped at " + std::to_string(settings.maxtexturesize) + "p (" +
                      std::to_string(settings.maxcabtexturesize) + "p for cab textures)",
                  log_types::generic);
    // The setting is unsigned. Capping it at 2^30 keeps the conversion to int from turning a huge
    // value negative.
    shadow_map_size = static_cast<int>(std::min(settings.shadow_map_size, 1u << 30));
    write_log_str("shadows map size capped at " + std::to_string(shadow_map_size) + "p", log_types::generic);
    GLint max_lights = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &max_lights);
    // One light is kept back for the sun on GL_LIGHT0. A card with 8 lights leaves 7 dynamic ones,
    // GL_LIGHT1 to GL_LIGHT7, and the inner max stops a limit of 0 from giving -1.
    settings.dynamiclights = std::min(settings.dynamiclights, std::max(max_lights - 1, 0));
    write_log_str("dynamic light amount capped at " + std::to_string(settings.dynamiclights) + " (" +
                      std::to_string(max_lights) + " lights total supported by the gfx card)",
                  log_types::generic);
    if (settings.simple_renderer) {
        Basic_Configuration("basic renderer selected, shadow and reflection mapping will be disabled");
    } else {
        GLint units = 0;
        glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
        // The full set-up takes four units: reflection, shadow, helper and diffuse. With fewer,
        // the renderer falls back to the diffuse unit alone.
        if (units <= 3) {
            Basic_Configuration("less than 4 texture units, shadow and reflection mapping will be disabled");
        }
    }
    if (settings.multisampling > 0) {
        // The setting is a power of two: 2 is logged as x4 and 3 as x8. The cap of 30 keeps the
        // shift within an int.
        write_log_str("using multisampling x" + std::to_string(1 << std::min(settings.multisampling, 30)),
                      log_types::generic);
    }
    write_log_str("main window size: " + std::to_string(settings.framebuffer_width) + "x" +
                      std::to_string(settings.framebuffer_height),
                  log_types::generic);
    return true;
}

// A unit of -1 marks a stage as absent, and the unit code tests for >= 0 before touching it. This
// must run before Setup_State, which hands the unit numbers to the geometry banks.
void opengl_renderer::Basic_Configuration(char const *reason) {
    write_log(reason);
    global_settings().shadows = false;
    reflection_unit = shadow_unit = helper_unit = -1;
    diffuse_unit = 0;
}

void opengl_renderer::Setup_State() {
    // Pixel rows are tightly packed. An RGB image 3 pixels wide has rows of 9 bytes, where GL's
    // default alignment of 4 would expect 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glClearDepth(1.0);
    glClearColor(0.2f, 0.4f, 0.33333334f, 1.f);
    glPolygonMode(GL_FRONT, GL_FILL);
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);

    // After Basic_Configuration the diffuse unit is 0 and the reflection unit is -1, which would
    // become a huge unsigned number in the second branch.
    if (diffuse_unit == 0) {
        banks->set_stream_units({0});
    } else {
        banks->set_stream_units({static_cast<unsigned>(reflection_unit), static_cast<unsigned>(diffuse_unit)});
    }
    opengl_texture::select_unit(diffuse_unit);
    // Texture coordinate arrays follow the client's active unit, which GL keeps apart from the
    // active unit selected above.
    glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(diffuse_unit));

    // Accepting equal depth lets the same geometry be drawn again over itself.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    // Starting values for alpha test and blending. Setup_Drawing sets the threshold and the blend
    // switch again for each kind of draw.
    glAlphaFunc(GL_GREATER, 0.f);
    glEnable(GL_ALPHA_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glLineWidth(1.f);
    glPointSize(3.f);
    glEnable(GL_POINT_SMOOTH);

    // The highlight is added after texturing, so a dark texture does not dim it.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glMaterialf(GL_FRONT, GL_SHININESS, 15.f);
    // While lighting is on, the current GL colour acts as the ambient and diffuse material, so
    // setting a colour is enough to tint lit geometry.
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &light_model_ambient[0]);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}

// Expects the dynamic light count to be capped already. Both the sun and the list are reset first,
// so a second call does not add duplicates. No positions are sent here, because GL would transform
// them by whatever modelview is loaded.
void opengl_renderer::Setup_Lights() {
    sun = {};
    sun.id = GL_LIGHT0;
    sun.diffuse = {1.f, 0.9490196f, 0.90588236f, 1.f};
    sun.specular = sun.diffuse;
    sun.apply_colours();
    lights.clear();
    for (int i = 0; i < global_settings().dynamiclights; ++i) {
        light_record light;
        // GL numbers its lights consecutively, so i = 0 is GL_LIGHT1, right after the sun.
        light.id = GL_LIGHT1 + i;
        light.directional = false;
        auto const name = static_cast<GLenum>(light.id);
        glEnable(name);
        // The cutoff is measured from the axis, so the cone is 15 degrees wide.
        glLightf(name, GL_SPOT_CUTOFF, 7.5f);
        glLightf(name, GL_SPOT_EXPONENT, 7.5f);
        // With no constant term the strength is 1 / (0.035 * distance): about 1 at 28.6 units and
        // 0.29 at 100.
        glLightf(name, GL_CONSTANT_ATTENUATION, 0.f);
        glLightf(name, GL_LINEAR_ATTENUATION, 0.035f);
        // The spot values stay with the light while it is off, so switching it on later needs just
        // its position and colours.
        glDisable(name);
        lights.push_back(light);
    }
}

void opengl_renderer::Load_Common_Textures() {
    glare_texture = Lookup_Texture("fx/lightglare", true, srgb_alpha);
    sun_texture = Lookup_Texture("fx/sun", true, srgb_alpha);
    moon_texture = Lookup_Texture("fx/moon", true, srgb_alpha);
    if (reflection_unit >= 0) {
        reflection_texture = Lookup_Texture("fx/reflections", true, srgb_alpha);
    }
    smoke_texture = Lookup_Texture("fx/smoke", true, srgb_alpha);
    invalid_material = Lookup_Material("fx/invalid", true);
}

// Each step may switch off what later ones depend on, so the order matters. A failed picking
// target gives up framebuffers altogether, and the shadow and reflection targets are then not
// tried.
void opengl_renderer::Setup_Framebuffers() {
    auto &settings = global_settings();
    if (framebuffers) {
        if (Make_Pick_Target()) {
            write_log("Picking framebuffer setup complete");
        } else {
            report_error("Picking framebuffer setup failed", log_types::generic);
            framebuffers = false;
        }
    }
    if (settings.shadows && framebuffers) {
        if (Make_Depth_Target(shadow_target, shadow_map_size)) {
            write_log("Shadows framebuffer setup complete");
        } else {
            report_error("Shadows framebuffer setup failed", log_types::generic);
            settings.shadows = false;
        }
    }
    // Tests the setting again because a failure of the main shadow map has just cleared it.
    if (settings.shadows && framebuffers) {
        // the cab's depth from up close: half the map
        if (Make_Depth_Target(cab_shadow_target, shadow_map_size / 2)) {
            write_log("Cab shadows framebuffer setup complete");
        } else {
            report_error("Cab shadows framebuffer setup failed", log_types::generic);
            settings.shadows = false;
        }
    }
    if (reflection_unit >= 0 && framebuffers) {
        if (Make_Reflection_Target()) {
            write_log("Reflections framebuffer setup complete");
        } else {
            report_error("Reflections framebuffer setup failed", log_types::generic);
        }
        // The cube's faces have no defined content yet, so a first update is requested.
        reflection_needs_update = true;
    }
    // without a shadow framebuffer a shadow pass would draw depth into the window
    if (shadow_target.framebuffer == 0 || cab_shadow_target.framebuffer == 0) {
        settings.shadows = false;
    }
}

bool opengl_renderer::Make_Pick_Target() {
    pick_target.texture = make_target_texture(GL_TEXTURE_2D);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pick_target_size, pick_target_size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    // The texture has a single level. GL's default minifying filter expects mipmaps and would
    // leave it incomplete, and nearest filtering also keeps neighbouring pixels unmixed.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    finish_target_texture(GL_TEXTURE_2D);
    return make_colour_target(framebuffer_entry_points(), GL_TEXTURE_2D, pick_target.texture, pick_target_size,
                              pick_target.framebuffer, pick_target.renderbuffer);
}

// Makes a depth texture that can be sampled as a shadow map, with no colour attachment. The result
// is all or nothing: on failure the record is zeroed, and Setup_Framebuffers relies on that when
// it tests the framebuffer name.
bool opengl_renderer::Make_Depth_Target(framebuffer_record &target, int size) {
    auto const calls = framebuffer_entry_points();
    target.texture = make_target_texture(GL_TEXTURE_2D);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling returns a comparison instead of a depth: 1 where the fragment's r is at or below
    // the stored depth, otherwise 0. The shadow unit uses that value to choose between lit and
    // shadowed colour.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    finish_target_texture(GL_TEXTURE_2D);
    calls.gen_framebuffers(1, &target.framebuffer);
    calls.bind_framebuffer(GL_FRAMEBUFFER, target.framebuffer);
    calls.framebuffer_texture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, target.texture, 0);
    // With no colour attachment, a draw or read buffer that names one would make the framebuffer
    // incomplete. The setting belongs to the bound framebuffer, so the window keeps its own.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    bool const complete = calls.check_status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    calls.bind_framebuffer(GL_FRAMEBUFFER, 0);
    // Deleting both objects and clearing the record keeps Release_Framebuffers from freeing the
    // names a second time.
    if (!complete) {
        calls.delete_framebuffers(1, &target.framebuffer);
        glDeleteTextures(1, &target.texture);
        target = {};
    }
    return complete;
}

bool opengl_renderer::Make_Reflection_Target() {
    reflection_target.texture = make_target_texture(GL_TEXTURE_CUBE_MAP);
    // A cube map is complete when its six faces share one size and format, so all are allocated
    // even though one is attached below. The face enums are consecutive, starting at +X.
    for (GLenum face = 0; face < 6; ++face) {
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, reflection_size, reflection_size, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
    }
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    finish_target_texture(GL_TEXTURE_CUBE_MAP);
    // Starts with the +X face attached. Attach_Cube_Face later swaps the others in over the same
    // depth buffer.
    return make_colour_target(framebuffer_entry_points(), GL_TEXTURE_CUBE_MAP_POSITIVE_X, reflection_target.texture,
                              reflection_size, reflection_target.framebuffer, reflection_target.renderbuffer);
}

// Does nothing without framebuffers, so drawing then stays in the window. Name 0 selects the
// window.
void opengl_renderer::Bind_Framebuffer(std::uint32_t framebuffer) {
    if (framebuffers) {
        framebuffer_entry_points().bind_framebuffer(GL_FRAMEBUFFER, framebuffer);
    }
}

// Changes whichever framebuffer is bound, so the reflection one must be bound first. Faces 0 to 5
// are +X, -X, +Y, -Y, +Z, -Z. They share one depth buffer, which must be cleared between faces.
void opengl_renderer::Attach_Cube_Face(int face) {
    framebuffer_entry_points().framebuffer_texture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                   GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face),
                                                   reflection_target.texture, 0);
}

void opengl_renderer::Release_Framebuffers() {
    // Asks the capabilities and not the framebuffers member, because a failed picking set-up
    // clears that member while its objects still exist.
    if (!gl::capabilities().framebuffer_objects) {
        return;
    }
    auto const calls = framebuffer_entry_points();
    // Names of 0 are skipped and each record is zeroed afterwards, so partly built targets and
    // repeated calls are both handled.
    for (auto *target : {&pick_target, &shadow_target, &cab_shadow_target, &reflection_target}) {
        if (target->framebuffer != 0) {
            calls.delete_framebuffers(1, &target->framebuffer);
        }
        if (target->renderbuffer != 0) {
            calls.delete_renderbuffers(1, &target->renderbuffer);
        }
        if (target->texture != 0) {
            glDeleteTextures(1, &target->texture);
            // GL may hand out the same name again, so the texture cache must forget it.
            opengl_texture::note_deleted(target->texture);
        }
        *target = {};
    }
}
