// The registry's simulation step against the bare physics calls, sleeping and derailed vehicles, and the pantograph wire tracking.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/scene_node.h"
#include "scene/traction.h"
#include "update_support.h"

namespace {

using vehicle_test::update_fixture;

// The first fixture runs the registry's update on registered vehicles and compares it with the
// same physics calls made by hand on a vehicle outside the registry, standing on a parallel track.
// It also checks that sleeping vehicles are passed over and derailed ones are removed from their
// tracks. The second fixture keeps its vehicle out of the registry and calls the pantograph
// tracking directly, on spans it builds and links itself. Vehicles the registry does not own have
// to be taken off their track before they are destroyed, or the track would keep a pointer to
// them.
class registry_step_test : public update_fixture {
protected:
    registry_step_test()
    {
        // "e" ends in a buffer stop: "*stop" is laid from its free start back to "e"
        world.load(straight("a", {0.0, 0.0, 0.0}, {0.0, 0.0, 400.0}) +
                   straight("b", {10.0, 0.0, 0.0}, {10.0, 0.0, 400.0}) +
                   straight("e", {20.0, 0.0, 0.0}, {20.0, 0.0, 100.0}) +
                   straight("*stop", {20.0, 0.0, 120.0}, {20.0, 0.0, 100.0}));
        world.bind();
    }

    // The physics steps of one registry step of n sub-steps, called directly.
    static double bare_step(TDynamicObject &vehicle, double dt, int n)
    {
        auto &physics = *vehicle.Physics;
        // The physics takes the position with x negated and y and z exchanged: (10, 0, 100) is
        // passed as (-10, 100, 0).
        glm::dvec3 const at{-vehicle.Position.x, vehicle.Position.z, vehicle.Position.y};
        glm::dvec3 const rotation{0.0, 0.0, vehicle.Heading};
        physics.ComputeResistanceCoefficients();
        double moved = 0.0;
        // Only n - 1 light sub-steps run here, and the full one follows: n = 3 gives two short and
        // one full, n = 1 the full one alone. Position and rotation stay those from the start of
        // the step throughout.
        for (int i = 1; i < n; ++i) {
            physics.EvaluateForces(dt);
            moved += physics.StepMotionShort(dt, vehicle.TrackShape, vehicle.TrackParams, at, rotation);
        }
        physics.EvaluateForces(dt);
        // The full integration advances by dt as well, but also receives the time of the whole
        // step, n * dt.
        return moved + physics.StepMotion(dt, n * dt, vehicle.TrackShape, vehicle.TrackParams, physics.WireParams, at,
                                          rotation);
    }
};

TEST_F(registry_step_test, a_step_moves_by_the_short_integrations_and_the_full_one)
{
    for (int n : {1, 3}) {
        double const offset = 100.0 * n;
        // The offsets 100 and 300 are the same on tracks "a" and "b", so both coaches meet the
        // same straight track.
        auto &vehicle = registered(make("c" + std::to_string(n), "coach", "a", offset, 40.0));
        auto reference = make("r" + std::to_string(n), "coach", "b", offset, 40.0);
        // one step each first: the light sub-steps use what the previous full update left
        simulation::vehicles().update(0.01, 1);
        reference->Physics->ComputeResistanceCoefficients();
        reference->Physics->EvaluateForces(0.01);
        // The reference gets its first step by hand, with the calls and times of the registry step
        // above, so both enter the comparison in the same state.
        ASSERT_TRUE(reference->Update(0.01, 0.01));
        double const start = vehicle.Position.z;
        double const expected = bare_step(*reference, 0.01, n);
        simulation::vehicles().update(0.01, n);
        // The tracks run along z, so the difference in z is the whole distance travelled.
        EXPECT_NEAR(vehicle.Position.z - start, expected, 1e-9) << n;
        EXPECT_NEAR(vehicle.Physics->Velocity, reference->Physics->Velocity, 1e-12) << n;
        EXPECT_EQ(vehicle.Physics->PendingMove, 0.0);
        // The reference is destroyed at the end of this pass while track "b" lives on.
        reference->Track->RemoveVehicle(reference.get());
    }
}

TEST_F(registry_step_test, no_time_moves_nothing)
{
    auto &vehicle = registered(make("c", "coach", "a", 100.0, 40.0));
    double const velocity = vehicle.Physics->Velocity;
    auto const position = vehicle.Position;
    // Even with three sub-steps, a zero dt must change neither the speed nor the position of a
    // moving coach.
    simulation::vehicles().update(0.0, 3);
    EXPECT_EQ(vehicle.Physics->Velocity, velocity);
    EXPECT_EQ(vehicle.Position, position);
    EXPECT_EQ(vehicle.Physics->PendingMove, 0.0);
}

TEST_F(registry_step_test, a_sleeping_vehicle_gets_no_integration)
{
    auto &vehicle = registered(make("c", "coach", "a", 100.0));
    auto &physics = *vehicle.Physics;
    physics.Awake = false;
    // With a long idle time behind it, the standing vehicle has no reason to be woken by the
    // update.
    physics.IdleTime = 1000.0;
    auto const position = vehicle.Position;
    simulation::vehicles().update(0.01, 3);
    EXPECT_FALSE(physics.Awake);
    EXPECT_EQ(physics.PendingMove, 0.0);
    EXPECT_EQ(vehicle.Position, position);
    // The length is still zero because no full update has filled in the track shape.
    EXPECT_EQ(vehicle.TrackShape.Length, 0.0) << "no full update either";
}

TEST_F(registry_step_test, a_vehicle_off_the_track_is_taken_out_in_the_same_step)
{
    // one runs into the buffer stop in the full update, one lost its track before
    auto &runaway = registered(make("run", "coach", "e", 80.0, 80.0));
    auto &lost = registered(make("lost", "coach", "b", 100.0));
    // Only the flag is cleared; the vehicle still points to track "b" and is listed there, which
    // is what the registry has to undo.
    lost.OnTrack = false;
    // At most 100 updates of 0.1 s each, so a coach that never leaves the track ends in the
    // assertion below.
    for (int i = 0; i < 100 && runaway.OnTrack; ++i) {
        simulation::vehicles().update(0.05, 2);
    }
    ASSERT_FALSE(runaway.OnTrack);
    EXPECT_EQ(runaway.Track, nullptr);
    EXPECT_EQ(lost.Track, nullptr);
    EXPECT_FALSE(track("e")->HasVehicle(&runaway));
    // The buffer stop is checked as well, since the coach may have been entered there on its way
    // off the line.
    EXPECT_FALSE(track("*stop")->HasVehicle(&runaway));
    EXPECT_FALSE(track("b")->HasVehicle(&lost));
    // The shared flag is down once update returns, so no removal is left waiting for a later step.
    EXPECT_FALSE(simulation::vehicles_left_track);
}

// Puts one vehicle with its first pantograph raised on a straight track and works out where the
// head's base lies in the world, so that spans can be placed relative to it.
class wire_tracking_test : public update_fixture {
protected:
    wire_tracking_test()
    {
        lay_line({"a:400"});
        vehicle = make("el1", "el", "a", 100.0);
        vehicle->Physics->Pantographs[0].Raised = true;
        head = &pantograph(*vehicle, 0);
        // The head's location is given in the vehicle's own axes: x along the front, y up and z to
        // the left.
        base = vehicle->Position + head->Location.x * vehicle->AxisFront + head->Location.y * vehicle->AxisUp +
               head->Location.z * vehicle->AxisLeft;
    }
    // This body runs before the members and the base fixture go, so vehicle and track both still
    // exist.
    ~wire_tracking_test() override { vehicle->Track->RemoveVehicle(vehicle.get()); }

