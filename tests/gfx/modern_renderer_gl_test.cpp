// The modern renderer on a hidden 640 x 480 window: start-up, its settings and failures, frames, materials, picks and the pointer.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "core/timer.h"
#include "gfx/geometry_bank.h"
#include "gfx/transform_stacks.h"
#include "gl/bind_record.h"
#include "gl/bloom.h"
#include "gl/capabilities.h"
#include "gl/cubemap.h"
#include "gl/framebuffer.h"
#include "gl/ubo.h"
#include "gl/vao.h"
#include "gl_gfx_support.h"
#include "opengl33renderer/opengl33_renderer.h"
#include "resources/material.h"
#include "resources/submodel.h"
#include "resources/texture.h"
#include "application/application.h"
#include "cab/driver_cab.h"
#include "simulation/state_controller.h"
#include "tests/support/gl_window.h"
#include "tests/support/log_capture.h"
#include "vr/vr_backend_registry.h"

namespace {

// Other numbers below depend on this size: the cursor at (320, 240) is its centre, and the demo
// texture has to fit into its height to be drawn texel for texel.
constexpr int window_width = 640;
constexpr int window_height = 480;

// A VR back-end of the tests: eyes of 200 x 100, counting its destruction and hand-offs.
struct test_vr : vr_interface {
    // Static, because the renderer owns the back-end and destroys it, and the counts have to
    // outlive the object. They also outlive a test, so whoever reads them sets them to zero first.
    static inline int destroyed = 0;
    static inline int handed_off = 0;
    ~test_vr() override { ++destroyed; }
    glm::ivec2 eye_target_size() override { return {200, 100}; }
    std::array<float, 12> eye_projection(int) override { return {}; }
    std::optional<mask_mesh> eye_mask_mesh(int) override { return std::nullopt; }
    void poll() override {}
    void submit_eye_texture(int, std::uint32_t) override {}
    void hand_off_frame() override { ++handed_off; }
    std::vector<TModel3d *> controller_models() override { return {}; }
    glm::mat4 head_transform() override { return glm::mat4(1.f); }
};

// Opens the window and puts the settings into a known state, but leaves start-up to each test, so
// that a test can change settings or shader files before calling start(). The renderer is held
// here to make TearDown release it even when an assertion ends the test early.
class modern_renderer_gl : public test_support::gl_test {
protected:
    void SetUp() override {
        open_window({.width = window_width, .height = window_height});
        // A skip or a fatal failure inside open_window returns only from that helper, so it has to
        // be asked for here. The derived fixtures repeat the question after calling this SetUp for
        // the same reason.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        auto &settings = global_settings();
        settings.multisampling = 0;
        settings.gfx_bloom_layers = 1;
        settings.width = window_width;
        settings.height = window_height;
        settings.framebuffer_width = window_width;
        settings.framebuffer_height = window_height;
        tree = std::make_unique<gfx_test::shader_tree>();
    }
    void TearDown() override {
        // Null when set-up was skipped, when the test never started, or when it released the
        // renderer itself. Otherwise the renderer goes first, while its context still exists, and
        // the error check that follows covers the GL calls of its destruction.
        if (renderer) {
            renderer.reset();
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "after destruction";
        }
        simulation::is_ready = false;
        simulation::player_cab = nullptr;
        tree.reset();
        gl_test::TearDown();
    }
    // Returns what Startup returned and keeps the renderer even on failure, so a test can inspect
    // how far it got. Assigning over a living renderer would construct the new one before
    // destroying the old, so tests that start several times call renderer.reset() in between.
    bool start() {
        renderer = std::make_unique<opengl33_renderer>();
        return renderer->Startup(main_window != nullptr ? main_window : window->get());
    }

    std::unique_ptr<gfx_test::shader_tree> tree;
    std::unique_ptr<opengl33_renderer> renderer;
    GLFWwindow *main_window = nullptr; // null: the test window
};

std::vector<std::uint8_t> buffer_bytes(gl::ubo const &block, std::size_t size) {
    // Prefilled with 0xFF, so that a read which delivers nothing cannot pass for a buffer of
    // zeros.
    std::vector<std::uint8_t> bytes(size, 0xFF);
    glBindBuffer(GL_UNIFORM_BUFFER, block.id);
    glGetBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(size), bytes.data());
    // The bind above went straight to GL. Zeroing the recorded buffer names keeps a later bind
    // from being skipped on the strength of a stale record.
    gl::bindings().buffers.fill(0);
    return bytes;
}

GLint texture_level_value(GLenum target, GLuint id, GLenum what) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(target, id);
    GLint value = 0;
    // GL answers level queries for a cube map only through one of its faces, while the bind needs
    // the cube target itself; the +X face stands for the cube.
    glGetTexLevelParameteriv(target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : target, 0, what, &value);
    glBindTexture(target, 0);
    // Unit 0 was changed behind the texture class, so its record of bound textures has to be
    // dropped, or a later bind could be taken for redundant.
    opengl_texture::forget_unit_bindings();
    return value;
}

TEST_F(modern_renderer_gl, starts_with_its_objects_and_log_lines) {
    test_support::log_capture log;
    ASSERT_TRUE(start());
    auto const &lines = log.lines();
    std::vector<std::string> const expected{"preparing renderer..", "Loading common gfx data...",
                                            "...gfx data pre-loading done", "init viewport: 640 x 480",
                                            "motion blur enabled", "shadows enabled", "envmap enabled",
                                            "picking objects created", "Gfx Renderer: setup complete"};
    auto position = lines.begin();
    for (auto const &line : expected) {
        // Each search starts at the previous match, so the lines must come in this order, though
        // others may stand between them. The assertion stops at the first missing line, since
        // nothing could be found from the end onwards.
        position = std::find(position, lines.end(), line);
        ASSERT_NE(position, lines.end()) << line;
    }
    EXPECT_EQ(log.count_starting("using multisampling x"), 0U);
    EXPECT_EQ(log.count("main window size: 640x480"), 1U);
    EXPECT_FALSE(renderer->targets.depth_pointer_fb) << "no depth pointer without multisampling";
    EXPECT_FALSE(gfx::global_transform_stacks().upload);
    EXPECT_TRUE(global_settings().daylight.enabled);

    auto const &billboard = renderer->Geometry_Vertices(renderer->billboard_geometry);
    ASSERT_EQ(billboard.size(), 4U);
    EXPECT_EQ(billboard[0].position, glm::vec3(-1.25f, 1.25f, 0.f));
    EXPECT_EQ(billboard[3].texture, glm::vec2(0.f, 0.f));
    for (auto const &vertex : billboard) {
        EXPECT_EQ(vertex.tangent.w, 0.f);
    }
    // The pairs give each uniform block's size in bytes. The whole block is read back, since its
    // contents must be zero before the first frame writes to it.
    for (auto const &[block, size] : {std::pair{renderer->scene_ubo.get(), 336}, std::pair{renderer->model_ubo.get(), 256},
                                      std::pair{renderer->light_ubo.get(), 7232}}) {
        auto const bytes = buffer_bytes(*block, static_cast<std::size_t>(size));
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](auto byte) { return byte == 0; })) << size;
    }
    EXPECT_EQ(renderer->dynamic_lights.size(), 7U);
    // Light indices start at 1, so the last index equals the number of lights.
    EXPECT_EQ(renderer->dynamic_lights.back().index, 7);
    EXPECT_FALSE(renderer->dynamic_lights.front().enabled);
    EXPECT_EQ(texture_level_value(GL_TEXTURE_CUBE_MAP, renderer->targets.fallback_cube->id, GL_TEXTURE_WIDTH), 16);
    EXPECT_EQ(texture_level_value(GL_TEXTURE_CUBE_MAP, renderer->targets.fallback_cube->id, GL_TEXTURE_INTERNAL_FORMAT),
              GL_RGB16F);
    auto const shadow = static_cast<GLuint>(renderer->targets.shadow_tex->id);
    EXPECT_EQ(texture_level_value(GL_TEXTURE_2D_ARRAY, shadow, GL_TEXTURE_DEPTH), 3);
    auto const pick = static_cast<GLuint>(renderer->targets.pick_tex->id);
    EXPECT_EQ(texture_level_value(GL_TEXTURE_2D, pick, GL_TEXTURE_WIDTH), 1024);
    EXPECT_EQ(texture_level_value(GL_TEXTURE_2D, pick, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB8);
}

