// The driver object: defaults by road and rail, the deceleration limit by kind, names and the cross-route choice.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/auto_driver.h"
#include "driver/speed_record.h"
#include "driver_fixture.h"
#include "physics/vehicle_physics.h"
#include "core/settings.h"
#include "tests/core/test_support.h"
#include "vehicle/dynamic_object.h"

namespace {

using driver_test::driver_fixture;

// Follows a driver object from its creation to its removal: starting values, flags, route choice,
// moving between vehicles, the physics log and taking over a rolling vehicle. Each test gets a
// track "a" 300 long from the constructor and places its vehicles there. Some tests use the driver
// made along with a vehicle, which the vehicle owns; others build a TAutoDriver on the stack, with
// or without a vehicle, to look at the constructor or at one method alone.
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
        // inside a trainset: no take-over, so no "Timetable:" command sets up the orders
        auto *made = vehicle(std::string("v_") + r.type, r.type, "a", 100.0, "headdriver", 0.0, false, "t");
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
        // Built on the stack for a vehicle that has no driver, and not stored in it, so the limit
        // read below is the one the constructor chose: -0.55 for core_ezt, for instance.
        TAutoDriver const driver{true, made, false};
        EXPECT_EQ(driver.deceleration_limit, r.expected) << r.type;
    }
}

TEST_F(driver_lifecycle, a_driver_without_a_vehicle_is_named_none_and_binds_nothing)
{
    TAutoDriver driver{false, nullptr, false};
    EXPECT_EQ(driver.VehicleName(), "none");
    EXPECT_EQ(driver.Mover, nullptr);
    // The whole word is compared, so a flag added to the defaults fails here.
    EXPECT_EQ(driver.Flags, 0x182);
    EXPECT_FALSE(driver.Primary());
    // Only the last argument differs from the driver above; with it set, is_driving holds even
    // without a vehicle.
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
    // The top digit C is 1100, which is 12 unsigned and 12 - 16 = -4 as a signed four-bit number;
    // 5 is 0101 and stays 5. Both low bits must be set as well: the last two rows each lack one
    // and give 0 in spite of the same top digit.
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
    // With no record for the track the answer is 0 too, so a caller can't tell that from a stored
    // choice of 0.
    driver.SpeedTable.clear();
    EXPECT_EQ(driver.RouteChoice(cross), 0);
}

TEST_F(driver_lifecycle, moving_into_a_vehicle_with_a_driver)
{
    struct row {
        char const *name;
        bool mover_ai;
        bool target_driver;
        bool target_ai;
        bool survives;      // the moving driver still exists
        bool target_keeps;  // the target's former driver stays there
    };
    // An AI driver gives way to a human one and is destroyed, but replaces another AI driver. A
    // human meeting a human changes nothing, and an empty vehicle is simply taken.
    row const rows[] = {
        {"ai_into_human", true, true, false, false, true},
        {"human_into_human", false, true, false, true, true},
        {"ai_into_ai", true, true, true, true, false},
        {"into_empty", false, false, false, true, false},
    };
    double offset = 20.0;
    for (auto const &r : rows) {
        SCOPED_TRACE(r.name);
        auto *from = vehicle(std::string(r.name) + "_from", "core_loco", "a", offset += 40.0, "headdriver");
        auto *to = vehicle(std::string(r.name) + "_to", "core_loco", "a", offset += 40.0,
                           r.target_driver ? "headdriver" : "nobody");
        auto *mover = from->Driver.get();
        mover->AIControlled = r.mover_ai;
        // Cleared on the moving driver and set on the target's, so that a primary flag found on
        // the mover later can only have been passed on.
        mover->Flags &= ~driver_flag::primary;
        // A plain pointer that doesn't keep the driver alive. After the move, mover is followed
        // only in rows where it survives, and former is only compared as an address where it
        // stays.
        TAutoDriver *former = to->Driver.get();
        if (former != nullptr) {
            former->AIControlled = r.target_ai;
            former->Flags |= driver_flag::primary;
        }
        bool const exists = mover->MoveToVehicle(to);
        EXPECT_EQ(exists, r.survives);
        if (r.mover_ai || !r.target_driver || r.target_ai) {
            EXPECT_EQ(from->Driver, nullptr) << "the old vehicle points at no driver";
        } else {
            EXPECT_EQ(from->Driver.get(), mover) << "a person meeting a person stays";
        }
        if (r.target_keeps) {
            EXPECT_EQ(to->Driver.get(), former);
            EXPECT_EQ(to->Driver.get() == mover, false);
        } else {
            ASSERT_EQ(to->Driver.get(), mover);
            EXPECT_EQ(mover->Vehicle, to);
            EXPECT_EQ(mover->Mover, to->Physics.get());
            EXPECT_EQ(mover->Primary(), r.target_driver) << "the replaced driver's consist flag passes on";
        }
    }
}

