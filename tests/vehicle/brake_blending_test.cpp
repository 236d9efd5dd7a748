// The electrodynamic brake blending of an induction-motor unit: the ED demand's delays, the shares, the holding brake and the brake log.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "driver/auto_driver.h"
#include "physics/induction_drive_types.h"
#include "physics/vehicle_physics.h"
#include "consist_support.h"

namespace {

// Every step in these tests advances the blending by this much, so a measured delay can only be
// told to about one step.
constexpr double dt = 0.01; // s
constexpr int control_kinds = 7; // mechanical, pneumatic, control

// Motor car, trailer, motor car (tests/vehicle/data/dynamic/fx/eim_*.fiz), coupled with the control
// line, running at 50 km/h; the head carries the unit's own driver in its front cab.
class brake_blending : public vehicle_test::consist_fixture {
protected:
    void SetUp() override
    {
        // One straight piece of 500 m leaves room for the default unit at 400 m and for a second
        // one at 200 m.
        lay_line({"a:500"});
        make_unit("unit");
    }

    // The unit's head ends at the offset along the line; the middle car stands reversed.
    void make_unit(std::string const &prefix, std::string const &head_name = "", double offset = 400.0)
    {
        // Heads 20 m apart give 400, 380 and 360 m for the default offset. The vector is replaced,
        // so cars and head then mean the newest unit, while an earlier unit stays on the line.
        cars = {coach(head_name.empty() ? prefix + "_head" : head_name, "eim_motor", "a", offset),
                coach(prefix + "_middle", "eim_trailer", "a", offset - 20.0, true),
                coach(prefix + "_tail", "eim_motor", "a", offset - 40.0)};
        cars[0]->Couple(cars[1], control_kinds);
        cars[1]->Couple(cars[2], control_kinds);
        head = cars[0];
        // The head owns its driver. The blending hands the deceleration to it, which a test reads
        // back through BrakeDeceleration.
        head->Driver = std::make_unique<TAutoDriver>(false, head, true);
        head->Driver->Flags |= driver_flag::primary;
        head->Physics->OccupiedCab = 1;
        head->Physics->ActiveCab = 1;
        for (auto *car : cars) {
            auto &p = *car->Physics;
            p.SpeedKmh = 50.0;
            // Fh above zero tells the motor cars from the trailer, here and in ed_force_acting.
            if (p.Fh > 0.0) { // ready to brake electrically
                p.LineBreakerClosed = true;
                p.ReverserPos = 1;
                p.InverterShare = 1.0;
            }
        }
    }

