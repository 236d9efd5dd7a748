// Legacy drawing on a 2.1 compatibility window: both bank kinds, the pass state helpers and the opaque sub-model walk.
#include <algorithm>
#include <cmath>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/trigonometric.hpp>

#include "gfx/geometry_bank.h"
#include "gfx/legacy/opengl_geometrybank.h"
#include "gfx/legacy/opengl_renderer.h"
#include "gl/capabilities.h"
#include "legacy_gl_support.h"
#include "tests/support/log_capture.h"

namespace {

using legacy_test::expect_colour;
using legacy_test::side;
using mode = opengl_renderer::rendermode;

// Draws through the legacy renderer and judges the outcome by pixels, GL state, returned primitive
// counts and the counters of the pass. The fixtures share one order of calls: start() makes the
// renderer, pass() prepares a mode, probe_lighting() sets the light, then a chunk or a model is
// drawn and read back. Settings are global and are changed before the step that should see them.
// This first fixture compares the two kinds of geometry bank, buffers and display lists, while the
// later ones walk sub-model trees, opaque first and translucent after.
class legacy_vbo_bank : public legacy_test::renderer_test {
protected:
    // Draws a lit, textured quad through a bank of the kind; the pixel at the centre.
    glm::vec4 lit_quad(bool vbo) {
        // Set before the renderer starts and the bank is made, so that the whole run uses one kind
        // of bank.
        global_settings().usevbo = vbo;
        EXPECT_TRUE(start());
        pass(mode::color);
        probe_lighting();
        auto const bank = renderer->Make_Geometry_Bank();
        auto const chunk = quad(bank, 0.f, 0.f, 1.f);
        renderer->Use_Material(renderer->Lookup_Material("plain", true), nullptr, nullptr);
        legacy_gl_colour({0.5f, 0.25f, 1.f, 1.f});
        // The quad is built at depth 0, where the camera stands; this puts it 2 m in front.
        gfx::global_transform_stacks().translate(0.f, 0.f, -2.f);
        renderer->banks->draw_chunk(chunk, 11);
        auto const centre = pixel(side / 2, side / 2);
        // The caller runs this twice with different settings, so each run ends its own renderer.
        // The fixture's pointer is cleared with it, as it would dangle otherwise, and the pixel
        // has to be read before.
        global_renderer().reset();
        renderer = nullptr;
        return centre;
    }
    static void legacy_gl_colour(glm::vec4 const &colour) { glColor4f(colour.r, colour.g, colour.b, colour.a); }
    // An unchecked cast, valid only for banks made while usevbo is on. The display list test casts
    // to the other type itself.
    gfx::opengl_vbogeometrybank &vbo(gfx::geometry_ref bank) {
        return *static_cast<gfx::opengl_vbogeometrybank *>(renderer->banks->bank(bank));
    }
};

TEST_F(legacy_vbo_bank, both_bank_kinds_draw_the_same_pixels_and_count_primitives) {
    auto const from_buffers = lit_quad(true);
    auto const from_lists = lit_quad(false);
    expect_colour(from_buffers, {0.5f, 0.25f, 1.f}, "diffuse x sun 1");
    // Exact equality, not a tolerance: the kind of bank must not show in the picture at all.
    EXPECT_EQ(from_buffers, from_lists);
    for (bool const buffers : {true, false}) {
        global_settings().usevbo = buffers;
        ASSERT_TRUE(start());
        auto const bank = renderer->Make_Geometry_Bank();
        gfx::vertex_list three(3);
        gfx::vertex_list four(4);
        auto const triangles = renderer->Add_Indexed_Geometry({0, 1, 2}, three, bank, GL_TRIANGLES);
        auto const strip = renderer->Add_Geometry(four, bank, GL_TRIANGLE_STRIP);
        auto const lines = renderer->Add_Geometry(four, bank, GL_LINES);
        auto *target = renderer->banks->bank(bank);
        // Expected counts are 3 indices / 3 = 1 triangle, 4 strip vertices - 2 = 2 triangles, and
        // 0 for lines, which are drawn but not counted.
        EXPECT_EQ(target->draw_chunk(triangles, {0, 3}, 11), 1U) << buffers;
        EXPECT_EQ(target->draw_chunk(strip, {0, 3}, 11), 2U) << buffers;
        EXPECT_EQ(target->draw_chunk(lines, {0, 3}, 11), 0U) << buffers;
        // A strip needs three vertices for its first triangle, so two vertices give none.
        EXPECT_EQ(gfx::counted_primitives(GL_TRIANGLE_STRIP, 2), 0U);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << buffers;
        global_renderer().reset();
        renderer = nullptr;
    }
}

TEST_F(legacy_vbo_bank, the_layout_uploads_each_chunk_once_and_rebuilds_after_an_addition) {
    ASSERT_TRUE(start());
    auto const bank = renderer->Make_Geometry_Bank();
    auto const a = renderer->Add_Geometry(gfx::vertex_list(3), bank, GL_TRIANGLES);
    auto const b = renderer->Add_Indexed_Geometry({0, 1, 2, 3, 4, 5}, gfx::vertex_list(6), bank, GL_TRIANGLES);
    auto const c = renderer->Add_Geometry(gfx::vertex_list(4), bank, GL_TRIANGLE_STRIP);
    auto &target = vbo(bank);
    // Declared after the chunks are added, so only uploads caused by drawing are counted.
    gfx_test::counted<glad_glBufferSubData> uploads;
    for (auto const chunk : {a, b, c}) {
        renderer->banks->draw_chunk(chunk, 11);
    }
    auto const &records = target.records();
    ASSERT_EQ(records.size(), 3U);
    // Offsets are running totals in vertices: the chunks hold 3, 6 and 4, so they begin at 0, 3
    // and 9.
    EXPECT_EQ(records[1].vertex_offset, 3U);
    EXPECT_EQ(records[2].vertex_offset, 9U);
    // The last chunk has no indices but still records the running total, the six of the chunk
    // before it.
    EXPECT_EQ(records[2].index_offset, 6U);
    GLint size = 0;
    glBindBuffer(GL_ARRAY_BUFFER, target.vertex_buffer());
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    // 3 + 6 + 4 = 13 vertices of 48 bytes each make 624.
    EXPECT_EQ(size, 624);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, target.index_buffer());
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    // Six indices of 4 bytes each.
    EXPECT_EQ(size, 24);
    EXPECT_EQ(uploads.count(), 4) << "vertices of three chunks, indices of one";
    renderer->banks->draw_chunk(a, 11);
    EXPECT_EQ(uploads.count(), 4) << "drawn again without a second upload";
    // Kept to tell reuse from rebuilding: the overwrite must leave this same buffer name, while
    // the addition further down must bring it to 0.
    auto const names = target.vertex_buffer();
    // the same count keeps the buffers and re-uploads that chunk only
    uploads.reset();
    renderer->Overwrite_Geometry(gfx::vertex_list(3), a, GL_TRIANGLES, 0);
    renderer->banks->draw_chunk(a, 11);
    EXPECT_EQ(target.vertex_buffer(), names);
    EXPECT_EQ(uploads.count(), 1);
    // an added chunk deletes both; each chunk then uploads at its own next draw
    renderer->Add_Geometry(gfx::vertex_list(3), bank, GL_TRIANGLES);
    EXPECT_EQ(target.vertex_buffer(), 0U);
    uploads.reset();
    renderer->banks->draw_chunk(c, 11);
    EXPECT_EQ(uploads.count(), 1);
    renderer->banks->draw_chunk(a, 11);
    EXPECT_EQ(uploads.count(), 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Reports the error on each call and never clears it, so code that drains errors until GL_NO_ERROR
// would not come to an end while this is in place.
GLenum out_of_memory() { return GL_OUT_OF_MEMORY; }

TEST_F(legacy_vbo_bank, out_of_memory_draws_nothing_and_tries_again) {
    ASSERT_TRUE(start());
    auto const bank = renderer->Make_Geometry_Bank();
    auto const plain = renderer->Add_Geometry(gfx::vertex_list(3), bank, GL_TRIANGLES);
    auto const empty_bank = renderer->Make_Geometry_Bank();
    {
        gfx_test::counted<glad_glGenBuffers> generated;
        // The reference is made by hand and names chunk 1 of a bank to which nothing was added, so
        // the draw must return 0 instead of reaching into an empty list.
        EXPECT_EQ(renderer->banks->bank(empty_bank)->draw_chunk({empty_bank.bank, 1}, {0, 3}, 11), 0U);
        EXPECT_EQ(generated.count(), 0) << "an empty bank makes no buffer";
    }
    {
        test_support::log_capture log;
        // Limited to this block, so that the retry after it sees the real glGetError.
        gfx_test::replaced<glad_glGetError> failing(out_of_memory);
        EXPECT_EQ(vbo(bank).draw_chunk(plain, {0, 3}, 11), 0U);
        // The failed attempt must not keep its buffer name; a name kept here would pass for a
        // finished buffer at the next draw.
        EXPECT_EQ(vbo(bank).vertex_buffer(), 0U);
        EXPECT_EQ(log.count_starting("openGL error: out of memory; failed to create a geometry buffer"), 1U);
    }
    EXPECT_EQ(vbo(bank).draw_chunk(plain, {0, 3}, 11), 1U) << "the next draw tries again";
    // releasing the bound bank switches its arrays off
    renderer->banks->bank(bank)->drop_gpu_data();
    for (auto const array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY}) {
        EXPECT_FALSE(glIsEnabled(array)) << std::hex << array;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(legacy_vbo_bank, display_lists_recompile_for_other_flags_without_doubling_the_count) {
    global_settings().usevbo = false;
    ASSERT_TRUE(start());
    auto const bank = renderer->Make_Geometry_Bank();
    auto const chunk = renderer->Add_Geometry(gfx::vertex_list(6), bank, GL_TRIANGLES);
    // Valid only because usevbo was switched off before the bank was made.
    auto &target = *static_cast<gfx::opengl_dlgeometrybank *>(renderer->banks->bank(bank));
    gfx_test::counted<glad_glNewList> compiled;
    EXPECT_EQ(target.draw_chunk(chunk, {0, 3}, 11), 2U);
    // The second draw replays the compiled list and must still return 6 / 3 = 2 triangles, neither
    // 0 nor a sum with the first draw.
    EXPECT_EQ(target.draw_chunk(chunk, {0, 3}, 11), 2U);
    EXPECT_EQ(compiled.count(), 1);
    EXPECT_EQ(target.draw_chunk(chunk, {0, 3}, 13), 2U);
    EXPECT_EQ(compiled.count(), 2);
    target.drop_gpu_data();
    EXPECT_EQ(target.draw_chunk(chunk, {0, 3}, 13), 2U);
    renderer->Overwrite_Geometry(gfx::vertex_list(6), chunk, GL_TRIANGLES, 0);
    EXPECT_EQ(target.draw_chunk(chunk, {0, 3}, 13), 2U);
    // One compilation each for flags 11, flags 13, the dropped data and the overwritten vertices;
    // the repeated draw added none.
    EXPECT_EQ(compiled.count(), 4);
}

class legacy_pass_state : public legacy_test::renderer_test {};

TEST_F(legacy_pass_state, matrices_and_drawing_state_per_mode) {
    ASSERT_TRUE(start());
    // The turn about y makes the element [0][2] differ from 0, and a transposed upload would show
    // as a changed sign. An unturned view would hide that mistake.
    pass(mode::color, {0.0, 0.0, 0.0}, glm::rotate(glm::mat4(1.f), 0.5f, glm::vec3(0.f, 1.f, 0.f)));
    GLfloat projection[16] = {};
    GLfloat modelview[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_FLOAT_EQ(projection[0], renderer->current_pass.projection[0][0]);
    // GL returns matrices column by column, so element 14 is column 3, row 2: 3 x 4 + 2.
    EXPECT_FLOAT_EQ(projection[14], renderer->current_pass.projection[3][2]);
    EXPECT_FLOAT_EQ(modelview[2], renderer->current_pass.modelview[0][2]);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLfloat reference = 0.f;
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    EXPECT_FLOAT_EQ(reference, 0.5f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));

    // Only the mode changes, on top of the state the colour pass left, so Setup_Drawing has to
    // switch lighting and fog off itself.
    renderer->current_pass.draw_mode = mode::pickscenery;
    renderer->Setup_Drawing(false);
    GLint function = 0;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &function);
    EXPECT_EQ(function, GL_ALWAYS);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    GLint shading = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shading);
    EXPECT_EQ(shading, GL_FLAT);
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(glm::vec4(colour[0], colour[1], colour[2], colour[3]), glm::vec4(1.f));

    global_settings().fog_end = 3000.f;
    global_settings().overcast = 1.5f;
    renderer->current_pass.draw_mode = mode::color;
    // The argument selects translucent drawing: blending was off after the opaque set-up above and
    // must be on here.
    renderer->Setup_Drawing(true);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    GLfloat density = 0.f;
    glGetFloatv(GL_FOG_DENSITY, &density);
    // The expected density is three times the 1/3000 that the fog distance alone would give.
    EXPECT_FLOAT_EQ(density, 1.f / 1000.f);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(legacy_pass_state, lights_send_positions_and_scaled_colours) {
    ASSERT_TRUE(start());
    pass(mode::color);
    // GL transforms light positions and spot directions by the modelview matrix current at the
    // call. With the identity, the values read back are the ones sent.
    gfx::global_transform_stacks().load(glm::mat4(1.f));
    opengl_renderer::light_record light;
    light.id = GL_LIGHT1;
    light.ambient = {0.2f, 0.4f, 0.6f, 0.8f};
    light.diffuse = {1.f, 0.5f, 0.25f, 1.f};
    light.specular = {0.5f, 0.5f, 0.5f, 0.5f};
    light.position = {1.f, 2.f, 3.f};
    light.direction = {0.f, 0.f, -1.f};
    for (bool const directional : {true, false}) {
        light.directional = directional;
        light.apply_position();
        GLfloat position[4] = {};
        glGetLightfv(GL_LIGHT1, GL_POSITION, position);
        // The fourth component tells GL the kind of light: 0 makes the position a direction, 1 a
        // place.
        EXPECT_FLOAT_EQ(position[3], directional ? 0.f : 1.f);
    }
    // Read after the loop, whose last round sent the light as a positional one.
    GLfloat direction[4] = {};
    glGetLightfv(GL_LIGHT1, GL_SPOT_DIRECTION, direction);
    EXPECT_FLOAT_EQ(direction[2], -1.f);
    light.apply_colours(0.5f);
    GLfloat ambient[4] = {};
    glGetLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    // 0.2 x 0.5 = 0.1, while an alpha scaled along with it would come out as 0.4.
    EXPECT_FLOAT_EQ(ambient[0], 0.1f);
    EXPECT_FLOAT_EQ(ambient[3], 0.8f) << "alpha kept";
    // Scaling must start from the stored colours. Had the earlier factor 0.5 been written into
    // them, the blue diffuse would read 0.125 here.
    light.apply_colours(1.f);
    GLfloat diffuse[4] = {};
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[2], 0.25f);
}

// Base for the tests that walk a model: one renderer, one bank and one plain material, with a
// model whose tree each test builds from node().
class legacy_submodel_walk : public legacy_test::renderer_test {
protected:
    void SetUp() override {
        renderer_test::SetUp();
        // start() must not run on a fixture that failed to set up; a null model is harmless to the
        // reset in TearDown.
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(start());
        plain = renderer->Lookup_Material("plain", true);
        bank = renderer->Make_Geometry_Bank();
        model = std::make_unique<TModel3d>();
        // The same value one test below calls opaque_only: this model is walked in opaque passes
        // and not in translucent ones.
        model->flags = 0x10101010;
    }
    void TearDown() override {
        // The model goes first, while the renderer whose geometry and materials its nodes refer to
        // still exists.
        model.reset();
        renderer_test::TearDown();
    }
    // A mesh node over a small quad at (x, y), 2 m in front of the camera at the origin.
    TSubModel *node(float x, float y, glm::vec4 const &colour, TSubModel *previous = nullptr) {
        auto *submodel = new TSubModel();
        submodel->type = submodel_kind::mesh;
        submodel->flags = legacy_test::opaque_all;
        submodel->geometry = quad(bank, x, y, 0.25f);
        submodel->material = plain;
        submodel->diffuse = colour;
        // A node hangs behind previous or becomes the root. With no previous and a root already
        // present it is linked to nothing, so a test adding a sibling must pass its predecessor.
        if (previous != nullptr) {
            previous->next = submodel;
        } else if (model->root == nullptr) {
            model->root = submodel;
        }
        return submodel;
    }
    // Takes the sideways position divided by the depth. A node at x = 1, 2 m away, is looked up as
    // column(0.5), which is 0.5 / 2 + 0.5 = 0.75 of the width. The target is square, so the tests
    // use it for rows too.
    int column(float x) const { return static_cast<int>((x / 2.f + 0.5f) * side); }

