// The overhead-wire network: source binding, joints, spreading, parallels, free-end feeding and pantograph voltage.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/scene/wire_support.h"
#include "tests/support/log_capture.h"

namespace {

// Checks how spans find their power after loading and what voltage a pantograph then gets. The
// fixture tests load a scene, connect its spans and compare the outcome with a table of expected
// sources, resistances and feed states. The voltage tests then alternate PantographVoltage() with
// a registry update, because the current of one step rests on the loads of the step before. The
// last two tests build small scenes from text instead of the fixture.
std::string source_name(TTractionPowerSource const *source) { return source == nullptr ? "" : source->name; }
std::string span_name(TTraction const *span) { return span == nullptr ? "" : span->name; }

// Expected state of one span after connect(). The two arrays are indexed by span end, an empty
// name stands for a null pointer, and an end without a source goes with a resistance of -1.
struct network_row {
    char const *span;
    std::array<char const *, 2> sources;
    // Counted from the fed span outwards: c3 is fed and has 0, c2 beside it has 0.005 / 2 =
    // 0.0025, and c1 has 0.0025 + 0.005 = 0.0075.
    std::array<float, 2> resistance;
    // Not derivable from the source names alone: e1 has state 4 with a source at end 1 only, while
    // e0 and g1 have state 2 with the same sources and resistance.
    int feed_state;
    char const *parallel;
};

// 0.1 ohm/km over 50 m spans: 0.005 ohm a span, half of it at the fed span.
constexpr network_row network_table[] = {
    {"c1", {"", "feeder"}, {-1.f, 0.0075f}, 2, ""},
    {"c2", {"", "feeder"}, {-1.f, 0.0025f}, 2, ""},
    {"c3", {"feeder", "feeder"}, {0.f, 0.f}, 4, ""},
    {"c4", {"feeder", ""}, {0.0025f, -1.f}, 1, ""},
    {"c5", {"feeder", ""}, {0.0075f, -1.f}, 1, ""},
    {"f1", {"west", "west"}, {0.f, 0.f}, 4, ""},
    {"s1", {"west", "east"}, {0.0025f, 0.0075f}, 3, ""},
    {"s2", {"west", "east"}, {0.0075f, 0.0025f}, 3, ""},
    {"f2", {"east", "east"}, {0.f, 0.f}, 4, ""},
    {"p1", {"feeder", "feeder"}, {0.f, 0.f}, 4, "p2"},
    {"p2", {"feeder", "feeder"}, {0.f, 0.f}, 4, "p1"},
    {"q1", {"feeder", "feeder"}, {0.f, 0.f}, 4, ""},
    {"m1", {"lost", "lost"}, {0.f, 0.f}, 4, ""},
    {"m2", {"lost", "lost"}, {0.f, 0.f}, 4, ""},
    {"j1", {"", ""}, {-1.f, -1.f}, 0, ""},
    {"j2", {"", ""}, {-1.f, -1.f}, 0, ""},
    {"e0", {"", "feeder"}, {-1.f, 0.0025f}, 2, ""},
    {"e1", {"", "feeder"}, {-1.f, 0.0025f}, 4, ""},
    {"g1", {"", "feeder"}, {-1.f, 0.0025f}, 2, ""},
    {"h1", {"feeder", "feeder"}, {0.f, 0.f}, 4, ""},
};

class wire_network : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.load_fixture("wires_network.scn");
        // Drops the lines written while loading, so that the log test, which compares the whole
        // log, sees only what connect() reports.
        log.clear();
        world.connect();
    }

    test_support::log_capture log;
    wire_test::world world;
};

TEST_F(wire_network, binds_joins_and_feeds_every_span)
{
    // Catches a span in the scene that has no row here, which the loop over the rows alone would
    // miss.
    ASSERT_EQ(simulation::traction_registry.size(), std::size(network_table));
    for (auto const &row : network_table) {
        SCOPED_TRACE(row.span);
        auto const *span = world.span(row.span);
        ASSERT_NE(span, nullptr);
        for (int end = 0; end < 2; ++end) {
            EXPECT_EQ(source_name(span->EndSources[end]), row.sources[end]) << "end " << end;
            EXPECT_NEAR(span->EndResistance[end], row.resistance[end], 1e-6) << "end " << end;
        }
        EXPECT_EQ(span->FeedState, row.feed_state);
        EXPECT_EQ(span_name(span->Parallel), row.parallel);
    }
}