TEST_F(modern_renderer_gl, settings_shape_what_start_up_makes) {
    struct row {
        char const *name;
        // Plain function pointers suffice, since the lambdas capture nothing. What a check needs
        // comes in as the renderer and the log.
        void (*set)(sim_settings &);
        void (*check)(opengl33_renderer const &, test_support::log_capture const &);
    };
    row const rows[] = {
        {"dynamiclights 60", [](sim_settings &s) { s.dynamiclights = 60; },
         [](opengl33_renderer const &r, test_support::log_capture const &) {
             // 60 is cut to 49 lights, and the cut value is written back into the settings, where
             // other readers find it.
             EXPECT_EQ(r.dynamic_lights.size(), 49U);
             EXPECT_EQ(r.dynamic_lights.front().index, 1);
             EXPECT_EQ(r.dynamic_lights.back().index, 49);
             EXPECT_EQ(global_settings().dynamiclights, 49);
         }},
        {"dynamiclights 0", [](sim_settings &s) { s.dynamiclights = 0; },
         [](opengl33_renderer const &r, test_support::log_capture const &) { EXPECT_TRUE(r.dynamic_lights.empty()); }},
        {"multisampling 2", [](sim_settings &s) { s.multisampling = 2; },
         [](opengl33_renderer const &r, test_support::log_capture const &log) {
             // The setting is not the sample count itself: 2 gives x4.
             EXPECT_EQ(log.count("using multisampling x4"), 1U);
             // the tests draw on llvmpipe: both costly settings are named once, with their lines
             EXPECT_EQ(log.count_starting("software rasteriser (llvmpipe"), 1U);
             auto const &lines = log.lines();
             EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                     [](std::string const &line) {
                                         return line.find("\"multisampling 0\" and \"anisotropicfiltering 1\"") !=
                                                std::string::npos;
                                     }),
                       1);
             // The depth pointer target exists only with multisampling, as the start-up test above
             // shows by its absence. It is a single pixel wide, enough for the one depth value
             // under the cursor.
             ASSERT_TRUE(r.targets.depth_pointer_depth);
             glBindRenderbuffer(GL_RENDERBUFFER, r.targets.depth_pointer_depth->id);
             GLint width = 0;
             glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
             EXPECT_EQ(width, 1);
             // Drops the recorded bindings after the direct glBindRenderbuffer above.
             gl::forget_context_bindings();
         }},
        {"neither samples nor anisotropy", [](sim_settings &s) { s.anisotropicfiltering = 1.f; },
         [](opengl33_renderer const &, test_support::log_capture const &log) {
             EXPECT_EQ(log.count_starting("software rasteriser"), 0U);
         }},
        {"no shadow map, no envmap",
         [](sim_settings &s) {
             s.gfx_shadowmap_enabled = false;
             s.gfx_envmap_enabled = false;
         },
         [](opengl33_renderer const &r, test_support::log_capture const &log) {
             EXPECT_EQ(log.count("shadows enabled") + log.count("envmap enabled"), 0U);
             EXPECT_FALSE(r.targets.shadow_fb);
             EXPECT_FALSE(r.targets.env_fb);
         }},
    };
    for (auto const &entry : rows) {
        SCOPED_TRACE(entry.name);
        // Start-up itself can change settings, as the light count shows, so the whole set is saved
        // and put back. Otherwise one row would leak into the next. The renderer is released
        // before its settings change back.
        auto const saved = global_settings();
        entry.set(global_settings());
        test_support::log_capture log;
        ASSERT_TRUE(start());
        entry.check(*renderer, log);
        renderer.reset();
        global_settings() = saved;
    }
}

TEST_F(modern_renderer_gl, a_missing_shader_fails_start_up_with_its_name) {
    tree->remove_shader("pick.frag");
    test_support::log_capture log;
    EXPECT_FALSE(start());
    EXPECT_EQ(log.count("invalid shader: cannot read shader: shaders/pick.frag (looked in " +
                        (tree->path() / "shaders").string() + ")"),
              1U);
    // A failed start-up leaves the renderer object standing, so its state can still be read here.
    EXPECT_EQ(renderer->fallback_material, 0) << "the fallback comes after the programs";
}

// A GL entry point carries no user data, so the replacement function takes its instructions from
// these globals. Each use sets all three before the first check: which call fails, counted from 1,
// the counter back at zero, and the real function.
int failing_check = 0;
int checks_seen = 0;
PFNGLCHECKFRAMEBUFFERSTATUSPROC real_check = nullptr;
GLenum GLAD_API_PTR nth_check_fails(GLenum target) {
    ++checks_seen;
    // Only the chosen call reports an incomplete attachment, logged as 0x8CD6; the others ask the
    // driver, so the targets before the chosen one really have to be complete.
    return checks_seen == failing_check ? GLenum(GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT) : real_check(target);
}

TEST_F(modern_renderer_gl, a_failed_completeness_check_names_its_target) {
    global_settings().multisampling = 2;
    struct row {
        int check;
        char const *message; // null: the main target, which fails silently
    };
    // with motion blur on: the scene target, the main target, then shadow, pick and depth pointer
    row const rows[] = {{1, "msaa framebuffer setup failed"},
                        {2, nullptr},
                        {3, "shadow framebuffer setup failed"},
                        {4, "pick framebuffer setup failed"},
                        {5, "depth pointer framebuffer setup failed"}};
    for (auto const &entry : rows) {
        SCOPED_TRACE(entry.check);
        auto const saved = global_settings();
        // Installed anew for each row and scoped to it, so the count covers the checks of one
        // start-up.
        gfx_test::replaced<glad_glCheckFramebufferStatus> check(nth_check_fails);
        real_check = check.real;
        failing_check = entry.check;
        checks_seen = 0;
        test_support::log_capture log;
        EXPECT_FALSE(start());
        // A single status line shows that start-up gave up at the failed check and did not go on
        // to later targets.
        EXPECT_EQ(log.count("framebuffer status: error 0x8CD6"), 1U);
        if (entry.message != nullptr) {
            EXPECT_EQ(log.count(entry.message), 1U);
        }
        renderer.reset();
        global_settings() = saved;
    }
}