    // The driver's brake demand, 0..1, through the unit's local brake demand.
    void demand(double d) { head->Physics->IndependentBrakePos = d; }
    void step(double seconds = dt)
    {
        // The margin absorbs rounding in the summed steps: ten times 0.01 may fall a hair short of
        // 0.1 and would otherwise run an eleventh step.
        for (double t = 0.0; t < seconds - 1e-9; t += dt) {
            // Only the head is stepped; it works out the shares for the whole unit, and the tests
            // read the results from each car.
            head->BlendElectrodynamicBrake(dt);
        }
    }
    // Braking force is negative here. The trailer gets zero, so the unit's force is twice the
    // given value.
    void ed_force_acting(double kn)
    {
        for (auto *car : cars) {
            car->Physics->EIMVars[eim_var::actual_force] = car->Physics->Fh > 0.0 ? -kn : 0.0;
        }
    }
    double ed_share() const { return head->Physics->BlendedEDDemand; }
    // Seconds of steps until the ED share reaches the value.
    double time_to_reach(double share)
    {
        double t = 0.0;
        while (std::abs(ed_share() - share) > 1e-9 && t < 10.0) {
            step();
            t += dt;
        }
        return t;
    }
    static std::string read(std::filesystem::path const &file)
    {
        // A file that can't be opened reads as an empty string.
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Plain pointers, since the vehicle registry owns the cars.
    std::vector<TDynamicObject *> cars;
    TDynamicObject *head = nullptr;
};

TEST_F(brake_blending, a_rising_ed_demand_waits_its_delay_and_a_falling_one_follows_at_once)
{
    struct row {
        double acting_kn; // ED force already acting
        double delay;     // MED_ScndDelayED 0.5 s with, MED_FirstDelayED 1 s without
    };
    for (row const r : {row{0.0, 1.0}, row{30.0, 0.5}}) {
        SCOPED_TRACE(r.acting_kn);
        // Both rows use the same unit, so the previous demand, the timer, the force and the share
        // must return to zero before the second row.
        head->PrevEDDemand = 0.0;
        head->Physics->EDDelayTimer = 0.0;
        ed_force_acting(0.0);
        demand(0.0);
        step();
        demand(0.3);
        step();
        // The share for 0.3 is measured rather than assumed; the doubled demand of 0.6 is later
        // expected to give about twice this, within a quarter.
        double const low = ed_share();
        EXPECT_GT(low, 0.0) << "the first rise is not delayed";

        // The force is set only after the first rise, so that both rows begin alike and differ
        // just in the delay of the second rise.
        ed_force_acting(r.acting_kn);
        demand(0.6);
        step();
        double const high_wanted = 2.0 * low;
        EXPECT_DOUBLE_EQ(ed_share(), low) << "held while it waits";
        // the share the demand asks for, once the waiting is over
        double waited = dt;
        // The wait ends on the first change of the share. The 5 s limit turns a share that never
        // moves into a failed check instead of an endless loop.
        while (ed_share() == low && waited < 5.0) {
            step();
            waited += dt;
        }
        // The step that raised the demand counts too: a 0.5 s delay is expected at 0.51 s, give or
        // take 0.015 s.
        EXPECT_NEAR(waited, r.delay + dt, 1.5 * dt);
        EXPECT_GT(ed_share(), low);
        EXPECT_NEAR(ed_share(), high_wanted, 0.25 * high_wanted);

        // 0.2 lies under the 0.3 that gave low, so the share must drop below low and not merely
        // below its latest value.
        demand(0.2);
        step();
        EXPECT_LT(ed_share(), low) << "a falling demand follows in the same step";
    }
}

TEST_F(brake_blending, with_the_second_mode_every_car_takes_the_raw_demand)
{
    // Set on the head alone, yet it governs all three cars, the trailer included.
    head->Physics->ScndS = true;
    demand(0.45);
    step(0.1);
    for (auto *car : cars) {
        EXPECT_DOUBLE_EQ(car->Physics->BlendedEDDemand, 0.45) << car->Name;
    }
}

TEST_F(brake_blending, the_unit_shares_the_pneumatic_demand_and_reports_its_blend)
{
    head->Physics->EDBrakeEnabled = false; // all of it pneumatic
    demand(0.5);
    step(0.1);
    auto const &summary = head->BlendSummary;
    double mass = 0.0;
    for (auto *car : cars) {
        mass += car->Physics->TotalMass;
        EXPECT_GT(car->Physics->BlendedPNDemand, 0.0) << car->Name;
        EXPECT_LE(car->Physics->BlendedPNDemand, 1.0) << car->Name;
        EXPECT_EQ(car->Physics->BlendedEDDemand, 0.0) << car->Name;
    }
    // The masses are summed in kilograms, while the summary holds tonnes.
    EXPECT_NEAR(summary[0], mass / 1000.0, 1e-9);
    EXPECT_GT(summary[1], 0.0);
    EXPECT_LE(summary[1], head->Physics->MED_amax);
    EXPECT_EQ(head->Driver->BrakeDeceleration, summary[1]);
    // Metres per second squared times tonnes give kilonewtons: at 1 m/s2, a demand of 0.5 and 100
    // t this would be 50 kN.
    EXPECT_NEAR(summary[2], summary[1] * 0.5 * mass / 1000.0, 1e-9) << "a x D x the unit's mass";
    EXPECT_DOUBLE_EQ(summary[4], 200.0) << "two motor cars of 100 kN";
    EXPECT_EQ(summary[5], 0.0);
    EXPECT_DOUBLE_EQ(summary[6], summary[2]) << "no ED force: all pneumatic";
    EXPECT_EQ(summary[7], 0.0);
}

TEST_F(brake_blending, capping_every_car_ends_without_anyone_to_take_the_rest)
{
    for (auto *car : cars) {
        // With edep at zero no car can take any share, so all three count as capped in summary[7]
        // and sharing out the rest must not divide by zero.
        car->Physics->edep = 0.0;
    }
    demand(0.8);
    step(0.1);
    EXPECT_EQ(head->BlendSummary[7], 3.0);
    for (auto *car : cars) {
        EXPECT_TRUE(std::isfinite(car->Physics->BlendedPNDemand)) << car->Name;
        EXPECT_EQ(car->Physics->BlendedPNDemand, 0.0) << car->Name;
    }
}

TEST_F(brake_blending, a_car_without_brakes_gets_no_pneumatic_demand)
{
    cars[1]->Physics->BCN = 0;
    demand(0.5);
    step(0.1);
    EXPECT_EQ(cars[1]->Physics->BlendedPNDemand, 0.0);
    EXPECT_GT(cars[0]->Physics->BlendedPNDemand, 0.0);
    for (double const value : head->BlendSummary) {
        EXPECT_TRUE(std::isfinite(value));
    }
}

TEST_F(brake_blending, open_doors_at_a_stand_hold_the_unit_and_closed_doors_on_the_move_release_it)
{
    for (auto *car : cars) {
        car->Physics->SpeedKmh = 0.0;
    }
    // One open door on the head is enough to affect every car.
    head->Physics->Doors[0].IsClosed = false;
    step();
    for (auto *car : cars) {
        EXPECT_TRUE(car->Physics->HoldBrakeEngaged) << car->Name;
        EXPECT_FALSE(car->Physics->HoldBrakeActive) << "released for the open doors";
    }
    head->Physics->Doors[0].IsClosed = true;
    step();
    EXPECT_TRUE(head->Physics->HoldBrakeActive) << "doors closed, no demand: it holds";

    // Only the head moves; the other cars still stand at 0 km/h, so it is the head's speed that
    // releases the whole unit.
    head->Physics->SpeedKmh = 5.0;
    step();
    for (auto *car : cars) {
        EXPECT_FALSE(car->Physics->HoldBrakeEngaged) << car->Name;
    }
}

TEST_F(brake_blending, each_braking_writes_a_numbered_log_closed_after_five_seconds_at_a_stand)
{
    // The blending doesn't create this directory; without it no log is opened.
    std::filesystem::create_directory("MEDLOGS");
    step(0.5);
    EXPECT_FALSE(std::filesystem::exists("MEDLOGS/unit_head_1.csv")) << "no braking, no log";
    demand(0.5);
    step(0.3);
    ASSERT_TRUE(head->MedLog.is_open());
    step(0.7);
    // The log is still open, so rows left in its buffer would be missing from the read below.
    head->MedLog.flush();
    std::istringstream lines(read("MEDLOGS/unit_head_1.csv"));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "t\tVel\tMasa\tOsie\tFmaxPN\tFmaxED\tFfulED\tFrED\tFzad\tFzadED\tFzadPN\tBP1\tBP2\tBP3");
    int rows = 0;
    while (std::getline(lines, line)) {
        ++rows;
        std::istringstream fields(line);
        std::vector<std::string> values;
        for (std::string value; std::getline(fields, value, '\t');) {
            values.push_back(value);
        }
        // Eleven columns for the unit and one BP column for each of the three cars.
        ASSERT_EQ(values.size(), 14u) << line;
        EXPECT_EQ(values[1], "50");
        EXPECT_EQ(values[3], "12") << "the unit's axles";
    }
    // 0.3 s and 0.7 s of braking at 0.01 s a step.
    EXPECT_EQ(rows, 100) << "one row per step";

