// Sub-model walks on a hidden window: owner flags, distance bands, sibling chains, blending, shadow ranks and pick colours.
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "gfx/transform_stacks.h"
#include "gl/framebuffer.h"
#include "gl/query.h"
#include "gl/ubo.h"
#include "gl/vao.h"
#include "gl_gfx_support.h"
#include "opengl33renderer/opengl33_renderer.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "tests/support/gl_window.h"

namespace {

// Walks small hand-made models through the OpenGL 3.3 renderer and reads back pixels, counters and
// GL state. The tests call the model functions directly, outside a normal frame, so SetUp itself
// binds the target and prepares the matrices, the scene block and the drawing mode. A test then
// builds submodels, adjusts flags, mode or settings, and walks the model, often twice to compare.
// The renderer sits in a global owner and the model in the fixture; both are released before the
// window.
constexpr int side = 64;

// The shader writes its first parameter unchanged, and that parameter takes all four components of
// the diffuse colour. A pixel read back from an opaque node therefore equals the colour given to
// the node.
constexpr char const *flat_shader = "#include <common>\n#param (color, 0, 0, 4, diffuse)\n"
                                    "layout(location = 0) out vec4 out_color;\n"
                                    "void main() { out_color = param[0]; }\n";

// Node, child and sibling bytes for the opaque walk.
constexpr std::uint32_t opaque_all = 0x10101010 | submodel_flags::node_by_node;

class submodel_walk : public test_support::gl_test {
protected:
    void SetUp() override {
        // Opens the window directly, instead of through the base SetUp, to choose its size.
        open_window({.width = side, .height = side});
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        gfx_test::use_plain_square_target(side);
        tree = std::make_unique<gfx_test::shader_tree>();
        tree->write_shader("mat_flat.frag", flat_shader);
        tree->write_texture_file("flat.mat", "shader: flat\n");
        // Differs from flat.mat only in its shadow rank, so a change in the counts can come from
        // nothing else.
        tree->write_texture_file("ranked.mat", "shader: flat\nshadow_rank: 4\n");
        global_renderer() = std::make_unique<opengl33_renderer>();
        // A plain pointer for reaching the concrete type; the global unique pointer keeps
        // ownership.
        renderer = static_cast<opengl33_renderer *>(global_renderer().get());
        // A failure here leaves SetUp early, yet gtest still runs TearDown, which has to cope with
        // a half-made fixture.
        ASSERT_TRUE(renderer->Startup(window->get()));
        flat = renderer->Lookup_Material("flat", true);
        bank = renderer->Make_Geometry_Bank();
        model = std::make_unique<TModel3d>();
        model->flags = 0x10101010;
        // the walk draws into the scene target with identity matrices
        target().bind();
        glViewport(0, 0, side, side);
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The quads all lie at depth 0; without the depth test nothing in the target can reject
        // them.
        glDisable(GL_DEPTH_TEST);
        gl_blocks::scene_block identity;
        // Fills the scene block by hand, as no frame has been started to do it.
        renderer->scene_ubo->upload_range(&identity, 0, sizeof(identity));
        auto &stacks = gfx::global_transform_stacks();
        stacks.mode = gfx::transform_stacks::modelview;
        stacks.load_identity();
        renderer->current_mode = rendermode::color;
        renderer->Setup_Drawing(false);
    }
    void TearDown() override {
        // Submodels can hold GL queries, so the model goes while the context still exists.
        model.reset();
        // The pointer is null when SetUp was skipped or failed before the renderer was made.
        if (renderer != nullptr) {
            global_renderer().reset();
        }
        tree.reset();
        gl_test::TearDown();
    }
    // The reference is valid only as long as the renderer and its first viewport.
    gl::framebuffer &target() { return *renderer->viewports.front()->msaa_fb; }
    // A quad over the left (x0 -1) or right (x0 0) half of the target.
    TSubModel *node(float x0, glm::vec4 const &colour, TSubModel *parent = nullptr) {
        gfx::vertex_list quad(4);
        glm::vec2 const corners[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            // With identity matrices these are clip coordinates. For x0 -1 the quad spans x -1 to
            // 0, for x0 0 it spans 0 to 1, and y runs from -1 to 1 in both cases.
            quad[static_cast<std::size_t>(i)].position = {x0 + corners[i].x, corners[i].y * 2.f - 1.f, 0.f};
        }
        auto *submodel = new TSubModel();
        submodel->type = submodel_kind::mesh;
        submodel->flags = opaque_all;
        submodel->geometry = renderer->Add_Geometry(quad, bank, GL_TRIANGLE_STRIP);
        submodel->material = flat;
        submodel->diffuse = colour;
        if (parent == nullptr && model->root == nullptr) {
            model->root = submodel;
        } else if (parent != nullptr) {
            parent->next = submodel;
        }
        return submodel;
    }
    glm::vec4 pixel(int x, int y) {
        // Starts at -1, a value that none of the expected colours contains, so a read that fails
        // cannot pass for one.
        glm::vec4 value(-1.f);
        target().bind();
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, &value[0]);
        return value;
    }
    // Counters are reset along with the colour, so the next walk is counted from zero. Depth is
    // left alone because its test is off.
    void clear() {
        target().bind();
        glClear(GL_COLOR_BUFFER_BIT);
        renderer->statistics = {};
    }

