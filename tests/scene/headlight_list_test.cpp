// The head-light list: light placement along the vehicle, lamp counting and weights, power, removal order.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "physics/vehicle_physics.h"
#include "scene/headlights.h"
#include "vehicle/dynamic_object.h"

namespace {

// The test keeps ownership and hands the list a raw pointer. Both ends are able to show bits 1, 4
// and 16, but EndLights is not set here, so a test that needs lit lamps must set it.
std::unique_ptr<TDynamicObject> vehicle(double length, bool powered = true)
{
    auto result = std::make_unique<TDynamicObject>();
    result->Physics = std::make_unique<TVehiclePhysics>(0.0, "test", "car", 1);
    result->Physics->L = length;
    result->Physics->LineBreakerClosed = powered;
    result->Position = {100, 5, 200};
    result->LightsAvailable = {1 | 4 | 16, 1 | 4 | 16};
    return result;
}

class headlight_list : public ::testing::Test {
protected:
    simulation::headlight_list list;
};

TEST_F(headlight_list, lights_sit_two_metres_inside_the_ends)
{
    struct row {
        double length;
        double offset;
    };
    // The offset is half the length less 2, and never below 0. Length 14 gives 7 - 2 = 5; length 3
    // would give -0.5, which would swap the two lights, so both sit at the centre.
    for (auto const &r : {row{14.0, 5.0}, row{3.0, 0.0}}) {
        auto car = vehicle(r.length);
        simulation::headlight_list one;
        one.insert(car.get());
        one.update();
        ASSERT_EQ(one.entries.size(), 2u);
        EXPECT_EQ(one.entries[0].end, 0);
        EXPECT_EQ(one.entries[1].end, 1);
        // The vehicle's default axis points along +z, so end 0 lies at 200 plus the offset and end
        // 1 at 200 minus it.
        EXPECT_EQ(one.entries[0].position, glm::dvec3(100, 5, 200 + r.offset)) << r.length;
        EXPECT_EQ(one.entries[1].position, glm::dvec3(100, 5, 200 - r.offset)) << r.length;
        EXPECT_EQ(one.entries[0].colour, glm::vec3(1.f, 241.f / 255.f, 224.f / 255.f));
    }
}

TEST_F(headlight_list, the_rear_light_keeps_the_vertical_of_the_axis)
{
    auto car = vehicle(14.0);
    car->AxisFront = {0.6, 0.1, 0.8};
    list.insert(car.get());
    list.update();
    EXPECT_EQ(list.entries[0].direction, glm::vec3(0.6f, 0.1f, 0.8f));
    // Only x and z are negated. Negating y as well would tilt the rear beam to -0.1. The axis is
    // slightly longer than 1 and is passed on without being normalised.
    EXPECT_EQ(list.entries[1].direction, glm::vec3(-0.6f, 0.1f, -0.8f));
}

TEST_F(headlight_list, lamps_lit_weigh_the_intensity)
{
    struct row {
        int pattern;
        bool dimmed;
        int count;
        float intensity;
        std::array<float, 3> weights;
    };
    // Intensity is the natural logarithm of one plus the lamp count, so no lamps give log 1 = 0
    // and three give log 4, about 1.386. Dimming multiplies both intensity and weights by 0.6.
    // Bits 2 and 64 are not counted, so the pattern 4 | 2 | 64 has one lamp, in the middle weight.
    for (auto const &r : {row{1 | 4 | 16, false, 3, std::log(4.f), {1, 1, 1}},
                          row{1 | 4 | 16, true, 3, std::log(4.f) * 0.6f, {0.6f, 0.6f, 0.6f}},
                          row{4 | 2 | 64, false, 1, std::log(2.f), {0, 1, 0}},
                          row{2, false, 0, 0.f, {0, 0, 0}}}) {
        auto car = vehicle(14.0);
        car->HeadlightsDimmed = r.dimmed;
        car->Physics->EndLights = {r.pattern, r.pattern};
        car->LightsAvailable = {r.pattern, 1}; // end 1 can show only bit 1
        simulation::headlight_list one;
        one.insert(car.get());
        one.update();
        auto const &front = one.entries[0];
        EXPECT_EQ(front.lamp_count, r.count) << r.pattern;
        EXPECT_FLOAT_EQ(front.intensity, r.intensity) << r.pattern;
        EXPECT_EQ(front.lamp_weights, r.weights) << r.pattern;
        // What is lit is masked by what the end has: 21 & 1 leaves one lamp, while 70 & 1 and 2 &
        // 1 leave none.
        EXPECT_EQ(one.entries[1].lamp_count, r.pattern & 1) << r.pattern;
    }
    EXPECT_NEAR(std::log(4.f) * 0.6f, 0.832f, 1e-3f);
}

TEST_F(headlight_list, no_power_casts_no_light)
{
    auto car = vehicle(14.0, false);
    // 21 is 1 + 4 + 16, so all three lamps are switched on and only the missing power can keep the
    // count at 0.
    car->Physics->EndLights = {21, 21};
    list.insert(car.get());
    list.update();
    EXPECT_EQ(list.entries[0].intensity, 0.f);
    EXPECT_EQ(list.entries[0].lamp_count, 0);
    // The line breaker stays open, so the power circuit alone is enough to light the lamps. The
    // entries change only with the next update.
    car->Physics->PowerCircuitOn = true;
    list.update();
    EXPECT_EQ(list.entries[0].lamp_count, 3);
}

TEST_F(headlight_list, removal_keeps_the_order)
{
    auto a = vehicle(10), b = vehicle(10), c = vehicle(10), stranger = vehicle(10);
    for (auto *car : {a.get(), b.get(), c.get()}) {
        list.insert(car);
    }
    // Removing a vehicle that was never inserted must leave the list alone: three vehicles with
    // two entries each still make 6.
    list.remove(stranger.get());
    EXPECT_EQ(list.entries.size(), 6u);
    // Both entries of b go, and those behind it close up in order. Filling the gap from the back
    // of the list could put c's rear light ahead of its front one, which the last check would
    // catch.
    list.remove(b.get());
    ASSERT_EQ(list.entries.size(), 4u);
    EXPECT_EQ(list.entries[0].owner, a.get());
    EXPECT_EQ(list.entries[1].owner, a.get());
    EXPECT_EQ(list.entries[2].owner, c.get());
    EXPECT_EQ(list.entries[3].end, 1);
}

} // namespace
