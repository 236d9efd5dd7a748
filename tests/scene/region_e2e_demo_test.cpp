// The bundled demo world (track, wires and terrain) through the test node loop: it binds, feeds every span,
// caches its terrain and builds the geometry of every section without a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "gfx/gfx_renderer.h"
#include "scene/shape_node.h"
#include "scene/scratch_data.h"
#include "tests/core/test_support.h"
#include "tests/scene/wire_support.h"
#include "tests/support/log_capture.h"

namespace {

// The wire world plus the terrain node kinds, placed with the loader's origin and rotation.
class demo_world : public wire_test::world {
public:
    demo_world()
    {
        for (auto const *type : {"triangles", "triangle_strip", "triangle_fan"}) {
            loader.on(type, [this](cParser &parser, scene::node_header const &header, glm::dvec3 const &origin) {
                region->add_shape(scene::shape_node::read_text(parser, header), scratch(origin), true);
            });
        }
        for (auto const *type : {"lines", "line_strip", "line_loop"}) {
            loader.on(type, [this](cParser &parser, scene::node_header const &header, glm::dvec3 const &origin) {
                region->add_lines(scene::lines_node::read_text(parser, header), scratch(origin));
            });
        }
    }

private:
    scene::scratch_data scratch(glm::dvec3 const &origin) const
    {
        scene::scratch_data data;
        data.origins.push(origin);
        data.rotation = loader.rotation;
        return data;
    }
};

std::string material_name(material_ref material)
{
    return material == 0 ? std::string() : global_renderer()->Material_Data(material).name;
}

// The cache keeps a position as a float offset from the piece's origin: equal within one float step
// of that offset. The compiler may keep or drop the rounding of an inline recomputation, so the
// exact value is not compared.
void expect_within_cached_precision(glm::dvec3 const &text, glm::dvec3 const &cached, glm::dvec3 const &origin,
                                    std::size_t vertex)
{
    for (int axis = 0; axis < 3; ++axis) {
        double const offset = std::abs(text[axis] - origin[axis]);
        double const step = std::max(offset, 1.0) * std::numeric_limits<float>::epsilon();
        EXPECT_NEAR(text[axis], cached[axis], step) << "vertex " << vertex << " axis " << axis;
    }
}

// Same lists in the same order; vertices equal within float precision relative to the piece's origin.
template <typename Piece>
void expect_same_pieces(std::vector<Piece> const &text, std::vector<Piece> const &cached, std::string const &where)
{
    ASSERT_EQ(text.size(), cached.size()) << where;
    for (std::size_t k = 0; k < text.size(); ++k) {
        auto const &a = text[k];
        auto const &b = cached[k];
        SCOPED_TRACE(where + " piece " + std::to_string(k) + " " + a.name);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.centre, b.centre);
        EXPECT_EQ(a.geometry_origin, b.geometry_origin);
        EXPECT_EQ(a.range_max_squared, b.range_max_squared);
        if constexpr (std::is_same_v<Piece, scene::shape_node>) {
            EXPECT_EQ(material_name(a.material), material_name(b.material));
        }
        ASSERT_EQ(a.vertices.size(), b.vertices.size());
        for (std::size_t v = 0; v < a.vertices.size(); ++v) {
            expect_within_cached_precision(a.vertices[v].position, b.vertices[v].position, a.geometry_origin, v);
            EXPECT_EQ(a.vertices[v].normal, b.vertices[v].normal) << v;
            EXPECT_EQ(a.vertices[v].texture, b.vertices[v].texture) << v;
        }
    }
}

