// The induction-motor drive on the "ezt" fixture: the force at held speeds, the off state, the
// set-speed selector, the ED share handed to the brake valve, inverter failures, open doors, the
// supply check, the meters, finite forces over every speed, position, supply and zero divisor,
// and the car on the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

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
        result.vehicle->CheckParameters(true);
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

// The drive switched off, by the line breaker or by the alerter's button held at low speed,
// clears every quantity, the ramp and the inverters, and takes the ED share from the valve.
TEST_F(InductionMotorDrive, OffStateZeroesTheDrive) {
    struct row {
        char const *name;
        void (*switch_off)(TVehiclePhysics &);
    };
    for (auto const &r : {row{"line breaker open", [](TVehiclePhysics &car) { car.SetMainSwitch(false, 0); }},
             row{"alerter button held", [](TVehiclePhysics &car) {
                     car.SafetySystem.Sifa = true;
                     car.SafetySystem.AwareMinSpeed = 50.0;
                     car.SafetySystem.AckButtonDown();
                 }}}) {
        SCOPED_TRACE(r.name);
        auto car = ready_car();
        full_demand(*car);
        run(*car, 40.0, 1.0);
        car->BlendedEDDemand = 1.0; // standing in for the unit's blending
        run(*car, 40.0, 1.0);
        ASSERT_TRUE(car->DynamicBrakeActive);
        ASSERT_LT(car->EIMRamp, 0.0);
        ASSERT_EQ(valve(*car).DynamicShare, 1.0);
        ASSERT_NE(car->EIMFfValue, 0.0);
        ASSERT_NE(car->Inverters[0].Output, 0.0);

        r.switch_off(*car);
        run(*car, 40.0, dt);
        for (int i = 0; i < eim_var::count; ++i) {
            EXPECT_EQ(car->EIMVars[i], 0.0) << "EIMVars " << i;
        }
        for (auto const &inverter : car->Inverters) {
            EXPECT_EQ(inverter.Output, 0.0);
            EXPECT_FALSE(inverter.Working);
        }
        for (double value : {car->EIMRamp, car->MotorCurrent, car->MotorTorque, car->AxleTorque, car->AxleForce,
                 car->DisplayCurrent, car->TractionPowerDrawn, car->EIMFfValue, valve(*car).DynamicShare,
                 car->TractionForce}) {
            EXPECT_EQ(value, 0.0);
        }
    }
}

// Without a reverser the drive gives nothing, while the motor shaft turns with the wheels.
TEST_F(InductionMotorDrive, NoReverserNoForceWhileTheShaftTurns) {
    auto car = read_car();
    car->ActivateCab(true);
    car->PantographVoltage = 3000.0;
    car->EvaluateForces(dt);
    ASSERT_TRUE(car->SetMainSwitch(true, 0));
    double angle = car->RotationAngle;
    for (int i = 0; i < 50; ++i) {
        run(*car, 40.0, dt);
        EXPECT_EQ(car->TractionForce, 0.0);
        EXPECT_NE(car->RotationAngle, angle);
        angle = car->RotationAngle;
    }
    // 40 km/h on wheels of 0.92 m through 16:97 gears
    EXPECT_NEAR(car->EngineSpeed, 40.0 / 3.6 / (std::numbers::pi * 0.92) * 97.0 / 16.0, 1e-5);
    EXPECT_EQ(drive_force(*car), 0.0);
}

