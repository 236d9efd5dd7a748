// The driver object: defaults by road and rail, the deceleration limit by kind, names and the cross-route choice.
#include <string>

#include <gtest/gtest.h>

#include "driver/auto_driver.h"
#include "driver/speed_record.h"
#include "driver_fixture.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

using driver_test::driver_fixture;

class driver_lifecycle : public driver_fixture {
protected:
    driver_lifecycle() { lay_line({"a:300"}); }
};

TEST_F(driver_lifecycle, defaults_follow_road_or_rail)
{
    struct row {
        char const *type;
        double accel_bound, margin_low, margin_high, brake_gain, speed_step, brake_start_offset;
    };
    row const rows[] = {
        {"core_loco", 0.85, 5.0, 5.0, 0.06, 50.0, 65.0},
        {"core_road", 2.0, 10.0, 2.0, 0.03, 5.0, 3.0},
    };
    for (auto const &r : rows) {
        auto *made = vehicle(std::string("v_") + r.type, r.type, "a", 100.0, "headdriver");
        auto const &driver = driver_of(made);
        SCOPED_TRACE(r.type);
        EXPECT_EQ(driver.accel_bound, r.accel_bound);
        EXPECT_EQ(driver.speed_margin_low, r.margin_low);
        EXPECT_EQ(driver.speed_margin_high, r.margin_high);
        EXPECT_EQ(driver.brake_gain, r.brake_gain);
        EXPECT_EQ(driver.speed_step, r.speed_step);
        EXPECT_EQ(driver.brake_start_offset, r.brake_start_offset);
        EXPECT_EQ(driver.vehicle_name, made->Physics->Name);
        EXPECT_EQ(driver.wanted_direction, 1); // the occupied front cab
        EXPECT_EQ(driver.door_timer, -5.0);
        EXPECT_EQ(driver.order_top, 1);
        EXPECT_EQ(driver.order_index, 0);
    }
}

TEST_F(driver_lifecycle, deceleration_limit_follows_the_powered_vehicles_kind)
{
    struct row {
        char const *type;
        double expected;
    };
    for (auto const &r : {row{"core_ezt", -0.55}, row{"core_dmu", -0.45}, row{"core_loco", -0.2}}) {
        auto *made = vehicle(std::string("v_") + r.type, r.type, "a", 200.0, "nobody");
        TAutoDriver const driver{true, made, false};
        EXPECT_EQ(driver.deceleration_limit, r.expected) << r.type;
    }
}

TEST_F(driver_lifecycle, a_driver_without_a_vehicle_is_named_none_and_binds_nothing)
{
    TAutoDriver driver{false, nullptr, false};
    EXPECT_EQ(driver.VehicleName(), "none");
    EXPECT_EQ(driver.Mover, nullptr);
    EXPECT_EQ(driver.Flags, 0x182);
    EXPECT_FALSE(driver.Primary());
    TAutoDriver const checked{false, nullptr, true};
    EXPECT_TRUE(checked.is_driving());
}

TEST_F(driver_lifecycle, route_choice_reads_the_top_four_bits_as_a_signed_number)
{
    TAutoDriver driver{false, nullptr, false};
    auto const *cross = track("a");
    struct row {
        std::uint32_t flags;
        int expected;
    };
    row const rows[] = {
        {0xC0000003u, -4},
        {0x50000003u, 5},
        {0x50000001u, 0}, // not a track record
        {0x50000002u, 0}, // not active
    };
    for (auto const &r : rows) {
        TSpeedRecord record;
        record.Track = cross;
        record.Flags = r.flags;
        driver.SpeedTable = {record};
        EXPECT_EQ(driver.RouteChoice(cross), r.expected) << std::hex << r.flags;
    }
    driver.SpeedTable.clear();
    EXPECT_EQ(driver.RouteChoice(cross), 0);
}

} // namespace
