// The legacy sky on a 2.1 compatibility window: dome, stars, sun and moon quads, clouds, and the rain layer.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "core/settings.h"
#include "gfx/legacy/opengl_renderer.h"
#include "gl_gfx_support.h"
#include "legacy_gl_support.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "simulation/scene_environment.h"

namespace {

using legacy_test::side;
using mode = opengl_renderer::rendermode;

// The model-view and point size at each indexed or array draw.
struct draw_recorder {
    struct draw {
        glm::mat4 modelview;
        float point_size;
    };
    static inline std::vector<draw> draws;
    // The hooks forward through these two pointers, so both must hold the driver's entry points
    // before the hooks are installed; a draw through a null one would crash.
    static inline decltype(glad_glDrawElements) real_elements = nullptr;
    static inline decltype(glad_glDrawArrays) real_arrays = nullptr;
    // The state is read back from the context at the moment of the draw. glm stores its matrices
    // column by column, so the sixteen floats land in place without a transpose.
    static void note() {
        draw entry{};
        glGetFloatv(GL_MODELVIEW_MATRIX, &entry.modelview[0][0]);
        glGetFloatv(GL_POINT_SIZE, &entry.point_size);
        draws.push_back(entry);
    }
    static void elements(GLenum mode_value, GLsizei count, GLenum type, void const *indices) {
        note();
        real_elements(mode_value, count, type, indices);
    }
    static void arrays(GLenum mode_value, GLint first, GLsizei count) {
        note();
        real_arrays(mode_value, first, count);
    }
};

class legacy_sky : public legacy_test::renderer_test {
protected:
    // A fatal failure in the base SetUp only returns from that function, so it is checked here
    // before the renderer is used. The environment is shared by the whole process and is saved
    // before start(), so a failed start still leaves TearDown the right values to put back.
    void SetUp() override {
        renderer_test::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        auto &environment = global_environment();
        saved_sun = environment.sun;
        saved_moon = environment.moon;
        saved_clouds = environment.clouds;
        saved_stars = environment.stars.stars;
        ASSERT_TRUE(start());
        auto const white = renderer->Lookup_Texture("white4", true, 0);
        renderer->sun_texture = renderer->moon_texture = white;
        // No clouds and no stars by default; a test that wants them installs its own models after
        // SetUp.
        environment.clouds = nullptr;
        environment.stars.stars = nullptr;
        auto &settings = global_settings();
        settings.fog_end = 3000.f;
        settings.overcast = 0.f;
        settings.light_level = 0.f;
        bank = renderer->Make_Geometry_Bank();
    }
    // The environment may still point at models owned by this fixture, so its pointers are put
    // back before the models are destroyed.
    void TearDown() override {
        auto &environment = global_environment();
        environment.sun = saved_sun;
        environment.moon = saved_moon;
        environment.clouds = saved_clouds;
        environment.stars.stars = saved_stars;
        models.clear();
        renderer_test::TearDown();
    }
    // The sun and the moon along their directions, elevations in degrees.
    static void place(glm::vec3 const &sun, float sun_elevation, glm::vec3 const &moon, float moon_elevation) {
        auto &environment = global_environment();
        // Directions need not be unit length, but a zero vector would normalize to NaN. The
        // elevation is stored as given and not derived from the direction: the tests pair {0, 0,
        // -1} with both 20 and -30 degrees.
        environment.sun.direction_vector = glm::normalize(sun);
        environment.sun.apparent_elevation = sun_elevation;
        environment.moon.direction_vector = glm::normalize(moon);
        environment.moon.apparent_elevation = moon_elevation;
        environment.moon.phase = 14.f;
    }
    // A colour pass looking down -z through a 6 degree frustum (the sun is a few pixels wide under a wide one),
    // the dome made, the sky drawn.
    bool sky() {
        pass(mode::color, {0.0, 0.0, 0.0});
        // The projection is replaced after pass() has set up the pass and before Setup_Matrices(),
        // so that the narrow frustum is the one in place for the drawing.
        renderer->current_pass.projection = glm::perspective(glm::radians(6.f), 1.f, 0.1f, 2000.f);
        renderer->Setup_Matrices();
        renderer->Update_Sky_Dome();
        renderer->Setup_Drawing(true);
        return renderer->Render_Environment(global_environment());
    }
    // Builds a model with a single quad as its root. The fixture owns the model, and the returned
    // pointer is good until TearDown.
    TModel3d *model_of(int kind, std::uint32_t flags) {
        auto &model = *models.emplace_back(std::make_unique<TModel3d>());
        model.flags = flags;
        auto *node = new TSubModel();
        node->type = kind;
        node->flags = flags | submodel_flags::node_by_node;
        node->light_threshold = 1.f;
        node->geometry = quad(bank, 0.f, 0.f, 0.5f);
        model.root = node;
        return &model;
    }