    material_ref plain = 0;
    gfx::geometry_ref bank;
    std::unique_ptr<TModel3d> model;
};

TEST_F(legacy_submodel_walk, ranges_siblings_and_the_pick_colours_of_controls) {
    auto *first = node(-1.f, 0.f, {1.f, 0.f, 0.f, 1.f});
    auto *child_holder = first;
    // Built by hand because node() links siblings and roots but no children.
    auto *child = new TSubModel();
    child->type = submodel_kind::mesh;
    child->flags = legacy_test::opaque_all;
    child->geometry = quad(bank, 0.f, 0.5f, 0.25f);
    child_holder->child = child;
    auto *second = node(0.f, 0.f, {0.f, 1.f, 0.f, 1.f}, first);
    node(1.f, 0.f, {0.f, 0.f, 1.f, 1.f}, second);
    // Below the distance of 200 passed to the first walk, so this node and what hangs under it are
    // left out.
    first->max_distance = 100.f;
    glm::dvec3 const ahead{0.0, 0.0, -2.0}; // models are placed relative to the camera

    pass(mode::color, {0.0, 0.0, 0.0});
    probe_lighting();
    EXPECT_TRUE(renderer->Render_Model(model.get(), nullptr, nullptr, 200.0, ahead, {}));
    expect_colour(pixel(column(-0.5f), side / 2), {0.f, 0.f, 0.f}, "out of range");
    expect_colour(pixel(column(0.f), column(0.25f)), {0.f, 0.f, 0.f}, "nor its child");
    expect_colour(pixel(column(0.f), side / 2), {0.f, 1.f, 0.f}, "the sibling is drawn");

    first->max_distance = 1e8f;
    pass(mode::pickcontrols, {0.0, 0.0, 0.0});
    renderer->picked_controls.clear();
    renderer->Render_Model(model.get(), nullptr, nullptr, 0.0, ahead, {});
    // The walk goes depth first: a node, its child, then its siblings. The order matters because
    // the position in this list becomes the pick colour.
    ASSERT_EQ(renderer->picked_controls.size(), 4U);
    EXPECT_EQ(renderer->picked_controls[0], first);
    EXPECT_EQ(renderer->picked_controls[1], child);
    EXPECT_EQ(renderer->picked_controls[2], second);
    // The blue byte is the list position counted from 1, which leaves 0 for the background. The
    // child took 2, so the second sibling shows 3.
    EXPECT_EQ(bytes(column(-0.5f), side / 2), (std::array<std::uint8_t, 4>{0, 0, 1, 255}));
    EXPECT_EQ(bytes(column(0.f), side / 2), (std::array<std::uint8_t, 4>{0, 0, 3, 255}));
    EXPECT_EQ(bytes(column(0.5f), side / 2), (std::array<std::uint8_t, 4>{0, 0, 4, 255}));

    // a sibling byte without the pass bit ends the chain
    first->flags &= ~0x1F000000u;
    renderer->current_pass.counters = {};
    renderer->Render_Model(model.get(), nullptr, nullptr, 0.0, ahead, {});
    // Two remain, the first node and its child; the flag that was cleared governs siblings only.
    EXPECT_EQ(renderer->current_pass.counters.submodels, 2U);
}

TEST_F(legacy_submodel_walk, render_model_turns_by_its_angles_and_tests_the_mask) {
    // a square 2 m out along +x, facing -x
    gfx::vertex_list square(4);
    glm::vec2 const corners[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        // The corner's x becomes depth, so the square stands upright in the plane x = 2, outside a
        // straight view along -z.
        square[static_cast<std::size_t>(i)].position = {2.f, corners[i].y * 0.25f, corners[i].x * 0.25f};
    }
    auto *side_node = node(0.f, 0.f, {1.f, 1.f, 1.f, 1.f});
    side_node->geometry = renderer->Add_Geometry(square, bank, GL_TRIANGLE_STRIP);
    for (auto const &[angles, expected] :
         {std::pair{glm::vec3(0.f, 90.f, 0.f), std::uint8_t{1}}, std::pair{glm::vec3(0.f), std::uint8_t{0}}}) {
        pass(mode::pickcontrols, {0.0, 0.0, 0.0});
        // Comes after pass(), and makes the result depend on where the square is, not on which way
        // its front looks.
        glDisable(GL_CULL_FACE);
        renderer->picked_controls.clear();
        EXPECT_TRUE(renderer->Render_Model(model.get(), nullptr, nullptr, 0.0, {}, angles));
        EXPECT_EQ(bytes(side / 2, side / 2)[2], expected) << "+x turned to -z, in front of the camera";
    }
    std::uint32_t const translucent_only = 0x20202020;
    renderer->current_pass.counters = {};
    // Flags passed by pointer take the place of the model's own. These share no bit with an opaque
    // pass, so the call returns false and walks nothing.
    EXPECT_FALSE(renderer->Render_Model(model.get(), &translucent_only, nullptr, 0.0, {}, {}));
    EXPECT_EQ(renderer->current_pass.counters.submodels, 0U);
    // A pointer to zero is not the same as no pointer: the walk is accepted with a changed mask.
    // The two constants share no bits, so the expected value is 0x3F3F003F.
    std::uint32_t const none = 0;
    EXPECT_TRUE(renderer->Render_Model(model.get(), &none, nullptr, 0.0, {}, {}));
    EXPECT_EQ(renderer->walk.pass_mask, 0x30300030u ^ 0x0F0F000Fu);
}

TEST_F(legacy_submodel_walk, translucent_and_alpha_masked_meshes_leave_the_pass_alpha_test) {
    auto *glass = node(-0.5f, 0.f, {0.8f, 0.6f, 0.4f, 1.f});
    glass->opacity = 0.5f;
    // alpha 0.4 on the left half, 0.6 on the right; a texture with alpha makes the threshold 0
    tree->write_texture_file("halves.tga", legacy_test::white_tga(4, 102, 153));
    tree->write_texture_file("halves.mat", "texture1: halves\n");
    auto const halves = renderer->Lookup_Material("halves", true);
    // The material itself asks for no cut, so the one seen below comes from the pass's reference
    // of 0.5: 102 / 255 = 0.4 fails it and 153 / 255 = 0.6 passes.
    ASSERT_FLOAT_EQ(renderer->Material_Data(halves).min_alpha(), 0.f);
    auto *masked = node(0.5f, 0.f, {1.f, 1.f, 1.f, 1.f}, glass);
    masked->material = halves;
    pass(mode::color, {0.0, 0.0, 0.0});
    probe_lighting();
    ASSERT_TRUE(renderer->Render_Model(model.get(), nullptr, nullptr, 0.0, {0.0, 0.0, -2.0}, {}));
    expect_colour(pixel(column(-0.25f), side / 2), {0.4f, 0.3f, 0.2f}, "half the colour over black");
    // Two columns away from the middle on either side, clear of the seam where filtering may mix
    // the halves.
    expect_colour(pixel(column(0.25f) - 2, side / 2), {0.f, 0.f, 0.f}, "the 0.4 half discarded");
    expect_colour(pixel(column(0.25f) + 2, side / 2), {1.f, 1.f, 1.f}, "the 0.6 half drawn");
    GLint function = 0;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &function);
    GLfloat reference = 0.f;
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    // An alpha of 0.5 is not greater than the reference 0.5, so the glass shows only if the walk
    // changes the test for it. Both the test and blending must be back for the next mesh, or the
    // masked one would keep its 0.4 half.
    EXPECT_EQ(function, GL_GREATER);
    EXPECT_FLOAT_EQ(reference, 0.5f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(legacy_submodel_walk, shadow_passes_cut_materials_ranked_above_the_cutoff) {
    global_settings().gfx_shadow_rank_cutoff = 2;
    auto *mesh = node(0.f, 0.f, glm::vec4(1.f));
    // The two ranks stand on either side of the comparison: the cutoff 2 itself is still drawn,
    // and 3 is the first rank left out.
    for (auto const &[rank, drawn] : {std::pair{3, false}, std::pair{2, true}}) {
        // Each rank has a material name of its own, so the second lookup cannot be answered with
        // the first material.
        auto const name = "rank" + std::to_string(rank);
        tree->write_texture_file(name + ".mat", "texture1: white4\nshadow_rank: " + std::to_string(rank) + "\n");
        mesh->material = renderer->Lookup_Material(name, true);
        pass(mode::shadows, {0.0, 0.0, 0.0});
        renderer->Render_Model(model.get(), nullptr, nullptr, 0.0, {0.0, 0.0, -2.0}, {});
        EXPECT_EQ(renderer->current_pass.counters.submodels, drawn ? 1U : 0U) << "rank " << rank;
        EXPECT_EQ(renderer->current_pass.counters.drawcalls, drawn ? 1U : 0U) << "rank " << rank;
        EXPECT_EQ(bytes(side / 2, side / 2)[0], drawn ? 255 : 0) << "rank " << rank;
    }
}

TEST_F(legacy_submodel_walk, self_lit_meshes_glow_below_their_threshold_without_the_shadow_unit) {
    auto *lamp = node(0.f, 0.f, {0.8f, 0.6f, 0.4f, 1.f});
    lamp->emission_level = 0.5f;
    lamp->light_threshold = 0.5f;
    for (auto const &[level, expected] : {std::pair{0.3, glm::vec3(0.4f, 0.3f, 0.2f)}, std::pair{0.8, glm::vec3(0.f)}}) {
        global_settings().light_level = level;
        pass(mode::color, {0.0, 0.0, 0.0});
        probe_lighting();
        // With the sun black, the colour can come only from emission: 0.8 x 0.5 = 0.4 in red at
        // level 0.3, and nothing at 0.8, above the threshold. The record alone changes nothing in
        // GL until apply_colours() sends it.
        renderer->sun.diffuse = {0.f, 0.f, 0.f, 1.f};
        renderer->sun.apply_colours();
        renderer->Render_Model(model.get(), nullptr, nullptr, 0.0, {0.0, 0.0, -2.0}, {});
        expect_colour(pixel(side / 2, side / 2), expected, ("scene light level " + std::to_string(level)).c_str());
    }

    // under shadows the self-lit node leaves the shadow unit, a plain one of the same colour does not
    global_settings().shadows = true;
    global_settings().light_level = 0.3;
    lamp->emission_level = 1.f;
    lamp->diffuse = {0.3f, 0.2f, 0.1f, 1.f};
    // Placed after the lamp in the chain, so it also shows that the shadow unit is back for the
    // next node within the same walk.
    node(-0.5f, 0.f, lamp->diffuse, lamp);
    renderer->shadow_colour = {0.5f, 0.5f, 0.5f, 1.f};
    pass(mode::color, {0.0, 0.0, 0.0});
    renderer->Setup_Units(true, true, false);
    // Brings back the sun that the loop above left black.
    probe_lighting();
    renderer->Render_Model(model.get(), nullptr, nullptr, 0.0, {0.0, 0.0, -2.0}, {});
    // Emission 0.3 and sunlight 0.3 add up to 0.6 in red. The plain node has sunlight alone,
    // halved by the shadow colour: 0.3 x 0.5 = 0.15.
    expect_colour(pixel(side / 2, side / 2), {0.6f, 0.4f, 0.2f}, "self-lit: emission and sun, not halved");
    expect_colour(pixel(column(-0.25f), side / 2), {0.15f, 0.1f, 0.05f}, "plain: in shadow colour");
    EXPECT_TRUE(renderer->shadows_enabled) << "the stored units come back";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(legacy_submodel_walk, vehicle_lighting_adds_specular_and_leaves_no_material_or_normalising_behind) {
    auto *body = node(0.f, 0.f, {0.25f, 0.25f, 0.25f, 1.f});
    body->specular = {0.5f, 0.5f, 0.5f, 1.f};
    // Without the flag only the diffuse 0.25 shows; with it the specular 0.5 x 1 is added, giving
    // 0.75.
    for (bool const lighting : {false, true}) {
        pass(mode::color, {0.0, 0.0, 0.0});
        probe_lighting();
        renderer->sun.specular = {1.f, 1.f, 1.f, 1.f}; // strength 1 in the fourth component
        renderer->sun.apply_colours();
        renderer->vehicle_lighting = lighting;
        renderer->Render_Model(model.get(), nullptr, nullptr, 0.0, {0.0, 0.0, -2.0}, {});
        // The flag lives in the renderer, so it is taken back before the checks and cannot colour
        // a later draw.
        renderer->vehicle_lighting = false;
        // light and eye along the normal: the full specular highlight on top of the diffuse
        expect_colour(pixel(side / 2, side / 2), glm::vec3(lighting ? 0.75f : 0.25f),
                      lighting ? "with the flag" : "without it");
        GLfloat specular[4] = {};
        GLfloat emission[4] = {};
        glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
        glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
        // These are GL's own starting values. A specular or emission left behind would tint the
        // next mesh drawn.
        EXPECT_EQ(glm::make_vec4(specular), glm::vec4(0.f, 0.f, 0.f, 1.f));
        EXPECT_EQ(glm::make_vec4(emission), glm::vec4(0.f, 0.f, 0.f, 1.f));
        EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
        EXPECT_FALSE(glIsEnabled(GL_RESCALE_NORMAL));
    }
}

// Adds nodes that are drawn as points, lamps and point clouds, to the opaque walk, and a way to
// measure how wide they appear.
class legacy_lamp_walk : public legacy_submodel_walk {
protected:
    // One point at the origin of a node of the kind.
    TSubModel *point_node(int kind, glm::vec3 const &colour, TSubModel *previous = nullptr) {
        // node() supplies the links, flags and material; its type and geometry are then replaced,
        // and the quad it made stays in the bank undrawn.
        auto *submodel = node(0.f, 0.f, glm::vec4(colour, 1.f), previous);
        submodel->type = kind;
        gfx::vertex_list point(1);
        point[0].normal = colour; // the colour of a point-cloud vertex
        submodel->geometry = renderer->Add_Geometry(point, bank, GL_POINTS);
        return submodel;
    }
    // How many pixels of the row through the centre are lit.
    int lit_width() const {
        std::array<std::array<std::uint8_t, 4>, side> row{};
        glReadPixels(0, side / 2, side, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
        // Only the red byte is looked at, and it must exceed 64, about a quarter of full, so lamps
        // measured here need red in their colour.
        return static_cast<int>(std::count_if(row.begin(), row.end(), [](auto const &p) { return p[0] > 64; }));
    }
};

TEST_F(legacy_lamp_walk, a_spotlight_glares_towards_the_viewer_wider_in_rain) {
    auto *lamp = point_node(submodel_kind::free_spotlight, {1.f, 1.f, 1.f});
    lamp->cone_falloff = 0.5f;
    lamp->cone_hotspot = 0.9f;
    glm::vec3 const facing{0.f, 180.f, 0.f}; // its axis, -z of its own, turned to the camera
    struct row {
        char const *what;
        glm::vec3 angles;
        float overcast;
        float cosine;
        bool lit;
    };
    // Filled by the clear-weather row and read by the rain row, so the first must stay ahead of
    // the second in the table.
    int clear_width = 0;
    for (auto const &[what, angles, overcast, cosine, lit] : {
             row{"facing", facing, 0.1f, 1.f, true},
             row{"from behind", glm::vec3(0.f), 0.1f, -1.f, false},
             row{"facing in rain", facing, 1.5f, 1.f, true},
         }) {
        global_settings().overcast = overcast;
        pass(mode::color, {0.0, 0.0, 0.0});
        probe_lighting();
        // Reset each round, so that the cosine checked below was stored by this walk and not by
        // the one before.
        lamp->LastViewCosine = 0.f;
        renderer->Render_Model(model.get(), nullptr, nullptr, 0.0, {0.0, 0.0, -2.0}, angles);
        EXPECT_NEAR(lamp->LastViewCosine, cosine, 1e-5f) << what;
        auto const width = lit_width();
        if (!lit) {
            EXPECT_EQ(width, 0) << what;
        } else if (overcast <= 1.f) {
            clear_width = width;
            EXPECT_GE(width, 3) << what;
            EXPECT_LE(width, 6) << what << ": a point of size 5";
        } else {
            EXPECT_GT(width, clear_width + 4) << what << ": the halo around it";
        }
        // Points are drawn unlit and blended; the walk has to put both states back for the nodes
        // that follow.
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << what;
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << what;
    }
}

TEST_F(legacy_lamp_walk, a_point_cloud_shows_its_vertex_colours_unlit_only_in_the_dark) {
    auto *stars = point_node(submodel_kind::stars, {1.f, 0.5f, 0.f});
    // Level 0.3 lies below the threshold and shows the cloud, 0.8 lies above it and hides it.
    stars->light_threshold = 0.5f;
    for (auto const &[level, expected] : {std::pair{0.3, glm::vec3(1.f, 0.5f, 0.f)}, std::pair{0.8, glm::vec3(0.f)}}) {
        global_settings().light_level = level;
        pass(mode::color, {0.0, 0.0, 0.0});
        probe_lighting();
        renderer->sun.diffuse = {0.f, 0.f, 0.f, 1.f}; // lit, it would be black
        renderer->sun.apply_colours();
        renderer->Render_Model(model.get(), nullptr, nullptr, 0.0, {0.0, 0.0, -2.0}, {});
        expect_colour(pixel(side / 2, side / 2), expected, ("scene light level " + std::to_string(level)).c_str());
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    }
}

TEST_F(legacy_lamp_walk, lamps_and_point_clouds_draw_nothing_outside_colour_passes) {
    // Full darkness, a threshold of 1 for the cloud and a lamp turned to the viewer would let both
    // show in a colour pass, so here the mode alone keeps them away.
    global_settings().light_level = 0.f;
    auto *lamp = point_node(submodel_kind::free_spotlight, {1.f, 1.f, 1.f});
    lamp->cone_hotspot = 0.9f;
    point_node(submodel_kind::stars, {1.f, 1.f, 1.f}, lamp)->light_threshold = 1.f;
    for (auto const pass_mode : {mode::shadows, mode::cabshadows, mode::pickcontrols, mode::pickscenery}) {
        pass(pass_mode, {0.0, 0.0, 0.0});
        renderer->picked_controls.clear();
        renderer->Render_Model(model.get(), nullptr, nullptr, 0.0, {0.0, 0.0, -2.0}, {0.f, 180.f, 0.f});
        EXPECT_EQ(lit_width(), 0) << "mode " << pass_mode;
        // Neither may enter the list, since an entry without pixels would shift the pick colours
        // of the controls after it.
        EXPECT_TRUE(renderer->picked_controls.empty()) << "mode " << pass_mode;
        EXPECT_EQ(renderer->current_pass.counters.submodels, 0U) << "mode " << pass_mode;
    }
}

} // namespace

namespace {

// The translucent walk over the same fixture: opacity thresholds, glares and text nodes.
class legacy_alpha_walk : public legacy_submodel_walk {
protected:
    static constexpr std::uint32_t translucent_all = 0x20202020 | submodel_flags::node_by_node;
    // The model's flags and every node's made translucent.
    void translucent() {
        model->flags = 0x20202020;
        // Follows the sibling chain from the root and does not go down to children. Nodes added
        // after the call keep their opaque flags, so tests call it last.
        for (auto *each = model->root; each != nullptr; each = each->next) {
            each->flags = translucent_all;
        }
    }
    static GLint alpha_function() {
        GLint function = 0;
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &function);
        return function;
    }
};

TEST_F(legacy_alpha_walk, the_opacity_threshold_splits_a_mesh_between_the_two_walks) {
    // alpha 0.3 on the left half, 1.0 on the right, threshold 0.5; uncompressed, so the halves stay exact
    global_settings().compresstex = false;
    tree->write_texture_file("split.tga", legacy_test::white_tga(16, 77, 255));
    tree->write_texture_file("split.mat", "texture1: split\nopacity: 0.5\n");
    auto const split = renderer->Lookup_Material("split", true);
    ASSERT_FLOAT_EQ(renderer->Material_Data(split).min_alpha(), 0.5f);
    auto *mesh = node(0.f, 0.f, glm::vec4(1.f));
    mesh->material = split;
    mesh->geometry = quad(bank, 0.f, 0.f, 0.5f);
    // Holds both the opaque and the translucent bits, so each of the two walks visits the mesh and
    // only the threshold decides what it draws.
    model->flags = 0x30303030;
    mesh->flags = 0x30303030 | submodel_flags::node_by_node;
    // a quarter metre either side of the middle
    auto const left = column(-0.125f);
    auto const right = column(0.125f);
    pass(mode::color, {0.0, 0.0, 0.0});
    probe_lighting();
    renderer->Render_Model(model.get(), nullptr, nullptr, 0.0, {0.0, 0.0, -2.0}, {});
    expect_colour(pixel(left, side / 2), {0.f, 0.f, 0.f}, "opaque walk: left half left out");
    expect_colour(pixel(right, side / 2), {1.f, 1.f, 1.f}, "opaque walk: right half");
    // Starts again on a cleared picture; otherwise the white right half of the opaque walk would
    // still be there.
    pass(mode::color, {0.0, 0.0, 0.0});
    probe_lighting();
    // The translucent walk expects blending on, which pass() leaves off.
    renderer->Setup_Drawing(true);
    renderer->Render_Alpha_Model(model.get(), nullptr, nullptr, 0.0, {0.0, 0.0, -2.0}, {});
    // 77 / 255 is about 0.3, and white at that alpha over black gives the same grey.
    expect_colour(pixel(left, side / 2), {0.3f, 0.3f, 0.3f}, "translucent walk: the left half blended");
    expect_colour(pixel(right, side / 2), {0.f, 0.f, 0.f}, "translucent walk: not the right half");
    EXPECT_EQ(alpha_function(), GL_GREATER);
    // no threshold: the whole mesh, and the walk ends at GL_GREATER 0 as it began
    tree->write_texture_file("whole.mat", "texture1: split\nopacity: 0\n");
    // Same texture, but threshold 0: neither half is left to the opaque walk, so this one draws
    // both.
    mesh->material = renderer->Lookup_Material("whole", true);
    pass(mode::color, {0.0, 0.0, 0.0});
    probe_lighting();
    renderer->Setup_Drawing(true);
    renderer->Render_Alpha_Model(model.get(), nullptr, nullptr, 0.0, {0.0, 0.0, -2.0}, {});
    expect_colour(pixel(left, side / 2), {0.3f, 0.3f, 0.3f}, "whole: left");
    expect_colour(pixel(right, side / 2), {1.f, 1.f, 1.f}, "whole: right");
    GLfloat reference = -1.f;
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    EXPECT_EQ(alpha_function(), GL_GREATER);
    EXPECT_EQ(reference, 0.f);
}

TEST_F(legacy_alpha_walk, model_masks_and_chains_decide_what_is_walked) {
    auto *first = node(-0.5f, 0.f, glm::vec4(1.f));
    auto *second = node(0.5f, 0.f, glm::vec4(1.f), first);
    translucent();
    pass(mode::color, {0.0, 0.0, 0.0});
    std::uint32_t const opaque_only = 0x10101010;
    EXPECT_FALSE(renderer->Render_Alpha_Model(model.get(), &opaque_only, nullptr, 0.0, {0.0, 0.0, -2.0}, {}));
    EXPECT_EQ(renderer->current_pass.counters.submodels, 0U);
    EXPECT_TRUE(renderer->Render_Alpha_Model(model.get(), nullptr, nullptr, 0.0, {0.0, 0.0, -2.0}, {}));
    // Compare the opaque walk given a zero mask, which ends with further bits set in this value.
    EXPECT_EQ(renderer->walk.pass_mask, 0x30300030u) << "no flags: the default mask, unchanged";
    EXPECT_EQ(renderer->current_pass.counters.submodels, 2U);
    // out of range: not drawn, but its sibling is
    first->max_distance = 1.f;
    renderer->current_pass.counters = {};
    // Distance 5 exceeds the first node's range of 1, so only the second is counted.
    renderer->Render_Alpha_Model(model.get(), nullptr, nullptr, 5.0, {0.0, 0.0, -2.0}, {});
    EXPECT_EQ(renderer->current_pass.counters.submodels, 1U);
    first->max_distance = 1e8f;
    // Clears the sibling bits in the top byte. The node's own bits stay, so it is still drawn
    // while the second is no longer reached.
    first->flags &= ~0x2F000000u;
    renderer->current_pass.counters = {};
    renderer->Render_Alpha_Model(model.get(), nullptr, nullptr, 0.0, {0.0, 0.0, -2.0}, {});
    EXPECT_EQ(renderer->current_pass.counters.submodels, 1U) << "no sibling bits end the chain";
    (void)second;
}

TEST_F(legacy_alpha_walk, a_lamp_glares_at_night_seen_inside_its_cone) {
    auto *lamp = new TSubModel();
    lamp->type = submodel_kind::free_spotlight;
    lamp->flags = translucent_all;
    lamp->light_threshold = 0.5f;
    lamp->diffuse = {1.f, 1.f, 1.f, 1.f};
    lamp->override_colour = {1.f, 1.f, 1.f};
    // Cone limits are cosines, so the narrower hotspot has the larger value: about 0.985 against
    // 0.866 for the falloff.
    lamp->cone_hotspot = std::cos(glm::radians(10.f));
    lamp->cone_falloff = std::cos(glm::radians(30.f));
    model->root = lamp;
    model->flags = 0x20202020;
    // A plain white texture, so the brightness of the pixel is the glare's alpha alone.
    renderer->glare_texture = renderer->Lookup_Texture("white4", true, 0);
    auto &settings = global_settings();
    settings.overcast = 0.f;
    // seen halfway between the cones: the lamp 2 m ahead, turned by 20 degrees towards the camera's side
    auto const glare_at = [&](float daylight, float turn) {
        settings.light_level = daylight;
        pass(mode::color, {0.0, 0.0, 0.0});
        renderer->Setup_Drawing(true);
        // No cosine can be -5, so any other value afterwards shows that the walk stored one, even
        // where the lamp stays dark.
        lamp->LastViewCosine = -5.f;
        renderer->Render_Alpha_Model(model.get(), nullptr, nullptr, 0.0, {0.0, 0.0, -2.0}, {0.f, turn, 0.f});
        EXPECT_NE(lamp->LastViewCosine, -5.f) << "stored either way";
        return pixel(side / 2, side / 2);
    };
    // the lamp's axis is its -z: turned by 180 it faces the camera
    auto const halfway = 0.5f * (lamp->cone_hotspot + lamp->cone_falloff);
    auto const angle = glm::degrees(std::acos(halfway));
    auto const seen = glare_at(0.2f, 180.f + angle);
    EXPECT_NEAR(lamp->LastViewCosine, halfway, 0.01f);
    auto const g = (lamp->LastViewCosine - lamp->cone_falloff) / (lamp->cone_hotspot - lamp->cone_falloff);
    // Keeps the test on the slope: at 0 or 1 the pixel would agree with a plain on-off cone as
    // well.
    ASSERT_GT(g, 0.3f);
    ASSERT_LT(g, 0.7f);
    // At daylight 0.2 the factor is 0.6 - 0.2 = 0.4, so with g near 0.5 the red comes to about
    // 0.2. At daylight 0.9 it would be negative, hence black.
    EXPECT_NEAR(seen.r, 0.4f * g, 3.f / 255.f) << "additive, alpha (0.6 - daylight) x g x visibility";
    expect_colour(glare_at(0.2f, 0.f), {0.f, 0.f, 0.f}, "from behind");
    expect_colour(glare_at(0.9f, 180.f), {0.f, 0.f, 0.f}, "by day");
}

TEST_F(legacy_alpha_walk, a_text_node_draws_one_child_per_character_of_the_display_text) {
    auto *text = new TSubModel();
    text->type = submodel_kind::text;
    text->flags = translucent_all;
    model->root = text;
    model->flags = 0x20202020;
    // glyphs one advance of 0.5 m apart, each drawn as a small quad at the pen
    TSubModel *previous = nullptr;
    std::vector<TSubModel *> glyphs;
    for (char const name : {'1', '2', '3'}) {
        auto *glyph = new TSubModel();
        glyph->type = submodel_kind::mesh;
        glyph->flags = translucent_all | submodel_flags::transformed;
        glyph->name = std::string(1, name);
        glyph->material = plain;
        // One advance to the left of the first position read: -1 + 0.5 = -0.5 for the first
        // character, then 0 and 0.5 for the next two.
        glyph->geometry = quad(bank, -1.f, 0.f, 0.1f);
        glyph->own_matrix = std::make_unique<glm::mat4>(glm::translate(glm::mat4(1.f), glm::vec3(0.5f, 0.f, 0.f)));
        // Points into own_matrix, so it must be set again if that matrix is ever replaced.
        glyph->matrix = glyph->own_matrix.get();
        (previous == nullptr ? text->child : previous->next) = glyph;
        glyphs.push_back(glyph);
        previous = glyph;
    }
    // Draws the text in a fresh pass and returns one mark per pen position, '#' where a glyph was
    // lit.
    auto const drawn = [&](std::string const &shown) {
        model->display_text = shown;
        pass(mode::color, {0.0, 0.0, 0.0});
        probe_lighting();
        renderer->Setup_Drawing(true);
        renderer->Render_Alpha_Model(model.get(), nullptr, nullptr, 0.0, {0.0, 0.0, -2.0}, {});
        std::string lit;
        // the pen at -0.5, 0 and 0.5 m
        for (float const x : {-0.25f, 0.f, 0.25f}) {
            lit += pixel(column(x), side / 2).r > 0.5f ? '#' : '.';
        }
        return lit;
    };
    // the glyph's own matrix moves it by one advance before it is drawn
    EXPECT_EQ(drawn("123"), "###");
    // If each glyph also drew the siblings behind it, the count would be 3 + 2 + 1 = 6.
    EXPECT_EQ(renderer->current_pass.counters.submodels, 3U) << "each glyph once, not with its siblings";
    // The 3 lands in the second place. Had x moved the pen, the result would be "#.#".
    EXPECT_EQ(drawn("1x3"), "##.") << "no child for x: skipped without an advance";
    EXPECT_EQ(drawn(""), "...");
    EXPECT_EQ(renderer->current_pass.counters.submodels, 0U);
    EXPECT_EQ(text->Glyph('2'), glyphs[1]);
}

} // namespace