    // A span along the track from z0 to z1, 1.5 m above the head's base and beside it by x.
    TTraction &span(double z0, double z1, double x = 0.0)
    {
        scene::node_header header;
        header.name = "w" + std::to_string(spans.size());
        // The vector holds pointers, so references to earlier spans stay valid when it grows.
        auto &wire = *spans.emplace_back(std::make_unique<TTraction>(header));
        wire.Point1 = {base.x + x, base.y + 1.5, z0};
        wire.Point2 = {base.x + x, base.y + 1.5, z1};
        // The span vector is filled in by hand here because the end points are assigned directly.
        wire.Span = wire.Point2 - wire.Point1;
        return wire;
    }
    static void join(TTraction &first, TTraction &second)
    {
        // Index 1 is the neighbour at Point2 and index 0 the one at Point1, so the first span must
        // end where the second begins.
        first.Neighbours[1] = &second;
        second.Neighbours[0] = &first;
    }
    void track_wires() { simulation::vehicle_registry::track_pantograph_wires(*vehicle); }

    std::unique_ptr<TDynamicObject> vehicle;
    TAnimPantograph *head = nullptr;
    glm::dvec3 base{};
    std::vector<std::unique_ptr<TTraction>> spans;
};

TEST_F(wire_tracking_test, the_head_follows_the_chain_of_spans)
{
    // This span ends 10 m short of the head, so the tracking has to move on through the neighbour
    // link to find the one above it.
    auto &behind = span(base.z - 60.0, base.z - 10.0);
    auto &over = span(base.z - 10.0, base.z + 40.0);
    join(behind, over);
    head->Wire = &behind;
    track_wires();
    EXPECT_EQ(head->Wire, &over);
    EXPECT_NEAR(head->WireHeight, 1.5, 1e-9);

    // lowered: no wire
    vehicle->Physics->Pantographs[0].Raised = false;
    track_wires();
    EXPECT_EQ(head->Wire, nullptr);
}

TEST_F(wire_tracking_test, spans_the_head_cannot_use_are_dropped)
{
    struct row {
        char const *name;
        double beside;
        unsigned damage;
        bool parallel;
    };
    for (auto const &r : std::vector<row>{{"beside the head", 0.7, 0, false},
                                          {"state bit 1", 0.0, 1, false},
                                          {"state bit 2", 0.0, 2, false},
                                          {"a linked second wire", 0.0, 0, true}}) {
        auto &wire = span(base.z - 10.0, base.z + 40.0, r.beside);
        wire.DamageFlags = r.damage;
        // The wire is linked to itself merely to have a pointer that is not null.
        wire.Parallel = r.parallel ? &wire : nullptr;
        // Set anew for every row, because the row before has left the head without a wire.
        head->Wire = &wire;
        track_wires();
        // the region, which holds no span here, finds none either
        EXPECT_EQ(head->Wire, nullptr) << r.name;
    }
}

TEST_F(wire_tracking_test, without_live_traction_a_missing_wire_stands_at_1_4_m)
{
    global_settings().livetraction = false;
    track_wires();
    EXPECT_EQ(head->Wire, nullptr);
    EXPECT_EQ(head->WireHeight, 1.4);
}

TEST_F(wire_tracking_test, a_span_across_the_track_gives_no_nan)
{
    scene::node_header header;
    TTraction across(header);
    across.Point1 = {base.x - 0.3, base.y + 1.5, base.z};
    // Both ends have the same z as the head, so the span has no extent along the track, and a
    // division by that extent would be by zero.
    across.Point2 = {base.x + 0.3, base.y + 1.5, base.z};
    head->Wire = &across;
    track_wires();
    EXPECT_FALSE(std::isnan(head->WireHeight));
}

} // namespace
