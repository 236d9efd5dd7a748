// End to end: the motion tests' locomotive and wagons read from their files, set up ready to
// depart, coupled and run for 30 s.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <utility>
#include <string>
#include <vector>

#include "fiz_support.h"
#include "physics/physics_types.h"

namespace {

using fiz_test::fiz_files;
using physics_test::vehicle_def;

// Checks vehicles read from fiz files in two ways. The fixture class copies the two fixture texts
// into files_, and read() turns one of them into a vehicle and hands over its ownership. One test
// compares the fields read with the definitions the in-code builders use. The other places three
// such vehicles on a straight line, couples them, sets the controls and steps the line, then
// compares the speed reached with a single-mass estimate. Preparation there runs in a fixed order:
// parameters, mass, couplings, cab, circuits, main switch, controls.
std::string fixture(char const *name) {
    return test_support::read_file(std::filesystem::path(ZQ_TEST_DIR) / "fixtures" / name);
}

class FizTrainFromFiles : public ::testing::Test {
protected:
    // gtest makes a new fixture object for each test, so both files are written anew every time
    // and must be in place before read() asks for them.
    void SetUp() override {
        files_.write("dynamic/motion/dumb_loco.fiz", fixture("dumb_loco.fiz"));
        files_.write("dynamic/motion/wagon40.fiz", fixture("wagon40.fiz"));
    }

    // The name is replaced after reading, so one file can serve for several vehicles: wagon40 is
    // read twice below and the failure messages still tell the wagons apart. EXPECT is used
    // because the ASSERT macros cannot return from a function that yields a value.
    std::unique_ptr<TVehiclePhysics> read(char const *type, char const *name) {
        auto result = files_.read("dynamic/motion/", type);
        EXPECT_TRUE(result.ok);
        result.vehicle->Name = name;
        return std::move(result.vehicle);
    }

