// The passes' arithmetic: shadow splits and fits, sun quantising, section scans, head-light order, fog, moon and shadow colours.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "gfx/pick_colour.h"
#include "gfx/section_scan.h"
#include "opengl33renderer/pass_math.h"
#include "gfx/precipitation_mesh.h"

namespace {

using namespace opengl33;
using gfx::moon_atlas_cell;
using gfx::quantised_sun_direction;
using gfx::shadow_colour;
using gfx::shadow_light_direction;
using gfx::snap_bounds;
using gfx::texel_snap_offset;

// The splits go up in steps and not in proportion: 6000 still uses the values of 4096, and 8192
// doubles them again.
TEST(shadow_cascades, splits_grow_with_maps_above_2048) {
    struct row {
        int size;
        std::array<float, 4> splits;
    };
    for (auto const &[size, splits] : {row{1024, {0, 5, 25, 1}}, row{2048, {0, 5, 25, 1}}, row{4096, {0, 10, 50, 1}},
                                       row{6000, {0, 10, 50, 1}}, row{8192, {0, 20, 100, 1}}}) {
        EXPECT_EQ(shadow_splits(size), splits) << size;
    }
    // the last split is a fraction: that cascade ends at the shadow range
    auto const splits = shadow_splits(2048);
    // The ends are squared distances with a margin that shrinks by cascade: 5 + 3 = 8, 25 + 2 =
    // 27, and for the fraction 250 * 1 + 1 = 251.
    EXPECT_FLOAT_EQ(cascade_end(splits, 0, 250.f), 8.f * 8.f);
    EXPECT_FLOAT_EQ(cascade_end(splits, 1, 250.f), 27.f * 27.f);
    EXPECT_FLOAT_EQ(cascade_end(splits, 2, 250.f), 251.f * 251.f);
}

TEST(shadow_cascades, a_low_sun_is_flattened_to_the_minimum_angle) {
    // The normalised y is about -0.05, above the limit of -0.2, so it is replaced by -0.2 and the
    // vector normalised again. The resulting y is therefore about -0.196 and not -0.2 itself.
    auto const direction = shadow_light_direction(glm::normalize(glm::vec3(1.f, -0.05f, 0.f)), -0.2f);
    auto const expected = glm::normalize(glm::vec3(glm::normalize(glm::vec3(1.f, -0.05f, 0.f)).x, -0.2f, 0.f));
    EXPECT_NEAR(direction.x, expected.x, 1e-6f);
    EXPECT_NEAR(direction.y, expected.y, 1e-6f);
    // a steep sun keeps its direction, a zero one falls back to straight down
    EXPECT_EQ(shadow_light_direction({0.f, -1.f, 0.f}, -0.2f), glm::vec3(0.f, -1.f, 0.f));
    // The limit is 0 here, so flattening cannot lend the zero vector a length; normalising it
    // would give NaN.
    EXPECT_EQ(shadow_light_direction({0.f, 0.f, 0.f}, 0.f), glm::vec3(0.f, -1.f, 0.f));
}

TEST(shadow_cascades, bounds_snap_outwards_and_the_origin_lands_on_a_texel) {
    glm::vec3 low{-12.f, -0.5f, 49.f};
    glm::vec3 high{12.f, 0.5f, 51.f};
    // The low corner rounds down and the high one up to multiples of 5: -12 becomes -15, 49
    // becomes 45 and 51 becomes 55, so the snapped box still contains the original.
    snap_bounds(low, high, 5.f);
    EXPECT_EQ(low, glm::vec3(-15.f, -5.f, 45.f));
    EXPECT_EQ(high, glm::vec3(15.f, 5.f, 55.f));
    // Clip space is 2 wide, so a texel of a 2048 map is 1/1024. For x = 0.123456 the origin lies
    // at texel 126.42 and moves to 126; the shift is at most half a texel. The last x is exactly
    // the halfway case.
    for (double x : {0.123456, -0.77777, 0.5 / 1024.0}) {
        glm::dvec4 const clip{x, -x / 3.0, 0.0, 1.0};
        auto const offset = texel_snap_offset(clip, 2048);
        auto const k = 1024.0;
        EXPECT_NEAR((clip.x + offset.x) * k, std::round((clip.x + offset.x) * k), 1e-3) << x;
        EXPECT_NEAR((clip.y + offset.y) * k, std::round((clip.y + offset.y) * k), 1e-3) << x;
        EXPECT_LE(std::abs(offset.x) * k, 0.5 + 1e-6);
    }
}

TEST(shadow_cascades, the_bias_matrix_scales_depth_only_without_clip_control) {
    glm::vec4 const clip{-1.f, 1.f, -1.f, 1.f};
    // x and y go from -1..1 to 0..1 in both cases. Depth does so without clip control and is left
    // at -1 with it.
    EXPECT_EQ(shadow_bias(false) * clip, glm::vec4(0.f, 1.f, 0.f, 1.f));
    EXPECT_EQ(shadow_bias(true) * clip, glm::vec4(0.f, 1.f, -1.f, 1.f));
    // reversed depth: the near plane goes to 1 (clip control) or stays the far end of -z
    EXPECT_EQ(depth_remap(true) * glm::vec4(0.f, 0.f, 0.f, 1.f), glm::vec4(0.f, 0.f, 0.5f, 1.f));
    EXPECT_EQ(depth_remap(false) * glm::vec4(0.f, 0.f, 0.25f, 1.f), glm::vec4(0.f, 0.f, -0.25f, 1.f));
}

TEST(pass_preparation, draw_ranges_by_mode) {
    // factor 1.5, base 2500, viewport factor 0.8, shadow range 300
    struct row {
        rendermode mode;
        float range;
    };
    // Colour takes the full product 2500 * 1.5 * 0.8 = 3000, shadows take the shadow range
    // unscaled, and a pass of no kind gets 0.
    for (auto const &[mode, range] : {row{rendermode::color, 3000.f}, row{rendermode::shadows, 300.f},
                                      row{rendermode::reflections, 2000.f}, row{rendermode::pickcontrols, 50.f},
                                      row{rendermode::pickscenery, 1000.f}, row{rendermode::none, 0.f}}) {
        EXPECT_FLOAT_EQ(mode_draw_range(mode, 1.5f, 2500.f, 0.8f, 300.f), range) << static_cast<int>(mode);
    }
}

TEST(pass_preparation, the_sun_is_quantised_and_a_zero_keeps_the_last) {
    glm::vec3 const previous{0.f, -1.f, 0.f};
    // a direction on the grid keeps its value; one that rounds to nothing keeps the last
    auto const direction = quantised_sun_direction({0.6f, -0.8f, 0.f}, previous);
    EXPECT_NEAR(direction.x, 0.6f, 1e-6f);
    EXPECT_NEAR(direction.y, -0.8f, 1e-6f);
    EXPECT_EQ(quantised_sun_direction({0.001f, 0.f, 0.f}, previous), previous);
    EXPECT_EQ(quantised_sun_direction({0.f, 0.f, 0.f}, previous), previous);
    // NaN is not equal to 0, so a plain test for the zero vector would let it through.
    EXPECT_EQ(quantised_sun_direction({NAN, 0.f, 0.f}, previous), previous);
}

TEST(region_culling, the_section_scan_covers_the_range_and_stops_at_the_edges) {
    // The camera at 0 stands in column 250 of the 1 km sections, and three sections to either side
    // make the first column 250 - 3 = 247.
    auto const scan = gfx::scan_sections({0.0, 0.0, 0.0}, 2500.f, 1.f);
    EXPECT_EQ(scan.n, 6); // 7 x 7 sections
    EXPECT_EQ(scan.first_column, 247);
    EXPECT_EQ(scan.first_row, 247);
    // x = -249900 falls into column 0, so the first column is 0 - 3 = -3. The scan reports it as
    // it is and leaves the skipping to the loop.
    auto const edge = gfx::scan_sections({-249900.0, 0.0, 0.0}, 2500.f, 1.f);
    EXPECT_EQ(edge.first_column, -3); // the scan skips columns below 0
    // n counts the steps after the first section, so -1 makes a loop from 0 through n run not at
    // all.
    EXPECT_EQ(gfx::scan_sections({NAN, 0.0, 0.0}, 2500.f, 1.f).n, -1);
    EXPECT_EQ(gfx::scan_sections({0.0, 0.0, INFINITY}, 2500.f, 1.f).n, -1);
}

TEST(light_selection, headlights_are_ordered_by_distance_for_their_intensity) {
    glm::dvec3 const camera{0.0};
    glm::dvec3 const near{100.0, 0.0, 0.0};
    glm::dvec3 const far{150.0, 0.0, 0.0};
    // 22500 / 3 = 7500 < 10000 / 1
    EXPECT_TRUE(headlight_before(far, 3.f, near, 1.f, camera));
    // The swapped pair must give false, as a sort needs a strict order.
    EXPECT_FALSE(headlight_before(near, 1.f, far, 3.f, camera));
    EXPECT_FALSE(headlight_before(near, 0.f, far, 3.f, camera)) << "dark ones last";
    // Even a weak far light, 22500 / 0.1, goes before a dark one, whose division by 0 must not
    // decide.
    EXPECT_TRUE(headlight_before(far, 0.1f, near, 0.f, camera));
}

TEST(light_selection, fog_follows_the_overcast_and_no_fog_keeps_the_distance) {
    // 3000 / (2 * 1.5) = 1000, and the density is 1 / 1000. An overcast of 0.2 below leaves the
    // 3000 unchanged, so the divisor does not fall under 1.
    auto const thick = frame_fog(3000.f, 1.5f, 2000.f);
    EXPECT_FLOAT_EQ(thick.visibility, 1000.f);
    EXPECT_FLOAT_EQ(thick.density, 0.001f);
    auto const none = frame_fog(0.f, 1.5f, 1234.f);
    EXPECT_FLOAT_EQ(none.visibility, 1234.f);
    EXPECT_EQ(none.density, 0.f);
    EXPECT_FLOAT_EQ(frame_fog(3000.f, 0.2f, 0.f).visibility, 3000.f);
}

TEST(environment, moon_cells_and_shadow_colours) {
    EXPECT_EQ(moon_atlas_cell(50.f), glm::vec2(0.66f, 0.333f));
    EXPECT_EQ(moon_atlas_cell(28.f), glm::vec2(0.f, 1.f));
    EXPECT_EQ(moon_atlas_cell(0.f), glm::vec2(0.f, 1.f));
    EXPECT_EQ(moon_atlas_cell(14.f), glm::vec2(0.333f, 0.667f));
    glm::vec4 const white(1.f);
    glm::vec4 const daylight(0.25f, 0.3f, 0.35f, 1.f);
    EXPECT_EQ(shadow_colour(30.f, false, 0.f), daylight);
    EXPECT_EQ(shadow_colour(-6.f, false, 0.f), white);
    EXPECT_EQ(shadow_colour(-7.f, false, 0.f), white);
    EXPECT_EQ(shadow_colour(-20.f, true, 0.f), daylight) << "moonlight casts shadows";
    EXPECT_EQ(shadow_colour(30.f, false, 1.5f), white);
    // -3 is halfway between 0, where the daylight colour still holds, and -6, where it is white:
    // 0.25 + 0.75 / 2 = 0.625.
    auto const half = shadow_colour(-3.f, false, 0.f);
    EXPECT_FLOAT_EQ(half.r, 0.625f);
    EXPECT_FLOAT_EQ(shadow_tone(0.5f), std::pow(0.5f, 2.2f));
}

TEST(pick_colours, indices_map_to_bytes) {
    EXPECT_EQ(gfx::index_to_pick_color(1), glm::vec4(0.f, 0.f, 1.f / 255.f, 1.f));
    // The lowest byte of the index goes to blue, the next to green and the third to red.
    EXPECT_EQ(gfx::index_to_pick_color(0x010203), glm::vec4(1.f / 255.f, 2.f / 255.f, 3.f / 255.f, 1.f));
}

TEST(precipitation_mesh, eighteen_segments_give_four_layers_of_four_rings) {
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> coordinates;
    std::vector<std::uint16_t> indices;
    precipitation_mesh::build(18, vertices, coordinates, indices);
    // 4 layers * 4 rings * 19 vertices = 304: each ring of 18 segments has one vertex more, which
    // closes it.
    EXPECT_EQ(vertices.size(), 304U);
    EXPECT_EQ(coordinates.size(), 304U);
    // rings 1 and 3 add one triangle per segment, ring 2 two
    EXPECT_EQ(indices.size(), 4U * 18U * 4U * 3U);
    for (auto index : indices) {
        ASSERT_LT(index, vertices.size());
    }
    // the outer layer's first vertex, top ring: radius 25 and a tenfold height
    EXPECT_NEAR(vertices[0].y, 250.f, 1e-3f);
    // The vectors still hold the previous mesh, so a build without segments has to empty them.
    precipitation_mesh::build(0, vertices, coordinates, indices);
    EXPECT_TRUE(vertices.empty());
}

} // namespace
