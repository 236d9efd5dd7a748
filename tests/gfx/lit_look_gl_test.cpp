// The lit look of the default material: the sun, ambient, emission, fog and the opacity rule, read from pixels.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "gfx/transform_stacks.h"
#include "gl/framebuffer.h"
#include "gl/ubo.h"
#include "gl_gfx_support.h"
#include "opengl33renderer/opengl33_renderer.h"
#include "resources/submodel.h"
#include "tests/support/gl_window.h"

namespace {

constexpr int side = 32;

class lit_look : public test_support::gl_test {
protected:
    void SetUp() override {
        open_window({.width = side, .height = side});
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        gfx_test::use_plain_square_target(side);
        tree = std::make_unique<gfx_test::shader_tree>();
        tree->write_texture_file("plain.mat", "shader: default_0\n");
        global_renderer() = std::make_unique<opengl33_renderer>();
        renderer = static_cast<opengl33_renderer *>(global_renderer().get());
        ASSERT_TRUE(renderer->Startup(window->get()));
        material = renderer->Lookup_Material("plain", true);
        ASSERT_NE(material, 0);
        // a quad filling the target half a metre away (inside both clip depth ranges), facing +z
        gfx::vertex_list quad(4);
        glm::vec2 const corners[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            quad[static_cast<std::size_t>(i)].position = glm::vec3(corners[i], 0.5f);
            quad[static_cast<std::size_t>(i)].normal = {0.f, 0.f, 1.f};
        }
        chunk = renderer->Add_Geometry(quad, renderer->Make_Geometry_Bank(), GL_TRIANGLE_STRIP);
        gl_blocks::scene_block identity;
        renderer->scene_ubo->upload_range(&identity, 0, sizeof(identity));
        auto &stacks = gfx::global_transform_stacks();
        stacks.mode = gfx::transform_stacks::modelview;
        stacks.load_identity();
        renderer->current_mode = rendermode::color;
        submodel.diffuse = {0.5f, 0.5f, 0.5f, 1.f};
        lights().lights_count = 1;
        lights().ambient = glm::vec3(0.1f);
        lights().lights[0].type = 2;
        lights().lights[0].color = glm::vec3(1.f);
        lights().lights[0].dir = {0.f, 0.f, -1.f}; // shining on the quad's face
    }
    void TearDown() override {
        if (renderer != nullptr) {
            global_renderer().reset();
        }
        tree.reset();
        gl_test::TearDown();
    }
    gl_blocks::light_block &lights() { return renderer->light_ubs; }
    // The centre pixel of the quad drawn in the opaque or translucent state.
    glm::vec4 draw(bool translucent = false) {
        renderer->light_ubo->upload_range(&renderer->light_ubs, 0, sizeof(renderer->light_ubs));
        auto &target = *renderer->viewports.front()->msaa_fb;
        target.bind();
        glViewport(0, 0, side, side);
        glClearColor(0.f, 0.f, 0.f, 0.f);
        glDisable(GL_DEPTH_TEST);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer->Setup_Drawing(translucent);
        glDisable(GL_BLEND); // the written value itself, not a blend with the clear colour
        renderer->Use_Material(material, &submodel, nullptr);
        renderer->Draw_Geometry(chunk);
        glm::vec4 pixel(-1.f);
        target.bind();
        glReadPixels(side / 2, side / 2, 1, 1, GL_RGBA, GL_FLOAT, &pixel[0]);
        gl::framebuffer::unbind();
        return pixel;
    }

    std::unique_ptr<gfx_test::shader_tree> tree;
    opengl33_renderer *renderer = nullptr;
    material_ref material = 0;
    gfx::geometry_ref chunk;
    TSubModel submodel;
};

TEST_F(lit_look, the_sun_lights_the_faces_turned_to_it_and_ambient_the_rest) {
    EXPECT_NEAR(draw().r, 0.5f * (0.1f + 1.f), 1e-3f);
    lights().lights[0].dir = {0.f, 0.f, 1.f};
    EXPECT_NEAR(draw().r, 0.5f * 0.1f, 1e-3f);
    // emission adds the base colour once more
    renderer->model_ubs.emission = 1.f;
    EXPECT_NEAR(draw().r, 0.5f * 1.1f, 1e-3f);
}

TEST_F(lit_look, fog_pulls_the_colour_toward_the_fog_colour_with_distance) {
    lights().fog_color = {1.f, 0.f, 0.f};
    renderer->model_ubs.fog_density = 0.f;
    auto const clear = draw();
    EXPECT_NEAR(clear.g, 0.55f, 1e-3f);
    renderer->model_ubs.fog_density = 1.f;
    auto const fogged = draw();
    // half a metre at the centre pixel, a little more off its centre
    auto const kept = std::exp(-0.5f);
    EXPECT_NEAR(fogged.g, 0.55f * kept, 0.01f);
    EXPECT_NEAR(fogged.r, 1.f + (0.55f - 1.f) * kept, 0.01f);
}

TEST_F(lit_look, opaque_and_translucent_passes_split_the_alpha_range) {
    struct row {
        bool translucent;
        float alpha;
        bool drawn;
    };
    // the material has no opacity of its own: 0.5 in the opaque pass, nothing dropped in the translucent one
    for (auto const &[translucent, alpha, drawn] :
         {row{false, 0.25f, false}, row{false, 0.75f, true}, row{true, 0.25f, true}, row{true, 0.75f, true}}) {
        submodel.opacity = alpha;
        auto const pixel = draw(translucent);
        EXPECT_EQ(pixel.r > 0.f, drawn) << translucent << " " << alpha; // the target has no alpha
    }
    // an untextured part of a text model: its diffuse alpha is 1/255, its opacity 100 %
    submodel.opacity = 1.f;
    submodel.diffuse.a = 1.f / 255.f;
    EXPECT_GT(draw(false).r, 0.f) << "the diffuse alpha is no coverage";
}

} // namespace
