// Placing spans in the region and finding their ends there.
#include <string>

#include <gtest/gtest.h>

#include "tests/scene/wire_support.h"

namespace {

// Checks where a span lands in the region: its midpoint picks the cell that holds it, while each
// end is registered in the cell it lies in. Searches by point must then find those ends again,
// also when the midpoint falls outside the region.
TEST(wire_region, places_the_span_and_registers_both_ends)
{
    wire_test::world world;
    // from the first cell of a section into the second one, 300 m long
    world.load(wire_test::span_node("w", "none", {100, 6, 125}, {400, 6, 125}));
    auto *const span = world.span("w");
    auto &section = world.region->section_at(span->location);
    auto &first = section.cell_at(span->Point1);
    auto &second = section.cell_at(span->Point2);
    ASSERT_NE(&first, &second);
    EXPECT_EQ(second.traction, std::vector<TTraction *>{span}); // the midpoint at 250 lies there
    EXPECT_TRUE(second.has_content);
    EXPECT_EQ(span->GeometryOrigin, second.centre);
    // Distance from the cell centre to the midpoint plus half the 300 m length, so the cell's
    // radius covers the whole span.
    EXPECT_FLOAT_EQ(second.radius, static_cast<float>(glm::length(second.centre - span->location)) + 150.f);
    EXPECT_EQ(first.traction_ends, std::vector<TTraction *>{span});
    EXPECT_EQ(second.traction_ends, std::vector<TTraction *>{span});
    EXPECT_FALSE(first.has_content);

    auto const found = world.region->find_traction_end({400.01, 6, 125}, nullptr);
    EXPECT_EQ(found.traction, span);
    EXPECT_EQ(found.end, 1);
    // The span passed as second argument is left out of the search, so a span cannot be found as
    // its own neighbour.
    EXPECT_EQ(world.region->find_traction_end({400.01, 6, 125}, span).traction, nullptr);
    EXPECT_EQ(world.region->find_traction_end({300000, 6, 125}, nullptr).end, -1);
}

TEST(wire_region, a_span_outside_keeps_its_ends_inside)
{
    wire_test::world world;
    // The midpoint is at x 250010, beyond the edge, while the start at 249990 is still inside.
    world.load(wire_test::span_node("far", "none", {249990, 6, 125}, {250030, 6, 125}));
    auto *const span = world.span("far");
    EXPECT_EQ(world.region->find_traction_end({249990, 6, 125}, nullptr).traction, span);
    auto &cell = world.region->section_at({249990, 6, 125}).cell_at({249990, 6, 125});
    EXPECT_TRUE(cell.traction.empty());
}

} // namespace
