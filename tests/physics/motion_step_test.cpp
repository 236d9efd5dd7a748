// The motion step of one vehicle: integration, stop and sleep, derailments, slip and guards.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/settings.h"
#include "motion_support.h"
#include "physics/brake.h"
#include "physics/physics_types.h"
#include "physics/pneumatics.h"

namespace {

using physics_test::make_vehicle;
using physics_test::straight_line;
using physics_test::vehicle_def;

// Ten milliseconds per step, so the 5 s idle limit tested below is about 500 steps and a loop of
// 1000 steps covers 10 s.
constexpr double dt = 0.01;

TTrackParams rail() {
    return straight_line::rail_track();
}

// EvaluateForces has to come first, since StepMotion integrates the forces it left in the vehicle.
// The second dt is the length of the whole frame, equal to the step because there are no short
// sub-steps here. The vehicle's own position and rotation are handed back unchanged, so the
// returned distance is the sole record of the movement.
double full_step(TVehiclePhysics &vehicle, TTrackParams const &params = rail(), TTrackShape const &shape = {}) {
    vehicle.EvaluateForces(dt);
    return vehicle.StepMotion(dt, dt, shape, params, {}, vehicle.Position, vehicle.Rotation);
}

// A Dumb locomotive with its cab active and the line breaker closed, pulling with ftmax.
vehicle_def dumb_locomotive(double ftmax) {
    vehicle_def def;
    def.name = "loco";
    def.engine_type = engine_type::dumb;
    def.axle = "Bo'Bo'";
    def.power = 1.0e6; // so high that the force limit is ftmax at every speed here
    def.ftmax = ftmax;
    def.mcpn = 1;
    return def;
}

// Sets the control state directly. ActivateCab and SetMainSwitch would also ask for the 24 V
// circuit and the switching delay, which these tests do not need.
void drive(TVehiclePhysics &vehicle) {
    vehicle.ActiveCab = 1;
    vehicle.CabActivated = true;
    vehicle.LineBreakerClosed = true;
    vehicle.ReverserPos = 1;
    vehicle.TravelDirection = 1;
    vehicle.MainCtrlPos = vehicle.MCPN;
}

class motion : public ::testing::Test {
protected:
    // Runs before each test, so random draws repeat from the same seed and no setting leaks from
    // one test into the next.
    void SetUp() override { physics_test::reset_simulation(); }
};

TEST_F(motion, a_constant_force_accelerates_as_newton_says) {
    auto vehicle = make_vehicle(dumb_locomotive(10000.0));
    drive(*vehicle);
    // With resistance gone, traction is the only force left. The zeros last because full_step,
    // unlike straight_line::step, does not call ComputeResistanceCoefficients.
    vehicle->ResistanceQuadratic = vehicle->ResistanceRolling = vehicle->ResistanceStarting = 0.0;
    double const a = 10000.0 * 1.0 / 1.01 / vehicle->TotalMass; // the Dumb ratio 1 / (1 + 0.01)
    double distance = 0.0;
    for (int i = 0; i < 1000; ++i) {
        distance += full_step(*vehicle);
    }
    // 1000 steps are 10 s, so the speed is a * 10 and the distance a * 10 * 10 / 2 = a * 50. The
    // tolerances leave room for the integration error of finite steps.
    EXPECT_NEAR(vehicle->Velocity, a * 10.0, a * 10.0 * 0.005);
    EXPECT_NEAR(distance, a * 50.0, a * 50.0 * 0.01);
    // The odometer counts kilometres, while the step returns metres.
    EXPECT_NEAR(vehicle->Odometer, distance / 1000.0, 1e-9);
    EXPECT_NEAR(vehicle->AccelFromVelocity, a, a * 0.01);
}

TEST_F(motion, a_vehicle_rolling_out_stops_at_exactly_zero_and_sleeps) {
    straight_line line;
    auto &vehicle = line.add(vehicle_def{}, 0.0, false, 1.0);
    double previous = vehicle.Velocity;
    int steps = 0;
    // The exact comparison is intended: the vehicle must reach 0.0 itself, not a tiny remainder.
    // The limit of 3000 steps, 30 s, ends the loop if it never does.
    while (vehicle.Velocity != 0.0 && steps < 3000) {
        line.step(dt);
        ASSERT_GE(vehicle.Velocity, 0.0) << "stops instead of reversing";
        ASSERT_LE(vehicle.Velocity, previous);
        previous = vehicle.Velocity;
        ++steps;
    }
    ASSERT_EQ(vehicle.Velocity, 0.0);
    EXPECT_EQ(vehicle.AccelLongitudinal, 0.0);
    // The idle time also counts while the vehicle rolls, so it is already past 5 s at the stop.
    // The vehicle is still awake because the last step evaluated its forces before the speed
    // became zero.
    EXPECT_GT(vehicle.IdleTime, 5.0);
    EXPECT_TRUE(vehicle.Awake);
    line.step(dt);
    EXPECT_FALSE(vehicle.Awake) << "idle past 5 s: asleep on the next evaluation";
    // A sleeping vehicle still gets EvaluateForces from the line, but its StepMotion is skipped,
    // so the speed has to stay at zero.
    line.step(dt);
    EXPECT_EQ(vehicle.Velocity, 0.0);
}

TEST_F(motion, a_standing_vehicle_sleeps_five_seconds_after_waking_unless_it_is_a_unit) {
    struct row {
        int type;
        bool sleeps;
    };
    for (row const r : {row{0, true}, row{train_type::ezt, false}, row{train_type::dmu, false}}) {
        SCOPED_TRACE(r.type);
        straight_line line;
        vehicle_def def;
        def.type = r.type;
        auto &vehicle = line.add(def, 0.0);
        int awake_steps = 0;
        // Ends at the first step that puts the vehicle to sleep. A unit instead runs the full 10
        // s, twice the idle limit, and must still be awake.
        for (int i = 0; i < 1000 && vehicle.Awake; ++i) {
            line.step(dt);
            // Counts only steps that end awake, so the total should be near 500. The check allows
            // two and a half steps either way.
            awake_steps += vehicle.Awake ? 1 : 0;
        }
        EXPECT_EQ(vehicle.Awake, !r.sleeps);
        if (r.sleeps) {
            EXPECT_NEAR(awake_steps * dt, 5.0, 2.5 * dt);
        }
    }
}

TEST_F(motion, a_vehicle_woken_for_a_load_exchange_stays_awake_while_its_idle_time_is_held) {
    // As the exchange does: wake on queueing, then hold the idle time at 0 while it is pending.
    straight_line line;
    auto &vehicle = line.add(vehicle_def{}, 0.0);
    // Past the 5 s limit from the start, so the first evaluation puts the vehicle to sleep without
    // a long wait.
    vehicle.IdleTime = 10.0;
    line.step(dt);
    ASSERT_FALSE(vehicle.Awake);
    // Both assignments are needed: with the idle time left above 5 s, the next evaluation would
    // send the vehicle back to sleep.
    vehicle.Awake = true;
    vehicle.IdleTime = 0.0;
    for (int i = 0; i < 1000; ++i) {
        line.step(dt);
        ASSERT_TRUE(vehicle.Awake) << i;
        vehicle.IdleTime = 0.0;
    }
    int awake_steps = 0;
    // The last reset left the idle time at 0, so a full 5 s must pass again before sleep.
    for (int i = 0; i < 1000 && vehicle.Awake; ++i) {
        line.step(dt);
        awake_steps += vehicle.Awake ? 1 : 0;
    }
    EXPECT_FALSE(vehicle.Awake) << "once the exchange is over it sleeps again";
    EXPECT_NEAR(awake_steps * dt, 5.0, 2.5 * dt);
}

TEST_F(motion, a_neighbour_that_starts_moving_wakes_a_sleeping_vehicle) {
    straight_line line;
    // The reference stays valid when the next vehicle is added, since the line holds each object
    // through a pointer and only the pointers move.
    auto &sleeper = line.add(vehicle_def{}, 0.0);
    auto &other = line.add(vehicle_def{}, 30.0);
    sleeper.IdleTime = other.IdleTime = 10.0;
    line.step(dt);
    ASSERT_FALSE(sleeper.Awake);
    ASSERT_FALSE(other.Awake);
    line.step(dt);
    EXPECT_FALSE(sleeper.Awake) << "a sleeping neighbour gives no reason";

    // The other vehicle is neither woken nor stepped; only its speed changes. Evaluating the
    // sleeper alone shows that a neighbour's speed is enough to wake it.
    other.Velocity = 0.5;
    sleeper.EvaluateForces(dt);
    EXPECT_TRUE(sleeper.Awake);
    EXPECT_NEAR(sleeper.IdleTime, dt, 1e-12) << "reset on waking, then counted";
}

TEST_F(motion, derails_by_its_cause) {
    struct row {
        char const *name;
        int track_damage;
        double width;
        int category;
        double radius;
        double height;
        int cause; // 0: never derails
    };
    row const rows[] = {
        {"destroyed track", 0x80, 1.435, 1, 0.0, 4.0, derail_cause::destroyed_track},
        {"destroyed track, no height", 0x80, 1.435, 1, 0.0, 0.0, derail_cause::destroyed_track},
        {"tight curve", 0, 1.435, 1, 100.0, 4.0, derail_cause::overturned},
        {"left-hand curve", 0, 1.435, 1, -100.0, 4.0, derail_cause::overturned},
        {"tight curve, no height", 0, 1.435, 1, 100.0, 0.0, 0},
        {"narrow gauge", 0, 1.0, 1, 0.0, 4.0, derail_cause::gauge},
        {"road", 0, 1.435, 2, 0.0, 4.0, derail_cause::track_category},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.name);
        vehicle_def def;
        def.initial_speed = 108.0; // 9 m/s^2 sideways on the 100 m curve
        def.height = r.height;
        auto vehicle = make_vehicle(def);
        vehicle->MCPN = 1; // a vehicle without controller positions has no line breaker to open
        vehicle->LineBreakerClosed = true;
        TTrackParams params = rail();
        params.Damage = r.track_damage;
        params.Width = r.width;
        params.Category = r.category;
        TTrackShape shape;
        shape.Radius = r.radius;
        // A copy of the whole engine state. Any number drawn during the run changes the engine, so
        // equality afterwards proves that none was drawn.
        auto const engine = global_settings().simulation_random_engine;
        // Up to 5 s are allowed because overturning involves a random draw and need not happen on
        // the first step. The loop leaves as soon as the derailed bit is set, so the checks see
        // the state right after it.
        for (int i = 0; i < 500 && (vehicle->Damage & damage::derailed) == 0; ++i) {
            full_step(*vehicle, params, shape);
        }
        if (r.cause == 0) {
            EXPECT_EQ(vehicle->Damage, 0);
            EXPECT_TRUE(global_settings().simulation_random_engine == engine) << "no draw without a height";
            continue;
        }
        // Compares the whole damage value, not one bit, so a derailment must not set other damage
        // as well.
        EXPECT_EQ(vehicle->Damage, damage::derailed);
        EXPECT_EQ(vehicle->DerailCause, r.cause);
        EXPECT_TRUE(vehicle->EventFlag);
        EXPECT_FALSE(vehicle->LineBreakerClosed);
        if (r.cause != derail_cause::track_category) {
            // On the curves the radius passed in is 100 or -100 m, yet the vehicle's own copy of
            // the shape reads 0 once it has derailed.
            EXPECT_EQ(vehicle->TrackShape.Radius, 0.0);
        }
    }
}