    fiz_files files_;
};

TEST_F(FizTrainFromFiles, EveryBuilderValueReadsBack) {
    // Both pairs deduce char const * from their literals, so names of different length still give
    // the one element type a braced list needs.
    for (auto const &[type, def] : {std::pair{"dumb_loco", physics_test::train_locomotive()},
             std::pair{"wagon40", physics_test::train_wagon("wagon")}}) {
        SCOPED_TRACE(type);
        auto const v = read(type, type);
        auto const axles = count_axles(def.axle);
        EXPECT_EQ(v->Category, def.category);
        EXPECT_EQ(v->Type, def.type);
        EXPECT_EQ(v->EngineType, def.engine_type);
        EXPECT_EQ(v->M, def.mass);
        EXPECT_EQ(v->Axle, def.axle);
        EXPECT_EQ(v->NPoweredAxles, axles.powered);
        EXPECT_EQ(v->NAxles, axles.total);
        EXPECT_EQ(v->D, def.wheel_diameter);
        EXPECT_EQ(v->Dl, def.wheel_diameter);
        EXPECT_EQ(v->Dt, def.wheel_diameter);
        double const d = def.wheel_diameter;
        // Derived values get DOUBLE_EQ, which allows for rounding, while values taken straight
        // from the file must match exactly. The two constants agree: dividing 118 d^4 by the
        // squared radius d^2/4 gives 472 d^2. With d = 1 and 4 axles the results are 472 here and
        // 1888 for Mred.
        EXPECT_DOUBLE_EQ(v->AIM, d * d * d * d * 118.0 * axles.total);
        EXPECT_DOUBLE_EQ(v->Mred, d * d * 472.0 * axles.total);
        EXPECT_EQ(v->L, def.length);
        EXPECT_EQ(v->W, def.width);
        EXPECT_EQ(v->H, def.height);
        EXPECT_EQ(v->Cx, def.cx);
        EXPECT_EQ(v->PWR, def.power);
        EXPECT_EQ(v->Ftmax, def.ftmax);
        EXPECT_EQ(v->MCPN, def.mcpn);
        EXPECT_EQ(v->SCPN, def.scpn);
        // One definition serves both ends, so a value that reached only one coupler fails here.
        for (auto const &c : v->Couplers) {
            EXPECT_EQ(c.CType, def.coupler_type);
            EXPECT_EQ(c.kB, def.kb);
            EXPECT_EQ(c.DmaxB, def.dmaxb);
            EXPECT_EQ(c.FmaxB, def.fmaxb);
            EXPECT_EQ(c.kC, def.kc);
            EXPECT_EQ(c.DmaxC, def.dmaxc);
            EXPECT_EQ(c.FmaxC, def.fmaxc);
            EXPECT_EQ(c.beta, def.beta);
            EXPECT_EQ(c.AllowedFlag, def.allowed_flag);
        }
        EXPECT_EQ(v->BrakeSystem, def.brake_system);
        EXPECT_EQ(v->BrakeValveName, "CV1_R"); // the base valve, as the builders' unknown one
        EXPECT_EQ(v->BrakeDelays, def.brake_delays);
        EXPECT_EQ(v->BM, def.bm);
        EXPECT_EQ(v->NBpA, def.nbpa);
        EXPECT_EQ(v->BCN, def.bcn);
        EXPECT_EQ(v->MaxBP, def.max_bp);
        EXPECT_EQ(v->BCR, def.bcr);
        EXPECT_EQ(v->BCD, def.bcd);
        EXPECT_EQ(v->BVV, def.bvv);
        EXPECT_EQ(v->BCM, def.bcm);
        EXPECT_EQ(v->BRE, def.bre);
        EXPECT_DOUBLE_EQ(v->PistonAreaFactor, def.bcr * def.bcr * 100.0 * std::numbers::pi);
        EXPECT_EQ(v->LocalBrake, def.local_brake);
        EXPECT_EQ(v->MBF, def.mbf);
        EXPECT_EQ(v->BrakeHandle, def.brake_handle);
        EXPECT_EQ(v->LocBrakeHandle, def.loc_brake_handle);
    }
}

// A NaN or an infinity in a force or pressure might not show in the speed at once; checking each
// frame names the vehicle and the frame where it first appears.
bool finite(TVehiclePhysics const &v) {
    double const values[] = {v.Velocity, v.SpeedKmh, v.AccelLongitudinal, v.TractionForce, v.ResistingForce,
        v.ResultantForce, v.BrakeForce, v.WheelRevs, v.Odometer, v.PendingMove, v.BrakeCylinderPressure,
        v.BrakePipePressure, v.Couplers[0].Force, v.Couplers[1].Force, v.Couplers[0].Elongation,
        v.Couplers[1].Elongation, v.Position.x};
    for (double const value : values) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

TEST_F(FizTrainFromFiles, RunsAsTheBuiltTrainDoes) {
    physics_test::straight_line line;
    // the second wagon stands turned: its end 1 faces the first wagon's end 1
    auto &wagon2 = line.add(read("wagon40", "wagon2"), 0.0, true);
    // The vehicles are added from the rear at 0, 14 and 29, and the references taken must stay
    // valid through the later add calls.
    auto &wagon1 = line.add(read("wagon40", "wagon1"), 14.0, false);
    auto &loco = line.add(read("dumb_loco", "loco"), 14.0 + 15.0, false);
    std::vector<TVehiclePhysics *> const train{&loco, &wagon1, &wagon2};
    for (auto *vehicle : train) {
        ASSERT_TRUE(vehicle->CheckParameters(true)) << vehicle->Name;
        vehicle->MassWithLoad(); // as vehicle creation does once the vehicle stands on its track
    }
    int const bits = coupling::mechanical | coupling::pneumatic | coupling::control;
    ASSERT_TRUE(loco.CoupleTo(1, 0, &wagon1, bits, false, true));
    // The first two arguments are this vehicle's end and the other's end. Both are 1 because
    // wagon2 is turned; the unturned wagon1 was met at its end 0.
    ASSERT_TRUE(wagon1.CoupleTo(1, 1, &wagon2, bits, false, true));

    ASSERT_TRUE(loco.ActivateCab(false));
    // the Dumb line breaker needs the 24 V circuit and the switching delay passed
    loco.BatteryCircuitOn = true;
    loco.IdleTime = loco.SCDelay + 1.0;
    ASSERT_TRUE(loco.SetMainSwitch(true, 0));
    loco.ReverserPos = 1;
    loco.TravelDirection = 1;
    // The controller is written straight to its last position, with no notching through the ones
    // between.
    loco.MainCtrlPos = loco.MCPN;
    loco.Sanding = true; // without sand the wheels slip between 22 and 39 km/h

    constexpr double dt = 0.01;
    constexpr int sub_steps = 5;
    double previous = 0.0;
    // 30 / (0.01 * 5) gives 600 frames of 0.05 s; rounding keeps a quotient just under 600 from
    // losing a frame.
    for (int frame = 0; frame < static_cast<int>(std::lround(30.0 / (dt * sub_steps))); ++frame) {
        line.step(dt, sub_steps);
        ASSERT_GE(loco.Velocity, previous) << "frame " << frame;
        previous = loco.Velocity;
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            ASSERT_GT(line.gap(i), -0.2) << "buffers of pair " << i << ", frame " << frame;
            ASSERT_LT(line.gap(i), 0.2) << "couplers of pair " << i << ", frame " << frame;
        }
        for (auto const *vehicle : train) {
            ASSERT_TRUE(finite(*vehicle)) << vehicle->Name << ", frame " << frame;
        }
    }
    double const expected = physics_test::lumped_train({&loco, &wagon1, &wagon2}).speed_after(30.0);
    // Keeps the relative tolerance meaningful: a train that barely moves would make the 2 % band
    // vanishingly narrow. At 10 the band is 0.2.
    ASSERT_GT(expected, 10.0);
    EXPECT_NEAR(loco.Velocity, expected, 0.02 * expected);
    // The turned wagon counts its velocity along its own axis, so moving with the train it reads
    // negative.
    EXPECT_NEAR(-wagon2.Velocity, expected, 0.02 * expected);
}

} // namespace
