// The sky dome: its mesh, the stored parameters, when colours are recomputed, the night floor and the day sky.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "core/settings.h"
#include "simulation/sky_dome.h"

namespace {

// The settings are global, so the fixture copies them before a test and writes them back
// afterwards; a changed setting does not reach the next test. Most tests build a dome, pass a sun
// direction to update and read the colours, which are stored in vertex order.
class sky_dome_test : public ::testing::Test {
protected:
    void SetUp() override { saved = global_settings(); }
    void TearDown() override { global_settings() = saved; }

    sim_settings saved;
};

// Unit vector towards the sun, with y up and south along negative z: 30 degrees gives (0, 0.5,
// -0.866).
glm::vec3 sun_at_elevation(float degrees)
{
    float const radians = glm::radians(degrees);
    return {0.f, std::sin(radians), -std::cos(radians)}; // due south
}

TEST_F(sky_dome_test, the_mesh_of_tessellation_54)
{
    // 54 segments need 55 vertices a ring, the seam counted twice. 14 rings make 14 * 55 = 770
    // vertices, and the 13 bands between them 13 * 54 * 6 = 4212 indices. The first quad joins
    // vertices 0 and 1 to 55 and 56 of the next ring.
    sky_dome const dome(54);
    ASSERT_EQ(dome.vertices().size(), 770u);
    ASSERT_EQ(dome.indices().size(), 4212u);
    EXPECT_EQ(dome.colours().size(), 770u);
    std::vector<unsigned> const first(dome.indices().begin(), dome.indices().begin() + 6);
    EXPECT_EQ(first, (std::vector<unsigned>{0, 55, 56, 56, 1, 0}));
    EXPECT_LT(*std::max_element(dome.indices().begin(), dome.indices().end()), 770);

    auto const top = dome.vertices().front();
    EXPECT_NEAR(top.x, 0.f, 1e-6f);
    EXPECT_FLOAT_EQ(top.y, 0.9f);
    EXPECT_NEAR(top.z, 0.f, 1e-6f);
    auto const last = dome.vertices().back();
    EXPECT_FLOAT_EQ(last.x, -1.f);
    EXPECT_FLOAT_EQ(last.y, -0.1f);
    EXPECT_NEAR(last.z, 0.f, 1e-6f);
}

TEST_F(sky_dome_test, turbidity_and_overcast_are_stored_within_their_ranges)
{
    sky_dome dome;
    dome.set_turbidity(0.5f);
    EXPECT_EQ(dome.turbidity(), 1.f);
    dome.set_turbidity(7.f);
    EXPECT_EQ(dome.turbidity(), 4.f);
    dome.set_overcast(2.f);
    EXPECT_EQ(dome.overcast(), 0.75f);
}

TEST_F(sky_dome_test, the_same_direction_twice_recomputes_nothing)
{
    sky_dome dome;
    auto const sun = sun_at_elevation(30.f);
    dome.update(sun);
    auto const colours = dome.colours();
    dome.colours_changed = false; // as the drawer leaves it
    dome.set_turbidity(1.f);      // waits for the next direction change
    dome.update(sun);
    EXPECT_FALSE(dome.colours_changed);
    EXPECT_EQ(dome.colours(), colours);

    // One degree of movement is enough for a recomputation, which also picks up the turbidity set
    // above.
    dome.update(sun_at_elevation(31.f));
    EXPECT_TRUE(dome.colours_changed);
    EXPECT_NE(dome.colours(), colours);
}

TEST_F(sky_dome_test, a_sun_30_degrees_down_gives_the_night_floor_everywhere)
{
    sky_dome dome;
    dome.set_turbidity(3.f);
    dome.update(sun_at_elevation(-30.f));
    // With an exponent of 1 the gamma step changes nothing, so the colours equal the plain product
    // below.
    EXPECT_FLOAT_EQ(sky_dome::gamma_exponent(-30.f), 1.f);
    glm::vec3 const floor{0.01125f, 0.0365625f, 0.05625f};
    for (std::size_t index = 0; index < dome.vertices().size(); ++index) {
        // The height of the normalised vertex is the cosine of its zenith angle. Directions under
        // 0.05 share the value 0.075, where 1.25 - 0.075 = 1.175 is cut to 1; at the zenith k is
        // 0.25, hence a red of 0.25 * 0.01125 = 0.0028125.
        float const y = glm::normalize(dome.vertices()[index]).y;
        float const cos_theta = y < 0.05f ? 0.075f : y;
        float const k = std::clamp(1.25f - cos_theta, 0.f, 1.f);
        auto const colour = dome.colours()[index];
        ASSERT_FLOAT_EQ(colour.r, k * floor.r) << index;
        ASSERT_FLOAT_EQ(colour.g, k * floor.g) << index;
        ASSERT_FLOAT_EQ(colour.b, k * floor.b) << index;
    }
    EXPECT_FLOAT_EQ(dome.colours().front().r, 0.0028125f);
    EXPECT_NEAR(dome.colours().front().g, 0.0091406f, 1e-7f);
    EXPECT_FLOAT_EQ(dome.colours().front().b, 0.0140625f);
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_FLOAT_EQ(dome.colours().back()[channel], floor[channel]);
    }
}

TEST_F(sky_dome_test, a_high_sun_gives_a_deeper_blue_overhead_than_at_the_horizon)
{
    sky_dome dome;
    dome.update({0.f, 0.8660254f, -0.5f});
    EXPECT_FLOAT_EQ(sky_dome::gamma_exponent(60.f), 0.45f);
    auto const top = dome.colours().front();
    // The last vertex, at y = -0.1, stands in for the horizon.
    auto const horizon = dome.colours().back();
    EXPECT_GT(top.b / top.r, horizon.b / horizon.r);
    EXPECT_LT(top.r + top.g + top.b, horizon.r + horizon.g + horizon.b);
    for (auto const &colour : dome.colours()) {
        ASSERT_TRUE(std::isfinite(colour.r) && std::isfinite(colour.g) && std::isfinite(colour.b));
    }
}

TEST_F(sky_dome_test, average_and_horizon_colours)
{
    sky_dome dome;
    dome.update({0.3f, 0.5f, -0.8f});
    glm::vec3 all{0.f};
    glm::vec3 low{0.f};
    auto const &colours = dome.colours();
    for (std::size_t index = 0; index < colours.size(); ++index) {
        all += colours[index];
        // The last 550 vertices are the lowest ten rings of 55, from index 220 on.
        if (index >= colours.size() - 550) {
            low += colours[index];
        }
    }
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_NEAR(dome.average_colour()[channel], all[channel] / 770.f, 1e-5f);
        EXPECT_NEAR(dome.horizon_colour()[channel], low[channel] / 550.f, 1e-5f);
    }
}

TEST_F(sky_dome_test, saturation_and_hue_correction_come_from_the_settings)
{
    sky_dome plain;
    plain.update(sun_at_elevation(20.f));
    // Changed after plain has been computed, so the two domes share the sun and differ in
    // saturation.
    global_settings().sky_saturation = 0.f;
    sky_dome grey;
    grey.update(sun_at_elevation(20.f));
    // no saturation: every colour before the gamma is grey, so the channels are equal
    auto const colour = grey.colours()[300];
    EXPECT_FLOAT_EQ(colour.r, colour.g);
    EXPECT_FLOAT_EQ(colour.g, colour.b);
    EXPECT_NE(plain.colours()[300], colour);
}

} // namespace