TEST_F(motion, a_derailed_vehicle_decelerates_at_g_and_stops_below_one_kmh) {
    auto vehicle = make_vehicle([] {
        vehicle_def def;
        def.initial_speed = 36.0;
        return def;
    }());
    vehicle->Damage = damage::derailed;
    vehicle->EvaluateForces(dt);
    // 36 km/h is 10 m/s, so the quadratic term is multiplied by 10 * 10 = 100. The derailed state
    // then scales the sum by 1e20.
    double const running = vehicle->ResistanceQuadratic * 100.0 + vehicle->ResistanceRolling;
    EXPECT_DOUBLE_EQ(vehicle->ResistingForce, running * 1e20);
    vehicle->StepMotion(dt, dt, {}, rail(), {}, vehicle->Position, vehicle->Rotation);
    double previous = vehicle->Velocity;
    while (vehicle->Velocity != 0.0) {
        full_step(*vehicle);
        if (vehicle->Velocity != 0.0) {
            // Despite that huge resisting force the deceleration is held at g: each step takes off
            // 9.81 * 0.01 = 0.0981 m/s, so stopping from 10 m/s takes about 1 s.
            ASSERT_NEAR(previous - vehicle->Velocity, 9.81 * dt, 1e-9);
        } else {
            // One step removes about 0.35 km/h, so the last speed before zero may be at most about
            // 1.35 km/h: a speed just above that would still leave more than 1 km/h after the
            // step.
            EXPECT_LT(previous * 3.6, 1.0 + 9.81 * dt * 3.6);
        }
        previous = vehicle->Velocity;
    }
    EXPECT_EQ(vehicle->AccelLongitudinal, 0.0);
    full_step(*vehicle);
    EXPECT_EQ(vehicle->Velocity, 0.0);
}