TEST_F(modern_renderer_gl, vr_back_ends_come_by_name) {
    // The registry maps a name to a factory. The entry is removed at the end of the test, because
    // the registry outlives it.
    vr_backend_registry::add("testvr", [] { return std::make_unique<test_vr>(); });
    global_settings().vr_enabled = true;
    // An unknown name is reported but does not fail start-up; the renderer carries on with its one
    // ordinary viewport.
    global_settings().vr_backend = "nope";
    {
        test_support::log_capture log;
        ASSERT_TRUE(start());
        EXPECT_EQ(log.count("vr backend \"nope\" not found!"), 1U);
        EXPECT_EQ(renderer->viewports.size(), 1U);
        renderer.reset();
    }
    global_settings().vr_backend = "testvr";
    test_support::log_capture log;
    test_vr::destroyed = 0;
    test_vr::handed_off = 0;
    ASSERT_TRUE(start());
    EXPECT_EQ(log.count("using vr rendertarget: ivec2(200, 100)"), 1U);
    // The back-end yields one viewport per eye, and each takes the eye size of 200 x 100 instead
    // of the window's 640 x 480.
    ASSERT_EQ(renderer->viewports.size(), 2U);
    auto const &left = *renderer->viewports[0];
    auto const &right = *renderer->viewports[1];
    EXPECT_EQ(glm::ivec2(left.width, left.height), glm::ivec2(200, 100));
    EXPECT_EQ(left.projection, projection_kind::vr_left);
    EXPECT_TRUE(left.custom_backbuffer);
    EXPECT_EQ(right.projection, projection_kind::vr_right);
    EXPECT_FALSE(right.real_window);
    EXPECT_TRUE(right.backbuffer_fb);
    renderer->Present_Frame();
    EXPECT_EQ(test_vr::handed_off, 1);
    renderer->Shutdown_Vr();
    // The second call must find nothing left to destroy: the destruction count below stays at 1.
    renderer->Shutdown_Vr();
    EXPECT_EQ(test_vr::destroyed, 1);
    vr_backend_registry::remove("testvr");
}

TEST_F(modern_renderer_gl, frames_present_without_gl_errors_and_the_tick_collects_them) {
    ASSERT_TRUE(start());
    global_settings().last_gl_error.clear();
    // With mouse control on, the tick's once-a-second step would queue hover picks, which do not
    // belong in this test.
    global_settings().mouse_control_active = false;
    for (int frame = 0; frame < 30; ++frame) {
        ASSERT_TRUE(renderer->Render_Frame());
        renderer->Present_Frame();
        // 30 ticks of 0.04 s add up to 1.2 s, so the once-a-second step runs within the loop and
        // has its chance to collect errors from the frames.
        renderer->Tick(0.04);
    }
    EXPECT_EQ(renderer->frame_counter, 30U);
    EXPECT_EQ(global_settings().last_gl_error, "");
    EXPECT_NE(renderer->Timing_Text().find("cpu frame total: "), std::string::npos);
    EXPECT_EQ(renderer->Timing_Text().find("textures: "), std::string::npos) << "the memory report is for debug mode";
    debug_mode = true;
    renderer->Present_Frame();
    debug_mode = false;
    auto const &timing = renderer->Timing_Text();
    auto const report = renderer->textures->memory_report();
    // Guards the subtraction below: the sizes are unsigned, and a timing text shorter than the
    // report would wrap round to a huge offset.
    ASSERT_GE(timing.size(), report.size());
    EXPECT_EQ(timing.substr(timing.size() - report.size()), report);
    EXPECT_EQ(report.rfind("textures: ", 0), 0U);
    // 0xFFFF is no GL capability, so this raises GL_INVALID_ENUM on purpose. A tick of a full
    // second then reaches the slow step, which takes the error out of GL and stores it as text.
    glEnable(0xFFFF);
    renderer->Tick(1.0);
    EXPECT_EQ(global_settings().last_gl_error, "1280 (GL_INVALID_ENUM)");
    EXPECT_GT(renderer->Current_Fps(), 0.f);
}

TEST_F(modern_renderer_gl, the_tick_runs_its_slow_step_once_a_second) {
    ASSERT_TRUE(start());
    global_settings().mouse_control_active = false;
    global_settings().targetfps = 1000.f;
    global_settings().draw_range_factor = 1.f;
    // A fixed average in place of measured time makes the frame rate predictable.
    stopwatch_table()[stopwatch::mainloop_total].average = 400.f;
    renderer->Tick(0.4);
    renderer->Tick(0.4);
    EXPECT_EQ(renderer->Current_Fps(), 0.f);
    // The first two ticks reach only 0.8 s and leave the rate at zero; the third brings 1.2 s and
    // triggers the step.
    renderer->Tick(0.4);
    EXPECT_FLOAT_EQ(renderer->Current_Fps(), 50.f);
    // The accumulator restarts at zero; the 0.2 s beyond the second are not carried over.
    EXPECT_EQ(renderer->second_accumulator, 0.0);
    // 50 frames per second are far below the target of 1000, so the draw range shrinks from 1 to
    // 0.95.
    EXPECT_FLOAT_EQ(global_settings().draw_range_factor, 0.95f);
}

