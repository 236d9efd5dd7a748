// Tractive effort of the diesel-electric and diesel-mechanical drives and of the steam stub,
// each read from its fixture and run through its controls at held speeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "diesel_support.h"
#include "physics/physics_types.h"

namespace {

using diesel_test::dt;
using diesel_test::held_step;
using diesel_test::read_fixture;
using diesel_test::run_for;
using diesel_test::run_held;
using fiz_test::fiz_files;

constexpr int field_stage_sound = 40;

class DieselTractiveEffort : public ::testing::Test {
protected:
    // The fixture with its engine running, the reverser forward and the controller at `notch`.
    std::unique_ptr<TVehiclePhysics> running(std::string const &name, int notch) {
        auto vehicle = read_fixture(files_, name);
        EXPECT_TRUE(diesel_test::start_engine(*vehicle)) << name;
        EXPECT_TRUE(vehicle->ReverserForward());
        // the generator relay closes at the first position only
        if (notch > 0) {
            EXPECT_TRUE(vehicle->MainControllerUp(1));
            held_step(*vehicle, 0.0);
        }
        if (notch > 1) {
            EXPECT_TRUE(vehicle->MainControllerUp(notch - 1));
        }
        EXPECT_EQ(vehicle->MainCtrlPos, notch);
        return vehicle;
    }

