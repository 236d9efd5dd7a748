// Engine auxiliaries: the diesel-electric start of two coupled locomotives and their stop for
// lack of fuel, the temperature alarm, the oil pressure, the clutch and the automatic gearbox.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/settings.h"
#include "diesel_support.h"
#include "physics/physics_types.h"

namespace {

using diesel_test::dt;
using diesel_test::held_step;
using diesel_test::read_fixture;
using diesel_test::run_for;
using diesel_test::run_held;
using fiz_test::fiz_files;

// Takes diesel vehicles through start, running and stop by their controls and checks the
// interlocks between oil pressure, temperature, fuel, starter, clutch and gears. This fixture
// couples two locomotives with the control connection and steps them together on a line, so that
// commands given to the first can be followed into the second. The later tests use a single
// vehicle at a held speed through the diesel support helpers. The order of a start matters
// throughout: the request is held pending, the starter engages, and only then does the line
// breaker close, which stands for a running engine.
class DieselElectricStart : public ::testing::Test {
protected:
    void SetUp() override {
        first_ = &line_.add(read_fixture(files_, "diesel_electric"), 0.0);
        // One vehicle length further back, so that end 1 of the first meets end 0 of the second,
        // the pair of ends coupled below.
        second_ = &line_.add(read_fixture(files_, "diesel_electric"), -first_->L);
        int const bits = coupling::mechanical | coupling::pneumatic | coupling::control | coupling::main_hose;
        ASSERT_TRUE(first_->CoupleTo(1, 0, second_, bits, true, false));
    }

    // Steps one sub-step at a time until the condition holds; the seconds taken, or -1.
    double run_until(std::function<bool()> const &condition, double limit) {
        double t = 0.0;
        // The condition is tested before the first step, so one that already holds takes 0 s.
        // Calls with a condition that never holds ignore the -1 and simply let the time pass.
        while (!condition()) {
            if (t > limit) {
                return -1.0;
            }
            line_.step(dt);
            t += dt;
        }
        return t;
    }

