// The map view's arithmetic: orientation, aspect, zoom steps and their bounds, zooming about a point, drags.
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include <glm/vec4.hpp>

#include "ui/map_view.h"

namespace {

// Checks the arithmetic that turns world metres into picture positions and back, with no window or
// simulation. Each test starts from a fresh view and changes it through its fields, scale,
// scale_about, centre_on or drag. It then builds the matrix for a picture size and heading and
// projects world points, or unprojects picture points, to compare them with values worked out by
// hand. Picture positions run from -1 to 1 on both axes, and the horizontal world point travels as
// a vec2 whose y is the world z.
glm::vec2 clip_of(glm::mat4 const &view, glm::vec3 world) {
    auto const clip = view * glm::vec4(world, 1.f);
    return {clip.x, clip.y};
}

TEST(map_view, north_is_up_and_minus_x_is_right) {
    ui::map_view view;
    auto const matrix = view.matrix(400, 400, ui::north);
    // 0.001 view units per metre: 500 m is half the picture
    auto const north = clip_of(matrix, {0.f, 7.f, 500.f});
    auto const east = clip_of(matrix, {-500.f, -3.f, 0.f});
    EXPECT_FLOAT_EQ(north.x, 0.f);
    EXPECT_FLOAT_EQ(north.y, 0.5f);
    EXPECT_FLOAT_EQ(east.x, 0.5f);
    EXPECT_FLOAT_EQ(east.y, 0.f);
    // heights do not reach the clip depth
    EXPECT_EQ((matrix * glm::vec4(0.f, 1e6f, 0.f, 1.f)).z, 0.f);
}

TEST(map_view, a_heading_turns_to_the_top) {
    ui::map_view view;
    // looking east (-x): east goes up, north to the left
    auto const matrix = view.matrix(400, 400, {-1.f, 0.f});
    // The heading is given as (x, z). This point lies 500 m along it, so at 0.001 units per metre
    // it lands 0.5 above the centre.
    auto const east = clip_of(matrix, {-500.f, 0.f, 0.f});
    auto const north = clip_of(matrix, {0.f, 0.f, 500.f});
    EXPECT_NEAR(east.x, 0.f, 1e-6f);
    EXPECT_NEAR(east.y, 0.5f, 1e-6f);
    EXPECT_NEAR(north.x, -0.5f, 1e-6f);
    EXPECT_NEAR(north.y, 0.f, 1e-6f);
}

TEST(map_view, metres_stay_square_on_wide_and_tall_pictures) {
    ui::map_view view;
    struct row {
        int width, height;
    };
    for (auto const r : {row{400, 200}, row{200, 400}, row{300, 300}}) {
        auto const matrix = view.matrix(r.width, r.height, ui::north);
        // At 400 x 200, 100 m east is 0.1 of clip space, or 20 pixels. North must then reach 0.2
        // on the shorter side to cover the same 20.
        auto const east = clip_of(matrix, {-100.f, 0.f, 0.f});
        auto const north = clip_of(matrix, {0.f, 0.f, 100.f});
        // pixels per 100 m across equal pixels per 100 m up
        EXPECT_NEAR(east.x * r.width / 2.f, north.y * r.height / 2.f, 1e-4f) << r.width << " x " << r.height;
        // the longer side keeps the zoom
        EXPECT_NEAR(r.width >= r.height ? east.x : north.y, 0.1f, 1e-6f);
    }
}

TEST(map_view, plus_then_minus_gives_the_same_matrix_bit_for_bit) {
    ui::map_view view;
    view.offset_x = 0.3172f;
    view.offset_z = -0.0713f;
    auto const before = view.matrix(517, 389, ui::north);
    // Doubling and halving a float of this size changes only its exponent, so the exact comparison
    // below can hold. The offsets scale with the zoom, which keeps the same world point at the
    // centre.
    ASSERT_TRUE(view.scale(2.f));
    EXPECT_FLOAT_EQ(view.zoom, 0.002f);
    EXPECT_FLOAT_EQ(view.offset_x, 0.6344f);
    EXPECT_FLOAT_EQ(view.offset_z, -0.1426f);
    ASSERT_TRUE(view.scale(0.5f));
    auto const after = view.matrix(517, 389, ui::north);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST(map_view, zoom_steps_beyond_the_bounds_change_nothing) {
    ui::map_view view;
    int doublings = 0;
    // The loop ends only because scale returns false at the bound and leaves the zoom as it was.
    while (view.scale(2.f)) {
        ++doublings;
    }
    EXPECT_EQ(doublings, 9); // 0.512; 1.024 is beyond
    EXPECT_FLOAT_EQ(view.zoom, 0.512f);
    view.zoom = 0.001f;
    int halvings = 0;
    while (view.scale(0.5f)) {
        ++halvings;
    }
    EXPECT_EQ(halvings, 9); // 1.95e-6; 9.8e-7 is beyond
    EXPECT_GE(view.zoom, ui::map_view::min_zoom);
    EXPECT_FALSE(view.scale_about(0.5f, {10.f, 10.f}));
    EXPECT_TRUE(std::isfinite(view.matrix(100, 100, ui::north)[0][0]));
}

TEST(map_view, zooming_about_a_point_keeps_it_in_place) {
    ui::map_view view;
    view.offset_x = 0.21f;
    view.offset_z = -0.4f;
    glm::vec2 const normalised{0.37f, -0.61f};
    auto const world = ui::unproject(view.matrix(640, 360, ui::north), normalised);
    ASSERT_TRUE(view.scale_about(2.f, world));
    EXPECT_FLOAT_EQ(view.zoom, 0.002f);
    // The unprojected point's y goes back in as the world z.
    auto const again = clip_of(view.matrix(640, 360, ui::north), {world.x, 0.f, world.y});
    EXPECT_NEAR(again.x, normalised.x, 1e-5f);
    EXPECT_NEAR(again.y, normalised.y, 1e-5f);
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN point, as unproject gives for a matrix without an inverse, is refused before the zoom
    // changes.
    EXPECT_FALSE(view.scale_about(2.f, {nan, 0.f}));
    EXPECT_FLOAT_EQ(view.zoom, 0.002f);
}

TEST(map_view, unprojection_inverts_the_turned_matrix) {
    ui::map_view view;
    view.zoom = 0.004f;
    // The zoom is set first because the offsets are in view units, which depend on it.
    view.centre_on({120.0, 5.0, -80.0});
    auto const matrix = view.matrix(300, 500, {0.6f, 0.8f});
    glm::vec3 const world{150.f, 0.f, -20.f};
    auto const back = ui::unproject(matrix, clip_of(matrix, world));
    EXPECT_NEAR(back.x, world.x, 1e-3f);
    EXPECT_NEAR(back.y, world.z, 1e-3f);
    // the centre is the followed point
    auto const centre = ui::unproject(matrix, {0.f, 0.f});
    EXPECT_NEAR(centre.x, 120.f, 1e-3f);
    EXPECT_NEAR(centre.y, -80.f, 1e-3f);
    EXPECT_TRUE(std::isnan(ui::unproject(glm::mat4(0.f), {0.f, 0.f}).x));
}

TEST(map_view, a_drag_moves_the_offsets_by_its_share_of_the_picture) {
    ui::map_view view;
    // 40 of 400 pixels is a tenth of the width, and clip space is 2 wide, hence 0.2 with the sign
    // reversed.
    view.drag(40.f, -20.f, 400.f, 200.f);
    EXPECT_FLOAT_EQ(view.offset_x, -0.2f);
    EXPECT_FLOAT_EQ(view.offset_z, 0.2f);
    view.drag(40.f, 40.f, 0.f, 200.f); // no picture
    EXPECT_FLOAT_EQ(view.offset_x, -0.2f);
    // the pointer's place, y up
    auto const point = ui::normalised_point({150.f, 70.f}, {100.f, 50.f, 100.f, 80.f});
    // x is 50 into a width of 100, the middle. y is 20 down a height of 80, a quarter, so 1 - 2 *
    // 0.25 = 0.5.
    EXPECT_FLOAT_EQ(point.x, 0.f);
    EXPECT_FLOAT_EQ(point.y, 0.5f);
}

} // namespace
