// A terrain text read and placed, then saved to the region cache and loaded again with its nodes skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/parser.h"
#include "scene/world_region.h"
#include "scene/scratch_data.h"
#include "tests/core/test_support.h"
#include "tests/scene/shape_support.h"
#include "tests/support/log_capture.h"

namespace {

// The same text serves both tests, so the second one can compare what the cache gives back with
// what the text itself produces.
std::string const fixture = std::string(ZQ_TEST_DIR) + "/fixtures/shapes_terrain.scn";

// Reads the whole fixture into the region. The caller must set scratch.terrain_cached beforehand:
// load_terrain checks it at each node and then passes over the node's body instead of adding
// geometry.
void load(scene::world_region &region, scene::scratch_data &scratch)
{
    cParser parser(fixture, cParser::source_kind::file);
    shape_test::load_terrain(parser, region, scratch);
}

TEST(shape_terrain, places_the_fixture_pieces)
{
    // Declared first, so it is destroyed last: the textured renderer is in place before any
    // material is looked up and stays until the region is gone.
    shape_test::renderer_scope renderer;
    test_support::log_capture log;
    scene::world_region region;
    scene::scratch_data scratch;
    load(region, scratch);

    auto &first = region.section_at({500, 0, 500});
    auto &second = region.section_at({1500, 0, 500});
    ASSERT_EQ(first.shapes.size(), 1u); // the cut triangle's two halves, one per section
    ASSERT_EQ(second.shapes.size(), 1u);
    // The cut lies on x = 1000, the border between the sections holding x = 500 and x = 1500. The
    // comparison is exact, so a vertex slightly off the border fails.
    EXPECT_EQ(first.shapes[0].vertices[2].position.x, 1000.0);
    EXPECT_EQ(second.shapes[0].geometry_origin, second.centre);

    auto const &corner = first.cell_at({110, 0, 110});
    ASSERT_EQ(corner.shapes_opaque.size(), 2u);
    // Two triangles of three vertices each were merged into one shape, so the centre below belongs
    // to the pair. near_c stays a shape of its own in the same cell.
    EXPECT_EQ(corner.shapes_opaque[0].vertices.size(), 6u); // near_a and near_b
    EXPECT_EQ(corner.shapes_opaque[0].centre, glm::dvec3(115, 0, 110));
    EXPECT_EQ(corner.shapes_opaque[1].name, "near_c");
    // The origin is the cell's centre, yet vertex positions stay in world coordinates, as the
    // strip's x of 410 below shows.
    EXPECT_EQ(corner.shapes_opaque[0].geometry_origin, corner.centre);
    ASSERT_EQ(corner.lines.size(), 1u);
    EXPECT_EQ(corner.lines[0].vertices.size(), 2u);
    EXPECT_EQ(corner.lines[0].radius, 5.f);

    auto const &strip = first.cell_at({410, 0, 100}).shapes_opaque;
    ASSERT_EQ(strip.size(), 1u);
    EXPECT_EQ(strip[0].vertices[0].position, glm::dvec3(410, 0, 100)); // (B, A, D)

    auto const &turned = region.section_at({3000, 0, -10}).cell_at({3000, 0, -10}).shapes_opaque;
    ASSERT_EQ(turned.size(), 1u);
    // Rotation angles are stored as floats before they turn a position, so this can only come
    // close; the pieces above compare exactly.
    EXPECT_NEAR(turned[0].vertices[0].position.x, 3000.0, 1e-5);
    EXPECT_NEAR(turned[0].vertices[0].position.z, -10.0, 1e-5);

    EXPECT_EQ(log.count_starting("Bad geometry: degenerate triangle encountered in node \"strip\""), 1u);
    EXPECT_EQ(log.count_starting("Lines node specified odd number of vertices, defined in file \""), 1u);
    EXPECT_EQ(log.count("Bad scenario: shape node \"far\" placed in location outside region bounds "
                        "(300003.33, 0.00, 3.33)"),
              1u);
}

TEST(shape_terrain, a_second_load_from_the_cache_gives_the_same_region)
{
    test_support::scratch_directory scratch_dir;
    std::filesystem::create_directory(scratch_dir.path() / "scenery");
    shape_test::renderer_scope renderer;
    scene::world_region text_region;
    scene::scratch_data text_scratch;
    load(text_region, text_scratch);
    {
        // The folder changes only around the cache calls, so both loads of the fixture run from
        // the test's usual folder.
        test_support::working_directory cwd(scratch_dir.path());
        text_region.save_binary_cache("terrain.scn");
    }

    scene::world_region cached_region;
    scene::scratch_data cached_scratch;
    {
        test_support::working_directory cwd(scratch_dir.path());
        // This has to be known before the load below, because it decides whether nodes are read or
        // skipped.
        cached_scratch.terrain_cached = cached_region.has_binary_cache("terrain.scn");
    }
    // Without this stop a missing cache would make the next load read the text again, and the
    // comparison would say nothing about the cache.
    ASSERT_TRUE(cached_scratch.terrain_cached);
    // Adds no geometry, only consumes the words, so whatever cached_region holds afterwards comes
    // from load_binary_cache.
    load(cached_region, cached_scratch);
    {
        test_support::working_directory cwd(scratch_dir.path());
        ASSERT_TRUE(cached_region.load_binary_cache("terrain.scn"));
    }
    for (std::size_t index = 0; index < text_region.sections.size(); ++index) {
        auto const *a = text_region.sections[index].get();
        auto const *b = cached_region.sections[index].get();
        // Both regions must have a section here or both must lack it; stopping on a mismatch keeps
        // the code below from using a null pointer.
        ASSERT_EQ(a == nullptr, b == nullptr) << index;
        if (a == nullptr) {
            continue;
        }
        EXPECT_EQ(a->radius, b->radius);
        ASSERT_EQ(a->shapes.size(), b->shapes.size());
        for (std::size_t cell = 0; cell < a->cells.size(); ++cell) {
            auto const &x = a->cells[cell];
            auto const &y = b->cells[cell];
            EXPECT_EQ(x.radius, y.radius);
            EXPECT_EQ(x.has_content, y.has_content);
            ASSERT_EQ(x.shapes_opaque.size(), y.shapes_opaque.size());
            ASSERT_EQ(x.lines.size(), y.lines.size());
            for (std::size_t k = 0; k < x.shapes_opaque.size(); ++k) {
                EXPECT_EQ(x.shapes_opaque[k].name, y.shapes_opaque[k].name);
                // Handles can be compared directly because both regions use one renderer, which
                // returns the same handle whenever a name is looked up again.
                EXPECT_EQ(x.shapes_opaque[k].material, y.shapes_opaque[k].material);
                EXPECT_EQ(x.shapes_opaque[k].vertices.size(), y.shapes_opaque[k].vertices.size());
            }
        }
    }
}

} // namespace
