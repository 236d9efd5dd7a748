// The legacy environment helpers on a 2.1 compatibility window: sky-dome buffers, the precipitation layer and smoke quads.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "gfx/legacy/legacy_gl_state.h"
#include "gfx/legacy/opengl_renderer.h"
#include "legacy_gl_support.h"
#include "simulation/particle_registry.h"
#include "simulation/scene_environment.h"
#include "simulation/smoke_source.h"

namespace {

using legacy_test::expect_colour;
using legacy_test::side;
using mode = opengl_renderer::rendermode;

// The client arrays a helper draw must leave as it found them.
std::array<bool, 4> client_arrays() {
    // The texture-coordinate flag belongs to the client texture unit selected at the time of the
    // call, so two results compare like with like only while that unit is the same.
    return {glIsEnabled(GL_VERTEX_ARRAY) == GL_TRUE, glIsEnabled(GL_NORMAL_ARRAY) == GL_TRUE,
            glIsEnabled(GL_COLOR_ARRAY) == GL_TRUE, glIsEnabled(GL_TEXTURE_COORD_ARRAY) == GL_TRUE};
}

void expect_buffers_unbound(char const *what) {
    // Starting at -1 keeps a query that wrote nothing from passing as the expected 0.
    GLint array = -1;
    GLint element = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &array);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &element);
    EXPECT_EQ(array, 0) << what;
    EXPECT_EQ(element, 0) << what;
}

class legacy_environment : public legacy_test::renderer_test {
protected:
    void SetUp() override {
        renderer_test::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so it has to be
        // looked up here before a renderer is started on top of it.
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(start());
    }
    void TearDown() override {
        // Registry and environment are global and outlive the renderer. They are reset so that the
        // next test starts without sources, with an unscrolled layer and with the dome's colours
        // marked for upload into its own new buffers.
        simulation::particle_registry.clear();
        global_environment().precipitation.scroll_offset = 0.f;
        global_environment().dome.colours_changed = true;
        renderer_test::TearDown();
    }
    // A colour pass from the origin, unlit and untextured unless a helper binds its own texture.
    void plain_pass(glm::mat4 const &rotation = glm::mat4(1.f)) {
        // The pass comes first and the state changes after it, so that they have the last word on
        // what the helper draw sees. A caller that needs one of these states, as the precipitation
        // test needs the depth test, turns it on again afterwards.
        pass(mode::color, {0.0, 0.0, 0.0}, rotation);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        legacy_gl::forget_colour();
        legacy_gl::set_colour(glm::vec4(1.f));
    }
};