    std::unique_ptr<gfx_test::shader_tree> tree;
    opengl33_renderer *renderer = nullptr;
    std::unique_ptr<TModel3d> model;
    material_ref flat = 0;
    gfx::geometry_ref bank;
};

TEST_F(submodel_walk, the_default_owner_flags_and_the_distance_band) {
    auto *left = node(-1.f, {1.f, 0.f, 0.f, 1.f});
    // The distance handed to Render_Model is compared with this limit: 9999.9 is still drawn,
    // 10000 is not.
    left->max_distance = 10000.f;
    EXPECT_TRUE(renderer->Render_Model(model.get(), nullptr, nullptr, 9999.9, {}, {}));
    // Passing no owner flags selects the default, which works out to 0x3F3F003F.
    EXPECT_EQ(renderer->context.flags, 0x30300030u ^ 0x0F0F000Fu);
    EXPECT_EQ(renderer->context.skins, nullptr);
    // A quarter and three quarters of 64 are columns 16 and 48, the middles of the left and right
    // halves. The second must still show the clear colour.
    EXPECT_EQ(pixel(side / 4, side / 2), glm::vec4(1.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(pixel(3 * side / 4, side / 2), glm::vec4(0.f, 0.f, 0.f, 1.f));
    clear();
    renderer->Render_Model(model.get(), nullptr, nullptr, 10000.0, {}, {});
    EXPECT_EQ(pixel(side / 4, side / 2), glm::vec4(0.f, 0.f, 0.f, 1.f)) << "the maximum is outside the band";
    // A node outside its band is not counted either.
    EXPECT_EQ(renderer->statistics.submodels, 0U);
    // owner flags without an opaque part leave the model out
    std::uint32_t const translucent_only = 0x20202020;
    // The flags 0x20202020 have no bit in common with the model's 0x10101010, and the call returns
    // false.
    EXPECT_FALSE(renderer->Render_Model(model.get(), &translucent_only, nullptr, 0.0, {}, {}));
}

TEST_F(submodel_walk, the_sibling_chain_ends_at_a_node_without_the_pass_bit) {
    auto *left = node(-1.f, {0.f, 1.f, 0.f, 1.f});
    node(0.f, {0.f, 0.f, 1.f, 1.f}, left);
    renderer->Render_Model(model.get(), nullptr, nullptr, 0.0, {}, {});
    // The right quad is reached only through the left node's next pointer, so blue here proves
    // that the chain was followed.
    EXPECT_EQ(pixel(3 * side / 4, side / 2), glm::vec4(0.f, 0.f, 1.f, 1.f));
    EXPECT_EQ(renderer->statistics.submodels, 2U);
    clear();
    // Clears the pass bits in the left node's top byte, the sibling byte, and leaves its node byte
    // alone. The left quad is therefore still drawn, but the walk does not go on to the right one,
    // whose own flags are unchanged.
    left->flags &= ~0x1F000000u;
    renderer->Render_Model(model.get(), nullptr, nullptr, 0.0, {}, {});
    EXPECT_EQ(pixel(side / 4, side / 2), glm::vec4(0.f, 1.f, 0.f, 1.f));
    EXPECT_EQ(pixel(3 * side / 4, side / 2), glm::vec4(0.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(renderer->statistics.submodels, 1U);
}

TEST_F(submodel_walk, a_half_transparent_node_blends_in_the_opaque_walk_and_restores_the_state) {
    // These are static because the probe takes the place of a plain function pointer, and a lambda
    // converts to one only if it captures nothing.
    static bool blending_at_draw = false;
    static GLboolean depth_writes_at_draw = GL_TRUE;
    static decltype(glad_glDrawArrays) real = nullptr;
    // Saved before the probe is installed; read afterwards, it would be the probe itself, which
    // would then call itself without end.
    real = glad_glDrawArrays;
    gfx_test::replaced<glad_glDrawArrays> probe([](GLenum mode, GLint first, GLsizei count) {
        // Sampled during the draw because the walk restores the state before it returns.
        blending_at_draw = glIsEnabled(GL_BLEND) == GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes_at_draw);
        real(mode, first, count);
    });
    auto *left = node(-1.f, {1.f, 1.f, 1.f, 0.5f});
    left->opacity = 0.5f;
    renderer->Render_Model(model.get(), nullptr, nullptr, 0.0, {}, {});
    EXPECT_TRUE(blending_at_draw);
    EXPECT_EQ(depth_writes_at_draw, GL_FALSE);
    // Were blending left on or depth writes off, the opaque nodes drawn next would be affected.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // Starts at the value not expected, so a query that writes nothing fails the test.
    GLboolean depth_writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_EQ(depth_writes, GL_TRUE);
    auto const blended = pixel(side / 4, side / 2);
    // The shader passes on the alpha of 0.5, so white over black gives 1 x 0.5 + 0 x 0.5 = 0.5.
    EXPECT_NEAR(blended.r, 0.5f, 1e-3f);
}

TEST_F(submodel_walk, a_shadow_rank_above_the_cutoff_takes_its_counts_back) {
    auto *left = node(-1.f, {1.f, 1.f, 1.f, 1.f});
    renderer->current_mode = rendermode::shadows;
    renderer->Render_Model(model.get(), nullptr, nullptr, 0.0, {}, {});
    // The plain material is the control case: the same node in the same mode counts as one
    // submodel and one draw call.
    EXPECT_EQ(renderer->statistics.submodels, 1U);
    EXPECT_EQ(renderer->statistics.drawcalls, 1U);
    renderer->statistics = {};
    left->material = renderer->Lookup_Material("ranked", true);
    renderer->Render_Model(model.get(), nullptr, nullptr, 0.0, {}, {});
    // Both counters must end at 0, so that the statistics show only what went into the shadow map.
    EXPECT_EQ(renderer->statistics.submodels, 0U);
    EXPECT_EQ(renderer->statistics.drawcalls, 0U);
}

TEST_F(submodel_walk, pick_colours_of_controls_and_screen_surfaces) {
    auto *left = node(-1.f, {1.f, 1.f, 1.f, 1.f});
    auto *right = node(0.f, {1.f, 1.f, 1.f, 1.f}, left);
    // The shared object is what makes this node a screen surface; the left one has none and is
    // picked as a control.
    right->shared_object = std::make_shared<int>(0);
    renderer->current_mode = rendermode::pickcontrols;
    renderer->targets.pick_fb->bind();
    // The viewport is now 1024 wide instead of 64, so the halves are sampled at 256 and 768.
    glViewport(0, 0, 1024, 1024);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer->Render_Model(model.get(), nullptr, nullptr, 0.0, {}, {});
    std::array<std::uint8_t, 3> control{};
    std::array<std::uint8_t, 3> surface{};
    glReadPixels(256, 512, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, control.data());
    glReadPixels(768, 512, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, surface.data());
    // Controls are numbered from one, with the number in the low byte, blue. The first control is
    // thus distinct from a black background.
    EXPECT_EQ(control, (std::array<std::uint8_t, 3>{0, 0, 1}));
    // Full red marks a surface and keeps it apart from the control's colour, whose red is 0.
    EXPECT_EQ(surface[0], 255);
    ASSERT_EQ(renderer->picked_controls.size(), 1U);
    // Control number 1 is entry 0 of the list, so whoever looks it up has to subtract one.
    EXPECT_EQ(renderer->picked_controls[0], left);
    ASSERT_EQ(renderer->picked_surfaces.size(), 1U);
    EXPECT_EQ(renderer->picked_surfaces[0], right);
    // the pick target decodes them back
    EXPECT_EQ(opengl33::decode_control_pick({0, 0, 1, 255}, 1, 1).control, 1);
    // A surface decodes to a list index counted from zero, unlike a control, which decodes to 1
    // for its first entry.
    EXPECT_EQ(opengl33::decode_control_pick({surface[0], surface[1], surface[2], 255}, 1, 1).surface, 0);
    gl::framebuffer::unbind();
}

TEST_F(submodel_walk, a_free_spotlight_outside_its_cone_shows_nothing_and_none_in_the_shadow_map) {
    auto *lamp = new TSubModel();
    lamp->type = submodel_kind::free_spotlight;
    // Translucent flags on both the lamp and the model, to match the alpha walk used here.
    lamp->flags = 0x20202020;
    lamp->light_threshold = 2.f; // always lit
    gfx::vertex_list point(1);
    lamp->geometry = renderer->Add_Geometry(point, bank, GL_POINTS);
    // Set directly, as the node helper makes quads and a lamp needs a single point.
    model->root = lamp;
    model->flags = 0x20202020;
    gfx_test::counted<glad_glDrawArrays> draws;
    // The cone limits are cosines: 0.9 is about 26 degrees from the axis and 0.95 about 18. The
    // view cosine of -1 is far below both.
    lamp->cone_falloff = 0.9f; // outer cone cosine
    lamp->cone_hotspot = 0.95f;
    // the lamp 5 m ahead looks down -z, away from the viewer at the origin: the view cosine is -1
    auto &stacks = gfx::global_transform_stacks();
    stacks.translate(0.f, 0.f, -5.f);
    renderer->Render_Alpha_Model(model.get(), nullptr, nullptr, 0.0, {}, {});
    EXPECT_EQ(draws.count(), 0);
    // turned to face the viewer, in the shadow pass
    stacks.rotate(180.0, 0.0, 1.0, 0.0);
    renderer->current_mode = rendermode::shadows;
    renderer->Render_Alpha_Model(model.get(), nullptr, nullptr, 0.0, {}, {});
    // The viewer is inside the cone now, so only the shadow mode can be holding the draws back.
    EXPECT_EQ(draws.count(), 0);
    EXPECT_FALSE(lamp->occlusion_query) << "no query begun in the shadow pass";
    // in the colour pass the same lamp draws its glare and halo
    renderer->current_mode = rendermode::color;
    renderer->Render_Alpha_Model(model.get(), nullptr, nullptr, 0.0, {}, {});
    // The counter runs through the whole test and was still 0 before this walk.
    EXPECT_GT(draws.count(), 0);
    // facing the viewer 4.95 m away; the cosine is taken over four components
    EXPECT_NEAR(lamp->LastViewCosine, 4.95f / std::sqrt(4.95f * 4.95f + 1.f), 1e-5f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(submodel_walk, a_lamp_glare_waits_on_the_query_of_its_last_halo) {
    auto *lamp = new TSubModel();
    lamp->type = submodel_kind::free_spotlight;
    lamp->flags = 0x20202020;
    lamp->light_threshold = 2.f; // always lit, so the glare shows
    lamp->cone_falloff = 0.9f;
    lamp->cone_hotspot = 0.95f;
    gfx::vertex_list point(1);
    lamp->geometry = renderer->Add_Geometry(point, bank, GL_POINTS);
    model->root = lamp;
    model->flags = 0x20202020;
    auto &stacks = gfx::global_transform_stacks();
    stacks.translate(0.f, 0.f, -5.f);
    stacks.rotate(180.0, 0.0, 1.0, 0.0); // facing the viewer
    auto const saved_level = global_settings().light_level;
    global_settings().light_level = 0.0; // at night the glare shows
    // The counters cover both of the first two walks: queries made should total one, and
    // conditional draws should start with the second.
    gfx_test::counted<glad_glGenQueries> made;
    gfx_test::counted<glad_glBeginConditionalRender> conditional;
    renderer->Render_Alpha_Model(model.get(), nullptr, nullptr, 0.0, {}, {});
    EXPECT_EQ(conditional.count(), 0) << "the first glare has no halo before it";
    // The first walk leaves a query on the lamp through its halo; the next glare is drawn
    // conditionally on it.
    ASSERT_TRUE(lamp->occlusion_query);
    // Kept as a raw pointer so that the second walk can be shown to reuse the very same query
    // object.
    auto const *query = lamp->occlusion_query.get();
    renderer->Render_Alpha_Model(model.get(), nullptr, nullptr, 0.0, {}, {});
    EXPECT_EQ(conditional.count(), 1);
    EXPECT_EQ(made.count(), 1) << "made once";
    EXPECT_EQ(lamp->occlusion_query.get(), query);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // with extra windows no context-bound object is made
    lamp->occlusion_query.reset();
    gl::vao::use_vao = false;
    renderer->Render_Alpha_Model(model.get(), nullptr, nullptr, 0.0, {}, {});
    // The switch is static and affects everything drawn later, so it is put back before the
    // checks.
    gl::vao::use_vao = true;
    EXPECT_FALSE(lamp->occlusion_query);
    global_settings().light_level = saved_level;
}

} // namespace
