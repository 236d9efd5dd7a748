// The induction-motor drive on the "ezt" fixture: the force at held speeds, the off state, the
// set-speed selector, the ED share handed to the brake valve, inverter failures, open doors, the
// supply check, the meters, and finite forces over every speed, position and supply.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

#include "fiz_support.h"
#include "physics/brake_est.h"
#include "physics/physics_types.h"
#include "tests/core/test_support.h"

namespace {

using fiz_test::fiz_files;

constexpr double dt = 0.01;

class InductionMotorDrive : public ::testing::Test {
protected:
    void SetUp() override {
        files_.write("dynamic/test/ezt_car.fiz",
            test_support::read_file(std::filesystem::path(ZQ_TEST_DIR) / "fixtures" / "ezt_car.fiz"));
    }

    // The fixture read and checked, set up for a running start: brakes charged and released.
    std::unique_ptr<TVehiclePhysics> read_car() {
        auto result = files_.read("dynamic/test/", "ezt_car");
        EXPECT_TRUE(result.ok);
        EXPECT_TRUE(result.errors.empty());
        result.vehicle->CheckParameters(true); // brakes charged, as for a running start
        result.vehicle->MassWithLoad();       // as vehicle creation does once the car is on its track
        return std::move(result.vehicle);
    }

    // Cab active, reverser forward, `volts` on the pantograph and the line breaker closed.
    std::unique_ptr<TVehiclePhysics> ready_car(double volts = 3000.0) {
        auto car = read_car();
        car->ActivateCab(true);
        EXPECT_TRUE(car->ReverserForward());
        car->PantographVoltage = volts;
        car->EvaluateForces(dt); // the line breaker wants some idle time
        EXPECT_TRUE(car->SetMainSwitch(true, 0));
        EXPECT_TRUE(car->LineBreakerClosed);
        return car;
    }

    static void full_demand(TVehiclePhysics &car) {
        while (car.MainControllerUp(1)) {
        }
        EXPECT_EQ(car.MainCtrlPos, car.MCPN);
    }

    // Standing in for the vehicle layer on a roller rig: the speed is held, the demand is
    // updated and the forces are evaluated, for the given time.
    static void run(TVehiclePhysics &car, double kmh, double seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / dt)); ++i) {
            car.ComputeResistanceCoefficients();
            car.Velocity = kmh / 3.6;
            car.StepInductionMotorDemand(dt);
            car.EvaluateForces(dt);
        }
    }

    // The drive's own force at the rims, N.
    static double drive_force(TVehiclePhysics const &car) {
        return car.NPoweredAxles * car.AxleForce * car.InverterShare;
    }

    static TLSt &valve(TVehiclePhysics &car) {
        auto *valve = dynamic_cast<TLSt *>(car.Brake.get());
        EXPECT_NE(valve, nullptr);
        return *valve;
    }

    fiz_files files_;
};

// At full demand the settled force is the least of the power limit (PmaxList, 800 kW at rest to
// 1000 kW from 40 km/h), F0 - a1 v and the slip force, times TransEff 0.97. Up to 160 km/h the
// stator stays above 118 Hz only at a slip force well above the power limit.
TEST_F(InductionMotorDrive, SettledForceAtFullDemandIsTheLeastLimit) {
    struct row {
        double kmh;
        double expected_kn;
    };
    for (auto const &r : {row{0.0, 130.0 * 0.97}, row{10.0, (130.0 - 3.0) * 0.97}, row{20.0, (130.0 - 6.0) * 0.97},
             row{40.0, 1000.0 * 3.6 / 40.0 * 0.97}, row{120.0, 1000.0 * 3.6 / 120.0 * 0.97},
             row{160.0, 1000.0 * 3.6 / 160.0 * 0.97}}) {
        SCOPED_TRACE(r.kmh);
        auto car = ready_car();
        full_demand(*car);
        run(*car, r.kmh, 3.0);
        EXPECT_NEAR(car->EimDemand, 1.0, 1e-12);
        EXPECT_NEAR(drive_force(*car), r.expected_kn * 1000.0, 1.0);
        EXPECT_NEAR(car->EIMVars[eim_var::actual_force], r.expected_kn, 1e-3);
        EXPECT_DOUBLE_EQ(car->EIMRamp, 1.0);
        EXPECT_DOUBLE_EQ(car->InverterShare, 1.0);
    }
}

// At 40 km/h the motors turn at 23.306 rev/s (46.613 Hz): the power limit asks for 90 kN of the
// 149.06 kN slip force, a slip of 1.8113 Hz, 235.47 A of flux current, 1.5 times that in the
// motors, and 406.5 A from the line (four motors at 1210.6 V on a 2950 V link, plus I0 20 A).
TEST_F(InductionMotorDrive, MotorQuantitiesAtFortyKilometresPerHour) {
    auto car = ready_car();
    full_demand(*car);
    run(*car, 40.0, 3.0);
    auto const &e = car->EIMVars;
    EXPECT_NEAR(e[eim_var::slip_force], 149.06, 0.01);
    EXPECT_NEAR(e[eim_var::slip_frequency], 1.8113, 1e-3);
    EXPECT_NEAR(e[eim_var::stator_frequency], 46.613 + 1.8113, 2e-3);
    EXPECT_NEAR(e[eim_var::flux_current], 235.47, 0.05);
    EXPECT_NEAR(car->MotorCurrent, 1.5 * 235.47, 0.1);
    EXPECT_NEAR(e[eim_var::line_current], 406.5, 0.2);
    EXPECT_NEAR(e[eim_var::mechanical_power], 1000.0, 0.5) << "90 kN at 11.11 m/s before the gears";
    EXPECT_NEAR(e[eim_var::electric_power], 406.5 * 3.0, 1.0);
    EXPECT_EQ(car->EIMCurrentSign(), 1.0);
    // the meters scale by their constants; a zero constant shows 0
    car->WindingRes = 1.0;
    EXPECT_NEAR(car->MeterCurrent(2), 1.5 * 235.47, 0.1);
    EXPECT_EQ(car->MeterCurrent(1), 0.0) << "no field weakening: Vadd is 0";
    EXPECT_EQ(car->MeterCurrent(3), car->MeterCurrentOfVehicle(3));
}

} // namespace
