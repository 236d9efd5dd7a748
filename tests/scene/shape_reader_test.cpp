// Triangle and lines node readers: assembly of strips and fans, texture clamps, colours, merging and upload.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/null_renderer.h"
#include "scene/shape_node.h"
#include "tests/scene/shape_support.h"
#include "tests/support/log_capture.h"

namespace {

using shape_test::read_lines;
using shape_test::read_shape;
using shape_test::triangle_body;

glm::dvec3 const A{0, 0, 0}, B{10, 0, 0}, C{0, 0, 10}, D{10, 0, 10}, E{20, 0, 5};

std::vector<glm::dvec3> positions(std::vector<scene::world_vertex> const &vertices)
{
    std::vector<glm::dvec3> result;
    for (auto const &vertex : vertices) {
        result.push_back(vertex.position);
    }
    return result;
}

TEST(shape_reader, assembles_lists_strips_and_fans)
{
    shape_test::renderer_scope scope;
    glm::dvec3 const F{30, 0, 40}, G{40, 0, 5};
    struct row {
        char const *type;
        std::vector<glm::dvec3> input;
        std::vector<glm::dvec3> expected;
    };
    // The second triangle of the strip has its first two corners swapped, so that both face the
    // same way: C, B, D and not B, C, D. In the fan, A comes first in all three triangles. The
    // seventh vertex of the plain list, G, begins a triangle that is never completed and is
    // dropped.
    std::vector<row> const rows{
        {"triangle_strip", {A, B, C, D}, {A, B, C, C, B, D}},
        {"triangle_fan", {A, B, C, D, E}, {A, B, C, A, C, D, A, D, E}},
        {"triangles", {A, B, C, D, E, F, G}, {A, B, C, D, E, F}},
    };
    for (auto const &r : rows) {
        std::string body = "grass";
        for (std::size_t i = 0; i < r.input.size(); ++i) {
            body += (i == 0 ? " " : " end ") + shape_test::vertex(r.input[i]);
        }
        auto const shape = read_shape(r.type, body + " endtri");
        EXPECT_EQ(positions(shape.vertices), r.expected) << r.type;
    }
}

TEST(shape_reader, degenerate_strip_triangle_keeps_the_window)
{
    shape_test::renderer_scope scope;
    test_support::log_capture log;
    glm::dvec3 const on_line{20, 0, 0}; // A, B and this point are collinear
    auto const shape = read_shape("triangle_strip", triangle_body("grass", {A, B, on_line, D}), "bank");
    // A, B and on_line give no triangle, and on_line is forgotten: D is joined with A and B
    // instead. The order is B, A, D because this still counts as the second triangle of the strip,
    // whose first two corners are swapped.
    EXPECT_EQ(positions(shape.vertices), (std::vector<glm::dvec3>{B, A, D}));
    EXPECT_EQ(log.count_starting("Bad geometry: degenerate triangle encountered in node \"bank\" (vertices: "
                                 "0.00, 0.00, 0.00 + 10.00, 0.00, 0.00 + 20.00, 0.00, 0.00)"),
              1u);
}

TEST(shape_reader, material_block_and_texture_traits)
{
    shape_test::renderer_scope scope;
    scope.renderer->textures["fence"] = {"fence@", "s", true};
    scope.renderer->textures["ground"] = {"ground", "t", true};
    // Colour channels run from 0 to 255 and are divided by 255, so 51 becomes 0.2, and alpha is
    // set to 1. The unknown key is skipped with its value, so the word after endmaterial is still
    // read as the texture name.
    std::string const body = "material ambient: 255 0 0 diffuse: 0 255 0 specular: 0 0 51 unknown: 1 endmaterial fence " +
                             shape_test::vertex(A, 1.5f, 1.5f) + " end " + shape_test::vertex(B, -0.2f, -0.2f) +
                             " end " + shape_test::vertex(C, 0.5f, 0.5f) + " endtri";
    auto const shape = read_shape("triangles", body);
    ASSERT_EQ(shape.vertices.size(), 3u);
    EXPECT_FLOAT_EQ(shape.vertices[0].texture.x, 0.999f);
    EXPECT_FLOAT_EQ(shape.vertices[1].texture.x, 0.001f);
    EXPECT_FLOAT_EQ(shape.vertices[0].texture.y, 1.5f); // no 't' trait
    // This takes both the alpha flag and an '@' in the texture's name. The '@' stands in the
    // renderer's entry "fence@", not in the name written in the node.
    EXPECT_TRUE(shape.translucent);
    EXPECT_EQ(shape.ambient, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(shape.diffuse, glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(shape.specular, glm::vec4(0, 0, 0.2f, 1));
    EXPECT_EQ(global_renderer()->Material_Data(shape.material).name, "fence");

    // One vertex makes no triangle, but it is enough here, since translucency comes from the
    // material.
    auto const ground = read_shape("triangles", "ground " + shape_test::vertex(A, 1.5f, -0.2f) + " endtri");
    EXPECT_FALSE(ground.translucent); // alpha but no '@' in the name
}

TEST(shape_reader, backslashes_become_slashes_and_ranges_are_squared)
{
    shape_test::renderer_scope scope;
    cParser parser("ground\\grass " + shape_test::vertex(A) + " endtri", cParser::source_kind::text);
    auto const shape = scene::shape_node::read_text(parser, shape_test::header("triangles", "g", 300.0, 20.0));
    EXPECT_EQ(global_renderer()->Material_Data(shape.material).name, "ground/grass");
    // The header gives 300 and 20, and the node keeps their squares.
    EXPECT_EQ(shape.range_max_squared, 90000.0);
    EXPECT_EQ(shape.range_min_squared, 400.0);
    EXPECT_EQ(read_shape("triangles", "g endtri").range_max_squared, std::numeric_limits<double>::max());
}

TEST(lines_reader, colour_width_and_assembly)
{
    struct row {
        char const *type;
        int points;
        std::size_t vertices;
    };
    // The output holds two vertices per segment. Three points in a strip are 2 segments, so 4
    // vertices, and a loop adds the segment back to the start, which makes 6. Two points in a loop
    // give a single segment, as closing it would only draw the same line again.
    for (auto const &r : {row{"lines", 4, 4}, row{"line_strip", 3, 4}, row{"line_loop", 3, 6}, row{"line_loop", 2, 2}}) {
        std::string body = "255 128 0 45";
        for (int i = 0; i < r.points; ++i) {
            body += " " + std::to_string(i) + " 1 " + std::to_string(i * 2);
        }
        auto const lines = read_lines(r.type, body + " endline");
        EXPECT_EQ(lines.vertices.size(), r.vertices) << r.type << " " << r.points;
        EXPECT_EQ(lines.line_width, 30.f);
        EXPECT_NEAR(lines.diffuse.g, 0.50196f, 1e-5f);
        EXPECT_EQ(lines.diffuse.r, 1.f);
        EXPECT_EQ(lines.diffuse.a, 1.f);
    }
    auto const loop = read_lines("line_loop", "0 0 0 1 0 0 0 5 0 0 5 0 5 endline");
    ASSERT_EQ(loop.vertices.size(), 6u);
    EXPECT_EQ(loop.vertices[4].position, glm::dvec3(5, 0, 5));
    EXPECT_EQ(loop.vertices[5].position, glm::dvec3(0, 0, 0));
}

TEST(lines_reader, odd_vertex_count_drops_the_last)
{
    test_support::log_capture log;
    auto const lines = read_lines("lines", "0 0 0 1\n0 0 0 1 0 0 2 0 0\n3 0 0 4 0 0 endline\n");
    // The first four numbers are the colour and the width, which leaves five points from x = 0 to
    // x = 4. The last has no partner, so four remain. The line breaks in the text make no
    // difference.
    EXPECT_EQ(lines.vertices.size(), 4u);
    EXPECT_EQ(lines.vertices[3].position, glm::dvec3(3, 0, 0));
    EXPECT_EQ(log.count_starting("Lines node specified odd number of vertices, defined in file \""), 1u);
}

TEST(shape_reader, truncated_text_ends_the_node)
{
    shape_test::renderer_scope scope;
    std::vector<std::string> const shapes{
        "material diffuse: 1 2 3",                                              // inside the material block
        "grass " + shape_test::vertex(A) + " end " + shape_test::vertex(B),      // before "endtri"
        "grass " + shape_test::vertex(A) + " end 1 2",                          // inside a vertex
    };
    // The last two bodies hold too few whole vertices for a triangle, and the half-read one is not
    // filled up with zeros to make another.
    for (auto const &body : shapes) {
        auto const shape = read_shape("triangles", body);
        EXPECT_TRUE(shape.vertices.empty()) << body;
    }
    // Two whole points make one segment even without "endline". The text below stops after two of
    // three coordinates, so it holds no point at all.
    EXPECT_EQ(read_lines("line_strip", "1 1 1 1 0 0 0 1 0 0").vertices.size(), 2u);
    EXPECT_TRUE(read_lines("lines", "1 1 1 1 0 0").vertices.empty());
}

TEST(shape_node, merge_weights_the_centres_and_checks_lighting)
{
    scene::shape_node big;
    big.vertices.resize(9);
    big.centre = {4, 0, 0};
    big.radius = 7.f;
    scene::shape_node small;
    small.vertices.resize(3);
    EXPECT_TRUE(big.merge(small));
    // The mean is weighted by vertex count: (9 * 4 + 3 * 0) / 12 = 3. The old radius of 7 no
    // longer fits and becomes -1, whereas merged lines get their new radius at once, as checked
    // below.
    EXPECT_EQ(big.centre, glm::dvec3(3, 0, 0));
    EXPECT_EQ(big.vertices.size(), 12u);
    EXPECT_EQ(big.radius, -1.f);

    scene::shape_node other_colour;
    other_colour.vertices.resize(3);
    // A difference of 0.0001 in one channel is enough to refuse the merge.
    other_colour.specular.b = 0.0001f;
    EXPECT_FALSE(big.merge(other_colour));
    scene::shape_node other_material;
    other_material.material = 2;
    EXPECT_FALSE(big.merge(other_material));

    scene::lines_node lines;
    lines.vertices = {{{0, 0, 0}}, {{2, 0, 0}}};
    lines.centre = {1, 0, 0};
    scene::lines_node wider = lines;
    wider.line_width = 2.f;
    EXPECT_FALSE(lines.merge(wider));
    scene::lines_node far = lines;
    // The vertices move along with the centre so that the two agree. The merged points at x = 0,
    // 2, 10 and 12 then lie around 6, at most 6 away.
    for (auto &vertex : far.vertices) {
        vertex.position.x += 10.0;
    }
    far.centre = {11, 0, 0};
    EXPECT_TRUE(lines.merge(far));
    EXPECT_EQ(lines.centre, glm::dvec3(6, 0, 0));
    EXPECT_EQ(lines.radius, 6.f);
}

TEST(shape_node, build_geometry_uploads_relative_vertices_and_frees_them)
{
    shape_test::renderer_scope scope;
    auto shape = read_shape("triangles", triangle_body("grass", {{1000, 5, 2000}, {1010, 5, 2000}, {1000, 5, 2010}}));
    // Vertices are uploaded as float offsets from this origin, so it has to be set before
    // build_geometry: (1010, 5, 2000) becomes (10, 5, 0).
    shape.geometry_origin = {1000, 0, 2000};
    auto const bank = global_renderer()->Make_Geometry_Bank();
    shape.build_geometry(bank);
    ASSERT_FALSE(shape.geometry.is_null());
    EXPECT_TRUE(shape.vertices.empty());
    // An empty vector may still hold its memory, so the capacity is checked too: 0 shows that the
    // memory was given back.
    EXPECT_EQ(shape.vertices.capacity(), 0u);
    auto const &stored = global_renderer()->Geometry_Vertices(shape.geometry);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1].position, glm::vec3(10, 5, 0));
    EXPECT_EQ(stored[1].normal, glm::vec3(0, 1, 0));
}

} // namespace

