// Vehicle lights: end patterns and their masks, consist lighting from the selector, light tests, cab and passenger sections.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "physics/physics_types.h"
#include "resources/submodel.h"
#include "consist_support.h"

namespace {

using vehicle_test::consist_fixture;

constexpr int all_lights = 0x1ff;

class lights_test : public consist_fixture {
protected:
    void SetUp() override { lay_line({"p:300"}); }

    static std::array<int, 2> const &lights(TDynamicObject const *vehicle) { return vehicle->Physics->EndLights; }

    // a driving vehicle at the head with selector position 1: head 0x11, tail 0x22
    static void set_selector(TDynamicObject *vehicle)
    {
        auto &physics = *vehicle->Physics;
        physics.LightsListSize = 2;
        physics.LightsListA[0] = 0x11;
        physics.LightsListB[0] = 0x22;
        physics.LightsListA[1] = 0x44;
        physics.LightsListB[1] = 0x44;
        physics.LightsPos = 1;
        physics.ActiveCab = 1;
        physics.OccupiedCab = 1;
    }
};

TEST_F(lights_test, set_lights_masks_each_pattern_and_picks_the_tail_pattern)
{
    struct row {
        double power;
        int reverser;
        int available; // at the tail end
        int first;
        int second;
        std::array<int, 2> shown; // ends 0 and 1 of a vehicle as placed
    };
    std::vector<row> const rows{
        {3000.0, 0, 34 | 64, -1, 98, {7, 64}}, // a powered vehicle at rest shows the boards
        {3000.0, 1, 34 | 64, -1, 98, {7, 34}},
        {0.0, 0, 34 | 64, -1, 98, {7, 34}},
        {0.0, 0, 64, -1, 98, {7, 64}},
        {0.0, 0, 2, -1, 98, {7, 2}}, // 34 masked by what the end has
        {0.0, 0, 17, 255, 255, {255, 17}},
        {0.0, 0, 17, -1, -1, {7, 9}}, // negative keeps
    };
    auto *vehicle = coach("v", "fx", "p", 100.0);
    for (auto const &r : rows) {
        vehicle->Physics->PWR = r.power;
        vehicle->Physics->ReverserPos = r.reverser;
        vehicle->LightsAvailable = {all_lights, r.available};
        vehicle->Physics->EndLights = {7, 9};
        vehicle->SetLights(r.first, r.second);
        EXPECT_EQ(lights(vehicle), r.shown) << r.power << " " << r.reverser << " " << r.available << " " << r.second;
    }
    // turned round, the first pattern goes to end 1
    vehicle->Direction = 0;
    vehicle->LightsAvailable = {0x0f, 0xf0};
    vehicle->SetLights(0xff, 0x33);
    EXPECT_EQ(lights(vehicle), (std::array<int, 2>{0x03, 0xf0}));
}

TEST_F(lights_test, a_consist_shows_head_and_tail_at_its_outer_ends_only)
{
    auto *a = coach("a", "fx", "p", 200.0);
    auto *b = coach("b", "fx", "p", 184.0, true);
    auto *c = coach("c", "fx", "p", 168.0);
    a->Couple(b, 1 | 2 | coupling::control);
    b->Couple(c, 1 | 2 | coupling::control);
    for (auto *vehicle : {a, b, c}) {
        vehicle->LightsAvailable = {all_lights, all_lights};
        vehicle->Physics->EndLights = {0x100, 0x100};
    }
    set_selector(a);
    struct row {
        int active_cab;
        std::array<int, 2> a, b, c;
    };
    std::vector<row> const rows{
        {1, {0x11, 0}, {0, 0}, {0, 0x22}},
        {-1, {0x22, 0}, {0, 0}, {0, 0x11}}, // driven from the other cab: the patterns change places
    };
    for (auto const &r : rows) {
        a->Physics->ActiveCab = r.active_cab;
        // whichever vehicle asks, the walk starts at the consist's end
        for (auto *asking : {a, c}) {
            asking->Physics->ActiveCab = r.active_cab;
            asking->Physics->LightsPos = 1;
            asking->Physics->LightsListA = a->Physics->LightsListA;
            asking->Physics->LightsListB = a->Physics->LightsListB;
            asking->UpdateConsistLights();
            EXPECT_EQ(lights(a), r.a) << r.active_cab << " from " << asking->Name;
            EXPECT_EQ(lights(b), r.b) << r.active_cab << " from " << asking->Name;
            EXPECT_EQ(lights(c), r.c) << r.active_cab << " from " << asking->Name;
        }
    }
}

TEST_F(lights_test, a_lone_vehicle_and_the_selector_edge_cases)
{
    auto *v = coach("v", "fx", "p", 100.0, true); // Direction 0: the head pattern goes to end 1
    v->LightsAvailable = {all_lights, all_lights};
    set_selector(v);
    v->Physics->ActiveCab = -1; // forward for a turned vehicle
    v->UpdateConsistLights();
    EXPECT_EQ(lights(v), (std::array<int, 2>{0x22, 0x11}));

    v->Physics->LightsPos = 2;
    v->UpdateConsistLights();
    EXPECT_EQ(lights(v), (std::array<int, 2>{0x44, 0x44}));

    // outside the selector's range nothing changes
    for (int const position : {0, -3, 18}) {
        v->Physics->LightsPos = position;
        v->UpdateConsistLights();
        EXPECT_EQ(lights(v), (std::array<int, 2>{0x44, 0x44})) << position;
    }

    // nobody in the cab of a vehicle that marks an unoccupied cab: tail lamps at both ends
    v->Physics->LightsPos = 1;
    v->Physics->OccupiedCab = 0;
    v->Physics->InactiveCabFlag = 8;
    v->UpdateConsistLights();
    EXPECT_EQ(lights(v), (std::array<int, 2>{34, 34}));
}

TEST_F(lights_test, light_tests_compare_the_masked_available_bits)
{
    auto *v = coach("v", "fx", "p", 100.0);
    v->LightsAvailable = {0x31, 0x0f};
    v->Physics->EndLights = {0x11, 0x0f};
    struct row {
        int end;
        int mask;
        bool expected;
    };
    for (auto const &r : std::vector<row>{{0, 0x11, true}, {0, 0x13, true}, {0, 0x31, false}, {0, 0x01, false},
                                          {1, 0xff, true}, {1, 0x07, false}, {2, 0xff, false}}) {
        EXPECT_EQ(v->TestLights(r.end, r.mask), r.expected) << r.end << " " << r.mask;
    }
}

TEST_F(lights_test, cab_light_levels_reach_the_sections_of_that_cab)
{
    auto *v = coach("v", "fx", "p", 100.0);
    auto const names = [&] {
        std::vector<std::string> list;
        for (auto const &section : v->InteriorSections) {
            list.push_back(section.Section->name);
        }
        return list;
    }();
    ASSERT_EQ(names, (std::vector<std::string>{"cab0", "cab1", "corridor1", "compartment1", "compartment02"}));
    v->SetCabLightLevel(1, 0.6f);
    v->SetCabLightLevel(4, 0.9f);
    std::vector<float> levels;
    for (auto const &section : v->InteriorSections) {
        levels.push_back(section.LightLevel);
    }
    EXPECT_EQ(levels, (std::vector<float>{0.f, 0.6f, 0.f, 0.f, 0.f}));
}

TEST_F(lights_test, passenger_lights_toggle_with_one_draw_per_compartment)
{
    auto *v = coach("v", "fx", "p", 100.0);
    v->SetCabLightLevel(0, 0.5f);
    auto &engine = global_settings().simulation_random_engine;
    auto reference = engine;
    v->UpdatePassengerLights();
    EXPECT_TRUE(v->PassengerLightsOn);
    reference.discard(2); // the two compartments, nothing for the cab or corridor
    EXPECT_EQ(engine, reference);
    auto const &sections = v->InteriorSections;
    EXPECT_EQ(sections[0].LightLevel, 0.5f);
    EXPECT_EQ(sections[1].LightLevel, 0.f);
    EXPECT_EQ(sections[2].LightLevel, 0.75f);
    for (std::size_t i = 3; i < sections.size(); ++i) {
        EXPECT_TRUE(sections[i].LightLevel == 0.75f || sections[i].LightLevel == 0.1f) << i;
    }

    // switching off darkens every passenger section whatever its level, and leaves the cabs
    v->InteriorSections[3].LightLevel = 0.9f;
    v->SetCabLightLevel(1, 0.3f);
    v->UpdatePassengerLights();
    EXPECT_FALSE(v->PassengerLightsOn);
    EXPECT_EQ(engine, reference); // and draws nothing
    std::vector<float> levels;
    for (auto const &section : sections) {
        levels.push_back(section.LightLevel);
    }
    EXPECT_EQ(levels, (std::vector<float>{0.5f, 0.3f, 0.f, 0.f, 0.f}));
}

TEST_F(lights_test, compartments_are_lit_three_times_in_four)
{
    // over many switch-ons with the seeded engine the dim share stays near one in four
    auto *v = coach("v", "fx", "p", 100.0);
    int dim = 0;
    int total = 0;
    for (int i = 0; i < 400; ++i) {
        v->PassengerLightsOn = false;
        v->UpdatePassengerLights();
        for (std::size_t s = 3; s < v->InteriorSections.size(); ++s) {
            dim += v->InteriorSections[s].LightLevel == 0.1f ? 1 : 0;
            ++total;
        }
    }
    EXPECT_NEAR(static_cast<double>(dim) / total, 0.25, 0.05);
}

} // namespace
