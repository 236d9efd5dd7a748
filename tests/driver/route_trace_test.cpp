// The route trace: records for limits, switches, crosses, ends and signals on the fixture graph.
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "events/event_registry.h"
#include "events/memcell.h"
#include "route_scan_support.h"
#include "scene/segment.h"
#include "scene/track.h"
#include "simulation/registries.h"

namespace {

using driver_test::trace_fixture;

class route_trace : public trace_fixture {
protected:
    // Uses at(), so a bad index throws and fails the test instead of reading past the table.
    TSpeedRecord const &record(std::size_t index) const { return driver->SpeedTable.at(index); }
};

// Distances count from the front of the train at 50 m on a1. The start of a1 is therefore at -50,
// and a3, 400 m after that start, is at 350.
TEST_F(route_trace, limits_give_records_where_they_change)
{
    place({{"loco", "core_loco"}, {"wagon", "core_wagon"}}, "a1", 50.0);
    trace(2000.0);
    ASSERT_EQ(records_of("a1").size(), 1u);
    EXPECT_TRUE(records_of("a2").empty()) << "the same limit as a1";
    ASSERT_EQ(records_of("a3").size(), 1u);
    ASSERT_EQ(records_of("a4").size(), 1u);
    EXPECT_NEAR(record(records_of("a1")[0]).Distance, -50.0, 0.01) << "measured from the front, not the rear";
    auto const &restriction = record(records_of("a3")[0]);
    EXPECT_NEAR(restriction.Distance, 350.0, 0.01) << "at its start";
    EXPECT_EQ(restriction.Velocity, 40.0);
    EXPECT_EQ(record(records_of("a4")[0]).Velocity, 80.0);
    // a5 carries a trackvel mark, and a6 follows a marked piece
    ASSERT_EQ(records_of("a5").size(), 1u);
    // The low byte must match exactly, 0x80 + 0x02 + 0x01, so an extra bit there fails too; higher
    // bits are masked off.
    EXPECT_EQ(record(records_of("a5")[0]).Flags & 0xFFu, 0x83u);
    auto const end = records_of("a6");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(record(end[0]).Flags & 0x41u, 0x41u);
    EXPECT_EQ(record(end[0]).Velocity, 0.0) << "a rail end is a buffer stop";
}

TEST_F(route_trace, line_ends_by_kind)
{
    struct end_case {
        std::string track;
        std::string type;
        bool marked;
        double velocity;
    };
    for (auto const &c : {end_case{"a6", "core_loco", true, 0.0}, end_case{"r1", "core_road", true, 20.0},
                          end_case{"k1", "core_loco", false, 0.0}}) {
        // Vehicles from earlier rounds stay in the world, so the track name is added to keep the
        // names distinct. place also points driver at the new vehicle.
        place({{"v_" + c.track, c.type}}, c.track, 20.0);
        trace(2000.0);
        bool found = false;
        for (auto const &r : driver->SpeedTable) {
            // Both bits, 0x40 and 0x01, must be set. For k1 no record may match, so its velocity
            // of 0.0 in the table is never compared.
            if ((r.Flags & 0x41u) == 0x41u) {
                found = true;
                EXPECT_EQ(r.Velocity, c.velocity) << c.track;
            }
        }
        EXPECT_EQ(found, c.marked) << c.track << ": a piece a switch event names continues";
    }
}

TEST_F(route_trace, switch_record_holds_the_position_seen)
{
    auto *const sw = track("csw");
    for (int state : {0, 1}) {
        // The position is set before the trace, which reads it: state 0 leads to c2 with bit 0x10
        // clear, state 1 to c3 with the bit set.
        sw->SetSwitchState(state);
        place({{"loco" + std::to_string(state), "core_loco"}}, "c1", 50.0);
        trace(1000.0);
        auto const found = records_of("csw");
        ASSERT_EQ(found.size(), 1u) << state;
        std::uint32_t const flags = record(found[0]).Flags;
        EXPECT_EQ(flags & 0x8u, 0x8u);
        EXPECT_EQ((flags & 0x10u) != 0, state == 1);
        EXPECT_EQ(records_of(state == 0 ? "c3" : "c2").size(), 0u) << "only the route set is traced";
        EXPECT_EQ(records_of(state == 0 ? "c2" : "c3").size(), 1u);
    }
}

TEST_F(route_trace, stop_signal_cuts_the_trace_until_it_clears)
{
    auto &d = place({{"loco", "core_loco"}, {"wagon", "core_wagon"}}, "b1", 50.0);
    trace(2000.0);
    auto const *signal = event_record("b1:sig");
    ASSERT_NE(signal, nullptr);
    EXPECT_NEAR(signal->Distance, 300.0, 0.5) << "from the front of the train";
    // The pointer difference turns the record into its table index, the form in which the driver
    // keeps its signal positions. It is taken before the next TableCheck can move the records.
    auto const index = signal - d.SpeedTable.data();
    EXPECT_EQ(d.stop_signal_index, index);
    EXPECT_EQ(d.first_signal_index, index);
    EXPECT_EQ(log.count_starting("(stop signal from "), 1u);
    EXPECT_EQ(event_record("b2:set"), nullptr) << "nothing beyond the stop";

    // Called directly, without the reset in trace(), so this checks the upkeep of the existing
    // table and not a fresh scan.
    d.TableCheck(2000.0);
    EXPECT_EQ(event_record("b2:set"), nullptr) << "held while the signal shows 0";

    auto *cell = simulation::memcell_registry.find("bsig");
    ASSERT_NE(cell, nullptr);
    cell->value1 = 40.0;
    cell->value2 = 40.0;
    // Changing the values is not enough; the cell is classified again before the next check reads
    // it.
    cell->ClassifyCommand();
    d.TableCheck(2000.0);
    ASSERT_NE(event_record("b2:set"), nullptr) << "extended once it reads 40";
    EXPECT_NEAR(event_record("b2:set")->Distance, 750.0, 0.5);
    // Looked up again instead of read through signal, because extending the table may have moved
    // its records.
    EXPECT_EQ(event_record("b1:sig")->Velocity, 40.0);
}

TEST_F(route_trace, cross_routes_come_from_the_simulation_engine)
{
    struct cross_case {
        std::string approach;
        std::string cross;
        std::map<int, std::string> exits; // route -> the piece the trace leaves by
    };
    for (auto const &c : {cross_case{"w", "x4", {{5, "s"}, {-4, "n"}, {1, "e"}}},
                          cross_case{"w3", "x3", {{1, "e3"}, {-2, "n3"}}}}) {
        place({{"car_" + c.cross, "core_road"}}, c.approach, 20.0);
        auto const *cross = track(c.cross);
        std::set<int> seen;
        for (unsigned seed = 0; seed < 200; ++seed) {
            // Reseeding before each trace makes the random turn repeatable, so the same 200
            // choices come up on every run and the check on seen below cannot fail by chance.
            global_settings().simulation_random_engine.seed(seed);
            trace(750.0);
            auto const found = records_of(c.cross);
            ASSERT_EQ(found.size(), 1u) << "one route per trace";
            auto const &r = record(found[0]);
            int const route = driver->RouteChoice(cross);
            // Also guards the exits.at(route) lookup below, which would throw for an unlisted
            // route.
            ASSERT_EQ(c.exits.count(route), 1u) << c.cross << " route " << route;
            EXPECT_EQ((r.Flags & 0x4u) != 0, route < 0);
            // The top four bits hold the route in two's complement: 5 stays 5, while -4 is stored
            // as 12 and -2 as 14. The sign is also kept apart in bit 0x4.
            EXPECT_EQ(static_cast<int>(r.Flags >> 28), route & 0xF);
            auto const &last = driver->SpeedTable.back();
            ASSERT_NE(last.Track, nullptr);
            EXPECT_EQ(last.Track->name, c.exits.at(route)) << "route " << route;
            seen.insert(route);
        }
        // Each route in seen was already found in exits, so equal sizes mean equal sets.
        EXPECT_EQ(seen.size(), c.exits.size()) << c.cross << ": every turn occurs";
    }
}

TEST_F(route_trace, event_distance_follows_the_curve_from_the_entry_end)
{
    auto &d = place({{"loco", "core_loco"}}, "a1", 50.0);
    auto const &curve = *track("q1");
    double const length = curve.Segment->Length;
    ASSERT_NEAR(length, 157.08, 0.2);
    auto const *third = simulation::event_registry.find_event("q1:third");
    auto const *beyond = simulation::event_registry.find_event("q1:beyond");
    ASSERT_NE(third, nullptr);
    ASSERT_NE(beyond, nullptr);
    // The last argument is the distance at which the piece is entered, and the result adds the way
    // along the curve. The event lies a third of the way in, 157.08 / 3 = 52.36, so entering at
    // 100 gives 152.36; from the other end it is 157.08 - 52.36 = 104.72.
    EXPECT_NEAR(d.EventDistance(curve, *third, 1, 100.0), 100.0 + 52.36, 0.5);
    EXPECT_NEAR(d.EventDistance(curve, *third, -1, 0.0), length - 52.36, 0.5);
    EXPECT_NEAR(d.EventDistance(curve, *beyond, 1, 0.0), length, 1e-9) << "clamped to the piece";
    // Seen from the far end the clamped event lies right at the entry, so nothing is added to -10.
    // A negative entry distance is passed through and not raised to zero.
    EXPECT_NEAR(d.EventDistance(curve, *beyond, -1, -10.0), -10.0, 1e-9);
}

} // namespace
