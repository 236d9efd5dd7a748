// Smoke quads on a hidden window: visible sources only, six vertices a particle facing the camera, a buffer that only grows.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "core/settings.h"
#include "gfx/view_volume.h"
#include "gl/shader_source.h"
#include "gl_gfx_support.h"
#include "opengl33renderer/smoke_drawer.h"
#include "simulation/smoke_source.h"
#include "tests/support/gl_window.h"

namespace {

// Checks the vertices that smoke_drawer builds in update and the particle count that draw returns.
// Sources are made in memory and culled against a view volume placed relative to the camera
// position passed to update. The window has to exist before the shader tree is set up and any
// drawing is done, and TearDown releases the drawer and the tree before the window's own teardown.
class smoke_drawing : public test_support::gl_test {
protected:
    void SetUp() override {
        gl_test::SetUp();
        // A skip or fatal failure in the base SetUp returns here normally, so it has to be checked
        // by hand.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Set before the common shader text is built, since that text depends on the settings.
        global_settings().gfx_smoke = true;
        global_settings().gfx_postfx_motionblur_enabled = false;
        gl::build_common_text();
        tree = std::make_unique<gfx_test::shader_tree>();
        volume.build(glm::perspective(glm::radians(60.f), 1.f, 0.1f, 1000.f), glm::mat4(1.f));
    }
    void TearDown() override {
        drawer.reset();
        tree.reset();
        gl_test::TearDown();
    }
    // A source at z with its particles; the camera looks down -z.
    smoke_source source(double z, int particles) {
        // The opacity of 2 is above the valid range on purpose, so that clamping to 1 can be seen
        // in the vertex colour.
        smoke_source made;
        made.bounding_centre = {0.0, 0.0, z};
        made.bounding_radius = 2.f;
        for (int i = 0; i < particles; ++i) {
            smoke_particle particle;
            particle.position = {0.1 * i, 0.0, z};
            particle.size = 1.f;
            particle.opacity = 2.f;
            particle.rotation = 0.3f * static_cast<float>(i);
            made.particles.push_back(particle);
        }
        return made;
    }

    std::unique_ptr<gfx_test::shader_tree> tree;
    gfx::view_volume volume;
    // Made together with the fixture object, which gtest constructs before it calls SetUp, so this
    // runs before the window is opened.
    std::unique_ptr<smoke_drawer> drawer = std::make_unique<smoke_drawer>();
};

TEST_F(smoke_drawing, only_visible_sources_give_quads) {
    std::vector<smoke_source> sources{source(20.0, 3)};
    drawer->update(sources, volume, {}, glm::mat3(1.f), glm::vec3(1.f)); // behind the camera
    EXPECT_TRUE(drawer->vertices.empty());
    EXPECT_EQ(drawer->draw(), 0U);
    // From z 40 the source at z 20 lies 20 ahead, inside the volume. Three particles of six
    // vertices give 18.
    drawer->update(sources, volume, {0.0, 0.0, 40.0}, glm::mat3(1.f), glm::vec3(1.f));
    EXPECT_EQ(drawer->vertices.size(), 18U);
    EXPECT_EQ(drawer->vertices[0].colour.a, 1.f) << "opacity clamped";
    EXPECT_EQ(drawer->draw(), 3U);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    global_settings().gfx_smoke = false;
    // The vertices from the last update are still there; draw reads the setting itself and returns
    // 0.
    EXPECT_EQ(drawer->draw(), 0U);
}

TEST_F(smoke_drawing, quads_face_a_turned_camera_around_their_particle) {
    std::vector<smoke_source> sources{source(-20.0, 2)};
    glm::dvec3 const camera{1.0, 2.0, 3.0};
    auto const rotation = glm::mat3(glm::rotate(glm::mat4(1.f), 0.7f, glm::normalize(glm::vec3(1.f, 2.f, 0.5f))));
    gfx::view_volume everything;
    // A box reaching 100 each way keeps the source, at (-1, -2, -23) from the camera, from being
    // culled.
    everything.build(glm::ortho(-100.f, 100.f, -100.f, 100.f, -100.f, 100.f), glm::mat4(1.f));
    drawer->update(sources, everything, camera, rotation, glm::vec3(1.f));
    ASSERT_EQ(drawer->vertices.size(), 12U);
    // The camera's own z axis turned into the world. Each corner offset must be at right angles to
    // it for the quad to face the camera.
    auto const facing = rotation * glm::vec3(0.f, 0.f, 1.f);
    for (std::size_t particle = 0; particle < 2; ++particle) {
        // Vertices are relative to the camera; the subtraction is done in double before narrowing
        // to float.
        auto const centre = glm::vec3(sources[0].particles[particle].position - camera);
        glm::vec3 sum(0.f);
        for (std::size_t corner = 0; corner < 6; ++corner) {
            auto const offset = drawer->vertices[particle * 6 + corner].position - centre;
            EXPECT_NEAR(glm::dot(offset, facing), 0.f, 1e-5f);
            sum += offset;
        }
        // the two triangles share a diagonal: the six corners centre on the particle
        EXPECT_NEAR(glm::length(sum), 0.f, 1e-4f) << particle;
    }
}

TEST_F(smoke_drawing, the_buffer_only_grows) {
    std::vector<smoke_source> many{source(-20.0, 50)};
    std::vector<smoke_source> few{source(-20.0, 2)};
    drawer->update(many, volume, {}, glm::mat3(1.f), glm::vec3(1.f));
    // Capacity counts vertices: 50 particles of six make 300. The later 12 vertices fit, so it
    // stays at 300.
    EXPECT_EQ(drawer->capacity, 300U);
    drawer->update(few, volume, {}, glm::mat3(1.f), glm::vec3(1.f));
    EXPECT_EQ(drawer->capacity, 300U);
    EXPECT_EQ(drawer->vertices.size(), 12U);
}

} // namespace