TEST_F(wire_network, reports_each_fault_once)
{
    // The whole log is compared, so an extra line, a repeated one or a different order fails as
    // well.
    std::vector<std::string> const expected{
        "Bad scenario: traction piece connected to nonexistent power source \"lost\"",
        "Bad scenario: faulty traction power connection at location 4150.00, 6.00, 125.00",
        "Missed overhead: ghost",
    };
    EXPECT_EQ(log.lines(), expected);
}

TEST_F(wire_network, binds_sections_and_the_span_that_made_a_missing_source)
{
    EXPECT_EQ(world.span("s1")->SectionSource, world.source("sec_two"));
    // The section's source is kept apart from direct feeding: s1 has no source of its own, and its
    // two ends get west and east through the line.
    EXPECT_EQ(world.span("s1")->FeedingSource, nullptr);
    auto *const lost = world.source("lost");
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->RatedVoltage, 3000.0);
    EXPECT_EQ(lost->CurrentLimit, 2000.0);
    // Both spans name the same missing source and must share one object, in keeping with the
    // single report the log test expects.
    EXPECT_EQ(world.span("m1")->FeedingSource, lost);
    EXPECT_EQ(world.span("m2")->FeedingSource, lost);
    // the two sections stay joined despite the report
    EXPECT_EQ(world.span("j2")->Neighbours[0], world.span("j1"));
    // A joint is held from both sides, so end 1 of j1 must point back to j2.
    EXPECT_EQ(world.span("j1")->Neighbours[1], world.span("j2"));
}

// One step with a load, so that the next step's current rests on it.
double voltage_after_warm_up(TTraction &span, double voltage, double current)
{
    span.PantographVoltage(voltage, current);
    // Turns the load gathered by the first call into PreviousAdmittance. Without this step the
    // second call would still work from a source that had seen no load.
    simulation::power_source_registry.update(0.01);
    return span.PantographVoltage(voltage, current);
}

TEST_F(wire_network, pantograph_voltage_follows_the_feeding)
{
    // The pantograph seen as a resistance: 3000 V at 100 A is 30 ohm.
    double const load = 3000.0 / 100.0;
    // a span fed at its free end in the last pass knows how far its source is
    EXPECT_GT(voltage_after_warm_up(*world.span("e1"), 3000.0, 100.0), 2900.0);
    // an unfed section span gives nothing
    EXPECT_EQ(world.span("j1")->PantographVoltage(3000.0, 100.0), 0.0);

    // fed from both sides: the two shares of the line add up
    auto &both = *world.span("s1");
    auto const both_sides = voltage_after_warm_up(both, 3000.0, 100.0);
    auto *const west = world.source("west");
    auto *const east = world.source("east");
    double const r0 = both.EndResistance[0];
    double const r1 = both.EndResistance[1];
    // The load as seen from one side when the other side carries part of it. With r0 = 0.0025 and
    // r1 = 0.0075 the west side sees 10 + 0.0025 + 30 = 40.0025 ohm and the east side 90 + 0.0075
    // + 30 = 120.0075 ohm, so the nearer source gives about three times as much.
    auto const west_load = r0 * load / r1 + r0 + load;
    auto const east_load = r1 * load / r0 + r1 + load;
    // Each source's current is scaled by this load's part of its previous admittance. The fields
    // must be read after the second call, which sets DrawnCurrent.
    auto const expected = (west->DrawnCurrent / (west->PreviousAdmittance * west_load) +
                           east->DrawnCurrent / (east->PreviousAdmittance * east_load)) * load;
    EXPECT_NEAR(both_sides, expected, 1e-9 * expected);
    // The expected value is built from the sources' own fields, so this bound catches the case
    // where both results are equally low.
    EXPECT_GT(both_sides, 2900.0);

    // one side tripped cuts the whole section span, however healthy the other side is
    east->FastTripped = true;
    EXPECT_EQ(both.PantographVoltage(3000.0, 100.0), 0.0);
}

