// The region's launcher services: firing a launcher, launchers at a picked node and launchers near the camera.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "application/application.h"
#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/settings.h"
#include "core/timer.h"
#include "events/basic_event.h"
#include "tests/support/plain_event.h"
#include "events/event_launcher.h"
#include "events/memcell.h"
#include "physics/vehicle_physics.h"
#include "scene/world_region.h"
#include "tests/support/log_capture.h"
#include "vehicle/dynamic_object.h"

namespace {


// A picked scenery node: only its name and place matter.
class picked_node : public scene::basic_node {
public:
    picked_node(std::string const &node_name, glm::dvec3 const &where)
        : scene::basic_node(scene::node_header{0.0, -1.0, node_name, "model"})
    {
        location = where;
    }
    void export_body(std::ostream &) const override {}
};

// Launchers reach the code under test through global state: settings, command bus, simulation
// clock, start flag and player cab. SetUp and TearDown both reset it, so neither earlier nor later
// tests are affected. The region refers to launchers by plain pointers; the vectors here own them
// and their events.
class region_launchers : public ::testing::Test {
protected:
    void SetUp() override
    {
        global_settings() = sim_settings{};
        global_settings().debuglog = 0;
        // Taking the pending commands and dropping them empties the bus, so posted() sees only
        // what this test causes.
        global_command_bus().take_pending();
        simulation_started = true;
        simulation::player_cab = nullptr;
        // A fixed step makes the launchers' time test independent of how fast the test runs.
        timer_set_delta_override(0.1);
    }
    void TearDown() override
    {
        global_command_bus().take_pending();
        simulation_started = false;
        simulation::player_cab = nullptr;
        timer_set_delta_override(frame_clock::no_override);
        global_settings() = sim_settings{};
    }

    basic_event *event(std::string const &event_name)
    {
        // The vector holds pointers, so the returned event stays in place when the vector grows.
        // The same holds for the launchers below.
        return events.emplace_back(std::make_unique<test_support::plain_event>(event_name)).get();
    }

    // A launcher that fires on its first time test (once only), placed in the region.
    TEventLauncher &launcher(std::string const &launcher_name, glm::dvec3 const &where, double radius_squared,
                             std::string const &event1, std::string const &event2 = {})
    {
        auto &made = *launchers.emplace_back(
            std::make_unique<TEventLauncher>(scene::node_header{0.0, -1.0, launcher_name, "eventlauncher"}));
        made.location = where;
        made.radius_squared = radius_squared;
        made.interval = 10000.0;
        made.event1 = event(event1);
        if (!event2.empty()) {
            made.event2 = event(event2);
        }
        // Comes after location and radius, since these decide the cell and how far it grows.
        // Events, conditions and train_triggered play no part in placement, so tests may change
        // them afterwards.
        region->add_launcher(&made);
        return made;
    }

    // The payloads of the "queueevent" commands posted since the last call, in posting order.
    static std::vector<std::string> posted()
    {
        static command_id const queue_event = find_command_id("queueevent");
        std::vector<std::string> payloads;
        // Taking the packets also removes them, so each call reports only what was posted since
        // the one before, and an unexpected leftover shows up in the next check.
        for (auto const &[recipient, packets] : global_command_bus().take_pending()) {
            for (auto const &packet : packets) {
                // EXPECT rather than ASSERT, because a fatal GoogleTest assertion can only be used
                // in a function returning void.
                EXPECT_EQ(recipient, recipient_kind::simulation);
                EXPECT_EQ(packet.command, queue_event);
                EXPECT_EQ(packet.action, command_action::press);
                EXPECT_EQ(packet.param1, 0.0);
                EXPECT_EQ(packet.param2, 0.0);
                payloads.push_back(packet.payload);
            }
        }
        return payloads;
    }

    void camera_at(glm::dvec3 const &where) { global_settings().camera.position = where; }