TEST_F(motion, the_short_step_integrates_and_runs_the_systems_without_derailing) {
    vehicle_def def;
    def.initial_speed = 36.0;
    auto vehicle = make_vehicle(def);
    // The pressure is read above atmospheric, so an amount of three times the capacity gives 3 - 1
    // = 2 bar in the check below.
    vehicle->Brake->Cylinder->Amount = vehicle->Brake->Cylinder->Capacity * 3.0;
    TTrackParams destroyed = rail();
    destroyed.Damage = 0x80;
    destroyed.Friction = 0.1;
    // A non-zero start value, so that reading 0 afterwards shows that the short step cleared it.
    vehicle->AccelVertical = 1.0;
    vehicle->EvaluateForces(dt);
    double const moved = vehicle->StepMotionShort(dt, {}, destroyed, {1.0, 2.0, 3.0}, {0.0, 0.0, 0.5});
    // 36 km/h is 10 m/s, or 0.1 m in one step. The tolerance of 1 mm covers the little speed lost
    // to resistance.
    EXPECT_NEAR(moved, 10.0 * dt, 1e-3);
    EXPECT_EQ(vehicle->Damage, 0);
    EXPECT_EQ(vehicle->TrackParams.Friction, 0.1);
    EXPECT_EQ(vehicle->Position, glm::dvec3(1.0, 2.0, 3.0));
    EXPECT_EQ(vehicle->Rotation.z, 0.5);
    // The short step hands its distance back to the caller and leaves StepDistance at zero;
    // straight_line::step collects such distances in PendingMove.
    EXPECT_EQ(vehicle->StepDistance, 0.0);
    EXPECT_NEAR(vehicle->Odometer, moved / 1000.0, 1e-12);
    EXPECT_EQ(vehicle->AccelVertical, 0.0);
    EXPECT_DOUBLE_EQ(vehicle->BrakeCylinderPressure, 2.0) << "the systems step ran";

    // the full step then integrates once more, as a new step
    double const full = vehicle->StepMotion(dt, dt, {}, rail(), {}, vehicle->Position, vehicle->Rotation);
    // The full step returns its own 0.1 m only. The distance of the short step is not included, so
    // the caller has to add it.
    EXPECT_NEAR(full, 10.0 * dt, 1e-3);
}