#include "resources/submodel.h"

namespace {

TEST(shape_node, from_submodel_keeps_whole_triangles_in_world_space)
{
    shape_test::renderer_scope scope;
    auto &renderer = *global_renderer();
    TSubModel submodel;
    submodel.name = "roof";
    submodel.diffuse = {0.5f, 0.5f, 0.5f, 1.f};
    submodel.material = renderer.Lookup_Material("roof", true);
    gfx::vertex_list list(7);
    list[0].position = {0, 0, 0};
    list[1].position = {2, 0, 0};
    list[2].position = {0, 0, 2};
    list[3].position = {0, 0, 0}; // degenerate: dropped silently
    list[4].position = {1, 0, 0};
    list[5].position = {2, 0, 0};
    list[6].position = {9, 9, 9}; // incomplete triangle
    submodel.geometry = renderer.Add_Geometry(list, renderer.Make_Geometry_Bank(), 4);
    auto const shape = scene::shape_node::from_submodel(submodel);
    EXPECT_EQ(shape.name, "roof");
    EXPECT_EQ(shape.diffuse, submodel.diffuse);
    EXPECT_EQ(shape.range_max_squared, std::numeric_limits<double>::max());
    ASSERT_EQ(shape.vertices.size(), 3u);
    // The mean covers the three kept vertices alone: (0 + 2 + 0) / 3. The farthest corner, (2, 0,
    // 0), is 4/3 and 2/3 away along the axes, which gives sqrt(20) / 3, about 1.49.
    EXPECT_NEAR(shape.centre.x, 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(shape.radius, std::sqrt(20.0) / 3.0, 1e-6);
}

} // namespace
