// The obstacle bank's lines and the radius query over the map objects and the AI trains.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "driver/auto_driver.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "simulation/vehicle_registry.h"
#include "tests/support/hand_coupling.h"
#include "ui/map_query.h"
#include "ui/obstacle_bank.h"
#include "vehicle/dynamic_object.h"

namespace {

struct bank_case {
    char const *text;
    std::vector<std::pair<std::string, std::string>> entries;
};

TEST(obstacle_bank, splits_each_line_at_its_colons)
{
    std::vector<bank_case> const cases{
        {"Box:node -1 0 none model 0 0 0 0 demo/box.t3d none endmodel",
         {{"Box", "node -1 0 none model 0 0 0 0 demo/box.t3d none endmodel"}}},
        {"a", {{"a", ""}}},
        {"a:b:c", {{"a", "b"}}},
        {"a:b\r\n", {{"a", "b\r"}}},
        {"x\n\ny", {{"x", ""}, {"", ""}, {"y", ""}}},
        {"", {}},
    };
    for (auto const &one : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        for (auto const &entry : map::parse_obstacle_bank(one.text)) {
            got.emplace_back(entry.label, entry.model_text);
        }
        EXPECT_EQ(got, one.entries) << one.text;
    }
}

TEST(obstacle_bank, a_missing_file_gives_no_entries)
{
    EXPECT_TRUE(map::read_obstacle_bank("no/such/obstaclebank.txt").empty());
}

class map_query : public ::testing::Test {
protected:
    ~map_query() override
    {
        map::object_list = std::move(saved_objects);
        simulation::vehicles().clear();
    }

    static std::shared_ptr<map::map_object> object_at(std::string name, glm::vec3 location)
    {
        auto object = std::make_shared<map::obstacle>();
        object->name = std::move(name);
        object->location = location;
        map::object_list.push_back(object);
        return object;
    }
    static std::vector<std::string> names(map::hit_set const &hits)
    {
        std::vector<std::string> found;
        for (auto const &[distance, object] : hits) {
            found.push_back(object->name);
        }
        return found;
    }
    // A vehicle with physics, registered; coupled by hand.
    static TDynamicObject &vehicle_at(std::string const &name, glm::dvec3 position)
    {
        auto vehicle = std::make_unique<TDynamicObject>();
        vehicle->Name = name;
        vehicle->Physics = std::make_unique<TVehiclePhysics>(0.0, "test", name, 1);
        vehicle->Position = position;
        auto &placed = *vehicle;
        simulation::vehicles().insert(std::move(vehicle), name);
        return placed;
    }
    // Three vehicles in a row, each one's rear coupler on the next one's front: a1 carries the driver.
    void three_coupled(bool ai_control)
    {
        auto &a1 = vehicle_at("a1", {0.0, 0.0, 0.0});
        auto &a2 = vehicle_at("a2", {0.0, 0.0, 15.0});
        auto &a3 = vehicle_at("a3", {0.0, 0.0, 30.0});
        int const rear = a1.Direction ^ 1;
        test_support::couple_by_hand(a1, rear, a2, rear ^ 1, coupling::mechanical);
        test_support::couple_by_hand(a2, rear, a3, rear ^ 1, coupling::mechanical);
        a1.Driver = std::make_unique<TAutoDriver>(ai_control, &a1, true);
        a1.Driver->AIControlled = ai_control;
        a2.ControllingDriver = a3.ControllingDriver = a1.Driver.get();
    }

    std::vector<std::shared_ptr<map::map_object>> saved_objects = std::exchange(map::object_list, {});
};

TEST_F(map_query, one_hit_per_distance_the_first_in_list_order)
{
    object_at("A", {3.f, 0.f, 4.f});
    object_at("B", {-4.f, 0.f, -3.f});
    object_at("near", {1.f, 0.f, 0.f});
    auto const hits = map::query({0.f, 0.f, 0.f}, 10.f);
    EXPECT_EQ(names(hits), (std::vector<std::string>{"near", "A"}));
    EXPECT_EQ(hits.begin()->first, 1.f);
}

TEST_F(map_query, a_nan_height_tests_horizontally_and_the_radius_is_exclusive)
{
    object_at("high", {3.f, 100.f, 0.f});
    object_at("edge", {0.f, 0.f, -5.f});
    float const nan = std::numeric_limits<float>::quiet_NaN();
    auto const hits = map::query({0.f, nan, 0.f}, 5.f);
    EXPECT_EQ(names(hits), (std::vector<std::string>{"high"}));
    EXPECT_EQ(hits.begin()->first, 9.f);
    EXPECT_TRUE(map::query({0.f, 0.f, 0.f}, 5.f).empty()); // "high" is 100 m up
    EXPECT_TRUE(map::query({nan, nan, nan}, 5.f).empty());
}

TEST_F(map_query, an_ai_train_is_one_hit_at_its_last_vehicle)
{
    three_coupled(true);
    auto const hits = map::query({0.f, 0.f, 15.f}, 100.f);
    ASSERT_EQ(hits.size(), 1u);
    auto const *hit = dynamic_cast<map::vehicle const *>(hits.begin()->second.get());
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name, "a3");
    EXPECT_EQ(hit->dynamic, simulation::vehicles().find("a3"));
    EXPECT_EQ(hits.begin()->first, 225.f);
    ASSERT_NE(map::consist_driver(*hit->dynamic), nullptr);
    EXPECT_EQ(map::consist_driver(*hit->dynamic)->Vehicle, simulation::vehicles().find("a1"));
}

TEST_F(map_query, a_train_not_under_ai_control_is_not_found)
{
    three_coupled(false);
    EXPECT_TRUE(map::query({0.f, 0.f, 15.f}, 100.f).empty());
}

} // namespace