TEST_F(motion, muscle_driven_distance_follows_the_active_cab) {
    vehicle_def def;
    def.initial_speed = 18.0;
    def.engine_type = engine_type::wheels_driven;
    auto vehicle = make_vehicle(def);
    vehicle->ActiveCab = -1;
    vehicle->EvaluateForces(dt);
    // The velocity is positive, yet cab -1 makes the returned distance negative, about -0.05 m at
    // 18 km/h. The odometer still counts upward.
    EXPECT_LT(vehicle->StepMotion(dt, dt, {}, rail(), {}, vehicle->Position, vehicle->Rotation), 0.0);
    EXPECT_GT(vehicle->Odometer, 0.0);
}

TEST_F(motion, slipping_wheels_pass_no_more_than_the_adhesion) {
    auto vehicle = make_vehicle([] {
        auto def = dumb_locomotive(400000.0);
        def.initial_speed = 20.0;
        return def;
    }());
    drive(*vehicle);
    // Rolling without slip means that the wheel circumference times the revolutions per second
    // equals the vehicle speed. Starting there makes the slip come from the traction force alone.
    vehicle->WheelRevs = vehicle->Velocity / (3.14159265358979 * vehicle->D); // rolling, not yet slipping
    double const limit = vehicle->AdhesionCoefficient(0.15) * vehicle->Weight;
    vehicle->EvaluateForces(dt);
    EXPECT_TRUE(vehicle->WheelSlip);
    // The demand of 400000 / 1.01, about 396 kN, is above the adhesion limit, so the force passed
    // on is cut to that limit. The factor leaves room for rounding.
    EXPECT_LE(vehicle->TractionForce, limit * 1.0001);
    for (int i = 0; i < 20; ++i) {
        full_step(*vehicle);
    }
    EXPECT_GT(vehicle->WheelRevs * 3.14159265 * vehicle->D, vehicle->Velocity) << "the wheels spin up";

    // without an axle inertia the slip cannot be integrated: the force passes whole
    auto rigid = make_vehicle([] {
        auto def = dumb_locomotive(400000.0);
        def.initial_speed = 20.0;
        return def;
    }());
    drive(*rigid);
    // Slip is integrated over the axle inertia, so zero would be a divisor. The vehicle then
    // counts as not slipping, and the full 396 kN passes even though it exceeds the adhesion.
    rigid->AIM = 0.0;
    rigid->EvaluateForces(dt);
    EXPECT_FALSE(rigid->WheelSlip);
    EXPECT_NEAR(rigid->TractionForce, 400000.0 / 1.01, 1.0);
}

