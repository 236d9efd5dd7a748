// The cab view shake: the viewer's head on its spring, what excites it and how it settles.
#include <cmath>
#include <random>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "core/settings.h"
#include "physics/physics_types.h"
#include "tests/vehicle/vehicle_support.h"

namespace {

// Steps the cab view shake of one vehicle that stands on no track, and checks the head's offset,
// ViewShake, and its rate, ShakeVelocity. A test sets the speed, engine, jolts or hunting as the
// source of movement and then runs steps of 0.02 s, often just one so that the response can be
// compared exactly. Both random engines are seeded for each test, so the kicks repeat from run to
// run. The global free_fly is switched off again in the destructor, since a test may leave it on.
class view_shake : public ::testing::Test {
protected:
    view_shake()
    {
        global_settings().cosmetic_random_engine.seed(5489u);
        global_settings().simulation_random_engine.seed(5489u);
        vehicle->CabViewActive = true;
        vehicle->MechSpring.init(125.0, 0.002);
        // This type gives no engine vibration at rest, so a test sees just the excitation it sets
        // up. The free camera test switches to a diesel to get some.
        mover().EngineType = engine_type::electric_series_motor;
    }
    ~view_shake() override { free_fly = false; }

    TVehiclePhysics &mover() { return *vehicle->Physics; }
    void steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            vehicle->UpdateViewShake(0.02);
        }
    }

    // Made by its initializer before the constructor body runs, which already uses it.
    std::unique_ptr<TDynamicObject> vehicle = vehicle_test::bare_vehicle("car");
};

TEST_F(view_shake, an_electric_vehicle_at_rest_is_not_excited_and_its_head_settles)
{
    steps(50);
    // Compared exactly: with no excitation, even one second of steps must not add rounding noise.
    EXPECT_EQ(vehicle->ViewShake, glm::dvec3{0.0});
    EXPECT_EQ(vehicle->ShakeVelocity, glm::dvec3{0.0});
    vehicle->ViewShake = {0.02, 0.02, 0.02};
    double const start = glm::length(vehicle->ViewShake);
    steps(250); // 5 s
    EXPECT_LT(glm::length(vehicle->ViewShake), 0.5 * start);
    EXPECT_TRUE(std::isfinite(glm::length(vehicle->ShakeVelocity)));
}

TEST_F(view_shake, kicks_need_more_than_25_kmh_and_draw_only_the_cosmetic_engine)
{
    struct row {
        double kmh;
        int most_draws; // per step: the test draw, and three more for a kick
    };
    for (auto const r : {row{20.0, 1}, row{60.0, 4}}) {
        mover().SpeedKmh = r.kmh;
        int kicks = 0;
        for (int i = 0; i < 40; ++i) {
            // A copy taken before the step is advanced by hand and compared with the real engine,
            // which tells how many numbers the step drew: one for the test alone, four with a
            // kick.
            auto cosmetic = global_settings().cosmetic_random_engine;
            auto const simulation = global_settings().simulation_random_engine;
            auto const before = vehicle->ShakeVelocity;
            steps(1);
            cosmetic.discard(1);
            bool const one_draw = cosmetic == global_settings().cosmetic_random_engine;
            cosmetic.discard(3);
            bool const four_draws = cosmetic == global_settings().cosmetic_random_engine;
            EXPECT_TRUE(one_draw || (r.most_draws == 4 && four_draws)) << r.kmh;
            // The view must not draw from the simulation's engine, or looking out of the cab would
            // change the simulation's course.
            EXPECT_EQ(simulation, global_settings().simulation_random_engine) << r.kmh;
            kicks += four_draws ? 1 : 0;
            if (r.most_draws == 1) {
                EXPECT_EQ(vehicle->ShakeVelocity, before) << "no excitation without a kick";
            }
        }
        // At 60 km/h at least one of the 40 steps must kick; at 20 km/h none may.
        EXPECT_EQ(kicks > 0, r.most_draws == 4) << r.kmh;
    }
}