TEST_F(modern_renderer_gl, resource_sweeps_need_a_ready_simulation_and_their_setting) {
    ASSERT_TRUE(start());
    global_settings().mouse_control_active = false;
    auto const chunk = renderer->Add_Geometry(gfx::vertex_list(3), renderer->Make_Geometry_Bank(), GL_TRIANGLES);
    struct row {
        bool ready;
        bool sweep;
        bool swept;
    };
    // draws and binds stamp the time of the last sweep (at first, of construction): a sweep moves the stamp on
    auto const use = [&] {
        renderer->Use_Material(0, nullptr, nullptr);
        renderer->Draw_Geometry(chunk);
        renderer->Use_Texture_On_Unit(0, renderer->smoke_texture);
        return std::pair{renderer->banks->last_use(chunk), renderer->textures->last_use(renderer->smoke_texture)};
    };
    auto previous = use();
    for (auto const &entry :
         {row{false, true, false}, row{true, false, false}, row{true, true, true}, row{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << "ready " << entry.ready << ", sweep " << entry.sweep);
        simulation::is_ready = entry.ready;
        global_settings().gfx_resource_sweep = entry.sweep;
        // A full second in one tick reaches the slow step in each row.
        renderer->Tick(1.0);
        auto const stamps = use();
        EXPECT_EQ(stamps.first > previous.first, entry.swept) << "geometry";
        EXPECT_EQ(stamps.second > previous.second, entry.swept) << "textures";
        // Each row compares with the stamps of the row before, not with the first ones, so an
        // earlier sweep does not count again.
        previous = stamps;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A material drawn over the scene target shows its demo picture.
TEST_F(modern_renderer_gl, a_material_draws_its_texture_through_the_shared_blocks) {
    // textureLod with level 0 rules out mipmaps, so the output can equal the texture's base level.
    tree->write_shader("mat_flat.frag", "#include <common>\n#texture (diffuse, 0, RGBA)\nuniform sampler2D diffuse;\n"
                                        "in vec2 f_coord;\nlayout(location = 0) out vec4 out_color;\n"
                                        "void main() { out_color = textureLod(diffuse, f_coord, 0.0); }\n");
    tree->write_texture_file("flatbrick.mat", "shader: flat\ntexture1: demo/brick_wet\n");
    global_settings().gfx_postfx_motionblur_enabled = false;
    // kept as read: a driver-compressed copy would not compare texel for texel
    global_settings().compresstex = false;
    // llvmpipe's anisotropic sampling takes several taps even for a one-to-one footprint at an explicit level
    global_settings().anisotropicfiltering = 1.f;
    ASSERT_TRUE(start());
    auto const material = renderer->Lookup_Material("flatbrick", true);
    ASSERT_NE(material, 0);
    ASSERT_TRUE(renderer->Material_Data(material).is_good);
    auto &texture = renderer->Texture_Data(renderer->Material_Data(material).textures[0]);
    // The texture needs its GL object before its id is used to read the texels back below.
    ASSERT_TRUE(texture.make_gl_object());
    int const side = texture.width;
    ASSERT_GT(side, 0);
    // The scene target is only 480 pixels high; a larger picture would be cut off and could not be
    // compared in full.
    ASSERT_LE(side, window_height);

    auto &viewport = *renderer->viewports.front();
    viewport.msaa_fb->bind();
    // A viewport of the texture's own size puts one pixel on each texel.
    glViewport(0, 0, side, side);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    viewport.msaa_fb->clear_buffers(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without depth test and blending, the target receives the shader's colour unchanged, whatever
    // state start-up left behind.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // A scene block with its default values and an identity model-view leave the positions as they
    // are, so the quad below is given directly in clip space.
    gl_blocks::scene_block identity;
    renderer->scene_ubo->upload_range(&identity, 0, sizeof(identity));
    auto &stacks = gfx::global_transform_stacks();
    stacks.mode = gfx::transform_stacks::modelview;
    stacks.load_identity();
    auto const bank = renderer->Make_Geometry_Bank();
    gfx::vertex_list quad(4);
    glm::vec2 const corners[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        // Maps texture corners to clip corners: (1, 0) becomes (1, -1, 0). The order of the four
        // corners suits a triangle strip, which covers the whole viewport.
        quad[i].position = glm::vec3(corners[i] * 2.f - 1.f, 0.f);
        quad[i].texture = corners[i];
    }
    auto const chunk = renderer->Add_Geometry(quad, bank, GL_TRIANGLE_STRIP);
    renderer->Use_Material(material, nullptr, nullptr);
    renderer->Draw_Geometry(chunk);

    std::vector<float> drawn(static_cast<std::size_t>(side * side * 4));
    viewport.msaa_fb->bind();
    glReadPixels(0, 0, side, side, GL_RGBA, GL_FLOAT, drawn.data());
    std::vector<float> texels(drawn.size());
    auto const id = static_cast<GLuint>(texture.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
    opengl_texture::forget_unit_bindings();
    // texel for texel: each pixel centre is a texel centre of level 0
    float low = 1.f;
    float high = 0.f;
    int mismatches = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        // Every fourth value is alpha, which is left out of the comparison.
        if (i % 4 == 3) {
            continue;
        }
        low = std::min(low, texels[i]);
        high = std::max(high, texels[i]);
        // Two steps of an 8-bit channel are tolerated. The counter rises only when the first
        // condition holds, so each mismatch is counted while only the first five print a message.
        if (std::abs(drawn[i] - texels[i]) > 2.f / 255.f && ++mismatches <= 5) {
            ADD_FAILURE() << "texel " << i / 4 << " channel " << i % 4 << ": drawn " << drawn[i] << ", texture "
                          << texels[i];
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Without this, a texture and a drawing that are both one flat colour would also match.
    EXPECT_GT(high - low, 0.1f) << "a picture, not one colour";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(modern_renderer_gl, control_and_node_picks_resolve_in_request_order) {
    ASSERT_TRUE(start());
    simulation::is_ready = true;
    auto cab = std::make_unique<TDriverCab>(); // in no vehicle: the pass draws nothing
    simulation::player_cab = cab.get();
    global_settings().mouse_control_active = false;
    std::vector<std::unique_ptr<TSubModel>> submodels;
    for (int i = 0; i < 5; ++i) {
        submodels.push_back(std::make_unique<TSubModel>());
    }
    std::vector<std::string> calls;
    TSubModel const *answer = nullptr;
    // Both requests wait for the same read. The callbacks must run in the order they were queued,
    // with the same sub-model for each.
    renderer->Queue_Control_Pick([&](TSubModel const *picked, glm::vec2 at) {
        calls.push_back("A");
        answer = picked;
        EXPECT_EQ(at, glm::vec2(0.f));
    });
    renderer->Queue_Control_Pick([&](TSubModel const *picked, glm::vec2) {
        calls.push_back("B");
        EXPECT_EQ(picked, answer);
    });
    // The cab draws nothing, so the clear colour is what the pick reads. Blue 3/255 is pick index
    // 3, and indices count from 1, so the third entry, submodels[2], is the answer.
    glClearColor(0.f, 0.f, 3.f / 255.f, 1.f);
    renderer->Tick(0.0);
    for (auto const &submodel : submodels) {
        // Listed after the tick that draws the pass and before its read is answered: the index
        // that comes back is looked up in this list.
        renderer->picked_controls.push_back(submodel.get());
    }
    // The read is asynchronous, so its answer may take several ticks. glFinish lets the GPU catch
    // up, and the limit of 100 turns a lost answer into a failure instead of an endless loop.
    for (int tick = 0; tick < 100 && calls.size() < 2; ++tick) {
        glFinish();
        renderer->Tick(0.0);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(answer, submodels[2].get());
    EXPECT_EQ(renderer->Last_Picked_Control(), submodels[2].get());
    EXPECT_TRUE(renderer->control_pick_requests.empty());

    int node_calls = 0;
    // Stands in for a node by address alone. The pointer is compared but must not be dereferenced,
    // since an int lies behind it.
    auto *const node = reinterpret_cast<scene::basic_node *>(&node_calls);
    renderer->Queue_Node_Pick([&](scene::basic_node *picked) {
        ++node_calls;
        EXPECT_EQ(picked, node);
    });
    glClearColor(0.f, 0.f, 1.f / 255.f, 1.f);
    renderer->Tick(0.0);
    renderer->picked_nodes.push_back(node);
    for (int tick = 0; tick < 100 && node_calls == 0; ++tick) {
        glFinish();
        renderer->Tick(0.0);
    }
    EXPECT_EQ(node_calls, 1);
    EXPECT_EQ(renderer->Last_Picked_Node(), node);

    global_settings().rendercab = false;
    bool answered = false;
    // With the cab not drawn there is nothing to pick, so the callback gets null inside the call
    // itself. No tick follows, and the request must not stay in the queue.
    renderer->Queue_Control_Pick([&](TSubModel const *picked, glm::vec2) { answered = picked == nullptr; });
    EXPECT_TRUE(answered);
    EXPECT_TRUE(renderer->control_pick_requests.empty());
}

TEST_F(modern_renderer_gl, a_forgotten_node_leaves_the_last_pick_and_a_pending_read) {
    ASSERT_TRUE(start());
    simulation::is_ready = true;
    global_settings().mouse_control_active = false;
    // Two ints supply two distinct addresses; the node pointers made from them serve only for
    // comparison.
    std::array<int, 2> storage{};
    auto *const forgotten = reinterpret_cast<scene::basic_node *>(&storage[0]);
    auto *const kept = reinterpret_cast<scene::basic_node *>(&storage[1]);
    // the clear colour is pick index 1: the first listed node
    auto pick = [&](bool forget_while_pending) {
        bool answered = false;
        // Starts as the node that should not be picked, so that a null answer can be told from no
        // answer.
        scene::basic_node *answer = kept;
        renderer->Queue_Node_Pick([&](scene::basic_node *picked) {
            answered = true;
            answer = picked;
        });
        glClearColor(0.f, 0.f, 1.f / 255.f, 1.f);
        renderer->Tick(0.0);
        renderer->picked_nodes = {forgotten, kept};
        if (forget_while_pending) {
            renderer->Forget_Node(forgotten);
            // Forgetting blanks the entry and does not erase it. Erasing would move kept to the
            // first place, and the pending index 1 would then pick the wrong node.
            EXPECT_EQ(renderer->picked_nodes, (std::vector<scene::basic_node *>{nullptr, kept}));
        }
        for (int tick = 0; tick < 100 && !answered; ++tick) {
            glFinish();
            renderer->Tick(0.0);
        }
        EXPECT_TRUE(answered);
        return answer;
    };

    EXPECT_EQ(pick(false), forgotten);
    // Forgetting another node, or null, must leave the last pick alone; only forgetting the picked
    // node itself clears it.
    renderer->Forget_Node(kept);
    renderer->Forget_Node(nullptr);
    EXPECT_EQ(renderer->Last_Picked_Node(), forgotten);
    renderer->Forget_Node(forgotten);
    EXPECT_EQ(renderer->Last_Picked_Node(), nullptr);

    // The index still comes back, but finds the blanked entry, so the callback is answered with
    // null and is not dropped.
    EXPECT_EQ(pick(true), nullptr);
    EXPECT_EQ(renderer->Last_Picked_Node(), nullptr);
}

} // namespace

namespace {

// Reads what GL itself has bound, independent of the renderer's records. Asking makes the unit
// active, so the texture class is told; otherwise it could bind its next texture to the wrong
// unit.
GLint bound_2d(int unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    opengl_texture::active_unit = unit;
    return name;
}

// Adds two materials that share one shader but differ in textures and opacity: probe sets 0.3,
// probe2 sets none. The files are written before start(), yet after the base SetUp, which creates
// the directory tree they go into.
class modern_materials : public modern_renderer_gl {
protected:
    void SetUp() override {
        modern_renderer_gl::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        tree->write_shader("mat_probe.frag",
                           "#include <common>\n#texture (first, 0, RGBA)\n#texture (second, 1, RGBA)\n"
                           "#texture (third, 2, RGBA)\nuniform sampler2D first;\nuniform sampler2D second;\n"
                           "uniform sampler2D third;\n#param (colour, 0, 1, 1, diffuse)\nin vec2 f_coord;\n"
                           "layout(location = 0) out vec4 out_color;\nvoid main() { out_color = texture(first, f_coord) +"
                           " texture(second, f_coord) + texture(third, f_coord) + param[0]; }\n");
        tree->write_texture_file("probe.mat", "shader: probe\ntexture1: demo/brick_wet\ntexture2: demo/glass\n"
                                              "texture3: bank\nopacity: 0.3\n");
        tree->write_texture_file("probe2.mat", "shader: probe\ntexture1: bank\ntexture2: demo/glass\ntexture3: road\n");
        ASSERT_TRUE(start());
        probe = renderer->Lookup_Material("probe", true);
        other = renderer->Lookup_Material("probe2", true);
        ASSERT_TRUE(renderer->Material_Data(probe).is_good);
        ASSERT_TRUE(renderer->Material_Data(other).is_good);
    }
    GLint texture_name(material_ref material, std::size_t slot) {
        return renderer->Texture_Data(renderer->Material_Data(material).textures[slot]).id;
    }

    material_ref probe = 0;
    material_ref other = 0;
};

TEST_F(modern_materials, use_material_binds_program_parameters_and_textures_with_and_without_multi_bind) {
    auto &capabilities = gl::capabilities();
    // The loop switches the capability off by hand, which only covers both paths if the driver
    // offers multi-bind to begin with.
    ASSERT_TRUE(capabilities.multi_bind);
    for (bool const multi_bind : {true, false}) {
        SCOPED_TRACE(multi_bind ? "multi-bind" : "one unit at a time");
        capabilities.multi_bind = multi_bind;
        // Without this, the second pass could find the textures recorded as bound from the first
        // and would not exercise its own path.
        opengl_texture::forget_unit_bindings();
        // The material uses units 0 to 2. Unit 4 serves as a witness that binding a material does
        // not disturb units beyond its own.
        auto const unit_4 = bound_2d(4);
        renderer->Use_Material(probe, nullptr, nullptr);
        EXPECT_EQ(gl::bindings().current_program, renderer->Material_Data(probe).shader.get());
        for (int unit = 0; unit < 3; ++unit) {
            EXPECT_EQ(bound_2d(unit), texture_name(probe, static_cast<std::size_t>(unit))) << unit;
        }
        EXPECT_EQ(bound_2d(4), unit_4);
        // another bind on unit 0 in between must not leave the material's texture looking bound
        renderer->Use_Texture_On_Unit(0, renderer->smoke_texture);
        renderer->Use_Material(probe, nullptr, nullptr);
        EXPECT_EQ(bound_2d(0), texture_name(probe, 0));
        renderer->Use_Material(other, nullptr, nullptr);
        EXPECT_EQ(bound_2d(2), texture_name(other, 2));

        renderer->Use_Material(0, nullptr, nullptr);
        EXPECT_EQ(gl::bindings().current_program, renderer->Material_Data(renderer->fallback_material).shader.get());
    }
    // Reads the capabilities from the driver again, because the loop leaves multi_bind false for
    // later tests.
    gl::read_capabilities();
    EXPECT_EQ(renderer->Material_Data(probe).shader, renderer->Material_Data(other).shader) << "one program per name";
}

TEST_F(modern_materials, the_model_block_takes_opacity_lighting_and_the_sub_model) {
    TSubModel submodel;
    submodel.diffuse = {0.2f, 0.8f, 0.4f, 1.f};
    submodel.opacity = 0.25f;
    struct row {
        bool translucent;
        material_ref material;
        float opacity;
    };
    // The pass changes what the block receives: a set opacity of 0.3 goes in as 0.3 for the opaque
    // pass and as -0.3 for the translucent one. A material without its own opacity gets 0.5 or 0
    // instead.
    for (auto const &entry : {row{false, probe, 0.3f}, row{true, probe, -0.3f}, row{false, other, 0.5f}, row{true, other, 0.f}}) {
        renderer->current_mode = rendermode::color;
        renderer->Setup_Drawing(entry.translucent);
        renderer->Use_Material(entry.material, nullptr, nullptr);
        EXPECT_FLOAT_EQ(renderer->model_ubs.opacity, entry.opacity);
        EXPECT_FLOAT_EQ(renderer->model_ubs.alpha_mult, 1.f);
    }
    renderer->Use_Material(probe, &submodel, nullptr);
    // The shader's parameter line places the diffuse colour in param[0], one component wide from
    // component 1. Three channels have to become one number, and the largest of 0.2, 0.8 and 0.4
    // is taken.
    EXPECT_FLOAT_EQ(renderer->model_ubs.param[0][1], 0.8f) << "the largest of the diffuse colour";
    EXPECT_FLOAT_EQ(renderer->model_ubs.alpha_mult, 0.25f);
    gfx::shape_lighting const shape{{0.f, 0.f, 0.f, 1.f}, {0.1f, 0.6f, 0.3f, 1.f}, {0.f, 0.f, 0.f, 1.f}};
    renderer->Use_Material(probe, &submodel, &shape);
    EXPECT_FLOAT_EQ(renderer->model_ubs.param[0][1], 0.6f) << "the shape wins";

    // Negative material numbers refer to replaceable skins: -2 selects skin_table[1]. For -7 no
    // skin has been set, and material 0 takes its place.
    submodel.material = -2;
    renderer->skin_table[1] = other;
    EXPECT_EQ(&renderer->Submodel_Material_Data(submodel), &renderer->Material_Data(other));
    submodel.material = -7;
    EXPECT_EQ(&renderer->Submodel_Material_Data(submodel), &renderer->Material_Data(0));
}

TEST_F(modern_materials, drawing_state_and_shadow_programs) {
    renderer->current_mode = rendermode::shadows;
    renderer->Setup_Drawing(true);
    // Translucent drawing blends and leaves the depth buffer unwritten. In the shadow pass culling
    // is off for it, though the cull face is still set to front; the opaque colour pass below
    // culls back faces.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLboolean depth_writes = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_FALSE(depth_writes);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    GLint face = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    EXPECT_EQ(face, GL_FRONT);
    renderer->current_mode = rendermode::color;
    renderer->Setup_Drawing(false);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    EXPECT_EQ(face, GL_BACK);

    // A textured material casts its shadow through the program that reads its first texture.
    // Material 0 takes the plain shadow program.
    renderer->Bind_Shadow_Material(probe);
    EXPECT_EQ(gl::bindings().current_program, renderer->shaders.alpha_shadow.get());
    EXPECT_EQ(bound_2d(0), texture_name(probe, 0));
    renderer->Bind_Shadow_Material(0);
    EXPECT_EQ(gl::bindings().current_program, renderer->shaders.shadow.get());
}

TEST_F(modern_materials, draw_geometry_uploads_the_model_view_whatever_stack_is_current) {
    auto &stacks = gfx::global_transform_stacks();
    stacks.mode = gfx::transform_stacks::modelview;
    stacks.load_identity();
    stacks.translate(1.f, 2.f, 3.f);
    stacks.rotate(90.0, 0.0, 0.0, 1.0);
    stacks.current().scale(2.f, 2.f, 2.f, nullptr);
    // Taken while the model-view stack is current. The switch to the projection stack afterwards
    // would make a draw that just used the current stack upload the wrong matrix.
    auto const expected = stacks.top(0x1700);
    stacks.mode = gfx::transform_stacks::projection;
    renderer->Use_Material(probe, nullptr, nullptr);
    auto const chunk = renderer->Add_Geometry(gfx::vertex_list(3), renderer->Make_Geometry_Bank(), GL_TRIANGLES);
    renderer->Draw_Geometry(chunk);
    gl_blocks::model_block uploaded;
    glBindBuffer(GL_UNIFORM_BUFFER, renderer->model_ubo->id);
    glGetBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(uploaded), &uploaded);
    // The model block was bound directly for the read, so the recorded buffer names are reset.
    gl::bindings().buffers.fill(0);
    EXPECT_EQ(uploaded.modelview, expected);
    // Normals need the inverse transpose: with the scale of 2 above, its columns have length 0.5
    // instead of 2.
    auto const normal = glm::transpose(glm::inverse(glm::mat3(expected)));
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            EXPECT_NEAR(uploaded.modelviewnormal[column][row], normal[column][row], 1e-6);
        }
        // Each column of a mat3 takes up a whole vec4 in a uniform block, and the fourth component
        // is padding that must be zero.
        EXPECT_EQ(uploaded.modelviewnormal[column][3], 0.f);
    }
    EXPECT_FLOAT_EQ(uploaded.opacity, 0.3f);
    EXPECT_FLOAT_EQ(uploaded.alpha_mult, 1.f);
    EXPECT_EQ(std::memcmp(&uploaded.param[2], &renderer->Material_Data(probe).params[2], sizeof(glm::vec4)), 0);
    // The stacks are global, so they are returned to an identity model-view for whatever runs
    // next.
    stacks.mode = gfx::transform_stacks::modelview;
    stacks.load_identity();
}

} // namespace

namespace {

TEST_F(modern_renderer_gl, the_main_viewport_context_and_targets_follow_the_settings) {
    ASSERT_TRUE(start());
    GLfloat depth = 1.f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    // Depth runs backwards: near surfaces have large values, so clearing to 0 means farthest, and
    // GL_GEQUAL lets nearer fragments through. Clip depth from zero to one belongs to the same
    // scheme.
    EXPECT_EQ(depth, 0.f);
    GLint value = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_GEQUAL);
    glGetIntegerv(GL_FRONT_FACE, &value);
    EXPECT_EQ(value, GL_CCW);
    glGetIntegerv(GL_CLIP_ORIGIN, &value);
    EXPECT_EQ(value, GL_LOWER_LEFT);
    glGetIntegerv(GL_CLIP_DEPTH_MODE, &value);
    EXPECT_EQ(value, GL_ZERO_TO_ONE);
    glGetIntegerv(GL_PACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 1);
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST_RGB, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    for (GLuint index = 0; index < 3; ++index) {
        glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, index, &value);
        // The binding points are fixed: 0 for the scene block, 1 for the model block and 2 for the
        // lights.
        auto const expected = index == 0 ? renderer->scene_ubo->id : index == 1 ? renderer->model_ubo->id : renderer->light_ubo->id;
        EXPECT_EQ(static_cast<GLuint>(value), expected) << index;
    }
    auto &viewport = *renderer->viewports.front();
    ASSERT_TRUE(viewport.msaa_rbc);
    glBindRenderbuffer(GL_RENDERBUFFER, viewport.msaa_rbc->id);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &value);
    EXPECT_EQ(value, 0) << "multisampling 0: single-sample scene buffers";
    gl::forget_context_bindings();
    EXPECT_TRUE(viewport.main_fb);
    EXPECT_TRUE(viewport.msaa_rbv);
    renderer.reset();

    // Bloom stays on with one layer from SetUp, so the intermediate target remains while the
    // velocity buffer goes. Switching bloom off in the next step removes that target too.
    global_settings().gfx_postfx_motionblur_enabled = false;
    global_settings().gfx_postfx_chromaticaberration_enabled = false;
    ASSERT_TRUE(start());
    EXPECT_TRUE(renderer->viewports.front()->main_fb) << "bloom writes into a target of its own";
    EXPECT_FALSE(renderer->viewports.front()->msaa_rbv);
    renderer.reset();

    global_settings().gfx_bloom_layers = 0;
    ASSERT_TRUE(start());
    EXPECT_FALSE(renderer->viewports.front()->main_fb);
    EXPECT_FALSE(renderer->viewports.front()->msaa_rbv);
    EXPECT_FALSE(renderer->viewports.front()->main_texv);
    renderer.reset();

    // Skipping the pipeline draws straight into the window, so the viewport counts as initialised
    // without any scene target.
    global_settings().gfx_skippipeline = true;
    ASSERT_TRUE(start());
    EXPECT_FALSE(renderer->viewports.front()->msaa_fb);
    EXPECT_FALSE(renderer->viewports.front()->main2_fb);
    EXPECT_TRUE(renderer->viewports.front()->initialized);
}

TEST_F(modern_renderer_gl, gl_debug_output_reports_errors) {
    global_settings().gfx_gldebug = true;
    test_support::log_capture log;
    ASSERT_TRUE(start());
    EXPECT_EQ(log.count_starting("** GL ERROR **"), 0U) << "start-up raises none";
    glEnable(0xFFFF);
    // Counted right after the faulty call, so the debug message has to arrive before glEnable
    // returns.
    EXPECT_EQ(log.count_starting("** GL ERROR ** bad gfx code: 0x"), 1U);
    EXPECT_EQ(log.count_starting("bad gfx code: ") + log.count_starting("** GL ERROR ** "), 1U);
    // The debug output does not take the error out of GL. It is drained here, because TearDown
    // expects a clean error state after the renderer's destruction.
    while (glGetError() != GL_NO_ERROR) {
    }
}

class pointer_variants : public modern_renderer_gl, public ::testing::WithParamInterface<int> {};

// 0: plain read, 1: through the 1 x 1 blit, 2: the window's own depth.
TEST_P(pointer_variants, the_pointer_position_comes_from_the_depth_under_it) {
    auto const variant = GetParam();
    global_settings().multisampling = variant == 1 ? 1 : 0;
    global_settings().gfx_skippipeline = variant == 2;
    ASSERT_TRUE(start());
    ASSERT_TRUE(gl::capabilities().clip_control);
    // Three corners of a screen at z = -1 and then the eye at the origin. With the view matrix as
    // identity, the centre of the window looks along -z.
    gfx::screen_definition const screen{{-1.f, -1.f, -1.f}, {1.f, -1.f, -1.f}, {-1.f, 1.f, -1.f}, {0.f, 0.f, 0.f}};
    renderer->colour_pass.projection = gfx::off_axis_projection(screen, 1.f, 1000.f, true).drawing;
    renderer->colour_pass.view = glm::mat4(1.f);
    // The camera offset must be added to the view-space result, which is why x is expected to be
    // 100.
    renderer->colour_pass.camera = {100.0, 0.0, 0.0};
    global_settings().cursor_position = {320.f, 240.f};
    // Clearing to 0.5 acts as a surface under the cursor. With the near plane at 1, depth is near
    // divided by distance, so the surface lies 1 / 0.5 = 2 in front of the eye, at z = -2.
    glClearDepth(0.5);
    if (variant == 2) {
        gl::framebuffer::unbind();
        // glClear obeys the depth mask; with writes off, the window's depth would keep its old
        // value.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
    } else {
        renderer->viewports.front()->msaa_fb->clear_buffers(GL_DEPTH_BUFFER_BIT);
    }
    glm::dvec3 position{0.0};
    for (int tick = 0; tick < 100; ++tick) {
        // The plain read is given the scene target as the bound framebuffer before each attempt.
        if (variant == 0) {
            renderer->viewports.front()->msaa_fb->bind();
        }
        position = renderer->Resolve_Pointer_Position();
        // The stored position stays at zero until a read has come back, so any other value ends
        // the wait. glFinish helps the read along between attempts.
        if (renderer->Pointer_World_Position() != glm::dvec3(0.0)) {
            break;
        }
        glFinish();
    }
    EXPECT_NEAR(position.x, 100.0, 1e-4);
    EXPECT_NEAR(position.y, 0.0, 1e-4);
    EXPECT_NEAR(position.z, -2.0, 1e-4);
    EXPECT_NEAR(renderer->Pointer_World_Position().z, -2.0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(reads, pointer_variants, ::testing::Values(0, 1, 2));

} // namespace

namespace {

// Runs the whole set-up with a desktop window first, for its settings and shader tree, then opens
// an OpenGL ES 3.0 window of the same size and tells the renderer to use that dialect.
class gles_renderer : public modern_renderer_gl {
protected:
    void SetUp() override {
        modern_renderer_gl::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        open_window({.gles = true, .major = 3, .minor = 0, .width = window_width, .height = window_height});
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        global_settings().gfx_usegles = true;
    }
};

TEST_F(gles_renderer, starts_without_a_gpu_query_and_reads_the_pointer_through_its_integer_copy) {
    ASSERT_TRUE(start());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "start-up";
    EXPECT_FALSE(renderer->gpu_timer);
    EXPECT_TRUE(renderer->targets.depth_pointer_fb2);
    ASSERT_TRUE(gl::capabilities().clip_control);
    gfx::screen_definition const screen{{-1.f, -1.f, -1.f}, {1.f, -1.f, -1.f}, {-1.f, 1.f, -1.f}, {0.f, 0.f, 0.f}};
    renderer->colour_pass.projection = gfx::off_axis_projection(screen, 1.f, 1000.f, true).drawing;
    renderer->colour_pass.camera = {100.0, 0.0, 0.0};
    global_settings().cursor_position = {320.f, 240.f};
    // OpenGL ES has only the float form of this call. As above, depth 0.5 places the surface two
    // units ahead of the eye.
    glClearDepthf(0.5f);
    renderer->viewports.front()->msaa_fb->clear_buffers(GL_DEPTH_BUFFER_BIT);
    glm::dvec3 position{0.0};
    for (int tick = 0; tick < 100; ++tick) {
        position = renderer->Resolve_Pointer_Position();
        if (renderer->Pointer_World_Position() != glm::dvec3(0.0)) {
            break;
        }
        glFinish();
    }
    // a 16-bit depth: 2 / 65535 of the depth range
    EXPECT_NEAR(position.x, 100.0, 1e-3);
    EXPECT_NEAR(position.z, -2.0, 2e-3);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(gles_renderer, a_failed_depth_pointer_check_fails_start_up) {
    struct row {
        int check;
        char const *message;
    };
    // after the scene, tone-mapping input, shadow and pick targets
    for (auto const &entry :
         {row{5, "depth pointer framebuffer setup failed"}, row{6, "depth pointer framebuffer2 setup failed"}}) {
        SCOPED_TRACE(entry.message);
        gfx_test::replaced<glad_glCheckFramebufferStatus> check(nth_check_fails);
        real_check = check.real;
        failing_check = entry.check;
        checks_seen = 0;
        test_support::log_capture log;
        EXPECT_FALSE(start());
        EXPECT_EQ(log.count("framebuffer status: error 0x8CD6"), 1U);
        EXPECT_EQ(log.count(entry.message), 1U);
        EXPECT_EQ(log.count_starting("picking objects created"), 0U);
        renderer.reset();
    }
}

} // namespace

namespace {

// Under mouse control the slow step asks for the control under the cursor, or in free flight for
// the node, and the latter only in debug mode. Debug mode without free flight still picks a
// control.
TEST_F(modern_renderer_gl, hover_picks_join_the_queues_once_a_second_under_mouse_control) {
    ASSERT_TRUE(start());
    struct row {
        bool mouse_control;
        bool fly;
        bool debug;
        std::size_t controls;
        std::size_t nodes;
    };
    for (auto const &entry : {row{false, false, false, 0, 0}, row{true, false, false, 1, 0}, row{true, true, false, 0, 0},
                              row{true, true, true, 0, 1}, row{true, false, true, 1, 0}}) {
        // Requests left from the row before would add to the counts, so both queues start empty.
        renderer->control_pick_requests.clear();
        renderer->node_pick_requests.clear();
        global_settings().mouse_control_active = entry.mouse_control;
        free_fly = entry.fly;
        debug_mode = entry.debug;
        renderer->Tick(1.0);
        EXPECT_EQ(renderer->control_pick_requests.size(), entry.controls);
        EXPECT_EQ(renderer->node_pick_requests.size(), entry.nodes);
    }
    // free_fly and debug_mode are globals and would carry over into later tests.
    free_fly = false;
    debug_mode = false;
    renderer->control_pick_requests.clear();
    renderer->node_pick_requests.clear();
}

} // namespace

namespace {

GLint renderbuffer_width(gl::renderbuffer const &buffer) {
    glBindRenderbuffer(GL_RENDERBUFFER, buffer.id);
    GLint width = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    gl::forget_context_bindings();
    return width;
}

extraviewport_config entry(std::string name, int width, int height, float draw_range = 1.f) {
    extraviewport_config config;
    config.name = std::move(name);
    config.width = width;
    config.height = height;
    config.draw_range = draw_range;
    // Twelve numbers form four points: three screen corners at z = -2 and the eye at the origin.
    // The second triple, (1, -1, -2), reappears below as screen[1].
    config.screen = {-1.f, -1.f, -2.f, 1.f, -1.f, -2.f, -1.f, 1.f, -2.f, 0.f, 0.f, 0.f};
    return config;
}

TEST_F(modern_renderer_gl, a_main_entry_reshapes_the_main_viewport_and_rebuilds_its_targets_on_a_new_size) {
    ASSERT_TRUE(start());
    auto &main = *renderer->viewports.front();
    // Remembered only as an address: an equal pointer afterwards means that the targets were not
    // rebuilt.
    auto const *const kept = main.msaa_fb.get();
    ASSERT_TRUE(renderer->Register_Viewport(entry("MAIN", window_width, window_height, 0.5f)));
    EXPECT_EQ(renderer->viewports.size(), 1U) << "no viewport of its own";
    EXPECT_TRUE(global_application().windows().empty()) << "no window of its own";
    EXPECT_EQ(main.projection, projection_kind::screen);
    EXPECT_EQ(main.draw_range, 0.5f);
    EXPECT_EQ(main.screen[1], glm::vec3(1.f, -1.f, -2.f));
    EXPECT_EQ(main.msaa_fb.get(), kept) << "the same size keeps the targets";

    test_support::log_capture log;
    // Half the size in each direction makes the scene, tone-mapping and bloom targets be built
    // anew, and the log line appears again. The reference main stays valid, because no viewport is
    // added or removed.
    ASSERT_TRUE(renderer->Register_Viewport(entry("MAIN", 320, 240)));
    EXPECT_EQ(log.count("init viewport: 320 x 240"), 1U);
    ASSERT_TRUE(main.msaa_rbc);
    EXPECT_EQ(renderbuffer_width(*main.msaa_rbc), 320);
    ASSERT_TRUE(main.main2_tex);
    EXPECT_EQ(texture_level_value(GL_TEXTURE_2D, static_cast<GLuint>(main.main2_tex->id), GL_TEXTURE_WIDTH), 320);
    EXPECT_TRUE(main.bloom);
    EXPECT_EQ(glfwGetCurrentContext(), window->get());
    ASSERT_TRUE(renderer->Render_Frame());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Extra windows share the main window's objects, as the application makes them: the main window is its first.
class extra_viewports : public modern_renderer_gl {
protected:
    void SetUp() override {
        modern_renderer_gl::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // the settings reader turns arrays off when it meets an extra viewport
        gl::vao::use_vao = false;
        // start() prefers main_window over the test window, so the renderer is created on the
        // window that the application knows as its first and shares objects from.
        main_window = global_application().get_window(-1, false, window_width, window_height, nullptr, true, true);
        ASSERT_NE(main_window, nullptr) << test_support::glfw_failure("the application's main window");
        glfwMakeContextCurrent(main_window);
    }
    void TearDown() override {
        // Released here and not in the base TearDown, because shut_down() destroys the windows and
        // their contexts. The base then finds no renderer and makes no GL call of its own for it.
        if (renderer) {
            renderer.reset();
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "after destruction";
        }
        // destroys the application's windows and ends GLFW
        global_application().shut_down();
        gl::vao::use_vao = saved_use_vao;
        modern_renderer_gl::TearDown();
    }

    // Read when the fixture is constructed, before SetUp turns arrays off, so TearDown can restore
    // the value.
    bool const saved_use_vao = gl::vao::use_vao;
};

GLint integer(GLenum what) {
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

TEST_F(extra_viewports, two_entries_open_two_windows_each_with_the_renderer_context_state) {
    ASSERT_TRUE(start());
    test_support::log_capture log;
    ASSERT_TRUE(renderer->Register_Viewport(entry("left", 320, 240, 0.75f)));
    ASSERT_TRUE(renderer->Register_Viewport(entry("right", 200, 150)));
    // The complete log of both registrations: each window gets its own targets in turn, and
    // nothing else is reported.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"init viewport: 320 x 240", "motion blur enabled",
                                                      "init viewport: 200 x 150", "motion blur enabled"}));
    ASSERT_EQ(renderer->viewports.size(), 3U);
    EXPECT_TRUE(renderer->viewports[0]->main);
    EXPECT_EQ(renderer->viewports[0]->window, main_window);
    EXPECT_EQ(glfwGetCurrentContext(), main_window) << "registration ends in the main context";
    EXPECT_EQ(renderer->viewports[1]->draw_range, 0.75f);

    struct expected_window {
        int width;
        int height;
    };
    expected_window const sizes[] = {{320, 240}, {200, 150}};
    for (std::size_t extra = 0; extra < 2; ++extra) {
        SCOPED_TRACE(extra);
        // Viewport 0 is the main one, so the extra windows start at 1.
        auto const &viewport = *renderer->viewports[extra + 1];
        ASSERT_NE(viewport.window, nullptr);
        EXPECT_NE(viewport.window, main_window);
        EXPECT_EQ(viewport.projection, projection_kind::screen);
        int width = 0;
        int height = 0;
        glfwGetWindowSize(viewport.window, &width, &height);
        EXPECT_EQ(width, sizes[extra].width);
        EXPECT_EQ(height, sizes[extra].height);
        ASSERT_TRUE(viewport.msaa_rbc);

        // Clear values, depth function, blending and the rest belong to a context and are not
        // shared between windows. Each new context must have been given the renderer's state, so
        // it is queried with that context current.
        renderer->Switch_Context(viewport.window);
        EXPECT_EQ(renderbuffer_width(*viewport.msaa_rbc), sizes[extra].width);
        GLfloat colour[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
        EXPECT_EQ(glm::vec4(colour[0], colour[1], colour[2], colour[3]), glm::vec4(0.2f, 0.4f, 0.33333334f, 1.f));
        GLfloat depth = 1.f;
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
        EXPECT_EQ(depth, 0.f);
        EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_GEQUAL);
        EXPECT_EQ(integer(GL_FRONT_FACE), GL_CCW);
        EXPECT_EQ(integer(GL_CLIP_ORIGIN), GL_LOWER_LEFT);
        EXPECT_EQ(integer(GL_CLIP_DEPTH_MODE), GL_ZERO_TO_ONE);
        EXPECT_EQ(integer(GL_PACK_ALIGNMENT), 1);
        EXPECT_EQ(integer(GL_UNPACK_ALIGNMENT), 1);
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
        EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
        // A core context draws only with a vertex array bound, and arrays are not shared between
        // contexts. Even with use_vao off, each window therefore needs a real one.
        EXPECT_NE(integer(GL_VERTEX_ARRAY_BINDING), 0) << "the emulation's real array";
        GLuint const blocks[] = {renderer->scene_ubo->id, renderer->model_ubo->id, renderer->light_ubo->id};
        // The buffers themselves are shared, but their binding points are not, so each context has
        // to bind the three blocks again.
        for (GLuint index = 0; index < 3; ++index) {
            GLint bound = 0;
            glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, index, &bound);
            EXPECT_EQ(static_cast<GLuint>(bound), blocks[index]) << "block " << index;
        }
        // a program bound in another context is no bind here
        renderer->Use_Material(0, nullptr, nullptr);
        EXPECT_EQ(static_cast<GLuint>(integer(GL_CURRENT_PROGRAM)),
                  renderer->Material_Data(renderer->fallback_material).shader->id);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        renderer->Switch_Context(main_window);
    }

    // a frame clears every window to black
    ASSERT_TRUE(renderer->Render_Frame());
    EXPECT_EQ(glfwGetCurrentContext(), main_window);
    for (std::size_t extra = 1; extra < 3; ++extra) {
        renderer->Switch_Context(renderer->viewports[extra]->window);
        // Prefilled with ones, so that a read which delivers nothing does not look like the
        // expected opaque black.
        std::array<std::uint8_t, 4> pixel{1, 1, 1, 1};
        glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        EXPECT_EQ(pixel, (std::array<std::uint8_t, 4>{0, 0, 0, 255})) << extra;
    }
    // Back in the main context before presenting, since the loop ends in the last extra window.
    renderer->Switch_Context(main_window);
    renderer->Present_Frame();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(extra_viewports, a_failed_target_check_fails_the_registration) {
    struct row {
        bool motion_blur;
        char const *message;
    };
    // with motion blur on the resolve target goes unchecked, so the scene target's check comes first
    for (auto const &entry_row :
         {row{true, "msaa framebuffer setup failed"}, row{false, "main framebuffer setup failed"}}) {
        SCOPED_TRACE(entry_row.message);
        // Set before start(), since the main viewport's targets depend on it as well. Chromatic
        // aberration stays on, so the intermediate target is wanted even without motion blur.
        global_settings().gfx_postfx_motionblur_enabled = entry_row.motion_blur;
        global_settings().gfx_postfx_chromaticaberration_enabled = true;
        ASSERT_TRUE(start());
        // Installed only after a successful start-up, so check number 1 is the first one made by
        // the registration.
        gfx_test::replaced<glad_glCheckFramebufferStatus> check(nth_check_fails);
        real_check = check.real;
        failing_check = 1;
        checks_seen = 0;
        test_support::log_capture log;
        EXPECT_FALSE(renderer->Register_Viewport(entry("side", 320, 240)));
        EXPECT_EQ(log.count("framebuffer status: error 0x8CD6"), 1U);
        EXPECT_EQ(log.count(entry_row.message), 1U);
        // Even a failed registration must return to the main context, or later GL calls would go
        // to the new window.
        EXPECT_EQ(glfwGetCurrentContext(), main_window);
        renderer.reset();
    }
}

} // namespace