// Blocked wheels slide the vehicle to a stop; there the slide is over and the brake holds.
TEST_F(motion, a_vehicle_sliding_on_blocked_wheels_stays_where_it_stops) {
    straight_line line;
    auto &wagon = line.add(physics_test::train_wagon("wagon"), 0.0, false, 5.0);
    wagon.MBF *= 10.0; // the full hand brake far beyond the adhesion
    wagon.HandBrakePos = 20;
    // Starts in the middle of a slide: the slip flag is set and the wheels stand still while the
    // wagon moves at 5 km/h.
    wagon.WheelSlip = true;
    wagon.WheelRevs = 0.0;
    line.step(dt);
    ASSERT_TRUE(wagon.WheelSlip) << "still sliding";
    for (int steps = 0; wagon.Velocity != 0.0 && steps < 3000; ++steps) {
        line.step(dt);
    }
    ASSERT_EQ(wagon.Velocity, 0.0);
    double const stopped = line.x(0);
    // Ten seconds of standing is twice the idle limit. A brake force that pushed the stopped wagon
    // backwards would show as a non-zero speed in one of these steps.
    for (int i = 0; i < 1000; ++i) {
        line.step(dt);
        ASSERT_EQ(wagon.Velocity, 0.0) << "step " << i;
    }
    EXPECT_EQ(line.x(0), stopped);
    EXPECT_FALSE(wagon.WheelSlip);
}