// With four secondary positions and the selector on, 3 raises and 1 lowers the preselected
// speed by 10 km/h per SpeedCtrlDelay (0.5 s), 2 takes it as the set speed, 4 selects Vmax and
// 0 cancels. The preselection never leaves [0, Vmax].
TEST_F(InductionMotorDrive, SetSpeedSelectorStepsTenKilometresPerHour) {
    struct row {
        double vmax;
        double top; // the highest preselection reached in 10 km/h steps
    };
    for (auto const &r : {row{160.0, 160.0}, row{125.0, 120.0}}) {
        SCOPED_TRACE(r.vmax);
        auto car = ready_car();
        car->Vmax = r.vmax;
        car->SpeedCtrlEnabled = true;
        auto const hold = [&](double seconds) {
            for (int i = 0; i < static_cast<int>(std::lround(seconds / dt)); ++i) {
                run(*car, 0.0, dt);
                double const target = car->SpeedCtrlStepTarget;
                ASSERT_GE(target, 0.0);
                ASSERT_LE(target, r.vmax);
                ASSERT_TRUE(std::fmod(target, 10.0) == 0.0 || target == r.vmax) << target;
            }
        };
        run(*car, 0.0, dt);
        ASSERT_TRUE(car->SecondaryControllerUp(1) && car->SecondaryControllerUp(1) && car->SecondaryControllerUp(1));
        hold(1.0);
        EXPECT_EQ(car->SpeedCtrlStepTarget, 20.0) << "a step at once and one after the delay";
        EXPECT_EQ(car->SpeedCtrlValue, 0.0) << "only preselected";
        hold(30.0);
        EXPECT_EQ(car->SpeedCtrlStepTarget, r.top);
        ASSERT_TRUE(car->SecondaryControllerDown(1));
        hold(dt);
        EXPECT_EQ(car->SpeedCtrlValue, r.top);
        EXPECT_TRUE(car->SpeedCtrlActive);
        ASSERT_TRUE(car->SecondaryControllerDown(1));
        hold(30.0);
        EXPECT_EQ(car->SpeedCtrlStepTarget, 0.0);
        EXPECT_EQ(car->SpeedCtrlValue, r.top) << "lowering only preselects";
        ASSERT_TRUE(car->SecondaryControllerUp(1) && car->SecondaryControllerUp(1) && car->SecondaryControllerUp(1));
        hold(dt);
        EXPECT_EQ(car->SpeedCtrlStepTarget, r.vmax);
        EXPECT_EQ(car->SpeedCtrlValue, r.vmax);
        while (car->SecondaryControllerDown(1)) {
        }
        hold(dt);
        EXPECT_EQ(car->SpeedCtrlValue, 0.0);
        EXPECT_FALSE(car->SpeedCtrlActive);
    }
}

// Braking at 60 km/h on the blending's demand D: the motors brake with min(Fh D, Ph 3.6 / v)
// = min(100 D, 72) kN at the motor, 0.97 of it at the rims. The valve is told the share P of
// the demanded force they carry (the demand is 0.01 x Fh / MaxLBP with no valve demand),
// rounded to 0.05 and reduced by 10 % below 0.975.
TEST_F(InductionMotorDrive, EdShareForTheValveIsQuantised) {
    struct row {
        double max_lbp;
        double demand;
        double braking_kn; // at the rims
        double share;
    };
    for (auto const &r : {row{0.01, 0.5, 48.5, 0.45}, row{0.01, 1.0, 72.0 * 0.97, 0.63}, row{0.1, 0.5, 48.5, 1.0}}) {
        SCOPED_TRACE(std::to_string(r.max_lbp) + " " + std::to_string(r.demand));
        auto car = ready_car();
        car->MaxLBP = r.max_lbp;
        car->BlendedEDDemand = r.demand;
        ASSERT_LT(car->Brake->GetDynamicBrakePressure(), 0.25);
        for (int i = 0; i < 300; ++i) {
            run(*car, 60.0, dt);
            double const share = valve(*car).DynamicShare;
            double const steps = share / (0.9 * 0.05);
            ASSERT_TRUE(share == 1.0 || std::abs(steps - std::round(steps)) < 1e-9) << share;
        }
        EXPECT_TRUE(car->DynamicBrakeActive);
        EXPECT_NEAR(car->EIMVars[eim_var::actual_force], -r.braking_kn, 1e-3);
        EXPECT_NEAR(valve(*car).DynamicShare, r.share, 1e-12);
        EXPECT_NEAR(car->EIMVars[eim_var::full_force], -72.0, 1e-9);
        EXPECT_LT(car->EIMVars[eim_var::line_current], 0.0) << "regenerating";
        EXPECT_EQ(car->EIMCurrentSign(), -1.0);
    }
}

