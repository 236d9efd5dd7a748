// End to end: a locomotive and two wagons started, run 30 s and braked to a stand.
//
// The second wagon stands turned; the couplings are screw couplers. The speed is checked against
// an independent integration of the whole train, and the run writes its trace to
// "physics_train_trace.csv" in the working directory (the build tree).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "motion_support.h"
#include "physics/brake.h"
#include "physics/friction_materials.h"
#include "physics/physics_types.h"
#include "physics/pneumatics.h"

namespace {

using physics_test::straight_line;
using physics_test::vehicle_def;
using physics_test::train_locomotive;
using physics_test::train_wagon;

constexpr double dt = 0.01;
constexpr int sub_steps = 5;
constexpr double frame = dt * sub_steps;

bool finite(TVehiclePhysics const &v) {
    double const values[] = {v.Velocity, v.SpeedKmh, v.AccelLongitudinal, v.AccelFromVelocity, v.AccelLateral,
        v.TractionForce, v.ResistingForce, v.ResultantForce, v.BrakeForce, v.WheelRevs, v.WheelRevsRate,
        v.WheelFlat, v.Odometer, v.PendingMove, v.RiggingForce, v.BrakeCylinderPressure, v.SupplyVoltage,
        v.Couplers[0].Force, v.Couplers[1].Force, v.Couplers[0].Elongation, v.Couplers[1].Elongation,
        v.Position.x, v.Position.y, v.Position.z};
    for (double const value : values) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

class three_vehicle_train : public ::testing::Test {
protected:
    void SetUp() override {
        physics_test::reset_simulation();
        // wagon 2 stands turned: its end 1 faces wagon 1's end 1
        wagon2_ = &line_.add(train_wagon("wagon2"), 0.0, true);
        wagon1_ = &line_.add(train_wagon("wagon1"), 14.0, false);
        loco_ = &line_.add(train_locomotive(), 14.0 + 15.0, false);
        train_ = {loco_, wagon1_, wagon2_};
        int const bits = coupling::mechanical | coupling::pneumatic | coupling::control;
        ASSERT_TRUE(loco_->CoupleTo(1, 0, wagon1_, bits, false, true));
        ASSERT_TRUE(wagon1_->CoupleTo(1, 1, wagon2_, bits, false, true));
        trace_.open(std::filesystem::current_path() / "physics_train_trace.csv");
        trace_ << "t,phase,v_loco,v_wagon1,v_wagon2,gap_loco_wagon1,gap_wagon1_wagon2,force_loco_rear,"
                  "force_wagon1_rear,brake_loco,brake_wagon1\n";
    }

    void run_frame(int phase) {
        line_.step(dt, sub_steps);
        time_ += frame;
        trace_ << time_ << ',' << phase << ',' << loco_->Velocity << ',' << wagon1_->Velocity << ','
               << wagon2_->Velocity << ',' << line_.gap(1) << ',' << line_.gap(0) << ',' << loco_->Couplers[1].Force
               << ',' << wagon1_->Couplers[1].Force << ',' << loco_->BrakeForce << ',' << wagon1_->BrakeForce << '\n';
        for (auto const *vehicle : train_) {
            ASSERT_TRUE(finite(*vehicle)) << vehicle->Name << " at " << time_ << " s";
        }
    }

    // Every coupling stays inside the travel of its buffers and draw gear.
    void expect_inside_travel() const {
        for (std::size_t i = 0; i + 1 < line_.size(); ++i) {
            EXPECT_GT(line_.gap(i), -0.2) << "buffers of pair " << i << " at " << time_ << " s";
            EXPECT_LT(line_.gap(i), 0.2) << "couplers of pair " << i << " at " << time_ << " s";
        }
        for (auto const *vehicle : train_) {
            EXPECT_FALSE(vehicle->Couplers[0].CollisionCheck || vehicle->Couplers[1].CollisionCheck);
        }
    }

    straight_line line_;
    TVehiclePhysics *loco_ = nullptr;
    TVehiclePhysics *wagon1_ = nullptr;
    TVehiclePhysics *wagon2_ = nullptr;
    std::vector<TVehiclePhysics *> train_;
    std::ofstream trace_;
    double time_ = 0.0;
    test_support::log_capture log_;
};

TEST_F(three_vehicle_train, starts_runs_and_brakes_to_a_stand) {
    // The cab: activated, line breaker closed, forward, full power.
    ASSERT_TRUE(loco_->ActivateCab(false));
    // the Dumb line breaker needs the 24 V circuit and the switching delay passed
    loco_->BatteryCircuitOn = true;
    loco_->IdleTime = loco_->SCDelay + 1.0;
    ASSERT_TRUE(loco_->SetMainSwitch(true, 0));
    loco_->ReverserPos = 1;
    loco_->TravelDirection = 1;
    loco_->MainCtrlPos = loco_->MCPN;
    // Sand: at friction 0.15 the 200 kN would slip the wheels between 22 and 39 km/h.
    loco_->Sanding = true;

    double previous = 0.0;
    for (int i = 0; i < static_cast<int>(std::lround(30.0 / frame)); ++i) {
        run_frame(1);
        ASSERT_GE(loco_->Velocity, previous) << "speed rises monotonically, at " << time_ << " s";
        previous = loco_->Velocity;
        expect_inside_travel();
    }
    double const expected = physics_test::lumped_train({loco_, wagon1_, wagon2_}).speed_after(30.0);
    EXPECT_NEAR(loco_->Velocity, expected, 0.02 * expected);
    EXPECT_NEAR(wagon1_->Velocity, expected, 0.02 * expected);
    EXPECT_NEAR(-wagon2_->Velocity, expected, 0.02 * expected) << "the turned wagon runs rear first";
    EXPECT_EQ(log_.count_starting("Bad driving:"), 0u);

    // Power off, the locomotive's cylinder at 3 bar (P10-Bg blocks), hand brakes on the wagons.
    ASSERT_TRUE(loco_->MainControllerDown(10));
    ASSERT_EQ(loco_->MainCtrlPos, 0);
    loco_->Brake->Cylinder->Amount = loco_->Brake->Cylinder->Capacity * 4.0;
    wagon1_->HandBrakePos = wagon2_->HandBrakePos = 20;
    double const braking_from = loco_->Velocity;
    std::vector<double> stopped_at(3, -1.0);
    double first_stop = -1.0;
    for (int i = 0; i < static_cast<int>(std::lround(300.0 / frame)); ++i) {
        run_frame(2);
        expect_inside_travel();
        for (std::size_t k = 0; k < train_.size(); ++k) {
            double const forward = k == 2 ? -train_[k]->Velocity : train_[k]->Velocity;
            ASSERT_GE(forward, 0.0) << train_[k]->Name << " reverses at " << time_ << " s";
            if (stopped_at[k] < 0.0 && train_[k]->Velocity == 0.0) {
                stopped_at[k] = time_;
                first_stop = first_stop < 0.0 ? time_ : first_stop;
            }
            if (stopped_at[k] >= 0.0) {
                ASSERT_EQ(train_[k]->Velocity, 0.0) << train_[k]->Name << " moves again at " << time_ << " s";
            }
        }
        if (first_stop >= 0.0 && time_ > first_stop + 12.0) {
            break;
        }
    }
    ASSERT_GE(first_stop, 0.0) << "the train stops";
    for (std::size_t k = 0; k < train_.size(); ++k) {
        EXPECT_GE(stopped_at[k], 0.0) << train_[k]->Name;
        EXPECT_LE(stopped_at[k], first_stop + 2.0) << train_[k]->Name;
    }
    EXPECT_GT(time_, first_stop + 12.0) << "standing for 10 s after the last stop";
    EXPECT_GT(braking_from, 0.0);
    EXPECT_DOUBLE_EQ(loco_->BrakeCylinderPressure, 3.0);
}

} // namespace
