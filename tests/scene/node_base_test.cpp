// The scene node base: header defaults, the radius cache and the common text head.
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

#include "scene/scene_node.h"

namespace {

// A node whose radius counts how often it was computed and whose body is one word.
class counting_node : public scene::basic_node {
public:
    using scene::basic_node::basic_node;

    // A second radius() call that came back here would show up as computed == 2.
    float compute_radius() override
    {
        ++computed;
        return 12.5f;
    }
    void export_body(std::ostream &stream) const override { stream << "body\n"; }

    int computed = 0;
};

// Leaves compute_radius() to the base and writes only the closing word, so its text is the common
// head plus "end".
class plain_node : public scene::basic_node {
public:
    using scene::basic_node::basic_node;
    void export_body(std::ostream &stream) const override { stream << "end\n"; }
};

scene::node_header header(double range_max, double range_min, std::string name)
{
    scene::node_header result;
    result.range_max = range_max;
    result.range_min = range_min;
    result.name = std::move(name);
    result.type = "model";
    return result;
}

std::string exported(scene::basic_node const &node)
{
    std::ostringstream stream;
    node.export_text(stream);
    return stream.str();
}

TEST(node_base, header_table)
{
    struct row {
        double range_max;
        double range_min;
        std::string name;
        double max_squared;
        double min_squared;
        std::string name_after;
        std::string text;
    };
    // Ranges are stored squared and written back as the root: -5 is kept as 25 and written as 5. A
    // negative or NaN maximum means no limit, kept as DBL_MAX and written as -1. DBL_MAX itself
    // must not be squared, as that would overflow to infinity.
    row const rows[] = {
        {-1.0, 0.0, "a", DBL_MAX, 0.0, "a", "node -1 0 a end\n"},
        {100.0, -5.0, "b", 10000.0, 25.0, "b", "node 100 5 b end\n"}, // the minimum loses its sign
        {0.0, 0.0, "none", 0.0, 0.0, "", "node 0 0 none end\n"},      // "none" is the unnamed node
        {std::numeric_limits<double>::quiet_NaN(), 0.0, "", DBL_MAX, 0.0, "", "node -1 0 none end\n"},
        {DBL_MAX, 2.5, "far", DBL_MAX, 6.25, "far", "node -1 2.5 far end\n"},
    };
    for (auto const &r : rows) {
        plain_node node(header(r.range_max, r.range_min, r.name));
        EXPECT_EQ(node.range_max_squared, r.max_squared) << r.text;
        EXPECT_EQ(node.range_min_squared, r.min_squared) << r.text;
        EXPECT_EQ(node.name, r.name_after) << r.text;
        // The text comes from the stored values, so an empty name turns into "none" again.
        EXPECT_EQ(exported(node), r.text);
    }
}

TEST(node_base, defaults_of_a_fresh_node)
{
    scene::node_header const fresh;
    plain_node node(fresh);
    EXPECT_EQ(node.range_max_squared, DBL_MAX);
    EXPECT_EQ(node.range_min_squared, 0.0);
    EXPECT_EQ(node.group, 0u);
    EXPECT_TRUE(node.visible);
    EXPECT_FALSE(node.dirty);
    // -1 marks a radius not yet computed. Zero could not serve, because it is a valid result, as
    // the base class shows.
    EXPECT_EQ(node.bounding_radius, -1.f);
}

TEST(node_base, radius_is_computed_once_and_the_base_gives_zero)
{
    counting_node counted(header(-1, 0, "c"));
    EXPECT_EQ(counted.radius(), 12.5f);
    EXPECT_EQ(counted.radius(), 12.5f);
    EXPECT_EQ(counted.computed, 1);

    plain_node base(header(-1, 0, "p"));
    EXPECT_EQ(base.radius(), 0.f);
    // The computed zero replaces the -1 marker.
    EXPECT_EQ(base.bounding_radius, 0.f);
}

TEST(node_base, export_to_string_appends)
{
    counting_node node(header(250.0, 0.0, "x"));
    std::string text = "before\n";
    // Adds to the string and must keep what it already holds.
    node.export_text_to_string(text);
    EXPECT_EQ(text, "before\nnode 250 0 x body\n");
}

} // namespace
