// Placement of shape and lines pieces: splitting at section borders, the list choice, merging and transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "scene/shape_node.h"
#include "scene/world_region.h"
#include "scene/scratch_data.h"
#include "tests/scene/shape_support.h"
#include "tests/support/log_capture.h"

namespace {

constexpr double unlimited = std::numeric_limits<double>::max();

scene::shape_node shape(std::vector<glm::dvec3> const &points, double range_max_squared = 0.0)
{
    scene::shape_node result;
    for (auto const &point : points) {
        result.vertices.push_back({point, {0, 1, 0}, {}});
    }
    result.range_max_squared = range_max_squared;
    return result;
}

scene::lines_node lines(std::vector<glm::dvec3> const &points)
{
    scene::lines_node result;
    for (auto const &point : points) {
        result.vertices.push_back({point});
    }
    return result;
}

// Every shape piece of a section, its section-wide list first, then cell by cell.
std::vector<scene::shape_node const *> pieces(scene::region_section const *section)
{
    // A null section gives an empty list, so a test can ask about a section that was never
    // created. The pointers lead into the section's own lists and may dangle once those lists
    // change.
    std::vector<scene::shape_node const *> result;
    if (section == nullptr) {
        return result;
    }
    for (auto const &piece : section->shapes) {
        result.push_back(&piece);
    }
    for (auto const &cell : section->cells) {
        for (auto const *list : {&cell.shapes_opaque, &cell.shapes_translucent}) {
            for (auto const &piece : *list) {
                result.push_back(&piece);
            }
        }
    }
    return result;
}

class shape_placement : public ::testing::Test {
protected:
    scene::region_section *section(glm::dvec3 const &point) const
    {
        return region.find_section(scene::world_region::section_index(point));
    }

