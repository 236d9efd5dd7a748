// The legacy renderer's start-up on a 2.1 compatibility context: the state it leaves, its configurations and failures.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "gfx/geometry_bank.h"
#include "gfx/legacy/opengl_renderer.h"
#include "gl/capabilities.h"
#include "legacy_gl_support.h"
#include "resources/material.h"
#include "resources/texture.h"
#include "tests/support/log_capture.h"

namespace {

using legacy_test::renderer_test;

// True if some line contains the text, in matching case. "Shadows framebuffer" therefore finds
// both the complete and the failed message, but not "Cab shadows framebuffer", whose s is small.
bool logged(test_support::log_capture const &log, std::string const &text) {
    return std::any_of(log.lines().begin(), log.lines().end(),
                       [&](std::string const &line) { return line.find(text) != std::string::npos; });
}

// For names that yield a single value; one that returns several would write past the local.
GLint integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Single-valued parameters only, as above. The start value of -1 differs from the values the tests
// expect, so a failed query shows up.
GLfloat light_value(GLenum light, GLenum name) {
    GLfloat value = -1.f;
    glGetLightfv(light, name, &value);
    return value;
}

class legacy_startup : public renderer_test {};

TEST_F(legacy_startup, the_full_configuration_leaves_the_fixed_function_state) {
    // Created before start(), since the lines checked at the end are written during it.
    test_support::log_capture log;
    ASSERT_TRUE(start());
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0.2f);
    EXPECT_FLOAT_EQ(clear[1], 0.4f);
    EXPECT_FLOAT_EQ(clear[2], 0.33333334f);
    // With less-or-equal, a surface drawn again at the same depth still passes.
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(integer(GL_ALPHA_TEST_FUNC), GL_GREATER);
    EXPECT_EQ(integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(integer(GL_FRONT_FACE), GL_CCW);
    EXPECT_EQ(integer(GL_SHADE_MODEL), GL_SMOOTH);
    // Specular light is added after texturing, so a dark texture does not dim the highlight.
    EXPECT_EQ(integer(GL_LIGHT_MODEL_COLOR_CONTROL), GL_SEPARATE_SPECULAR_COLOR);
    GLfloat shininess = 0.f;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_FLOAT_EQ(shininess, 15.f);
    for (auto const capability : {GL_CULL_FACE, GL_BLEND, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_COLOR_MATERIAL, GL_LIGHTING,
                                  GL_LIGHT0}) {
        EXPECT_TRUE(glIsEnabled(capability)) << std::hex << capability;
    }
    // Rows are tightly packed: three RGB pixels take 9 bytes, where the default alignment of 4
    // would expect 12.
    EXPECT_EQ(integer(GL_PACK_ALIGNMENT), 1);
    EXPECT_EQ(integer(GL_UNPACK_ALIGNMENT), 1);
    GLfloat point = 0.f;
    glGetFloatv(GL_POINT_SIZE, &point);
    EXPECT_FLOAT_EQ(point, 3.f);
    // Light 0 is kept apart, which leaves 7 of the 8 for the dynamic lights; they start at
    // GL_LIGHT1, hence the loop from 1.
    ASSERT_EQ(renderer->lights.size(), 7U);
    for (int i = 1; i <= 7; ++i) {
        auto const light = static_cast<GLenum>(GL_LIGHT0 + i);
        EXPECT_FALSE(glIsEnabled(light));
        // The cutoff is measured from the axis, so the whole cone is 15 degrees wide.
        EXPECT_FLOAT_EQ(light_value(light, GL_SPOT_CUTOFF), 7.5f);
        EXPECT_FLOAT_EQ(light_value(light, GL_SPOT_EXPONENT), 7.5f);
        EXPECT_FLOAT_EQ(light_value(light, GL_CONSTANT_ATTENUATION), 0.f);
        EXPECT_FLOAT_EQ(light_value(light, GL_LINEAR_ATTENUATION), 0.035f);
    }
    EXPECT_EQ(renderer->reflection_unit, 0);
    EXPECT_EQ(renderer->shadow_unit, 1);
    EXPECT_EQ(renderer->helper_unit, 2);
    EXPECT_EQ(renderer->diffuse_unit, 3);
    // The geometry banks work with the reflection and the diffuse unit only, not with the shadow
    // and helper units between them.
    EXPECT_EQ(renderer->banks->units(), (std::vector<unsigned int>{0, 3}));
    // Enabling GL_TEXTURE_2D applies to the active unit alone, so the check that follows is about
    // unit 3 because that unit is active here.
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << "2-D texturing lands on the diffuse unit";
    auto const &billboard = renderer->Geometry_Vertices(renderer->billboard);
    ASSERT_EQ(billboard.size(), 4U);
    // Two edges from the same corner: a positive z in their cross product means the corners turn
    // counter-clockwise. With GL_CCW as the front face and culling on, the opposite order would
    // make the quad a back face.
    auto const edge_a = billboard[1].position - billboard[0].position;
    auto const edge_b = billboard[2].position - billboard[0].position;
    EXPECT_GT(glm::cross(edge_a, edge_b).z, 0.f) << "counter-clockwise seen from +z";
    for (auto const &vertex : billboard) {
        // Every corner is 2.5 from both axes, which makes a 5 by 5 square around the origin.
        EXPECT_FLOAT_EQ(std::abs(vertex.position.x), 2.5f);
        EXPECT_FLOAT_EQ(std::abs(vertex.position.y), 2.5f);
    }
    for (auto const *line : {"render path: VBO", "framebuffer objects enabled", "Picking framebuffer setup complete",
                             "Shadows framebuffer setup complete", "Cab shadows framebuffer setup complete",
                             "Reflections framebuffer setup complete", "Gfx Renderer: setup complete",
                             "dynamic light amount capped at 7 (8 lights total supported by the gfx card)"}) {
        EXPECT_TRUE(logged(log, line)) << line;
    }
    EXPECT_TRUE(global_settings().shadows);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Wrapped queries answer from these, everything else from the driver.
decltype(glad_glGetIntegerv) real_get_integerv = nullptr;
// Each pointer is saved before its entry point is replaced; otherwise the wrapper would forward to
// itself.
decltype(glad_glGetString) real_get_string = nullptr;
decltype(glad_glCheckFramebufferStatus) real_check_status = nullptr;
// At -1 no check fails, because the counter starts at 0 and only grows.
int failing_check = -1; // the n-th completeness check (from 0) fails
int checks_seen = 0;

// Reports one unit fewer than the four that the full configuration assigns.
void three_units(GLenum name, GLint *value) {
    if (name == GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS) {
        *value = 3;
        return;
    }
    real_get_integerv(name, value);
}

// The literal has static storage, so the pointer stays valid for the caller just as a driver
// string would.
GLubyte const *old_version(GLenum name) {
    if (name == GL_VERSION) {
        return reinterpret_cast<GLubyte const *>("2.0 Mesa");
    }
    return real_get_string(name);
}

// The counter moves on with every call, and its value before the increment is compared: with
// failing_check at 1, the first call reaches the driver and the second fails. The failure is only
// reported; the framebuffer itself is not touched.
GLenum failing_completeness(GLenum target) {
    return checks_seen++ == failing_check ? GL_FRAMEBUFFER_UNSUPPORTED : real_check_status(target);
}

TEST_F(legacy_startup, the_basic_configuration_has_one_unit_and_no_shadows) {
    struct row {
        char const *what;
        bool simple;
        char const *line;
    };
    real_get_integerv = glad_glGetIntegerv;
    for (auto const &[what, simple, line] :
         {row{"gfxrenderer simple", true, "basic renderer selected, shadow and reflection mapping will be disabled"},
          row{"three units", false, "less than 4 texture units, shadow and reflection mapping will be disabled"}}) {
        // Each row triggers the basic configuration by one cause alone: the first by the setting
        // with the driver's real unit count, the second by the unit count with the setting off.
        global_settings().simple_renderer = simple;
        global_settings().shadows = true;
        // Held by pointer so that it can be absent in the first row. It lasts to the end of the
        // iteration, and so covers the whole life of the renderer.
        auto units = simple ? nullptr : std::make_unique<gfx_test::replaced<glad_glGetIntegerv>>(three_units);
        test_support::log_capture log;
        ASSERT_TRUE(start()) << what;
        EXPECT_TRUE(logged(log, line)) << what;
        EXPECT_FALSE(logged(log, "Shadows framebuffer")) << what;
        EXPECT_FALSE(logged(log, "Reflections framebuffer")) << what;
        EXPECT_EQ(renderer->reflection_unit, -1) << what;
        EXPECT_EQ(renderer->shadow_unit, -1) << what;
        EXPECT_EQ(renderer->helper_unit, -1) << what;
        EXPECT_EQ(renderer->diffuse_unit, 0) << what;
        EXPECT_EQ(renderer->banks->units(), std::vector<unsigned int>{0}) << what;
        // The row switched shadows on, so the start-up itself must have switched them off.
        EXPECT_FALSE(global_settings().shadows) << what;
        // Zero is never a generated framebuffer name, so it shows that no target was made.
        EXPECT_EQ(renderer->shadow_target.framebuffer, 0U) << what;
        EXPECT_EQ(renderer->reflection_target.framebuffer, 0U) << what;
        // The renderer goes before the next row starts another, and the fixture's pointer is
        // cleared so that it does not refer to a destroyed object.
        global_renderer().reset();
        renderer = nullptr;
    }
}

TEST_F(legacy_startup, a_context_below_2_1_is_refused) {
    real_get_string = glad_glGetString;
    // Only the version string changes; the context is still the working one, so the refusal rests
    // on that string.
    gfx_test::replaced<glad_glGetString> version(old_version);
    test_support::log_capture log;
    EXPECT_FALSE(start());
    EXPECT_TRUE(logged(log, "Requires openGL >= 2.1"));
    EXPECT_TRUE(logged(log, "OpenGL Version: 2.0 Mesa"));
}

TEST_F(legacy_startup, settings_are_capped_and_logged) {
    // Three is below the limit of 7, so it is kept, and the lights are GL_LIGHT1 to GL_LIGHT3.
    global_settings().dynamiclights = 3;
    // A setting of 2 is reported as x4, not x2.
    global_settings().multisampling = 2;
    test_support::log_capture log;
    ASSERT_TRUE(start());
    EXPECT_TRUE(logged(log, "dynamic light amount capped at 3 (8 lights total supported by the gfx card)"));
    EXPECT_TRUE(logged(log, "using multisampling x4"));
    ASSERT_EQ(renderer->lights.size(), 3U);
    EXPECT_EQ(renderer->lights.back().id, GL_LIGHT3);
    global_renderer().reset();
    // A negative amount has to end as no lights at all.
    global_settings().dynamiclights = -2;
    ASSERT_TRUE(start());
    EXPECT_TRUE(renderer->lights.empty());
}

TEST_F(legacy_startup, a_failed_framebuffer_switches_its_feature_off) {
    struct row {
        char const *what;
        // Index of the completeness check to fail. Picking is checked first and shadows second, so
        // the rows use 0 and 1.
        int failing;
        char const *line;
        bool framebuffers;
    };
    real_check_status = glad_glCheckFramebufferStatus;
    for (auto const &[what, failing, line, framebuffers] :
         {row{"picking", 0, "Picking framebuffer setup failed", false},
          row{"shadows", 1, "Shadows framebuffer setup failed", true}}) {
        global_settings().shadows = true;
        failing_check = failing;
        // Counted afresh for each start; otherwise the index of the second row would already have
        // been passed.
        checks_seen = 0;
        gfx_test::replaced<glad_glCheckFramebufferStatus> check(failing_completeness);
        test_support::log_capture log;
        ASSERT_TRUE(start()) << what;
        EXPECT_TRUE(logged(log, line)) << what;
        // Without the picking target framebuffers are given up altogether, while a failed shadow
        // target costs only the shadows.
        EXPECT_EQ(renderer->framebuffers, framebuffers) << what;
        EXPECT_FALSE(global_settings().shadows) << what;
        EXPECT_FALSE(logged(log, "Cab shadows framebuffer")) << what << ": no cab-shadow attempt";
        // Asked only for the picking row: in the other, the failure message itself contains
        // "Shadows framebuffer".
        if (!framebuffers) {
            EXPECT_FALSE(logged(log, "Shadows framebuffer")) << what;
            EXPECT_FALSE(logged(log, "Reflections framebuffer")) << what;
        }
        global_renderer().reset();
        renderer = nullptr;
    }
    failing_check = -1;
    // The capability is cleared by hand while the driver still has it, so start() must go by this
    // record. Reading the capabilities again at the end restores it for later tests.
    gl::capabilities().framebuffer_objects = false;
    global_settings().shadows = true;
    test_support::log_capture log;
    ASSERT_TRUE(start());
    EXPECT_FALSE(logged(log, "framebuffer objects enabled"));
    // This fragment is common to the success and failure messages of all the targets, so its
    // absence means none was attempted.
    EXPECT_FALSE(logged(log, "framebuffer setup"));
    EXPECT_FALSE(global_settings().shadows);
    gl::read_capabilities();
}

TEST_F(legacy_startup, without_the_core_entry_points_the_framebuffers_are_made_through_the_extension) {
    ASSERT_NE(GLAD_GL_EXT_framebuffer_object, 0) << "the driver offers the extension";
    {
        // The core entry point is missing only while the capabilities are read. It is back before
        // start(), so the zero core calls counted below come from the renderer's choice and not
        // from a missing function.
        gfx_test::replaced<glad_glGenFramebuffers> absent(nullptr);
        gl::read_capabilities();
    }
    ASSERT_TRUE(gl::capabilities().framebuffer_objects);
    ASSERT_TRUE(gl::capabilities().framebuffer_objects_ext);
    global_settings().shadows = true;
    gfx_test::counted<glad_glGenFramebuffers> core_made;
    gfx_test::counted<glad_glBindFramebuffer> core_bound;
    gfx_test::counted<glad_glCheckFramebufferStatus> core_checked;
    gfx_test::counted<glad_glDeleteFramebuffers> core_deleted;
    gfx_test::counted<glad_glCheckFramebufferStatusEXT> checked;
    gfx_test::counted<glad_glDeleteFramebuffersEXT> deleted;
    test_support::log_capture log;
    ASSERT_TRUE(start());
    for (auto const *line : {"framebuffer objects enabled", "Picking framebuffer setup complete",
                             "Shadows framebuffer setup complete", "Cab shadows framebuffer setup complete",
                             "Reflections framebuffer setup complete"}) {
        EXPECT_TRUE(logged(log, line)) << line;
    }
    // One completeness check per target: picking, shadows, cab shadows and reflections.
    EXPECT_EQ(checked.count(), 4);
    EXPECT_TRUE(global_settings().shadows);
    // the picking target takes drawing
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, renderer->pick_target.framebuffer);
    // A red clear is read back from the bound target; a framebuffer that could not be drawn to
    // would not return 255, 0, 0, 255.
    glClearColor(1.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::array<std::uint8_t, 4> read{};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    EXPECT_EQ(read, (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    // Destroyed while the counters are still in place, so that the deletions are counted too.
    global_renderer().reset();
    renderer = nullptr;
    EXPECT_EQ(deleted.count(), 4) << "picking, shadows, cab shadows, reflections";
    // Counts cannot be negative, so a zero sum means that each of the four is zero.
    EXPECT_EQ(core_made.count() + core_bound.count() + core_checked.count() + core_deleted.count(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    gl::read_capabilities();
}

TEST_F(legacy_startup, interface_operations_and_what_the_destructor_gives_back) {
    // The files are written before start(), so they are already there when the renderer looks for
    // them.
    tree->write_texture_file("broken.mat", "texture1: white4\n");
    tree->write_texture_file("fx/invalid.tga", legacy_test::white_tga(8));
    // With compression on, the driver could report a compressed internal format instead of
    // GL_RGBA8.
    global_settings().compresstex = false;
    ASSERT_TRUE(start());
    test_support::log_capture log;
    EXPECT_FALSE(renderer->Register_Viewport({}));
    EXPECT_TRUE(logged(log, "Gfx Renderer: extra viewports are not supported by the legacy renderer"));
    EXPECT_EQ(renderer->Lookup_Material_Program("default_1"), nullptr);
    tree->write_texture_file("srgb.tga", legacy_test::white_tga(4));
    // An sRGB format is asked for, yet the texture ends up as plain GL_RGBA8, as checked below.
    auto const texture = renderer->Lookup_Texture("srgb", true, GL_SRGB_ALPHA);
    ASSERT_NE(texture, 0);
    auto &data = renderer->Texture_Data(texture);
    ASSERT_TRUE(data.make_gl_object());
    renderer->Use_Texture(texture);
    GLint internal = 0;
    // The level query answers for the texture on the active unit, so the diffuse unit is selected
    // first.
    opengl_texture::select_unit(renderer->diffuse_unit);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(internal, GL_RGBA8);

    auto const broken = renderer->Lookup_Material("broken", true);
    ASSERT_NE(broken, 0);
    // Marked bad by hand, so that using it has to fall back to the invalid material and bind that
    // material's texture.
    renderer->materials->material(broken).is_good = false;
    renderer->Use_Material(broken, nullptr, nullptr);
    auto const invalid_texture = renderer->Material_Data(renderer->invalid_material).textures[0];
    ASSERT_NE(invalid_texture, 0);
    auto const diffuse = static_cast<std::size_t>(renderer->diffuse_unit);
    EXPECT_EQ(opengl_texture::bound_units[diffuse], renderer->Texture_Data(invalid_texture).id);
    // The null handle and one far beyond the loaded materials both leave the diffuse unit empty.
    // The invalid texture was bound just before, so the first pass shows a real change.
    for (material_ref const none : {0, 100000}) {
        renderer->Use_Material(none, nullptr, nullptr);
        EXPECT_EQ(opengl_texture::bound_units[diffuse], 0) << none;
    }
    EXPECT_FALSE(renderer->Debug_Ui_Visible(true));
    EXPECT_EQ(renderer->Current_Fps(), 0.f);
    EXPECT_EQ(renderer->Timing_Text(), "");
    EXPECT_EQ(renderer->Statistics_Text(), "");
    int controls = 0;
    int nodes = 0;
    // Counts only answers that carry a null control. With two ticks, a total of 1 means the
    // request is answered once and then dropped, not repeated.
    renderer->Queue_Control_Pick([&](TSubModel const *control, glm::vec2) { controls += control == nullptr; });
    renderer->Queue_Node_Pick([&](scene::basic_node *node) { nodes += node == nullptr; });
    renderer->Tick(0.1);
    renderer->Tick(0.1);
    EXPECT_EQ(controls, 1);
    EXPECT_EQ(nodes, 1);
    EXPECT_NE(opengl_texture::legacy_tex_envf, nullptr);
    global_renderer().reset();
    renderer = nullptr;
    // The hook is static and would outlive the renderer, so the destructor has to take it back.
    EXPECT_EQ(opengl_texture::legacy_tex_envf, nullptr);
    // with the upload gone, a changed top reaches no fixed-function matrix
    auto &stacks = gfx::global_transform_stacks();
    // The stacks are global and remain after the renderer. GL is set to the identity and the stack
    // to a shift of 3; element 12 is the x translation in column order, so it would read 3 if the
    // stack still wrote to GL.
    stacks.mode = gfx::transform_stacks::modelview;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    stacks.load(glm::translate(glm::mat4(1.f), glm::vec3(3.f, 0.f, 0.f)));
    GLfloat matrix[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
    EXPECT_FLOAT_EQ(matrix[12], 0.f);
    // Puts the shared stack back to the identity for the tests that follow.
    stacks.load(glm::mat4(1.f));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