// The elongation reads ten times the difference of the moves not yet applied, plus the gap.
TEST_F(motion, coupler_elongation_counts_the_pending_moves_tenfold) {
    straight_line line;
    auto def = vehicle_def{};
    def.beta = 0.5;
    auto &rear = line.add(def, 0.0);
    // Two 14 m vehicles with centres 14.01 m apart leave a gap of 0.01 m, which the line has
    // already written into their neighbour data.
    auto &front = line.add(def, 14.01);
    ASSERT_TRUE(rear.CoupleTo(0, 1, &front, 1, true, false));
    // Set after the line's last refresh, so the gap stays 0.01 m and the pending move adds 10 *
    // 0.002 = 0.02 m, giving 0.03 m in total.
    front.PendingMove = 0.002;
    double const force = rear.CouplerForce(0, dt);
    EXPECT_NEAR(rear.Couplers[0].Elongation, 0.01 + 10.0 * 0.002, 1e-6);
    EXPECT_GT(force, 0.0) << "a stretched front coupler pulls forward";
    // One call serves both ends: the opposite force is written to the partner's coupler, so the
    // pair stays in balance.
    EXPECT_EQ(front.Couplers[1].Force, -force);
}

TEST_F(motion, bad_values_give_no_division_by_zero) {
    {
        SCOPED_TRACE("no mass");
        vehicle_def def;
        def.mass = 0.0;
        def.axle = "";
        def.initial_speed = 10.0;
        auto vehicle = make_vehicle(def);
        // Gives the massless vehicle a force to divide, so an unguarded division by mass would
        // yield infinity instead of an acceleration of 0.
        vehicle->ResistanceRolling = 1000.0;
        full_step(*vehicle);
        EXPECT_EQ(vehicle->AccelLongitudinal, 0.0);
        EXPECT_TRUE(std::isfinite(vehicle->Velocity));
    }
    {
        SCOPED_TRACE("no wheels");
        vehicle_def def;
        def.wheel_diameter = 0.f;
        def.initial_speed = 10.0;
        auto vehicle = make_vehicle(def);
        // Makes the step go through the slip handling, where revolutions would come from dividing
        // by the wheel circumference. Without a diameter they must read 0 and the slip must end.
        vehicle->WheelSlip = true;
        full_step(*vehicle);
        EXPECT_EQ(vehicle->WheelRevs, 0.0);
        EXPECT_FALSE(vehicle->WheelSlip);
    }
    {
        SCOPED_TRACE("ship without a hull area");
        vehicle_def def;
        def.category = vehicle_category::ship;
        def.length = 0.0;
        auto vehicle = make_vehicle(def);
        TTrackParams water;
        // The track has to be of the vehicle's own category, or the step would derail the ship for
        // its track category.
        water.Category = vehicle_category::ship;
        full_step(*vehicle, water);
        EXPECT_EQ(vehicle->BodyOffsetVertical, 0.0);
    }
    {
        SCOPED_TRACE("no time step");
        straight_line line;
        auto &a = line.add(vehicle_def{}, 0.0, false, 20.0);
        // Centres 13.5 m apart put the two 14 m vehicles 0.5 m into each other, so there is a real
        // contact to check. With a time of 0 the check must leave the speed at 20 km/h.
        line.add(vehicle_def{}, 13.5);
        a.Couplers[0].CollisionCheck = true;
        a.CheckCollision(0, 0.0);
        EXPECT_NEAR(a.Velocity * 3.6, 20.0, 1e-9);
    }
}

} // namespace