    // Declared first, so the renderer is in place before region is built and outlives it.
    shape_test::renderer_scope renderer;
    scene::world_region region;
    scene::scratch_data scratch;
};

TEST_F(shape_placement, one_triangle_splits_only_beyond_the_margin)
{
    struct row {
        double reach;
        std::size_t pieces_here;
        std::size_t pieces_next;
    };
    // The border is at x = 1000. A corner 150 m past it leaves the triangle whole in the section
    // of its centre (mean x 716.7), while one 250 m past it causes a cut, so the margin lies
    // between these two.
    for (auto const &r : {row{1150.0, 1, 0}, row{1250.0, 1, 1}}) {
        scene::world_region fresh;
        fresh.add_shape(shape({{100, 0, 100}, {900, 0, 100}, {r.reach, 0, 700}}), scratch, true);
        auto const here = pieces(fresh.find_section(scene::world_region::section_index({500, 0, 500})));
        auto const next = pieces(fresh.find_section(scene::world_region::section_index({1500, 0, 500})));
        ASSERT_EQ(here.size(), r.pieces_here) << r.reach;
        ASSERT_EQ(next.size(), r.pieces_next) << r.reach;
        if (r.pieces_next == 1) {
            // Both halves share the crossing point on x = 1000 and keep their own centres.
            auto const &cut = here[0]->vertices;
            auto const &rest = next[0]->vertices;
            ASSERT_EQ(cut.size(), 3u);
            ASSERT_EQ(rest.size(), 3u);
            EXPECT_EQ(cut[2].position.x, 1000.0);
            EXPECT_EQ(rest[0].position, cut[2].position);
            EXPECT_EQ(rest[2].position, glm::dvec3(r.reach, 0, 700));
            EXPECT_EQ(next[0]->centre, scene::vertex_mean(rest));
        }
    }
}

TEST_F(shape_placement, several_triangles_never_split)
{
    region.add_shape(shape({{100, 0, 100}, {900, 0, 100}, {1800, 0, 700}, {100, 0, 200}, {900, 0, 200}, {100, 0, 900}}),
                     scratch, true);
    // The third corner reaches 800 m past the border, far more than the margin, but the shape
    // holds two triangles. Its mean x is 3900 / 6 = 650, so it goes whole into the first section
    // and the next one is not even created.
    auto const here = pieces(section({500, 0, 500}));
    ASSERT_EQ(here.size(), 1u);
    EXPECT_EQ(here[0]->vertices.size(), 6u);
    EXPECT_EQ(section({1500, 0, 500}), nullptr);
}

TEST_F(shape_placement, list_choice_by_translucency_and_ranges)
{
    struct row {
        bool translucent;
        double range_max_squared;
        double range_min_squared;
        bool section_wide;
    };
    // Only the second row is section-wide: opaque, with no minimum range and a maximum of 1000 m.
    // Being translucent, ending at 300 m or having a minimum above 0 sends the piece to a cell
    // instead.
    for (auto const &r : {row{true, 1e6, 0, false}, row{false, 1e6, 0, true}, row{false, 90000, 0, false},
                          row{false, unlimited, 1, false}}) {
        scene::world_region fresh;
        auto piece = shape({{100, 0, 100}, {110, 0, 100}, {100, 0, 110}}, r.range_max_squared);
        piece.translucent = r.translucent;
        piece.range_min_squared = r.range_min_squared;
        fresh.add_shape(std::move(piece), scratch, true);
        auto &placed = fresh.section_at({100, 0, 100});
        auto const &cell = placed.cell_at({100, 0, 100});
        EXPECT_EQ(placed.shapes.size(), r.section_wide ? 1u : 0u) << r.range_max_squared;
        EXPECT_EQ(cell.shapes_translucent.size(), r.translucent ? 1u : 0u);
        EXPECT_EQ(cell.shapes_opaque.size(), !r.translucent && !r.section_wide ? 1u : 0u);
        EXPECT_EQ(cell.has_content, !r.section_wide);
        auto const &piece_placed = r.section_wide ? placed.shapes[0]
                                   : r.translucent ? cell.shapes_translucent[0]
                                                   : cell.shapes_opaque[0];
        EXPECT_EQ(piece_placed.geometry_origin, r.section_wide ? placed.centre : cell.centre);
        // The mean is (103.33, 0, 103.33). The farthest corner is 6.67 and 3.33 away along the
        // axes, which gives 7.45, or sqrt(500) / 3.
        EXPECT_NEAR(piece_placed.radius, std::sqrt(500.0) / 3.0, 1e-4);
    }
}

TEST_F(shape_placement, merging_needs_equal_ranges_and_nearness_in_cells_only)
{
    struct row {
        double distance;
        std::size_t pieces;
    };
    for (auto const &r : {row{24.0, 1}, row{25.0, 2}}) {
        scene::world_region fresh;
        for (double x : {10.0, 10.0 + r.distance}) {
            // The offsets cancel out, so the centre is exactly (x, 0, 10): -1 + 2 - 1 = 0 and (11
            // + 11 + 8) / 3 = 10. The distance between the centres is then the row's value, and 25
            // is already too far.
            auto piece = shape({{x - 1, 0, 11}, {x + 2, 0, 11}, {x - 1, 0, 8}}, 1e6);
            // An opaque piece with this range would go to the section-wide list, where distance
            // does not count.
            piece.translucent = true;
            fresh.add_shape(std::move(piece), scratch, true);
        }
        EXPECT_EQ(fresh.section_at({10, 0, 10}).cell_at({10, 0, 10}).shapes_translucent.size(), r.pieces) << r.distance;
    }
    // Far opaque pieces of one section merge wherever they lie in it.
    region.add_shape(shape({{10, 0, 10}, {20, 0, 10}, {10, 0, 20}}, 1e6), scratch, true);
    region.add_shape(shape({{900, 0, 900}, {910, 0, 900}, {900, 0, 910}}, 1e6), scratch, true);
    auto const &merged = region.section_at({10, 0, 10}).shapes;
    // The two centres are about 1259 m apart, some fifty times the limit that holds in cells.
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].vertices.size(), 6u);
    // Different ranges never merge in a cell.
    region.add_shape(shape({{10, 0, 10}, {20, 0, 10}, {10, 0, 20}}, 100.0), scratch, true);
    region.add_shape(shape({{10, 0, 10}, {20, 0, 10}, {10, 0, 20}}, 200.0), scratch, true);
    // Both pieces have the same corners, so the ranges are the one thing that keeps them apart.
    EXPECT_EQ(region.section_at({10, 0, 10}).cell_at({10, 0, 10}).shapes_opaque.size(), 2u);
}

TEST_F(shape_placement, lines_merge_below_ten_metres_and_enlarge_the_bounds)
{
    // The centres lie at x = 102, 111 and 122. The first two are 9 m apart and merge to a centre
    // of 106.5, which leaves the third 15.5 m away, so it stays a second piece.
    region.add_lines(lines({{100, 0, 100}, {104, 0, 100}}), scratch);
    region.add_lines(lines({{109, 0, 100}, {113, 0, 100}}), scratch);  // 9 m away: merged
    region.add_lines(lines({{120, 0, 100}, {124, 0, 100}}), scratch);  // 11 m from the merged centre
    auto &placed = region.section_at({100, 0, 100});
    auto const &cell = placed.cell_at({100, 0, 100});
    ASSERT_EQ(cell.lines.size(), 2u);
    EXPECT_EQ(cell.lines[0].vertices.size(), 4u);
    EXPECT_EQ(cell.lines[0].geometry_origin, cell.centre);
    EXPECT_TRUE(cell.has_content);

    // A fence 600 m long centred in a corner cell reaches beyond the cell's and section's start radii.
    region.add_lines(lines({{-200, 0, 125}, {400, 0, 125}}), scratch);
    auto const &corner = placed.cell_at({100, 0, 125});
    // The fence reaches 300 m to both sides of its centre, so the radius has to cover the distance
    // to that centre plus 300. The same holds for the section below; 1e-3 allows for rounding.
    EXPECT_GE(corner.radius, glm::distance(corner.centre, glm::dvec3(100, 0, 125)) + 300.0 - 1e-3);
    EXPECT_GE(placed.radius, glm::distance(placed.centre, glm::dvec3(100, 0, 125)) + 300.0 - 1e-3);
}