TEST_F(driver_lifecycle, physics_log_off_makes_no_directory)
{
    auto *made = vehicle("quiet", "core_loco", "a", 100.0, "headdriver");
    driver_of(made).PhysicsLogStep(1.0);
    // Destroyed before the check, so that the driver's destructor is covered as well.
    made->Driver.reset();
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "physicslog"));
}

TEST_F(driver_lifecycle, physics_log_writes_the_header_and_one_line_per_step_at_most)
{
    physics_log = true;
    // The slash can't be part of a file name; the log is expected under log_ger.dat.
    auto *made = vehicle("log/ger", "core_loco", "a", 100.0, "headdriver");
    auto &driver = driver_of(made);
    driver.PhysicsLogStep(0.3); // one line, not six
    // Ends the driver, and its log with it, before the file is read back.
    made->Driver.reset();
    auto const text = test_support::read_file(scratch.path() / "physicslog" / "log_ger.dat");
    std::string const header = "Time[s] Velocity[m/s] Acceleration[m/ss] Coupler.Dist[m] Coupler.Force[N] "
                               "TractionForce[kN] FrictionForce[kN] BrakeForce[kN] BrakePress[MPa] PipePress[MPa] "
                               "MotorCurrent[A] MCP SCP BCP LBP Direction Command CVal1 CVal2 Security Wheelslip "
                               "EngineTemp[Deg] OilTemp[Deg] WaterTemp[Deg] WaterAuxTemp[Deg]\r\n";
    // Has to stop the test on a mismatch: with a text shorter than the header, the substr below
    // would throw.
    ASSERT_EQ(text.substr(0, header.size()), header);
    std::vector<std::string> lines;
    std::istringstream stream(text.substr(header.size()));
    // Splits at the line feed alone, so each line keeps its carriage return for the last check.
    for (std::string line; std::getline(stream, line, '\n');) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 1u);
    // Splits at white space, so an empty field would vanish and shift those after it. The word
    // "none" keeps column 16, Command, in place.
    auto const columns = [](std::string const &line) {
        std::istringstream words(line);
        std::vector<std::string> result;
        for (std::string word; words >> word;) {
            result.push_back(word);
        }
        return result;
    };
    auto const first = columns(lines[0]);
    EXPECT_EQ(first.size(), columns(header).size());
    EXPECT_EQ(first[0], "0.3000");
    EXPECT_EQ(first[16], "none") << "no pending command";
    EXPECT_EQ(lines[0].back(), '\r');
}

TEST_F(driver_lifecycle, take_over_of_a_vehicle_rolling_backwards)
{
    // The trainset name holds the take-over back, so that the speed can be made negative first.
    // From -10 the driver must take direction -1 and a reverser set backwards, not the 1 that a
    // standing vehicle's front cab gives.
    auto *made = vehicle("rolling", "core_loco", "a", 150.0, "headdriver", 0.0, false, "trainset");
    made->Physics->Velocity = -10.0;
    auto &driver = driver_of(made);
    driver.TakeOverAtStart();
    EXPECT_EQ(driver.TravelDirection, -1);
    EXPECT_EQ(driver.wanted_direction, -1);
    EXPECT_LT(made->Physics->ReverserPos, 0);
    EXPECT_EQ(driver.vehicle_count, 1) << "the take-over checks the consist";
}

} // namespace