    fiz_files files_;
};

// Values from the fixture: 2000 kW, Ftmax 330 kN, Vhyp 25 km/h, six motors of 6 N m/A in the
// first field stage behind 78:17 gears and 1.1 m wheels, 6000 A at the top position.
TEST_F(DieselTractiveEffort, DieselElectricFollowsItsCharacteristicAndCurrentLimit) {
    auto loco = running("diesel_electric", 8);
    run_for(*loco, 10.0, 30.0); // the engine runs up to the position's 1300 rev/min
    ASSERT_DOUBLE_EQ(loco->EngineSpeed, 1300.0 / 60.0);
    struct row {
        double kmh;
        double force;
    };
    for (auto const &r : {
             // below Vhyp the start force, 330 kN - 42 kN x 0.4, needs 6257 A: cut to 6000 A
             row{10.0, 6.0 * 6000.0 * (78.0 / 17.0) / 0.55},
             row{60.0, 2000.0e3 / (60.0 / 3.6)}, // on the power hyperbola
             row{100.0, 2000.0e3 / (100.0 / 3.6)},
         }) {
        diesel_test::hold_speed(*loco, r.kmh);
        double const force = loco->TractiveEffort(dt);
        EXPECT_NEAR(force, r.force, r.force * 1e-6) << r.kmh << " km/h";
        EXPECT_LE(loco->MotorCurrent, 6000.0 + 1e-6);
    }
}

TEST_F(DieselTractiveEffort, DieselElectricRowWithoutEngineSpeedGivesNoPower) {
    auto loco = running("diesel_electric", 3);
    run_for(*loco, 30.0, 10.0);
    ASSERT_GT(loco->TractionForce, 0.0);
    loco->WWList[3].W0 = 0.0;
    held_step(*loco, 30.0);
    EXPECT_EQ(loco->TractionForce, 0.0);
    EXPECT_EQ(loco->MotorCurrent, 0.0);
}

TEST_F(DieselTractiveEffort, DieselElectricFieldStagesStepAtTheirCurrents) {
    auto loco = running("diesel_electric", 8);
    double lowest_fill = 1.0;
    double highest_fill = 0.0;
    auto const step = [&](double kmh) {
        held_step(*loco, kmh);
        lowest_fill = std::min(lowest_fill, loco->EngineFill);
        highest_fill = std::max(highest_fill, loco->EngineFill);
    };
    for (int i = 0; i < 3000; ++i) {
        step(10.0);
    }
    ASSERT_EQ(loco->ScndCtrlPos, 0) << "6000 A is above stage 0's 3000 A";
    // At full power the current falls with the speed: 2397 A at 60 km/h, then 1599 A in stage 1
    // at 120 km/h, below the up thresholds of 3000 A and 2000 A.
    struct row {
        double kmh;
        int stage;
    };
    for (auto const &r : {row{60.0, 1}, row{60.0, 1}, row{120.0, 2}, row{20.0, 1}, row{20.0, 0}}) {
        loco->SoundFlags = 0;
        int const before = loco->ScndCtrlPos;
        step(r.kmh);
        EXPECT_EQ(loco->ScndCtrlPos, r.stage) << r.kmh << " km/h";
        EXPECT_EQ(loco->SoundFlags & field_stage_sound, before != r.stage ? field_stage_sound : 0);
    }
    EXPECT_GE(lowest_fill, 0.05);
    EXPECT_LE(highest_fill, 1.0);
    EXPECT_EQ(highest_fill, 1.0) << "the run-up asks for full fill";
}

// With the lock-up closed the engine turns with the gearbox input: the power at the rims is the
// engine's, less the final drive's 5 %.
TEST_F(DieselTractiveEffort, MechanicalDriveDeliversTheEnginePower) {
    auto car = running("diesel_railcar", 3);
    run_for(*car, 80.0, 30.0);
    ASSERT_EQ(car->ScndNotchPos, 2) << "the gearbox is in its top gear";
    ASSERT_EQ(car->LockupEngagement, 1.0);
    ASSERT_GT(car->EngineNetPower, 50.0);
    diesel_test::hold_speed(*car, 80.0);
    double const force = car->TractiveEffort(dt);
    EXPECT_NEAR(force * 80.0 / 3.6 / 1000.0, car->EngineNetPower * 0.95, car->EngineNetPower * 1e-6);
}

TEST_F(DieselTractiveEffort, MechanicalEngineStallsWithoutTorque) {
    auto car = running("diesel_railcar", 0);
    auto other = read_fixture(files_, "diesel_railcar");
    ASSERT_TRUE(diesel_test::start_engine(*other));
    int const bits = coupling::mechanical | coupling::pneumatic | coupling::control;
    ASSERT_TRUE(car->CoupleTo(1, 0, other.get(), bits, true, false));
    car->DMList.clear();
    car->Mmax = 0.0; // the engine gives nothing: its friction stops it
    car->Mnmax = 0.0;
    double const t = run_held(*car, 0.0, [&] {
        held_step(*other, 0.0);
        return !car->LineBreakerClosed;
    }, 30.0);
    ASSERT_GE(t, 0.0);
    EXPECT_EQ(car->EngineSpeed, 0.0);
    EXPECT_FALSE(other->LineBreakerClosed) << "the stall opens the line breakers along the train";
}

TEST_F(DieselTractiveEffort, ConverterFillsAndDrainsAtItsRates) {
    auto car = running("diesel_railcar", 1);
    struct row {
        int notch;
        double per_step; // TC_FRI 0.5 /s, TC_FRD 1 /s
        int steps;
    };
    for (auto const &r : {row{1, 0.5 * dt, 40}, row{0, -1.0 * dt, 15}}) {
        while (car->MainCtrlPos > r.notch) {
            car->MainControllerDown(1);
        }
        held_step(*car, 0.0);
        for (int i = 0; i < r.steps; ++i) {
            double const before = car->ConverterFill;
            held_step(*car, 0.0);
            EXPECT_NEAR(car->ConverterFill - before, r.per_step, 1e-12) << "notch " << r.notch << " step " << i;
        }
    }
    EXPECT_TRUE(car->IsTC);
}

// R_MT 2000 N m, R_MP 250 kW, R_TII 4: the fill's torque, cut to the power limit at speed, and
// the square of the shaft speed below.
TEST_F(DieselTractiveEffort, RetarderTorqueIsLimitedByPowerAndBySpeed) {
    auto car = running("diesel_railcar", 0);
    while (car->IncreaseIndependentBrake(1.0)) {
    }
    ASSERT_EQ(car->LocalBrakeDemand(), 1.0);
    struct row {
        double rpm;
        double torque;
    };
    double const two_pi = 2.0 * std::numbers::pi;
    for (auto const &r : {row{300.0, 5.0 * 5.0 * 4.0}, row{900.0, 15.0 * 15.0 * 4.0},
             row{1200.0, 20.0 * 20.0 * 4.0}, row{1500.0, 2000.0 * 250.0 / (25.0 * 2000.0 * two_pi * 0.001)},
             row{1800.0, 2000.0 * 250.0 / (30.0 * 2000.0 * two_pi * 0.001)}}) {
        diesel_test::hold_speed(*car, 60.0);
        double torque = 0.0;
        for (int i = 0; i < 300; ++i) {
            torque = car->RetarderTorque(r.rpm, dt);
        }
        EXPECT_EQ(car->RetarderFill, 1.0);
        EXPECT_NEAR(torque, r.torque, 1e-9) << r.rpm << " rev/min";
    }
    diesel_test::hold_speed(*car, 3.0);
    EXPECT_EQ(car->RetarderTorque(1500.0, 3.0), 0.0) << "below R_MinVel the retarder drains";
}

TEST_F(DieselTractiveEffort, NoReverserNoForceWhileTheEngineTurns) {
    for (char const *name : {"diesel_electric", "diesel_railcar", "steam_stub"}) {
        SCOPED_TRACE(name);
        auto vehicle = read_fixture(files_, name);
        bool const steam = vehicle->EngineType == engine_type::steam_engine;
        if (!steam) {
            ASSERT_TRUE(diesel_test::start_engine(*vehicle));
            vehicle->MainControllerUp(3);
        }
        ASSERT_EQ(vehicle->ReverserPos, 0);
        double const speed = vehicle->EngineSpeed;
        double const ventilator = vehicle->VentilatorSpeed;
        double const angle = vehicle->RotationAngle;
        diesel_test::hold_speed(*vehicle, 30.0);
        EXPECT_EQ(vehicle->TractiveEffort(dt), 0.0);
        EXPECT_EQ(vehicle->TractionForce, 0.0);
        EXPECT_NE(vehicle->RotationAngle, angle);
        if (steam) {
            EXPECT_GT(vehicle->EngineSpeed, 0.0);
        } else if (vehicle->EngineType == engine_type::diesel_electric) {
            EXPECT_GT(vehicle->EngineSpeed, speed) << "running up to position 3's 800 rev/min";
            EXPECT_GT(vehicle->VentilatorSpeed, ventilator);
        } else {
            EXPECT_GT(vehicle->EngineSpeed, 0.0);
        }
    }
}

TEST_F(DieselTractiveEffort, SteamEngineNeverPulls) {
    auto steam = read_fixture(files_, "steam_stub");
    steam->ActivateCab(true);
    ASSERT_TRUE(steam->ReverserForward());
    for (double kmh = 0.0; kmh <= steam->Vmax; kmh += 20.0) {
        held_step(*steam, kmh);
        EXPECT_EQ(steam->TractiveEffort(dt), 0.0) << kmh;
    }
}

// Speeds up to Vmax and every controller position, with a low-voltage supply from none to 1.2
// times the nominal; the state carries from case to case.
TEST_F(DieselTractiveEffort, ForcesStayFiniteOverSpeedsPositionsAndSupplies) {
    for (char const *name : {"diesel_electric", "diesel_railcar", "steam_stub"}) {
        for (double share : {0.0, 0.6, 1.2}) {
            SCOPED_TRACE(std::string(name) + ", supply " + std::to_string(share));
            auto vehicle = name == std::string("steam_stub") ? read_fixture(files_, name) : running(name, 0);
            vehicle->ActivateCab(true);
            vehicle->ReverserForward();
            vehicle->LMaxVoltage = share * vehicle->LMaxVoltageNominal;
            for (double kmh = 0.0; kmh <= vehicle->Vmax; kmh += 20.0) {
                while (vehicle->MainControllerDown(1)) {
                }
                for (int position = 0; position <= vehicle->MCPN; ++position) {
                    for (int i = 0; i < 20; ++i) {
                        held_step(*vehicle, kmh);
                        ASSERT_TRUE(std::isfinite(vehicle->TractionForce) && std::isfinite(vehicle->EngineSpeed)
                            && std::isfinite(vehicle->MotorCurrent) && std::isfinite(vehicle->TractionPowerDrawn))
                            << kmh << " km/h, position " << position;
                    }
                    vehicle->MainControllerUp(1);
                }
            }
        }
    }
}

} // namespace
