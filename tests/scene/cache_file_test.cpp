// The ".sbt" region cache: round trip of the section and cell lists, record layout, damaged files and paths.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "scene/region_cache.h"
#include "scene/shape_node.h"
#include "scene/world_region.h"
#include "scene/scratch_data.h"
#include "tests/core/test_support.h"
#include "tests/scene/shape_support.h"
#include "tests/support/log_capture.h"

namespace {

scene::shape_node triangle(glm::dvec3 const &at, double range_max_squared, std::string const &material = "")
{
    scene::shape_node shape;
    shape.name = material.empty() ? "" : "piece " + material;
    shape.range_max_squared = range_max_squared;
    if (!material.empty()) {
        shape.material = global_renderer()->Lookup_Material(material, true);
    }
    shape.vertices = {{at + glm::dvec3(0.123456789, 1, 0), {0, 1, 0}, {0.25f, 0.5f}},
                      {at + glm::dvec3(10, 1, 0), {0, 1, 0}, {1, 0}},
                      {at + glm::dvec3(0, 1, 10.987654321), {0, 1, 0}, {0, 1}}};
    return shape;
}

std::uint32_t u32_at(std::string const &bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    return value;
}

void set_u32(std::string &bytes, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

class region_cache : public ::testing::Test {
protected:
    region_cache() { std::filesystem::create_directory(scratch.path() / "scenery"); }

    // Two far shapes in one section, a translucent piece and a fence in its cells, a near shape without
    // material in another section.
    void fill(scene::world_region &region)
    {
        scene::scratch_data scratch;
        region.add_shape(triangle({100, 0, 100}, 1e6, "ground"), scratch, true);
        region.add_shape(triangle({800, 0, 800}, 1e6, "field"), scratch, true);
        auto glass = triangle({600, 0, 300}, 1e6, "glass");
        glass.translucent = true;
        region.add_shape(std::move(glass), scratch, true);
        scene::lines_node fence;
        fence.name = "fence";
        fence.line_width = 2.f;
        fence.vertices = {{{610, 1, 310}}, {{630.5, 1, 310}}};
        region.add_lines(std::move(fence), scratch);
        region.add_shape(triangle({-3000, 0, 4000}, 100.0), scratch, true);
    }

    std::string cache_bytes(std::string const &name = "td") const
    {
        return test_support::read_file(scratch.path() / "scenery" / (name + ".sbt"));
    }

    test_support::scratch_directory scratch;
    test_support::working_directory cwd{scratch.path()};
    shape_test::renderer_scope renderer;
};

template <typename Node>
void expect_same_pieces(std::vector<Node> const &read, std::vector<Node> const &written)
{
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        auto const &a = read[i];
        auto const &b = written[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.centre, b.centre);
        EXPECT_EQ(a.radius, b.radius);
        EXPECT_EQ(a.range_max_squared, b.range_max_squared);
        EXPECT_EQ(a.geometry_origin, b.geometry_origin);
        EXPECT_EQ(a.diffuse, b.diffuse);
        ASSERT_EQ(a.vertices.size(), b.vertices.size());
        for (std::size_t k = 0; k < a.vertices.size(); ++k) {
            EXPECT_EQ(glm::vec3(a.vertices[k].position - a.geometry_origin),
                      glm::vec3(b.vertices[k].position - b.geometry_origin));
            EXPECT_EQ(a.vertices[k].texture, b.vertices[k].texture);
        }
    }
}

std::string material_name(material_ref material)
{
    return material == 0 ? std::string() : global_renderer()->Material_Data(material).name;
}

TEST_F(region_cache, an_empty_region_is_a_twelve_byte_file)
{
    scene::world_region empty;
    empty.save_binary_cache("$td.scn");
    auto const bytes = cache_bytes();
    ASSERT_EQ(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("ZQ41SBT\x01", 8));
    EXPECT_EQ(u32_at(bytes, 8), 0u);
    scene::world_region fresh;
    EXPECT_TRUE(fresh.has_binary_cache("$td.scn"));
    EXPECT_TRUE(fresh.load_binary_cache("$td.scn"));
    for (auto const &section : fresh.sections) {
        EXPECT_EQ(section, nullptr);
    }
}

TEST_F(region_cache, saved_lists_read_back_in_order)
{
    scene::world_region region;
    fill(region);
    region.save_binary_cache("td.scn");
    scene::world_region fresh;
    ASSERT_TRUE(fresh.has_binary_cache("td.scn"));
    ASSERT_TRUE(fresh.load_binary_cache("td.scn"));
    std::size_t sections = 0;
    for (std::size_t index = 0; index < region.sections.size(); ++index) {
        ASSERT_EQ(region.sections[index] == nullptr, fresh.sections[index] == nullptr) << index;
        if (!region.sections[index]) {
            continue;
        }
        ++sections;
        auto const &written = *region.sections[index];
        auto const &read = *fresh.sections[index];
        EXPECT_EQ(read.radius, written.radius);
        expect_same_pieces(read.shapes, written.shapes);
        for (std::size_t k = 0; k < read.shapes.size(); ++k) {
            EXPECT_EQ(material_name(read.shapes[k].material), material_name(written.shapes[k].material));
        }
        for (std::size_t cell = 0; cell < 16; ++cell) {
            auto const &a = read.cells[cell];
            auto const &b = written.cells[cell];
            EXPECT_EQ(a.has_content, !b.shapes_opaque.empty() || !b.shapes_translucent.empty() || !b.lines.empty());
            EXPECT_EQ(a.radius, b.radius);
            expect_same_pieces(a.shapes_opaque, b.shapes_opaque);
            expect_same_pieces(a.shapes_translucent, b.shapes_translucent);
            expect_same_pieces(a.lines, b.lines);
        }
    }
    EXPECT_EQ(sections, 2u);
    auto const &far = fresh.section_at({-3000, 0, 4000}).cell_at({-3000, 0, 4000});
    ASSERT_EQ(far.shapes_opaque.size(), 1u);
    EXPECT_EQ(far.shapes_opaque[0].material, 0); // written as an empty name
    EXPECT_EQ(fresh.section_at({600, 0, 300}).cell_at({600, 0, 300}).lines.at(0).line_width, 2.f);
}

TEST_F(region_cache, each_record_size_reaches_the_next_index)
{
    scene::world_region region;
    fill(region);
    region.save_binary_cache("td.scn");
    auto const bytes = cache_bytes();
    std::size_t offset = 12;
    for (std::uint32_t i = 0; i < u32_at(bytes, 8); ++i) {
        ASSERT_LT(offset + 8, bytes.size());
        offset += u32_at(bytes, offset + 4);
    }
    EXPECT_EQ(offset, bytes.size());
}

TEST_F(region_cache, damaged_files_count_as_missing_and_add_nothing)
{
    scene::world_region region;
    fill(region);
    region.save_binary_cache("td.scn");
    auto const good = cache_bytes();
    struct row {
        char const *what;
        std::string bytes;
        char const *message;
    };
    auto index_too_big = good;
    set_u32(index_too_big, 12, 250000);
    auto size_off = good;
    set_u32(size_off, 16, u32_at(good, 16) + 1);
    auto other_version = good;
    other_version[7] = '\x02';
    auto long_string = good;
    set_u32(long_string, 8, 3); // one section more than there are
    std::vector<row> const rows{
        {"truncated", good.substr(0, 12 + 300), "is damaged"},
        {"index 250000", index_too_big, "is damaged"},
        {"size", size_off, "is damaged"},
        {"count", long_string, "is damaged"},
        {"format word", other_version, "is of either unrecognized type or version"},
    };
    for (auto const &r : rows) {
        scratch.write("scenery/td.sbt", r.bytes);
        test_support::log_capture log;
        scene::world_region fresh;
        EXPECT_FALSE(fresh.has_binary_cache("td.scn")) << r.what;
        EXPECT_FALSE(fresh.load_binary_cache("td.scn")) << r.what;
        for (auto const &section : fresh.sections) {
            EXPECT_EQ(section, nullptr) << r.what;
        }
        EXPECT_EQ(log.count_starting("Bad file: \"scenery/td.sbt\" " + std::string(r.message)), 2u) << r.what;
        // Read from the text instead and written anew at the end.
        fill(fresh);
        fresh.save_binary_cache("td.scn");
        EXPECT_EQ(cache_bytes(), good) << r.what;
    }
}

TEST_F(region_cache, names_that_get_no_cache)
{
    test_support::log_capture log;
    scene::world_region region;
    fill(region);
    for (auto const *name : {"$.scn", "../evil.scn", "sub/../../evil.scn"}) {
        region.save_binary_cache(name);
        EXPECT_FALSE(region.has_binary_cache(name)) << name;
        EXPECT_FALSE(scene::region_cache_path(name).has_value()) << name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path() / "scenery"));
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "evil.sbt"));
    EXPECT_FALSE(std::filesystem::exists(scratch.path().parent_path() / "evil.sbt"));
    EXPECT_GE(log.count_starting("Bad file: "), 2u);
    EXPECT_EQ(scene::region_cache_path("$$td.scn").value_or(""), "scenery/td.sbt");
}

TEST_F(region_cache, a_cache_that_cannot_be_written_is_reported_and_left_out)
{
    std::filesystem::remove(scratch.path() / "scenery");
    test_support::log_capture log;
    scene::world_region region;
    fill(region);
    region.save_binary_cache("td.scn");
    EXPECT_EQ(log.count_starting("Bad file: cannot write \"scenery/td.sbt\""), 1u);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "scenery"));
}

} // namespace