TEST(region_e2e_demo, the_demo_world_loads_feeds_caches_and_builds_without_a_message)
{
    auto const content = std::filesystem::path(ZQ_SOURCE_DIR) / "content";
    test_support::working_directory cwd(content); // the rail profiles are read from there at build time
    demo_world world;
    test_support::log_capture log;
    for (auto const *file : {"scenery/demo/track.inc", "scenery/demo/tr/wires.inc", "scenery/demo/terrain.inc"}) {
        world.loader.load_file(file);
    }
    world.bind();
    world.connect();
    auto &region = *world.region;

    for (auto const &span : simulation::traction_registry) {
        EXPECT_NE(span->EndSources[0], nullptr) << span->name;
        EXPECT_NE(span->EndSources[1], nullptr) << span->name;
    }

    // Terrain placement: station b's yard fence turned a quarter round about its origin, in the cell of its centre.
    glm::dvec3 const fence_centre{215.355746 + 34.0, 1.2, 3406.237886 + 175.0};
    auto &yard_cell = region.section_at(fence_centre).cell_at(fence_centre);
    ASSERT_EQ(yard_cell.lines.size(), 1u);
    EXPECT_EQ(yard_cell.lines[0].vertices.size(), 4u);
    EXPECT_NEAR(yard_cell.lines[0].vertices[0].position.x, 215.355746 + 34.0, 1e-4);
    EXPECT_NEAR(yard_cell.lines[0].vertices[1].position.z, 3406.237886 + 350.0, 1e-4); // local (-350, 0.8, 34)

    // The ground is one sheet, a section-wide piece, from 1.5 km before the line to 1.5 km beyond its end, with
    // the river's valley 5.2 m deep under the bridge.
    scene::shape_node const *ground = nullptr;
    std::size_t section_pieces = 0;
    for (auto const &section : region.sections) {
        if (!section) {
            continue;
        }
        section_pieces += section->shapes.size();
        for (auto const &shape : section->shapes) {
            if (shape.name == "ground") {
                ground = &shape;
            }
        }
    }
    EXPECT_EQ(section_pieces, 1u);
    ASSERT_NE(ground, nullptr);
    ASSERT_EQ(ground->vertices.size(), 30u);
    double nearest_z = 0.0;
    double farthest_z = 0.0;
    double lowest = 0.0;
    for (auto const &vertex : ground->vertices) {
        nearest_z = std::min(nearest_z, vertex.position.z);
        farthest_z = std::max(farthest_z, vertex.position.z);
        lowest = std::min(lowest, vertex.position.y);
        EXPECT_GT(vertex.normal.y, 0.9f);
    }
    EXPECT_DOUBLE_EQ(nearest_z, -1500.0);
    EXPECT_DOUBLE_EQ(farthest_z, 5300.0);
    EXPECT_NEAR(lowest, -5.2, 1e-6);

    // The cache saved from the text loads into a fresh region with the same pieces.
    test_support::scratch_directory scratch;
    std::filesystem::create_directory(scratch.path() / "scenery");
    scene::world_region cached;
    {
        test_support::working_directory cache_cwd(scratch.path());
        region.save_binary_cache("demo.scn");
        ASSERT_TRUE(cached.has_binary_cache("demo.scn"));
        ASSERT_TRUE(cached.load_binary_cache("demo.scn"));
    }
    std::size_t compared = 0;
    for (std::size_t index = 0; index < region.sections.size(); ++index) {
        auto const *text = region.sections[index].get();
        auto const *binary = cached.sections[index].get();
        bool const has_terrain = text != nullptr && (!text->shapes.empty() || [&] {
            for (auto const &cell : text->cells) {
                if (!cell.shapes_opaque.empty() || !cell.shapes_translucent.empty() || !cell.lines.empty()) {
                    return true;
                }
            }
            return false;
        }());
        if (!has_terrain) {
            continue;
        }
        ASSERT_NE(binary, nullptr) << index;
        ++compared;
        auto const where = "section " + std::to_string(index);
        expect_same_pieces(text->shapes, binary->shapes, where);
        for (std::size_t cell = 0; cell < text->cells.size(); ++cell) {
            auto const at = where + " cell " + std::to_string(cell);
            expect_same_pieces(text->cells[cell].shapes_opaque, binary->cells[cell].shapes_opaque, at);
            expect_same_pieces(text->cells[cell].shapes_translucent, binary->cells[cell].shapes_translucent, at);
            expect_same_pieces(text->cells[cell].lines, binary->cells[cell].lines, at);
        }
    }
    EXPECT_GE(compared, 3u);

    // The geometry of every section: track chunks for every visible piece, a chunk per span and per terrain piece.
    for (auto &section : region.sections) {
        if (section) {
            section->build_geometry();
        }
    }
    for (auto const &piece : simulation::track_registry) {
        ASSERT_NE(piece, nullptr);
        EXPECT_FALSE(piece->PrimaryGeometry.empty()) << piece->name;
        for (auto const chunk : piece->PrimaryGeometry) {
            for (auto const &vertex : global_renderer()->Geometry_Vertices(chunk)) {
                ASSERT_TRUE(std::isfinite(vertex.position.x + vertex.position.y + vertex.position.z)) << piece->name;
                // relative to the piece's cell: never farther than a cell's reach
                ASSERT_LT(glm::length(vertex.position), 600.f) << piece->name;
            }
        }
    }
    for (auto const &span : simulation::traction_registry) {
        EXPECT_FALSE(span->Geometry.is_null()) << span->name;
    }
    EXPECT_FALSE(ground->geometry.is_null());
    EXPECT_TRUE(ground->vertices.empty()) << "uploaded pieces free their world vertices";
    EXPECT_EQ(global_renderer()->Geometry_Vertices(ground->geometry).size(), 30u);
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

} // namespace