    for (auto *car : cars) {
        car->Physics->SpeedKmh = 0.0;
    }
    demand(0.0);
    step(4.9);
    EXPECT_TRUE(head->MedLog.is_open());
    step(0.2);
    EXPECT_FALSE(head->MedLog.is_open()) << "closed after 5 s at a stand";

    for (auto *car : cars) {
        car->Physics->SpeedKmh = 40.0;
    }
    demand(0.4);
    step();
    EXPECT_TRUE(head->MedLog.is_open());
    EXPECT_TRUE(std::filesystem::exists("MEDLOGS/unit_head_2.csv"));
}

TEST_F(brake_blending, the_log_stays_in_its_directory_and_needs_it)
{
    make_unit("other", "../x", 200.0);
    // Drops whatever making the second unit logged, so the check below covers the blending alone.
    log.clear();
    demand(0.5);
    step(0.2);
    EXPECT_FALSE(head->MedLog.is_open()) << "no \"MEDLOGS/\": nothing written";
    EXPECT_TRUE(log.lines().empty()) << "no message either";

    std::filesystem::create_directory("MEDLOGS");
    // The braking is still going on, and a single step after the directory appears opens the log.
    step();
    ASSERT_TRUE(head->MedLog.is_open());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("MEDLOGS"), std::filesystem::directory_iterator{}), 1);
    // Used unchanged, the name would give MEDLOGS/../x_N.csv, which lands outside the directory.
    // The slash becomes an underscore instead.
    EXPECT_FALSE(std::filesystem::exists("x_" + std::to_string(head->MedLogCount) + ".csv"));
    EXPECT_TRUE(std::filesystem::exists("MEDLOGS/.._x_" + std::to_string(head->MedLogCount) + ".csv"));
}

} // namespace