TEST_F(shape_placement, rotation_and_origin_move_the_vertices)
{
    // The quarter turn about y maps (x, z) to (z, -x), and the origin is added afterwards: (10, 1,
    // 0) becomes (5000, 1, 4990) and (10, 1, 30) becomes (5030, 1, 4990). In the other order the
    // origin would be turned as well. The normal is turned but not shifted.
    scratch.rotation = {0.f, 90.f, 0.f};
    scratch.origins.push({5000, 0, 5000});
    auto piece = shape({{10, 1, 0}, {20, 1, 0}, {10, 1, 30}});
    piece.vertices[0].normal = {1, 0, 0};
    region.add_shape(std::move(piece), scratch, true);
    auto const found = pieces(section({5010, 0, 4986}));
    ASSERT_EQ(found.size(), 1u);
    auto const &v = found[0]->vertices;
    EXPECT_NEAR(v[0].position.x, 5000.0, 1e-5);
    EXPECT_NEAR(v[0].position.z, 4990.0, 1e-5);
    EXPECT_NEAR(v[2].position.x, 5030.0, 1e-5);
    EXPECT_EQ(v[2].position.y, 1.0);
    EXPECT_NEAR(v[0].normal.z, -1.f, 1e-6f);
    EXPECT_NEAR(found[0]->centre.x, 5010.0, 1e-5);

    // Model shapes are already in world coordinates.
    auto model = shape({{10, 1, 0}, {20, 1, 0}, {10, 1, 30}});
    model.centre = {40.0 / 3, 1, 10};
    // The rotation and the origin are still set in scratch, so finding the piece at its own
    // coordinates shows that passing false leaves them out.
    region.add_shape(std::move(model), scratch, false);
    ASSERT_EQ(pieces(section({10, 0, 10})).size(), 1u);
}

TEST_F(shape_placement, pieces_outside_the_region_are_reported_and_dropped)
{
    test_support::log_capture log;
    region.add_shape(shape({{300000, 0, 0}, {300010, 0, 0}, {300000, 0, 10}}), scratch, true);
    auto named = lines({{0, 0, 260000}, {0, 0, 260002}});
    named.name = "fence";
    region.add_lines(std::move(named), scratch);
    // The location reported is the mean of the vertices, here x = 900010 / 3 = 300003.33. A node
    // without a name is reported without quotes, while the fence below has its name quoted.
    EXPECT_EQ(log.count_starting("Bad scenario: shape node placed in location outside region bounds "
                                 "(300003.33, 0.00, 3.33)"),
              1u);
    EXPECT_EQ(log.count_starting("Bad scenario: lines node \"fence\" placed in location outside region bounds "
                                 "(0.00, 0.00, 260001.00)"),
              1u);
    for (auto const &created : region.sections) {
        EXPECT_EQ(created, nullptr);
    }
}

TEST_F(shape_placement, non_finite_or_far_vertices_are_never_split)
{
    test_support::log_capture log;
    double const nan = std::numeric_limits<double>::quiet_NaN();
    region.add_shape(shape({{100, 0, 100}, {900, 0, 100}, {nan, 0, 700}}), scratch, true);
    region.add_shape(shape({{100, 0, 100}, {900, 0, 100}, {3.0e6, 0, 700}}), scratch, true);
    // Both shapes are single triangles, the kind that can be split, so one message apiece shows
    // that neither was cut. Their mean x is NaN in one case and about 1000333 in the other, and
    // both count as outside.
    EXPECT_EQ(log.count_starting("Bad scenario: shape node placed in location outside region bounds ("), 2u);
}

TEST_F(shape_placement, switch_bed_materials_are_dropped_while_switch_beds_are_made)
{
    for (bool const make_beds : {true, false}) {
        global_settings().createswitchtrackbeds = make_beds;
        scene::world_region fresh;
        auto piece = shape({{10, 0, 10}, {20, 0, 10}, {10, 0, 20}});
        piece.material = global_renderer()->Lookup_Material("tory/zwrot34r300pods-new", true);
        fresh.add_shape(std::move(piece), scratch, true);
        // One comparison serves both passes. While beds are made the piece is dropped and no
        // section is created for it, so the lookup gives null; with the setting off the same piece
        // is kept.
        EXPECT_EQ(fresh.find_section(scene::world_region::section_index({10, 0, 10})) == nullptr, make_beds);
    }
}

} // namespace
