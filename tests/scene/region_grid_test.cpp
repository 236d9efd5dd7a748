// The region's grid arithmetic: bounds, section columns, clamping, section and cell centres.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/world_region.h"

namespace {

using scene::world_region;

// The section index is row * region_side_sections + column, so the remainder gives the column and
// the quotient the row.
int column_of(double x) { return world_region::section_index({x, 0, 0}) % scene::region_side_sections; }
int row_of(double z) { return world_region::section_index({0, 0, z}) / scene::region_side_sections; }

TEST(region_grid, section_columns_and_bounds)
{
    struct row {
        double x;
        int column;
        bool inside;
    };
    double const nan = std::numeric_limits<double>::quiet_NaN();
    // One table serves both axes, so x and z must follow the same arithmetic. Division has to
    // round down, not toward zero: -0.001 / 1000 rounds to -1, and -1 + 250 is 249. NaN needs a
    // definite index too, since converting it to an integer is undefined in C++.
    row const rows[] = {
        {249999.99, 499, true},
        {250000.0, 499, false},  // open bound, clamped index
        {-250000.0, 0, false},
        {-249999.99, 0, true},
        {0.0, 250, true},        // x = 1000 k belongs to the section starting there: k + 250
        {1000.0, 251, true},
        {-1000.0, 249, true},
        {-0.001, 249, true},
        {123000.0, 373, true},
        {-250000.0 + 1000.0, 1, true},
        {1e12, 499, false},
        {-1e12, 0, false},
        {nan, 0, false},
    };
    for (auto const &r : rows) {
        EXPECT_EQ(column_of(r.x), r.column) << r.x;
        EXPECT_EQ(row_of(r.x), r.column) << r.x;
        EXPECT_EQ(world_region::contains_point({r.x, 0, 0}), r.inside) << r.x;
        EXPECT_EQ(world_region::contains_point({0, 0, r.x}), r.inside) << r.x;
    }
    EXPECT_TRUE(world_region::contains_point({0, 1e9, 0})); // height is not tested
}

TEST(region_grid, sections_are_made_on_first_use_with_their_centres)
{
    world_region region;
    // A lookup alone creates nothing. section_at does, and later lookups must return that same
    // object.
    EXPECT_EQ(region.find_section(world_region::section_index({10, 0, 10})), nullptr);
    auto &section = region.section_at({10, 0, 1500});
    EXPECT_EQ(&section, region.find_section(world_region::section_index({10, 0, 1500})));
    EXPECT_EQ(section.centre, glm::dvec3(500, 0, 1500)); // column 250, row 251
    EXPECT_EQ(section.radius, scene::section_start_radius);
    // Cells are 250 m wide, four to a side, counted from the section's low corner (0, 0, 1000).
    // Cell 15 is row 3, column 3: x = 3 * 250 + 125 = 875 and z = 1000 + 875 = 1875.
    EXPECT_EQ(section.cells[0].centre, glm::dvec3(125, 0, 1125));
    EXPECT_EQ(section.cells[1].centre, glm::dvec3(375, 0, 1125)); // row-major
    EXPECT_EQ(section.cells[4].centre, glm::dvec3(125, 0, 1375));
    EXPECT_EQ(section.cells[15].centre, glm::dvec3(875, 0, 1875));
    EXPECT_EQ(section.cells[15].radius, scene::cell_start_radius);
    EXPECT_EQ(&region.section_at({999.99, 0, 1999.99}), &section);
}

TEST(region_grid, a_point_outside_gets_the_clamped_section_and_its_normal_centre)
{
    world_region region;
    // x clamps to column 499, centre (499 - 250) * 1000 + 500 = 249500; z clamps to row 0, centre
    // -250000 + 500. The centre follows the index, not the point that first creates the section.
    auto &outside = region.section_at({300000, 0, -400000});
    EXPECT_EQ(outside.centre, glm::dvec3(249500, 0, -249500));
    EXPECT_EQ(&region.section_at({249999, 0, -249999}), &outside); // one index, one centre
}

TEST(region_grid, cells_of_a_point_with_offsets_clamp_to_the_section)
{
    world_region region;
    auto &section = region.section_at({500, 0, 500});
    struct row {
        glm::dvec3 point;
        int dx, dz;
        int cell;
    };
    // Offsets count whole cells and the result is clamped to 0..3 per axis. (600, 300) is column
    // 2, row 1, so 1 * 4 + 2 = 6; offsets 1, -1 lead to column 3, row 0, which is cell 3.
    row const rows[] = {
        {{0, 0, 0}, 0, 0, 0},
        {{249.99, 0, 0}, 0, 0, 0},
        {{250, 0, 0}, 0, 0, 1},
        {{999.99, 0, 999.99}, 0, 0, 15},
        {{600, 0, 300}, 0, 0, 6},
        {{600, 0, 300}, 1, -1, 3},
        {{100, 0, 100}, -1, -1, 0},    // clamped at the edge
        {{900, 0, 900}, 5, 5, 15},
        {{-50000, 0, 50000}, 0, 0, 12}, // far points clamp too
    };
    for (auto const &r : rows) {
        EXPECT_EQ(&section.cell_at(r.point, r.dx, r.dz), &section.cells[r.cell])
            << r.point.x << "," << r.point.z << " " << r.dx << "," << r.dz;
    }
}

TEST(region_grid, radius_grows_only_and_never_by_nan)
{
    float radius = 10.f;
    scene::enlarge_radius(radius, 5.0);
    EXPECT_EQ(radius, 10.f);
    // A stored NaN would make later comparisons false, so it must be ignored.
    scene::enlarge_radius(radius, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(radius, 10.f);
    scene::enlarge_radius(radius, 12.25);
    EXPECT_EQ(radius, 12.25f);
}

} // namespace