// An inverter that fails when running drops out at its first output: half the force is left,
// and the ED brake, which needs every inverter, gives nothing. Without inverters nothing works.
TEST_F(InductionMotorDrive, FailedInverterHalvesTheForceAndStopsTheEdBrake) {
    auto car = ready_car();
    car->Inverters[1].FailsWhenRunning = true;
    full_demand(*car);
    run(*car, 40.0, 2 * dt);
    EXPECT_TRUE(car->Inverters[1].Failed);
    EXPECT_FALSE(car->Inverters[1].Working);
    EXPECT_TRUE(car->Inverters[0].Working);
    run(*car, 40.0, 3.0);
    EXPECT_DOUBLE_EQ(car->InverterShare, 0.5);
    EXPECT_NEAR(drive_force(*car), 87.3e3 / 2.0, 1.0);
    EXPECT_EQ(car->Inverters[1].Output, 0.0);

    while (car->MainControllerDown(1)) {
    }
    car->BlendedEDDemand = 1.0;
    run(*car, 40.0, 1.0);
    EXPECT_TRUE(car->DynamicBrakeActive);
    EXPECT_EQ(drive_force(*car), 0.0);
    EXPECT_EQ(car->EIMVars[eim_var::full_force], 0.0);

    auto none = ready_car();
    none->InvNo = 0;
    full_demand(*none);
    run(*none, 40.0, 1.0);
    EXPECT_EQ(none->InverterShare, 0.0);
    EXPECT_EQ(none->TractionForce, 0.0);
}

// Open doors, or a door permit where doors need one, put the drive into braking, which gives no
// force at a stand; shut doors give the traction back.
TEST_F(InductionMotorDrive, OpenDoorsSetTheBrakingMode) {
    auto permitted = ready_car();
    full_demand(*permitted);
    ASSERT_TRUE(permitted->SetDoorPermit(0, true, 0));
    run(*permitted, 0.0, 1.0);
    EXPECT_TRUE(permitted->DynamicBrakeActive);
    EXPECT_EQ(permitted->TractionForce, 0.0);

    auto car = ready_car();
    car->DoorNeedPermit = false;
    full_demand(*car);
    auto const move_doors = [&](bool open) {
        car->CommandDoors(0, open, 0);
        for (int i = 0; i < 1000 && car->Doors[0].IsClosed == open; ++i) {
            car->StepDoors(dt);
        }
        ASSERT_NE(car->Doors[0].IsClosed, open);
    };
    move_doors(true);
    run(*car, 0.0, 1.0);
    EXPECT_TRUE(car->DynamicBrakeActive);
    EXPECT_EQ(car->TractionForce, 0.0);
    move_doors(false);
    run(*car, 0.0, 1.0);
    EXPECT_FALSE(car->DynamicBrakeActive);
    EXPECT_GT(car->TractionForce, 100e3);
}

// The collector takes 2200 V to 4000 V; the drive stands 200 V above that before the line
// breaker opens.
TEST_F(InductionMotorDrive, SupplyOutOfRangeOpensTheLineBreaker) {
    struct row {
        double volts;
        bool stays_closed;
    };
    for (auto const &r : {row{2100.0, false}, row{2300.0, true}, row{4150.0, true}, row{4250.0, false}}) {
        SCOPED_TRACE(r.volts);
        auto car = ready_car();
        car->PantographVoltage = r.volts;
        run(*car, 40.0, dt);
        EXPECT_EQ(car->LineBreakerClosed, r.stays_closed);
        EXPECT_EQ(car->VoltageTripped, !r.stays_closed);
    }
}

