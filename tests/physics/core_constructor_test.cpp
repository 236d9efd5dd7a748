// Construction of a vehicle's physics: log lines, initial speed and the defaults.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/logs.h"
#include "physics/vehicle_physics.h"

#include "tests/support/log_capture.h"

namespace {

// The capture must exist before the action runs, and the lines are taken before it is destroyed at
// the return. A vehicle created inside the action is gone by then, so anything its destructor
// logged would be counted too.
std::vector<std::string> lines_written_by(auto &&action) {
    test_support::log_capture capture;
    action();
    return capture.lines();
}

TEST(VehiclePhysicsConstruction, LogsTheSeparatorAndTheInitLineWithNameAndType) {
    auto const lines = lines_written_by([] { TVehiclePhysics vehicle(0.0, "EU07", "loco 1", 1); });
    // The size is asserted before the indexing below, which would otherwise read past the end if
    // fewer lines were written.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(54, '-'));
    EXPECT_EQ(lines[1], "init default physic values for loco 1, [EU07]");
}

// The constructor takes km/h: -36 / 3.6 = -10 m/s, and 72 / 3.6 = 20 m/s. The sign survives only
// in Velocity, so the direction cannot be read from SpeedKmh. The last argument goes to
// OccupiedCab unchanged, -1 included.
TEST(VehiclePhysicsConstruction, SignedInitialSpeedGivesVelocityAndUnsignedKmh) {
    TVehiclePhysics reversed(-36.0, "wagon", "w", 0);
    EXPECT_DOUBLE_EQ(reversed.Velocity, -10.0);
    EXPECT_DOUBLE_EQ(reversed.SpeedKmh, 36.0);
    EXPECT_EQ(reversed.OccupiedCab, 0);

    TVehiclePhysics forward(72.0, "wagon", "w", -1);
    EXPECT_DOUBLE_EQ(forward.Velocity, 20.0);
    EXPECT_DOUBLE_EQ(forward.SpeedKmh, 72.0);
    EXPECT_EQ(forward.OccupiedCab, -1);
    EXPECT_EQ(forward.TypeName, "wagon");
    EXPECT_EQ(forward.Name, "w");
}

TEST(VehiclePhysicsConstruction, RepresentativeDefaults) {
    TVehiclePhysics v(0.0, "t", "n", 0);
    struct row {
        char const *field;
        double actual;
        double expected;
    };
    // Every value is widened to double so that one table can hold all field types. The suffix f on
    // some expected values matters: 0.96f widened to double differs from 0.96 by far more than
    // EXPECT_DOUBLE_EQ tolerates, so dropping or adding it makes the row fail. A new row must use
    // the precision in which the default was written.
    row const rows[] = {
        {"Category", double(v.Category), 1.0},
        {"Vmax", v.Vmax, -1.0},
        {"Floor", v.Floor, 0.96f},
        {"D", v.D, 1.0},
        {"Dl", v.Dl, 0.9f},
        {"Tw", v.Tw, 1.435f},
        {"TrackParams.Width", v.TrackParams.Width, 1.435f},
        {"TrackParams.Friction", v.TrackParams.Friction, 0.15},
        {"TrackParams.QualityFlag", double(v.TrackParams.QualityFlag), 20.0},
        {"TrackParams.VelMax", v.TrackParams.VelMax, 100.0},
        {"BearingType", double(v.BearingType), 1.0},
        {"BrakeHandlePos", double(v.BrakeHandlePos), -2.0},
        {"RM", v.RM, 1.0},
        {"RV", v.RV, 55.0},
        {"AirLeakRate", v.AirLeakRate, 0.01},
        {"MaxBPMass", v.MaxBPMass, 1.0},
        {"OPD", v.OPD, 0.002},
        {"DynBrakeRes", v.DynBrakeRes, 5.8},
        {"LPOn", v.LPOn, -1.0},
        {"LPOff", v.LPOff, -1.0},
        {"HandlePipeUnlockPos", v.HandlePipeUnlockPos, -3.0},
        {"CompressorPower", double(v.CompressorPower), 1.0},
        {"DBAM", double(v.DBAM), 2.0},
        {"MinFP", v.MinFP, 0.1},
        {"MTC", double(v.MTC), 127.0},
        {"DoorPermitListDefault", double(v.DoorPermitListDefault), -1.0},
        {"DoorStayOpen", v.DoorStayOpen, -1.0},
        {"Doors[1].AutoCloseTimer", v.Doors[1].AutoCloseTimer, -1.0},
        {"BatteryStart", double(v.BatteryStart), 1.0},
        {"CompartmentLightsStart", double(v.CompartmentLightsStart), 1.0},
        {"SafetySystem.AwareDelay", v.SafetySystem.AwareDelay, 30.0},
        {"SafetySystem.MaxHoldTime", v.SafetySystem.MaxHoldTime, 1.5},
        {"EnginePowerSource.IntR", v.EnginePowerSource.IntR, 0.001},
        {"TUHEX_MinIw", v.TUHEX_MinIw, 60.0},
        {"LocalBrakeAccFactor", v.LocalBrakeAccFactor, 1.05},
        {"CompressorList2[0]", v.CompressorList2[0], 1.0},
        {"CompressorList1[0]", v.CompressorList1[0], 0.0},
        {"Couplers[0].FmaxC", v.Couplers[0].FmaxC, 1000.0},
        {"Couplers[1].AllowedFlag", double(v.Couplers[1].AllowedFlag), 3.0},
        {"Couplers[1].PowerFlag", double(v.Couplers[1].PowerFlag), 0x300},
        {"Neighbours[0].VehicleEnd", double(v.Neighbours[0].VehicleEnd), -1.0},
        {"Neighbours[1].Distance", v.Neighbours[1].Distance, 10000.0},
    };
    for (auto const &r : rows) {
        // The field name is the only clue to the failing row, and EXPECT lets the remaining rows
        // run after a failure.
        EXPECT_DOUBLE_EQ(r.actual, r.expected) << r.field;
    }
    EXPECT_EQ(v.PantographPresets, "0|1|3|2");
    EXPECT_TRUE(v.Awake);
    EXPECT_TRUE(v.Couplers[0].AutoCoupleReady);
    EXPECT_TRUE(v.PressureSwitch);
    EXPECT_TRUE(v.AutomaticCabActivation);
    EXPECT_EQ(v.Neighbours[0].Vehicle, nullptr);
    // Construction leaves the brake and the train handle empty, so both have to be supplied before
    // any code dereferences them.
    EXPECT_EQ(v.Brake, nullptr);
    EXPECT_EQ(v.TrainHandle, nullptr);
    for (int k = 0; k < 10; ++k) {
        // The presets rise by 10 from 30 to 120, so the test of the cruise-control presets depends
        // on this default as well.
        EXPECT_DOUBLE_EQ(v.SpeedButtons[k], 30.0 + 10.0 * k) << "preset " << k;
    }
}

TEST(VehiclePhysicsConstruction, BrakePressureTableHoldsZeroRowsAndTheUnregulatedRow) {
    TVehiclePhysics v(0.0, "t", "n", 0);
    // Thirteen rows are the positions -2 to 10. The loop checks twelve of them and the part after
    // it checks -2, so together with the size no further row can exist unnoticed.
    ASSERT_EQ(v.BrakePressureTable.size(), 13u);
    for (int position = -1; position <= 10; ++position) {
        auto const &row = v.BrakePressureTable.at(position);
        EXPECT_EQ(row.PipePressure, 0.0) << position;
        EXPECT_EQ(row.PressureValue2, 0.0) << position;
        EXPECT_EQ(row.PressureValue3, 0.0) << position;
        EXPECT_EQ(row.BrakeKind, 0) << position;
    }
    auto const &unregulated = v.BrakePressureTable.at(-2);
    // The -1.0 marks the row as setting no pressure of its own, unlike the 0.0 of the other rows.
    // The brake handle test relies on the difference to see whether the row of position -2 was
    // loaded.
    EXPECT_EQ(unregulated.PipePressure, -1.0);
    EXPECT_EQ(unregulated.PressureValue2, -1.0);
    EXPECT_EQ(unregulated.PressureValue3, 0.0);
}

} // namespace