TEST_F(wire_network, an_overloaded_section_goes_dead_and_comes_back)
{
    auto &span = *world.span("s1");
    auto const &west = *world.source("west");
    double const dt = 0.1;
    // a vehicle drawing 10000 A at 3000 V asks for about 6000 A against the 4000 A limit
    std::vector<double> off_periods;
    double off = 0.0;
    int live_steps_after_a_trip = 0;
    // Three trips of 1 s and one of 60 s need a little over 63 s, and 1000 steps of 0.1 s give 100
    // s. The step limit ends the loop if the source never recovers.
    for (int step = 0; step < 1000 && off_periods.size() < 4; ++step) {
        auto const voltage = span.PantographVoltage(3000.0, 10000.0);
        if (west.tripped()) {
            EXPECT_EQ(voltage, 0.0) << "step " << step;
            off += dt;
        }
        else {
            // The first live step after a dead stretch closes that period, so a period still
            // running is not in the list.
            if (off > 0.0) {
                off_periods.push_back(off);
                off = 0.0;
            }
            EXPECT_GT(voltage, 0.0) << "step " << step;
            live_steps_after_a_trip += off_periods.empty() ? 0 : 1;
        }
        simulation::power_source_registry.update(dt);
    }
    ASSERT_EQ(off_periods.size(), 4u);
    // the trip falls at the end of a step, so the pantograph sees the whole trip time dead
    for (int trip = 0; trip < 3; ++trip) {
        // The small allowance is for rounding: ten additions of 0.1 give slightly less than 1.0.
        EXPECT_GE(off_periods[trip], 1.0 - 1e-9);
        EXPECT_LT(off_periods[trip], 1.0 + 3 * dt);
    }
    EXPECT_GE(off_periods[3], 60.0 - 1e-9);
    EXPECT_LT(off_periods[3], 60.0 + 3 * dt);
    EXPECT_GT(live_steps_after_a_trip, 0);
    EXPECT_EQ(log.count("Power overload: \"west\" disabled for 1.000000s"), 3u);
    EXPECT_EQ(log.count("Power overload: \"west\" disabled for 60.000000s"), 1u);
}

TEST(wire_voltage, unfed_spans_and_loads)
{
    wire_test::world world;
    // The fed span lies 175 m from the plain one, so no joint can carry the feed across.
    world.load(wire_test::span_node("plain", "none", {0, 6, 125}, {50, 6, 125}) +
               "node -1 0 sub tractionpowersource 0 0 0 3000 0 0.2 4000 1 3 60 end\n" +
               wire_test::span_node("fed", "sub", {0, 6, 300}, {50, 6, 300}));
    world.connect();
    auto &plain = *world.span("plain");
    // A span without a source or section gives the 3000 V written in its node, not the 2500 V
    // passed in, whether or not current is drawn.
    EXPECT_EQ(plain.PantographVoltage(2500.0, 100.0), 3000.0);
    EXPECT_EQ(plain.PantographVoltage(2500.0, 0.0), 3000.0);

    auto &fed = *world.span("fed");
    auto *const sub = world.source("sub");
    // The returned voltage does not matter here, only the load the call leaves in the source's
    // admittance.
    fed.PantographVoltage(3000.0, 0.0);
    // no current drawn counts as a 10000 ohm load
    EXPECT_DOUBLE_EQ(sub->Admittance, 1e-10 + 1.0 / 10000.0);
    // a load that is no number, or none at all, gets nothing
    EXPECT_EQ(fed.PantographVoltage(std::nan(""), 10.0), 0.0);
    EXPECT_EQ(fed.PantographVoltage(0.0, 10.0), 0.0);
}

TEST(wire_joints, join_within_tolerance_per_axis)
{
    struct row {
        glm::dvec3 gap;
        bool joined;
    };
    // The first gap is about 0.035 m long in a straight line and still joins, while 0.03 m along
    // one axis does not, so the limit holds for each axis and not for the distance. The negative
    // gap checks that the sign is ignored.
    row const cases[] = {
        {{0.02, 0.02, 0.02}, true},
        {{0.03, 0.0, 0.0}, false},
        {{0.0, 0.03, 0.0}, false},
        {{0.0, 0.0, -0.03}, false},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(testing::Message() << c.gap.x << " " << c.gap.y << " " << c.gap.z);
        wire_test::world world;
        glm::dvec3 const joint{50, 6, 125};
        world.load(wire_test::span_node("a", "none", {0, 6, 125}, joint) +
                   wire_test::span_node("b", "none", joint + c.gap, {100, 6, 125}));
        world.connect();
        EXPECT_EQ(world.span("a")->Neighbours[1] == world.span("b"), c.joined);
        EXPECT_EQ(world.span("b")->Neighbours[0] == world.span("a"), c.joined);
        if (c.joined) {
            // NeighbourEnds holds the end of the other span that is touched: end 1 of a meets end
            // 0 of b, and the reverse.
            EXPECT_EQ(world.span("a")->NeighbourEnds[1], 0);
            EXPECT_EQ(world.span("b")->NeighbourEnds[0], 1);
        }
    }
}

} // namespace