// Every speed up to Vmax, every main and secondary position and supplies from 0 to 1.2 times
// the nominal 3000 V give finite forces and drive quantities, also with the collector's minimum
// at 0 so that the drive runs on any supply.
TEST_F(InductionMotorDrive, ForcesStayFiniteOverSpeedsPositionsAndSupplies) {
    std::vector<std::unique_ptr<TVehiclePhysics>> vehicles;
    vehicles.push_back(read_car());
    {
        fiz_files content{std::filesystem::path(ZQ_SOURCE_DIR) / "content"};
        auto demo = content.read("dynamic/demo/", "demo_loco");
        ASSERT_TRUE(demo.ok);
        demo.vehicle->CheckParameters(true);
        demo.vehicle->MassWithLoad();
        vehicles.push_back(std::move(demo.vehicle));
    }
    for (auto &vehicle : vehicles) {
        for (double min_v : {vehicle->EnginePowerSource.CollectorParameters.MinV, 0.0}) {
            auto &car = *vehicle;
            SCOPED_TRACE(car.TypeName + " MinV " + std::to_string(min_v));
            car.EnginePowerSource.CollectorParameters.MinV = min_v;
            car.ActivateCab(true);
            car.ReverserForward();
            double largest = 0.0;
            for (double kmh = 0.0; kmh <= car.Vmax; kmh += car.Vmax / 8.0) {
                for (int main = 0; main <= car.MCPN; ++main) {
                    for (int secondary = 0; secondary <= car.SCPN; ++secondary) {
                        for (double volts = 0.0; volts <= 3600.0; volts += 600.0) {
                            car.MainCtrlPos = main;
                            car.NotchPos = main;
                            car.ScndCtrlPos = secondary;
                            car.ScndNotchPos = secondary;
                            // as the notching relay leaves a series motor on a running notch
                            car.LineContactorsClosed = car.EngineType == engine_type::electric_series_motor;
                            car.PantographVoltage = volts;
                            car.SetMainSwitch(true, 0);
                            run(car, kmh, 3 * dt);
                            bool finite = std::isfinite(car.TractionForce) && std::isfinite(car.MotorCurrent)
                                && std::isfinite(car.EIMRamp);
                            for (double value : car.EIMVars) {
                                finite = finite && std::isfinite(value);
                            }
                            ASSERT_TRUE(finite) << kmh << " km/h, " << main << "/" << secondary << ", " << volts
                                                << " V";
                            largest = std::max(largest, std::abs(car.TractionForce));
                        }
                    }
                }
            }
            EXPECT_GT(largest, 10e3) << "the sweep reached the drive";
        }
    }
}

// A zero in any divisor of the drive gives 0 for its term, never inf or NaN, driving or braking.
TEST_F(InductionMotorDrive, ZeroDivisorsGiveFiniteQuantities) {
    struct row {
        char const *name;
        void (*change)(TVehiclePhysics &);
    };
    for (auto const &r : {row{"D", [](TVehiclePhysics &c) { c.D = 0.f; }},
             row{"NPoweredAxles", [](TVehiclePhysics &c) { c.NPoweredAxles = 0; }},
             row{"dfmax", [](TVehiclePhysics &c) { c.dfmax = 0.0; }},
             row{"cfu", [](TVehiclePhysics &c) { c.cfu = 0.0; }},
             row{"fcfu", [](TVehiclePhysics &c) { c.fcfu = 0.0; c.fcfuH = 0.0; }},
             row{"p", [](TVehiclePhysics &c) { c.p = 0.0; }},
             row{"MaxLBP", [](TVehiclePhysics &c) { c.MaxLBP = 0.0; }},
             row{"Vh1 = Vh0", [](TVehiclePhysics &c) { c.Vh1 = c.Vh0; }},
             row{"DU = supply", [](TVehiclePhysics &c) { c.DU = 3000.0; }}}) {
        SCOPED_TRACE(r.name);
        auto car = ready_car();
        r.change(*car);
        full_demand(*car);
        for (double blended : {0.0, 1.0}) {
            car->BlendedEDDemand = blended;
            for (int i = 0; i < 100; ++i) {
                run(*car, 40.0, dt);
                bool finite = std::isfinite(car->TractionForce) && std::isfinite(car->DisplayCurrent)
                    && std::isfinite(car->TractionPowerDrawn) && std::isfinite(valve(*car).DynamicShare);
                for (double value : car->EIMVars) {
                    finite = finite && std::isfinite(value);
                }
                ASSERT_TRUE(finite) << "step " << i << ", blended demand " << blended;
            }
        }
    }
}