    // Held by pointer so that a test can swap in an empty region between its rows.
    std::unique_ptr<scene::world_region> region = std::make_unique<scene::world_region>();
    std::vector<std::unique_ptr<basic_event>> events;
    std::vector<std::unique_ptr<TEventLauncher>> launchers;
};

using names = std::vector<std::string>;

TEST_F(region_launchers, firing_logs_and_posts_the_second_event_only_while_shift_is_held)
{
    auto &both = launcher("both", {0, 0, 0}, 100.0, "first", "second");
    auto &single = launcher("single", {0, 0, 0}, 100.0, "only");
    auto &empty = launcher("empty", {0, 0, 0}, 100.0, "x");
    // Without any event the launcher is still logged as fired but posts nothing.
    empty.event1 = nullptr;
    struct row {
        TEventLauncher *fired;
        bool shift;
        names expected;
    };
    // Shift replaces the first event rather than adding to it, and a launcher with no second event
    // falls back to its first.
    for (auto const &r : {row{&both, false, {"first"}}, row{&both, true, {"second"}}, row{&single, true, {"only"}},
                          row{&empty, false, {}}, row{&empty, true, {}}}) {
        global_settings().shift_pressed = r.shift;
        test_support::log_capture log;
        scene::fire_event_launcher(*r.fired);
        EXPECT_EQ(log.count("Eventlauncher: " + r.fired->name), 1u) << r.fired->name;
        EXPECT_EQ(posted(), r.expected) << r.fired->name << " shift " << r.shift;
    }
}

TEST_F(region_launchers, launchers_near_the_camera_fire_within_their_radius_and_only_after_the_start)
{
    // Distances are compared squared: 40 * 40 = 1600 is within 2500, 60 * 60 = 3600 is not. A
    // negative square lifts the distance test, but only for launchers in cells that the search
    // around the camera reaches.
    launcher("inside", {40, 0, 0}, 50.0 * 50.0, "inside");
    launcher("outside", {60, 0, 0}, 50.0 * 50.0, "outside");
    launcher("unlimited", {900, 0, 300}, -1.0, "unlimited");
    launcher("far", {5000, 0, 0}, -1.0, "far");
    camera_at({0, 0, 0});
    // The call before the start must not use up the once-only launchers either: the same two still
    // fire once the flag is set.
    simulation_started = false;
    region->check_launchers_near_camera();
    EXPECT_EQ(posted(), names{});
    simulation_started = true;
    region->check_launchers_near_camera();
    // Cells in their order: (0..250) before (750..1000); "far" lies beyond the 1000 m reach.
    EXPECT_EQ(posted(), (names{"inside", "unlimited"}));
    // Once-only launchers: the second step fires nothing.
    region->check_launchers_near_camera();
    EXPECT_EQ(posted(), names{});
}

TEST_F(region_launchers, the_second_event_goes_out_while_shift_is_held)
{
    launcher("both", {10, 0, 0}, 400.0, "first", "second");
    camera_at({0, 0, 0});
    global_settings().shift_pressed = true;
    region->check_launchers_near_camera();
    EXPECT_EQ(posted(), names{"second"});
}

TEST_F(region_launchers, a_failing_condition_keeps_the_launcher_and_its_timer_still)
{
    TMemCell cell(scene::node_header{0.0, -1.0, "c1", "memcell"});
    cell.text = "stop";
    auto &gated = launcher("gated", {10, 0, 0}, 400.0, "gated");
    gated.memcell = &cell;
    // With this mask the launcher fires only when its own text equals the memory cell's.
    gated.check_mask = 1;
    gated.text = "go";
    camera_at({0, 0, 0});
    region->check_launchers_near_camera();
    EXPECT_EQ(posted(), names{});
    cell.text = "go";
    // The launcher can fire only once, so firing now proves that the refused attempt did not use
    // up its time test.
    region->check_launchers_near_camera();
    EXPECT_EQ(posted(), names{"gated"});
}

TEST_F(region_launchers, train_triggered_launchers_measure_from_the_player_vehicle_and_need_motion_when_unlimited)
{
    TDynamicObject vehicle;
    vehicle.Physics = std::make_unique<TVehiclePhysics>(0.0, "test", "car", 1);
    // Direction picks the end to measure from: 1 takes end 0 at x = 500, 0 takes end 1 at x = 520.
    // The launcher at 505 is 5 m from the first and 15 m from the second, the one at 515 the
    // reverse, so a 10 m radius separates them.
    vehicle.EndPoints = {glm::dvec3(500, 0, 0), glm::dvec3(520, 0, 0)};
    auto cab = std::make_unique<TDriverCab>();
    cab->BindVehicle(&vehicle);
    camera_at({0, 0, 0});

    struct row {
        int direction;
        double speed;
        bool with_cab;
        names expected;
    };
    // "near_front" lies by end 0, "near_rear" by end 1, "anywhere" is unlimited; the camera's cell comes first.
    for (auto const &r : {row{1, 0.0, true, {"camera", "near_front"}}, row{0, 0.0, true, {"camera", "near_rear"}},
                          row{1, 40.0, true, {"camera", "near_front", "anywhere"}},
                          row{1, 0.0, false, {"camera", "camera_only", "anywhere"}}}) {
        // These launchers fire once only, so each row needs new ones in a new region.
        launchers.clear();
        region = std::make_unique<scene::world_region>();
        auto &front = launcher("near_front", {505, 0, 0}, 100.0, "near_front");
        auto &rear = launcher("near_rear", {515, 0, 0}, 100.0, "near_rear");
        auto &anywhere = launcher("anywhere", {600, 0, 0}, -1.0, "anywhere");
        launcher("camera", {2, 0, 0}, -1.0, "camera");
        auto &camera_only = launcher("camera_only", {3, 0, 0}, 100.0, "camera_only");
        front.train_triggered = rear.train_triggered = anywhere.train_triggered = true;
        // Only 3 m from the camera but about 500 m from the vehicle: it stays silent while a cab
        // is set and fires without one, when measuring falls back to the camera.
        camera_only.train_triggered = true;
        vehicle.Direction = r.direction;
        vehicle.Physics->SpeedKmh = r.speed;
        // Without a cab there is no vehicle whose motion could be asked for, so the unlimited
        // launcher fires although the row's speed is 0.
        simulation::player_cab = r.with_cab ? cab.get() : nullptr;
        region->check_launchers_near_camera();
        EXPECT_EQ(posted(), r.expected) << r.direction << " " << r.speed << " " << r.with_cab;
    }
}

TEST_F(region_launchers, a_picked_node_fires_its_namesakes_in_its_own_cell_within_their_radius)
{
    launcher("gate", {100, 0, 100}, 30.0 * 30.0, "in_reach");
    // Exactly 30 m from the node at x = 120, so 900 against 900: the bound itself does not count
    // as within reach.
    launcher("gate", {150, 0, 100}, 30.0 * 30.0, "too_far");
    // A negative square means no limit near the camera, but here the plain comparison applies: 10
    // * 10 = 100 is not below -1, so it stays silent.
    launcher("gate", {110, 0, 100}, -1.0, "unlimited");
    launcher("gates", {100, 0, 100}, 30.0 * 30.0, "other_name");
    // Its radius easily covers the node 140 m away, but x = 260 belongs to the next cell, and only
    // the node's own cell is searched.
    launcher("gate", {260, 0, 100}, 1000.0 * 1000.0, "next_cell");
    // In reach at 20 * 20 + 10 * 10 = 500 against 900, so only the text condition holds it back on
    // the first call.
    auto &gated = launcher("gate", {100, 0, 110}, 30.0 * 30.0, "gated");
    TMemCell cell(scene::node_header{0.0, -1.0, "c1", "memcell"});
    cell.text = "closed";
    gated.memcell = &cell;
    gated.check_mask = 1;
    gated.text = "open";

    region->trigger_launchers(picked_node("gate", {120, 0, 100}));
    EXPECT_EQ(posted(), names{"in_reach"});
    cell.text = "open";
    region->trigger_launchers(picked_node("gate", {120, 0, 100}));
    // The time test plays no part: a once-only launcher fires again.
    EXPECT_EQ(posted(), (names{"in_reach", "gated"}));

    struct row {
        std::string name;
        glm::dvec3 where;
    };
    // A node with an empty name, one whose name matches no launcher, and one outside the region
    // must each post nothing.
    for (auto const &r : {row{"", {120, 0, 100}}, row{"none", {120, 0, 100}}, row{"gate", {300000, 0, 100}}}) {
        region->trigger_launchers(picked_node(r.name, r.where));
        EXPECT_EQ(posted(), names{}) << r.name;
    }
}

} // namespace