    sky_sun saved_sun;
    sky_moon saved_moon;
    TModel3d *saved_clouds = nullptr;
    TModel3d *saved_stars = nullptr;
    gfx::geometry_ref bank;
    // Held by pointer so that growing the vector does not move a model the environment already
    // refers to.
    std::vector<std::unique_ptr<TModel3d>> models;
};

TEST_F(legacy_sky, the_sun_and_the_moon_sit_where_their_directions_point) {
    // by day the sun ahead, the moon set
    place({0.f, 0.f, -1.f}, 20.f, {0.f, -1.f, 0.f}, -30.f);
    ASSERT_TRUE(sky());
    auto const centre = pixel(side / 2, side / 2);
    // Both pixels are on the same row, so the comparison is made at one height on the dome.
    EXPECT_GT(centre.r, pixel(4, side / 2).r + 0.2f) << "brighter than the dome beside it";
    EXPECT_EQ(renderer->shadow_colour, glm::vec4(0.25f, 0.3f, 0.35f, 1.f));
    // at night the moon a little up and to the right, the sun far below
    place({0.f, -1.f, 0.f}, -40.f, {0.02f, 0.02f, -1.f}, 30.f);
    ASSERT_TRUE(sky());
    // Half of the 6 degree frustum is 3 degrees, and tan(3 degrees) is about 0.0524, so the moon
    // is at 0.02 / 0.0524 = 0.38 in NDC on both axes. That maps to 0.38 * 0.5 + 0.5 = 0.69 of the
    // window side.
    auto const ndc = glm::vec2(0.02f / std::tan(glm::radians(3.f)));
    glm::ivec2 const moon((ndc * 0.5f + 0.5f) * static_cast<float>(side));
    EXPECT_GT(pixel(moon.x, moon.y).r, pixel(side / 2, side / 2).r + 0.2f);
    EXPECT_EQ(renderer->shadow_colour, glm::vec4(0.25f, 0.3f, 0.35f, 1.f)) << "moonlight casts shadows";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(legacy_sky, the_dome_is_scaled_stars_are_small_points_and_clouds_leave_only_the_sun_on) {
    place({0.f, 0.f, -1.f}, -30.f, {0.f, -1.f, 0.f}, -30.f);
    auto &environment = global_environment();
    environment.stars.stars = model_of(submodel_kind::stars, 0x10101010);
    environment.clouds = model_of(submodel_kind::mesh, 0x10101010);
    // Switched on beforehand, so that finding it off afterwards proves the sky did it.
    glEnable(GL_LIGHT1);
    draw_recorder::draws.clear();
    // Taken before the replacements below; taken afterwards they would be the hooks themselves,
    // which would then call each other without end.
    draw_recorder::real_elements = glad_glDrawElements;
    draw_recorder::real_arrays = glad_glDrawArrays;
    {
        gfx_test::replaced<glad_glDrawElements> const elements(&draw_recorder::elements);
        gfx_test::replaced<glad_glDrawArrays> const arrays(&draw_recorder::arrays);
        global_settings().usevbo = true;
        ASSERT_TRUE(sky());
    }
    auto const &draws = draw_recorder::draws;
    // Fatal, because the checks below index into the list.
    ASSERT_GE(draws.size(), 3U);
    EXPECT_FLOAT_EQ(draws[0].modelview[0][0], 500.f) << "the dome";
    EXPECT_FLOAT_EQ(draws[1].point_size, 2.f) << "the stars";
    GLfloat size = 0.f;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_FLOAT_EQ(size, 3.f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    // Starts at a value that cannot pass, so a query that writes nothing is noticed.
    glm::vec4 ambient(-1.f);
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, &ambient[0]);
    EXPECT_EQ(ambient, glm::vec4(0.f, 0.f, 0.f, 1.f));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    GLboolean depth_writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_TRUE(depth_writes);
    // wireframe: nothing drawn, but the shadow colour is still set
    global_settings().wireframe = true;
    // Cleared first, so the white found afterwards must come from this call.
    renderer->shadow_colour = glm::vec4(0.f);
    EXPECT_FALSE(sky());
    EXPECT_EQ(renderer->shadow_colour, glm::vec4(1.f));
}

TEST_F(legacy_sky, rain_turns_by_the_cosmetic_engine_only) {
    auto &settings = global_settings();
    settings.overcast = 1.5f;
    settings.weather = "rain:";
    renderer->Update_Precipitation();
    // Engines are copied by value, so drawing from the copies does not disturb the settings.
    auto const simulation_before = settings.simulation_random_engine;
    auto cosmetic_before = settings.cosmetic_random_engine;
    pass(mode::color, {0.0, 0.0, 0.0});
    renderer->Render_Precipitation(); // no player vehicle: untilted
    auto simulation_after = settings.simulation_random_engine;
    auto copy = simulation_before;
    EXPECT_EQ(copy(), simulation_after()) << "the simulation's engine is left as it was";
    // Advances the saved copy by one draw; the two states then match only if rendering drew
    // exactly once, not zero times or twice.
    cosmetic_before();
    EXPECT_EQ(cosmetic_before, settings.cosmetic_random_engine) << "one cosmetic draw";
    // The weather is still rain, so the overcast value alone stops the layer; 1 itself is already
    // too low.
    settings.overcast = 1.f;
    auto const unchanged = settings.cosmetic_random_engine;
    renderer->Render_Precipitation();
    EXPECT_EQ(unchanged, settings.cosmetic_random_engine) << "no precipitation at overcast 1";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
