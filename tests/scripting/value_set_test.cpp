// The value set's query text: plain parts become texts, "$timetable" adds a driver's timetable values.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "driver/auto_driver.h"
#include "driver/timetable.h"
#include "physics/vehicle_physics.h"
#include "scripting/python_value_set.h"
#include "simulation/vehicle_registry.h"
#include "vehicle/dynamic_object.h"

namespace {

using text = std::pair<std::string, std::string>;

// Checks what python_value_set builds from a query string in its constructor. One test compares
// the texts made from plain parts; the other puts two vehicles into simulation::vehicles() and
// asks for a timetable by vehicle name. The expected timetable values come from calling
// ExportValues on the same timetable, so the test compares two routes to the same data and lists
// no exported names itself.
bool empty_but_texts(python_value_set const &values) {
    return values.floats.empty() && values.ints.empty() && values.bools.empty() && values.point_lists.empty();
}

TEST(value_set, query_parts_become_texts) {
    struct row {
        char const *query;
        std::vector<text> texts;
    };
    // Keys are lower-cased and values keep their case. The first "=" splits, so "y=a=b" gives
    // "a=b"; a part without "=" is its own value, and an empty part still adds an empty pair.
    // Parts that start with "$" leave no text.
    for (auto const &[query, texts] : {row{"a=1&B=two", {{"a", "1"}, {"b", "two"}}},
                                       row{"$TimeTable=&$timetable", {}},
                                       row{"flag", {{"flag", "flag"}}},
                                       row{"x=1&&y=a=b", {{"x", "1"}, {"", ""}, {"y", "a=b"}}},
                                       row{"Name=MixedCase&$timetable=nosuch&$other=x", {{"name", "MixedCase"}}}}) {
        SCOPED_TRACE(query);
        python_value_set const values(query);
        EXPECT_EQ(values.texts, texts);
        EXPECT_TRUE(empty_but_texts(values));
    }
}

class value_set_timetable : public ::testing::Test {
protected:
    void SetUp() override {
        auto vehicle = std::make_unique<TDynamicObject>();
        vehicle->Name = "veh1";
        vehicle->Physics = std::make_unique<TVehiclePhysics>(0.0, "test", "veh1", 1);
        // The driver gets a plain pointer to the vehicle. Moving the unique_ptr into the registry
        // later leaves the object where it is, so the pointer stays valid.
        vehicle->Driver = std::make_unique<TAutoDriver>(false, vehicle.get(), true);
        auto &timetable = vehicle->Driver->Timetable();
        timetable.TrainName = "ex1";
        timetable.stop_count = 1;
        // The single stop is stored in row 1, not row 0.
        timetable.rows[1].station_name = "Stacja";
        timetable.rows[1].departure_hour = 8;
        // Has physics but no driver, for the lookup that finds a vehicle and still adds nothing.
        auto wagon = std::make_unique<TDynamicObject>();
        wagon->Name = "wagon";
        wagon->Physics = std::make_unique<TVehiclePhysics>(0.0, "test", "wagon", 1);
        ASSERT_TRUE(simulation::vehicles().insert(std::move(vehicle), "veh1"));
        ASSERT_TRUE(simulation::vehicles().insert(std::move(wagon), "wagon"));
    }
    // The registry is global, so vehicles left in it would outlive the test.
    void TearDown() override { simulation::vehicles().clear(); }
};

TEST_F(value_set_timetable, the_directive_adds_what_the_timetable_exports) {
    python_value_set expected;
    simulation::vehicles().find("veh1")->Driver->Timetable().ExportValues(expected);
    // Without this check two empty sets would compare equal and the test would prove nothing.
    ASSERT_FALSE(expected.texts.empty());

    python_value_set const values("$TimeTable=veh1");
    EXPECT_EQ(values.texts, expected.texts);
    EXPECT_EQ(values.floats, expected.floats);
    EXPECT_EQ(values.ints, expected.ints);
    EXPECT_TRUE(values.bools.empty() && values.point_lists.empty());

    // a vehicle without a driver, or none of that name: nothing
    for (auto const *query : {"$timetable=wagon", "$timetable=VEH2"}) {
        python_value_set const none(query);
        EXPECT_TRUE(none.texts.empty() && none.floats.empty() && none.ints.empty()) << query;
    }
}

} // namespace