// On the line, stepped as the vehicle registry does: from standstill at full demand the car
// follows its characteristic (the speed after 10 s matches a plain integration of the hand
// curve against the car's own running resistance); then the ED brake alone, on the blending's
// full demand, brakes with min(Fh, Ph 3.6 / v) at the motors and fades out below Vh1.
TEST_F(InductionMotorDrive, OnTheLineTheCarFollowsItsTractionAndBrakingCurves) {
    physics_test::straight_line line;
    line.wire.Voltage = 3000.0;
    auto &car = line.add(read_car(), 0.0);
    double const frame = 5 * dt;
    auto const frames = [&](double seconds, auto const &each) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / frame)); ++i) {
            car.StepInductionMotorDemand(frame); // as the vehicle update does
            line.step(dt, 5);
            each();
        }
    };
    car.ActivateCab(true);
    car.SetBattery(true, 0);
    car.CommandPantograph(0, 1, 0);
    frames(1.0, [] {});
    ASSERT_TRUE(car.Pantographs[0].Raised);
    ASSERT_TRUE(car.SetMainSwitch(true, 0));
    ASSERT_TRUE(car.ReverserForward());
    full_demand(car);

    double const mass = car.TotalMass;
    double const quadratic = car.ResistanceQuadratic;
    double const rolling = car.ResistanceRolling;
    auto const traction = [](double v) { // N at the rims, v in m/s
        double const kmh = v * 3.6;
        double const power = kmh < 40.0 ? 800.0 + 5.0 * kmh : 1000.0;
        return 970.0 * std::min(power * 3.6 / std::max(kmh, 1.0), 130.0 - 0.3 * kmh);
    };
    // the force follows the demand at 0.02 x 12 x 10 per second
    auto const ramp = [](double t) { return std::min(2.4 * t, 1.0); };
    double v = 0.0;
    double const h = 0.001;
    for (int i = 0; i < 10000; ++i) { // 10 s, classic Runge-Kutta
        double const t = i * h;
        auto const a = [&](double time, double x) {
            return (ramp(time) * traction(x) - quadratic * x * x - rolling) / mass;
        };
        double const k1 = a(t, v);
        double const k2 = a(t + h / 2.0, v + h / 2.0 * k1);
        double const k3 = a(t + h / 2.0, v + h / 2.0 * k2);
        double const k4 = a(t + h, v + h * k3);
        v += h / 6.0 * (k1 + 2.0 * k2 + 2.0 * k3 + k4);
    }
    frames(10.0, [] {});
    EXPECT_NEAR(car.SpeedKmh, v * 3.6, 0.005 * v * 3.6);
    frames(20.0, [] {});
    ASSERT_GT(car.SpeedKmh, 100.0);

    while (car.MainControllerDown(1)) {
    }
    car.BlendedEDDemand = 1.0; // standing in for the unit's blending
    frames(1.0, [] {});
    double slowest_braked = 1e9;
    frames(40.0, [&] {
        double const kmh = car.SpeedKmh;
        ASSERT_TRUE(car.DynamicBrakeActive);
        if (kmh > car.Vh1) {
            double const expected = -0.97 * std::min(car.Fh, car.Ph * 3.6 / kmh);
            ASSERT_NEAR(car.EIMVars[eim_var::actual_force], expected, 0.02 * std::abs(expected)) << kmh << " km/h";
            ASSERT_EQ(valve(car).DynamicShare, 1.0);
            slowest_braked = kmh;
        }
    });
    EXPECT_LT(slowest_braked, 20.0);
    EXPECT_LT(car.SpeedKmh, car.Vh0 + 1.0);
    EXPECT_GT(car.SpeedKmh, 0.0) << "below Vh0 the ED brake has faded and nothing else brakes";
    EXPECT_EQ(car.EIMVars[eim_var::actual_force], 0.0);
}

} // namespace