TEST_F(view_shake, hunting_starts_at_its_start_speed_and_is_full_at_its_full_speed)
{
    mover().HuntingEnabled = true;
    // without the spring's slack the head's response is proportional to the excitation
    vehicle->MechSpring.rest_length = 0.0;
    struct row {
        std::array<float, 4> params;
        double kmh;
        double strength; // against full strength
        bool active;
    };
    // below 25 km/h: no kicks, so the head moves by the hunting alone
    for (auto const r : {row{{1.f, 1.f, 5.f, 15.f}, 4.0, 0.0, false}, row{{1.f, 1.f, 5.f, 15.f}, 10.0, 0.5, true},
                         row{{1.f, 1.f, 5.f, 15.f}, 20.0, 1.0, true}, row{{1.f, 1.f, 12.f, 12.f}, 11.0, 0.0, false},
                         row{{1.f, 1.f, 12.f, 12.f}, 12.0, 1.0, true}}) {
        vehicle->HuntingSpringParams = r.params;
        vehicle->HuntingPhase = 30.f;
        vehicle->HuntingActive = false;
        vehicle->ViewShake = glm::dvec3{0.0};
        vehicle->ShakeVelocity = glm::dvec3{0.0};
        mover().SpeedKmh = r.kmh;
        steps(1);
        // The phase advances even below the start speed: at 4 km/h it goes from 30 to 30.32.
        EXPECT_NEAR(vehicle->HuntingPhase, 30.0 + 4.0 * 0.02 * r.kmh, 1e-4) << r.kmh;
        EXPECT_EQ(vehicle->HuntingActive, r.active) << r.kmh;
        ASSERT_TRUE(std::isfinite(vehicle->ShakeVelocity.x)) << r.kmh;
        // the full-strength response of the same phase
        auto reference = vehicle_test::bare_vehicle("reference");
        reference->CabViewActive = true;
        reference->MechSpring.init(125.0, 0.002);
        reference->MechSpring.rest_length = 0.0;
        reference->Physics->HuntingEnabled = true;
        reference->Physics->SpeedKmh = r.kmh;
        // A range ending at 0.002 km/h puts the reference at full strength at every speed tested.
        reference->HuntingSpringParams = {1.f, 1.f, 0.001f, 0.002f};
        reference->HuntingPhase = 30.f;
        reference->UpdateViewShake(0.02);
        EXPECT_NEAR(vehicle->ShakeVelocity.x, r.strength * reference->ShakeVelocity.x, 1e-12) << r.kmh;
        // With a reference of zero, the comparison above would hold for any strength.
        EXPECT_NE(reference->ShakeVelocity.x, 0.0);
    }
}

TEST_F(view_shake, free_camera_drops_the_sideways_excitation)
{
    mover().EngineType = engine_type::diesel_engine;
    mover().EngineSpeed = 5.0;
    mover().RotationAngle = 0.3;
    for (bool const fly : {false, true}) {
        // Nothing else differs between the two passes, so the missing sideways movement comes from
        // the free camera alone.
        free_fly = fly;
        vehicle->ShakeVelocity = glm::dvec3{0.0};
        vehicle->ViewShake = glm::dvec3{0.0};
        steps(1);
        EXPECT_EQ(vehicle->ShakeVelocity.x == 0.0, fly) << fly;
    }
}

TEST_F(view_shake, rail_joint_jolts_shake_the_head_only_while_moving)
{
    mover().JoltAccumulators = {0.0, 1.0, 2.0, 3.0};
    // The speeds lie on either side of the 0.5 km/h limit, and both stay below 25 km/h so that no
    // random kick mixes in.
    for (double const kmh : {0.4, 10.0}) {
        mover().SpeedKmh = kmh;
        vehicle->ShakeVelocity = glm::dvec3{0.0};
        vehicle->ViewShake = glm::dvec3{0.0};
        steps(1);
        bool const moving = kmh > 0.5;
        EXPECT_EQ(vehicle->ShakeVelocity.x != 0.0, moving) << kmh;
        EXPECT_EQ(vehicle->ShakeVelocity.y != 0.0, moving) << kmh;
        EXPECT_EQ(vehicle->ShakeVelocity.z != 0.0, moving) << kmh;
    }
}

TEST_F(view_shake, a_head_beyond_its_vertical_limit_bounces_back)
{
    double velocities[2]{};
    for (int i = 0; i < 2; ++i) {
        // Both passes start alike with the head at 2.1: a limit of 10 leaves it free, while a
        // limit of 2 must turn the same velocity round.
        vehicle->ShakeParams[6] = i == 0 ? 10.0 : 2.0;
        vehicle->ViewShake = {0.0, 2.1, 0.0};
        vehicle->ShakeVelocity = {0.0, 1.0, 0.0};
        steps(1);
        velocities[i] = vehicle->ShakeVelocity.y;
    }
    // Two zero velocities would satisfy the next check without any bounce.
    ASSERT_NE(velocities[0], 0.0);
    EXPECT_DOUBLE_EQ(velocities[1], -velocities[0]);
}

TEST_F(view_shake, outside_the_cab_view_the_head_returns_within_a_second)
{
    vehicle->CabViewActive = false;
    mover().SpeedKmh = 100.0;
    vehicle->ViewShake = {0.1, 0.2, 0.3};
    vehicle->UpdateViewShake(0.02);
    // A 0.02 s step takes off 2 percent: 0.2 * 0.98 is 0.196, with nothing added by the 100 km/h.
    EXPECT_NEAR(vehicle->ViewShake.y, 0.196, 1e-12);
    // A 2 s step would scale by 1 - 2 = -1 and throw the head to the other side; the factor must
    // stop at 0.
    vehicle->UpdateViewShake(2.0);
    EXPECT_EQ(vehicle->ViewShake, glm::dvec3{0.0});
}

TEST_F(view_shake, tilt_angles_follow_the_heads_rate_and_the_viewer_offset_is_kept)
{
    vehicle->ShakeVelocity = {1.0, 5.0, 2.0};
    double roll = 0.0;
    double pitch = 0.0;
    vehicle->ViewShakeAngles(roll, pitch);
    EXPECT_DOUBLE_EQ(roll, std::atan(0.05));
    // The angles are in radians: atan(0.2) is about 0.197.
    EXPECT_DOUBLE_EQ(pitch, std::atan(0.2));
    vehicle->SetViewerOffset({0.5, 1.5, 2.5});
    EXPECT_EQ(vehicle->ViewerOffset, (glm::dvec3{0.5, 1.5, 2.5}));
}

} // namespace