    fiz_files files_;
    physics_test::straight_line line_;
    TVehiclePhysics *first_ = nullptr;
    TVehiclePhysics *second_ = nullptr;
};

TEST_F(DieselElectricStart, StartsBothEnginesAndStopsThemWithoutFuel) {
    auto &loco = *first_;
    auto &other = *second_;
    ASSERT_EQ(loco.FuelPump.StartType, start_mode::mixed);
    ASSERT_TRUE(loco.ActivateCab(true));
    loco.SetBrakeHandlePosition(loco.TrainHandle->PositionTable(handle_position::running));
    loco.SetBattery(true, 2);
    ASSERT_GE(run_until([&] { return loco.BatteryCircuitOn && other.BatteryCircuitOn; }, 1.0), 0.0);
    run_until([] { return false; }, loco.SCDelay); // the line breaker's switching delay

    // no train line carries a voltage, and the line breaker waits MainInitTime for one
    EXPECT_EQ(loco.MainInitTime, 2.0);
    EXPECT_EQ(loco.CouplerVoltage(coupling::power_line), 0.0);
    EXPECT_TRUE(loco.SetMainSwitch(true, 2));
    EXPECT_TRUE(loco.MainSwitchStartPending);
    EXPECT_FALSE(loco.LineBreakerClosed);
    EXPECT_TRUE(other.MainSwitchStartPending) << "the command reaches the second locomotive";

    // the oil pump primes the engine first; then the starter runs IniCDelay before it fires
    ASSERT_GE(run_until([&] { return loco.StarterEngaged; }, 30.0), 0.0);
    EXPECT_GE(loco.OilPressure, loco.OilMinPressure);
    double const cranking = run_until([&] { return loco.LineBreakerClosed; }, 10.0);
    // Cranking is timed from the step that engaged the starter, so it may differ from the delay by
    // one step at most.
    EXPECT_NEAR(cranking, loco.IniCDelay, dt + 1e-9);
    double const idle = loco.WWList[0].W0 / 60.0;
    // At the moment of firing the engine turns at 35 % of idle or more but has not reached idle;
    // the run-up follows in the 20 s wait below.
    EXPECT_GE(loco.EngineSpeed, 0.35 * idle);
    EXPECT_LT(loco.EngineSpeed, idle);
    EXPECT_FALSE(loco.StarterEngaged);
    EXPECT_EQ(loco.StartTimer, 0.0);
    ASSERT_GE(run_until([&] { return other.LineBreakerClosed; }, 1.0), 0.0);
    run_until([] { return false; }, 20.0);
    EXPECT_DOUBLE_EQ(loco.EngineSpeed, idle) << "the governor holds the idle speed";
    EXPECT_DOUBLE_EQ(other.EngineSpeed, idle);
    EXPECT_FALSE(loco.EngineRunUp);

    ASSERT_TRUE(loco.ReverserForward());
    ASSERT_TRUE(loco.MainControllerUp(1));
    line_.step(dt);
    EXPECT_GE(loco.BrakePipePressure, 3.6) << "the pressure switch lets the generator on";
    EXPECT_TRUE(loco.GeneratorRelayOn);
    EXPECT_GT(loco.TractionForce, 0.0);
    EXPECT_TRUE(other.GeneratorRelayOn);
    EXPECT_GT(other.TractionForce, 0.0);

    // Given with 0 instead of the 2 used for the main switch, so the second locomotive keeps its
    // own pump switch. It stops through the main switch command, as the checks below tell apart.
    ASSERT_TRUE(loco.SetFuelPumpOff(true, 0));
    line_.step(dt);
    EXPECT_FALSE(loco.FuelPump.Active);
    EXPECT_FALSE(loco.LineBreakerClosed) << "no fuel stops the engine";
    EXPECT_FALSE(other.LineBreakerClosed) << "\"MainSwitch\" 0 stops the second one";
    EXPECT_TRUE(other.FuelPump.SwitchOff == false && !other.FuelPump.Active);
    ASSERT_GE(run_until([&] { return loco.EngineSpeed == 0.0 && other.EngineSpeed == 0.0; }, 30.0), 0.0);
    EXPECT_FALSE(loco.GeneratorRelayOn);
}

// The air temperature of the scenario for one test.
class weather_temperature {
public:
    // The old value is saved in the initializer list, before the body overwrites the global
    // setting.
    explicit weather_temperature(float celsius) : saved_(global_settings().scenario_weather_temperature) {
        global_settings().scenario_weather_temperature = celsius;
    }
    // Restoring in the destructor also covers a test that leaves early on a failed ASSERT, so the
    // cold does not leak into later tests.
    ~weather_temperature() { global_settings().scenario_weather_temperature = saved_; }
    // A copy would write the saved temperature back a second time, at the end of its own life.
    weather_temperature(weather_temperature const &) = delete;
    weather_temperature &operator=(weather_temperature const &) = delete;

private:
    float saved_;
};

TEST(EngineAuxiliaries, TemperatureAlarmPreventsTheStart) {
    fiz_files files;
    weather_temperature const winter(-10.f);
    auto loco = read_fixture(files, "diesel_electric");
    loco->SetCircuitTemperatures(-10.0); // a winter morning: the water is below its 5 degree minimum
    // The start sequence waits up to 60 simulated seconds for the engine before it reports false,
    // so the alarm has to hold all that time.
    EXPECT_FALSE(diesel_test::start_engine(*loco));
    EXPECT_TRUE(loco->TemperatureAlarm);
    EXPECT_FALSE(loco->MainSwitchStartPending) << "the alarm cancels the request";
    EXPECT_FALSE(loco->StarterEngaged);
    EXPECT_EQ(loco->AmbientTemperature, -10.0);

    auto warm = read_fixture(files, "diesel_electric");
    // The air is still at -10 degrees here, so the warm circuits alone make the difference.
    warm->SetCircuitTemperatures(20.0);
    EXPECT_TRUE(diesel_test::start_engine(*warm));
    EXPECT_FALSE(warm->TemperatureAlarm);
}

TEST(EngineAuxiliaries, FuelCutWhileCrankingStopsTheStarter) {
    fiz_files files;
    auto loco = read_fixture(files, "diesel_electric");
    auto &v = *loco;
    // The start is made by hand because start_engine returns only once the engine runs or its time
    // is up, and the fuel has to be cut while the starter is still turning.
    v.ActivateCab(true);
    run_for(v, 0.0, 1.0);
    ASSERT_TRUE(v.SetMainSwitch(true, 0));
    ASSERT_GE(run_held(v, 0.0, [&] { return v.StarterEngaged; }, 30.0), 0.0);
    ASSERT_TRUE(v.SetFuelPumpOff(true, 0));
    held_step(v, 0.0);
    EXPECT_FALSE(v.MainSwitchStartPending);
    EXPECT_FALSE(v.StarterEngaged);
    // Twice the cranking time, so a start timer left running would have closed the line breaker by
    // now.
    run_for(v, 0.0, 2.0 * v.IniCDelay);
    EXPECT_FALSE(v.LineBreakerClosed) << "no start without a request";
    EXPECT_EQ(v.StartTimer, 0.0);
}

TEST(EngineAuxiliaries, OilPressureStopsAtItsGaugeEnd) {
    fiz_files files;
    auto loco = read_fixture(files, "diesel_electric");
    loco->OilMaxPressure = 4.f; // a target well past the gauge at idle
    ASSERT_TRUE(diesel_test::start_engine(*loco));
    double highest = 0.0;
    // The condition never holds; it serves to look at the pressure at each step of the 60 s. The
    // highest value then shows that the gauge end is not passed even for a moment.
    run_held(*loco, 0.0, [&] {
        highest = std::max(highest, loco->OilPressure);
        return false;
    }, 60.0);
    EXPECT_GT(loco->OilPressureTarget, 1.5);
    EXPECT_EQ(highest, 1.5);
    EXPECT_EQ(loco->OilPressure, 1.5);
}

TEST(EngineAuxiliaries, SetClutchTakesValuesWithinZeroToOneOnAMechanicalDiesel) {
    fiz_files files;
    auto railcar = read_fixture(files, "diesel_railcar");
    struct row {
        double value;
        bool accepted;
    };
    // The rows share one railcar and their order matters. The second 0.5 is refused because the
    // target already stands there, and the last row brings it back to 0 for the check below. NaN
    // has its own row because it compares false with both limits and would slip through a test for
    // values outside them.
    for (auto const &r : {row{-0.1, false}, row{1.1, false}, row{std::numeric_limits<double>::quiet_NaN(), false},
             row{0.5, true}, row{0.5, false}, row{1.0, true}, row{0.0, true}}) {
        EXPECT_EQ(railcar->SetClutch(r.value), r.accepted) << r.value;
    }
    EXPECT_EQ(railcar->ClutchTarget, 0.0);
    auto loco = read_fixture(files, "diesel_electric");
    EXPECT_FALSE(loco->SetClutch(0.5)) << "a diesel-electric drive has no clutch";
    EXPECT_EQ(loco->ClutchTarget, 0.0);
}

TEST(EngineAuxiliaries, AutomaticGearboxShiftsWithTheClutchOut) {
    fiz_files files;
    auto railcar = read_fixture(files, "diesel_railcar");
    auto &car = *railcar;
    ASSERT_TRUE(diesel_test::start_engine(car));
    ASSERT_TRUE(car.ReverserForward());
    ASSERT_TRUE(car.MainControllerUp(3));
    ASSERT_EQ(car.MainCtrlPos, 3);
    // below the first gear's up speed of 28 km/h the converter fills and the clutch engages
    ASSERT_GE(run_held(car, 20.0, [&] { return car.ClutchEngagement == 1.0; }, 30.0), 0.0);
    EXPECT_EQ(car.ScndNotchPos, 0);
    EXPECT_EQ(car.GearShift, 0);

    // Cleared so that the flag checked below can only come from the step that sets the shift.
    car.SoundFlags = 0;
    held_step(car, 40.0);
    EXPECT_EQ(car.GearShift, 1) << "above the up speed a shift is set";
    EXPECT_EQ(car.ClutchTarget, 0.0);
    EXPECT_EQ(car.ScndNotchPos, 0) << "and waits for the clutch";
    EXPECT_NE(car.SoundFlags & 8, 0);
    double last_clutch = car.ClutchEngagement;
    while (car.GearShift != 0) {
        // Tested before each step, so the shift has to be carried out in the very step that takes
        // the clutch below 0.1.
        ASSERT_GE(car.ClutchEngagement, 0.1) << "the shift runs once the clutch is below 0.1";
        held_step(car, 40.0);
        // The step that completes the shift also sends the clutch back toward 1, so the falling
        // engagement is required only while the shift is pending.
        if (car.GearShift != 0) {
            EXPECT_LT(car.ClutchEngagement, last_clutch);
        }
        last_clutch = car.ClutchEngagement;
    }
    EXPECT_EQ(car.ScndNotchPos, 1);
    EXPECT_EQ(car.ClutchTarget, 1.0);
    EXPECT_GE(run_held(car, 40.0, [&] { return car.ClutchEngagement == 1.0; }, 10.0), 0.0) << "engages again";
    EXPECT_EQ(car.ScndNotchPos, 1) << "no further shift between 20 and 55 km/h";
}

} // namespace