TEST_F(legacy_environment, the_sky_dome_makes_its_buffers_once_and_rewrites_colours_only_when_changed) {
    auto &dome = global_environment().dome;
    dome.colours_changed = true;
    {
        // The counters cover the calls made in this block only. The first update is expected to
        // make three buffers and send the colours once, which also drops the changed flag; the
        // second finds nothing to do.
        gfx_test::counted<glad_glGenBuffers> made;
        gfx_test::counted<glad_glBufferSubData> rewritten;
        renderer->Update_Sky_Dome();
        EXPECT_EQ(made.count(), 3);
        EXPECT_EQ(rewritten.count(), 1);
        EXPECT_FALSE(dome.colours_changed);
        renderer->Update_Sky_Dome();
        EXPECT_EQ(made.count(), 3) << "made once";
        EXPECT_EQ(rewritten.count(), 1) << "unchanged colours are not sent again";
        // Raising the flag by hand stands for a change of the colours: the upload count goes from
        // 1 to 2 while the buffers stay the same.
        dome.colours_changed = true;
        renderer->Update_Sky_Dome();
        EXPECT_EQ(rewritten.count(), 2);
    }
    expect_buffers_unbound("after the update");
    // a dome of red draws red above the viewer
    std::vector<glm::vec3> const red(dome.colours().size(), glm::vec3(1.f, 0.f, 0.f));
    // Writes straight into the renderer's buffer and leaves the dome's own colours alone. The flag
    // is down and no update follows, so the red is still there at the draw. The vector has one
    // entry for each dome colour, so the write fits the store.
    glBindBuffer(GL_ARRAY_BUFFER, renderer->sky.colours);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(red.size() * sizeof(glm::vec3)), red.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Turning by -90 degrees about x takes world +y to view -z, so the middle pixel looks straight
    // up.
    auto const up = glm::rotate(glm::mat4(1.f), glm::radians(-90.f), glm::vec3(1.f, 0.f, 0.f));
    plain_pass(up);
    renderer->Use_Material(0, nullptr, nullptr);
    // Taken after the material is set, so that a difference can only come from the dome draw
    // itself.
    auto const before = client_arrays();
    renderer->Draw_Sky_Dome();
    expect_colour(pixel(side / 2, side / 2), {1.f, 0.f, 0.f}, "the zenith");
    EXPECT_EQ(client_arrays(), before);
    expect_buffers_unbound("after the dome");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The rows run in order on one renderer, so each begins with the picture the row before it left
// behind. From the first to the second only the overcast changes (1.2 to 1.35), from the third to
// the fourth only the weather.
TEST_F(legacy_environment, the_precipitation_picture_follows_the_weather_and_the_overcast) {
    auto &settings = global_settings();
    struct row {
        char const *weather;
        float overcast;
        char const *picture;
    };
    // rain into snow at the same overcast chooses again
    for (auto const &[weather, overcast, picture] : {row{"rain:", 1.2f, "fx/rain_light"},
                                                     row{"rain:", 1.35f, "fx/rain_medium"},
                                                     row{"overcast:", 0.9f, "fx/rain_medium"},
                                                     row{"snow:", 0.9f, "fx/snow_light"}}) {
        settings.weather = weather;
        settings.overcast = overcast;
        renderer->Update_Precipitation();
        EXPECT_EQ(renderer->precipitation.picture.chosen_name, picture) << weather << " " << overcast;
        EXPECT_NE(renderer->precipitation.picture.texture, 0U) << picture;
    }
}

TEST_F(legacy_environment, the_precipitation_layer_scrolls_its_picture_and_leaves_the_texture_matrix) {
    {
        gfx_test::counted<glad_glGenBuffers> made;
        // The first call makes the three buffers; the second must add none, although it runs the
        // same update.
        renderer->Update_Precipitation();
        renderer->Update_Precipitation();
        EXPECT_EQ(made.count(), 3) << "uploaded once";
    }
    // A ring of 18 segments has 19 edges when its closing edge is stored again, which gives 4 x 4
    // x 19 = 304 vertices.
    EXPECT_EQ(renderer->precipitation.vertices.size(), 4U * 4U * 19U) << "18 segments";
    // bands along v: red below 0.5, green above; the innermost layer meets the view axis at v = -2/3
    std::string bands(18, '\0');
    // Fills the 18-byte TGA header: uncompressed true colour, 4 by 4 pixels, 32 bits each with 8
    // of alpha. The origin bits stay 0, so the rows written first are the bottom ones.
    bands[2] = 2;
    bands[12] = bands[14] = 4;
    bands[16] = 32;
    bands[17] = 8;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Pixels are stored as blue, green, red, alpha: the first literal is red, the second
            // green. The length 4 is needed because both begin with a zero byte, where a plain C
            // string would end.
            bands += row < 2 ? std::string("\x00\x00\xff\xff", 4) : std::string("\x00\xff\x00\xff", 4);
        }
    }
    tree->write_texture_file("bands.tga", bands);
    auto const picture = renderer->Lookup_Texture("bands", true, 0);
    ASSERT_NE(picture, 0U);
    // Replaces the chosen picture after the updates. Another update could choose again, so only
    // draws follow from here.
    renderer->precipitation.picture.texture = picture;
    auto const unit = renderer->diffuse_unit;
    // With a repeating texture v = -2/3 reads at 1/3, in the red half. An offset of 0.5 gives
    // -1/6, which wraps to 5/6 in the green half; taken off instead of added it gives -7/6, which
    // wraps to 5/6 too.
    for (auto const &[offset, colour] :
         {std::pair{0.f, glm::vec3(1.f, 0.f, 0.f)}, std::pair{0.5f, glm::vec3(0.f, 1.f, 0.f)}}) {
        global_environment().precipitation.scroll_offset = offset;
        plain_pass();
        glEnable(GL_DEPTH_TEST);
        auto const before = client_arrays();
        renderer->Draw_Precipitation(unit);
        expect_colour(pixel(side / 2, side / 2), colour, ("scroll " + std::to_string(offset)).c_str());
        EXPECT_EQ(client_arrays(), before);
        expect_buffers_unbound("after the layer");
        GLint matrix_mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &matrix_mode);
        EXPECT_EQ(matrix_mode, GL_MODELVIEW);
        // The texture matrix is kept per unit, so the unit the layer drew with must be active
        // before its matrix is read.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        GLfloat texture_matrix[16] = {};
        glGetFloatv(GL_TEXTURE_MATRIX, texture_matrix);
        EXPECT_EQ(glm::make_mat4(texture_matrix), glm::mat4(1.f));
    }
    // without its picture the layer draws nothing: the scene behind keeps its colour
    renderer->precipitation.picture.texture = 0;
    plain_pass();
    glClearColor(0.f, 0.f, 1.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer->Draw_Precipitation(unit);
    expect_colour(pixel(side / 2, side / 2), {0.f, 0.f, 1.f}, "no picture");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

class legacy_smoke : public legacy_environment {
protected:
    // A source ahead at the distance (radius 5) with its particles.
    smoke_source &add_source(double distance, int particles) {
        // The result refers to the registry's own entry, so a test can still move the source and
        // its particles before the update.
        auto &source = simulation::particle_registry.sources().emplace_back();
        // The unturned camera looks down -z, so a positive distance lies ahead and a negative one
        // behind. The bounds are set by hand and do not grow with the particles, which are spaced
        // 0.1 apart along x.
        source.bounding_centre = {0.0, 0.0, -distance};
        source.bounding_radius = 5.f;
        source.initializer.colour = glm::vec3(1.f);
        for (int i = 0; i < particles; ++i) {
            smoke_particle particle;
            particle.position = {0.1 * i, 0.0, -distance};
            particle.size = 1.f;
            particle.opacity = 0.5f;
            source.particles.push_back(particle);
        }
        return source;
    }
    void update(glm::dvec3 const &camera = {}, glm::mat4 const &rotation = glm::mat4(1.f)) {
        // The pass has to be set up first, because the update takes its camera and view from the
        // current pass.
        pass(mode::color, camera, rotation);
        renderer->Update_Smoke(renderer->current_pass);
    }
};

TEST_F(legacy_smoke, visible_sources_give_quads_nearest_first_in_one_buffer) {
    global_settings().gfx_smoke = true;
    update();
    EXPECT_TRUE(renderer->smoke.vertices.empty());
    // At z = +50 with radius 5 the whole sphere is behind the viewer. It must give no vertices, no
    // upload and a draw count of 0.
    add_source(-50.0, 3); // behind the camera
    {
        gfx_test::counted<glad_glBufferSubData> uploads;
        update();
        EXPECT_TRUE(renderer->smoke.vertices.empty());
        EXPECT_EQ(uploads.count(), 0);
        EXPECT_EQ(renderer->Draw_Smoke(renderer->diffuse_unit), 0U);
    }
    simulation::particle_registry.clear();
    // The farther source is added first, so the order of the registry would put z = -50 in front.
    // The two give (2 + 3) x 4 = 20 vertices.
    add_source(50.0, 2);
    add_source(20.0, 3);
    update();
    ASSERT_EQ(renderer->smoke.vertices.size(), 20U);
    EXPECT_FLOAT_EQ(renderer->smoke.vertices.front().position.z, -20.f) << "the nearer source first";
    EXPECT_EQ(renderer->smoke.vertices.front().colour[3], 127) << "0.5 x 255, truncated";
    // Removes the source at 50, the first one added. Three particles remain: 12 vertices, and a
    // draw that reports 3.
    simulation::particle_registry.sources().erase(simulation::particle_registry.sources().begin());
    update();
    ASSERT_EQ(renderer->smoke.vertices.size(), 12U);
    auto const before = client_arrays();
    EXPECT_EQ(renderer->Draw_Smoke(renderer->diffuse_unit), 3U);
    EXPECT_EQ(client_arrays(), before);
    expect_buffers_unbound("after the smoke");
    // the buffer grows once and then serves fewer particles
    simulation::particle_registry.clear();
    // 300 particles need 1200 vertices and 100 need 400, so the second update fits into the store
    // of the first and must keep the same buffer name.
    add_source(20.0, 300);
    update();
    auto const buffer = renderer->smoke.buffer;
    simulation::particle_registry.clear();
    add_source(20.0, 100);
    {
        gfx_test::counted<glad_glGenBuffers> made;
        update();
        EXPECT_EQ(made.count(), 0);
    }
    EXPECT_EQ(renderer->smoke.buffer, buffer);
    EXPECT_EQ(renderer->smoke.vertices.size(), 400U);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(legacy_smoke, quads_face_a_turned_camera_around_their_particle) {
    global_settings().gfx_smoke = true;
    glm::dvec3 const camera{1.0, 2.0, 3.0};
    // Turning by 90 degrees about y takes world +x to view -z.
    auto const turned = glm::rotate(glm::mat4(1.f), glm::radians(90.f), glm::vec3(0.f, 1.f, 0.f));
    auto &source = add_source(0.0, 1);
    source.bounding_centre = {21.0, 2.0, 3.0}; // ahead of the camera, which now looks down +x
    // The bounds decide whether the source is seen and the particle decides where the quad goes,
    // so both have to move.
    source.particles.front().position = {21.0, 2.0, 3.0};
    update(camera, turned);
    ASSERT_EQ(renderer->smoke.vertices.size(), 4U);
    glm::vec3 centre(0.f);
    // The mean of the four corners is the middle of the quad. Positions are relative to the
    // camera: 21 - 1 = 20 along x, and 0 along y and z.
    for (auto const &vertex : renderer->smoke.vertices) {
        centre += vertex.position * 0.25f;
    }
    glm::vec3 const relative(20.f, 0.f, 0.f);
    EXPECT_NEAR(glm::distance(centre, relative), 0.f, 1e-4f) << "centred on particle - camera";
    // every corner lies in the plane x = const, facing it
    for (auto const &vertex : renderer->smoke.vertices) {
        EXPECT_NEAR(vertex.position.x, relative.x, 1e-4f);
    }
}

} // namespace
