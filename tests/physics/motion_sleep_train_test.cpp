// A standing train: vehicles that would fall asleep are still stepped while air moves through
// their pipes or a command waits for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "fiz_support.h"
#include "physics/driver_handle.h"
#include "physics/physics_types.h"
#include "physics/pneumatics.h"

namespace {

using fiz_test::fiz_files;

constexpr double dt = 0.01; // s
constexpr int sub_steps = 5;
constexpr int hoses = coupling::mechanical | coupling::pneumatic | coupling::main_hose;

class StandingTrain : public ::testing::Test {
protected:
    std::unique_ptr<TVehiclePhysics> read(char const *type) {
        auto result = files_.read("dynamic/demo/", type);
        EXPECT_TRUE(result.ok) << type;
        return std::move(result.vehicle);
    }

    // Wagons braked at a stand behind the locomotive, if any, all coupled with both hoses. The
    // locomotive stands turned at the -x end, its end 1 toward the wagons; each wagon's end 0
    // faces the next one.
    void make_train(bool with_locomotive, int wagons) {
        double x = 0.0;
        double previous_half = 0.0;
        auto place = [&](std::unique_ptr<TVehiclePhysics> vehicle, bool moving, bool turned) {
            vehicle->CheckParameters(moving);
            x += previous_half + vehicle->L / 2.0;
            previous_half = vehicle->L / 2.0;
            train_.push_back(&line_.add(std::move(vehicle), x, turned));
        };
        if (with_locomotive) {
            place(read("demo_loco"), true, true); // "ready to depart": a charged main reservoir
        }
        for (int i = 0; i < wagons; ++i) {
            place(read("demo_wagon"), false, false);
        }
        for (std::size_t i = 0; i + 1 < train_.size(); ++i) {
            int const end = i == 0 && with_locomotive ? 1 : 0;
            ASSERT_TRUE(train_[i]->CoupleTo(end, 1, train_[i + 1], hoses, true, false));
        }
    }

    void run(double seconds) {
        for (double t = 0.0; t < seconds; t += dt * sub_steps) {
            line_.step(dt, sub_steps);
        }
    }

    fiz_files files_{std::filesystem::path(ZQ_SOURCE_DIR) / "content"};
    physics_test::straight_line line_;
    std::vector<TVehiclePhysics *> train_;
};

TEST_F(StandingTrain, HandleAtRunningChargesEveryPipe) {
    make_train(true, 3);
    auto &loco = *train_.front();
    ASSERT_TRUE(loco.ActivateCab(true));
    loco.SetBattery(true, 2);
    run(0.5);
    loco.AcknowledgeSafetySystem();
    loco.SetBrakeHandlePosition(loco.TrainHandle->PositionTable(handle_position::running));
    ASSERT_EQ(loco.BrakeHandlePos, 0);

    run(300.0);
    for (std::size_t i = 1; i < train_.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(train_[i]->BrakePipePressure, 4.8);
        EXPECT_LE(train_[i]->BrakeCylinderPressure, 0.4);
    }
}

TEST_F(StandingTrain, BalancedPipesSleepAndAQueuedCommandWakesTheWagon) {
    make_train(false, 2);
    run(20.0);
    auto &first = *train_[0];
    auto &second = *train_[1];
    ASSERT_FALSE(first.Awake) << "balanced pipes and no motion: nothing to step";
    ASSERT_FALSE(second.Awake);

    second.QueueExternalCommand("Load=coal", 20.0, 0.0, second.Position);
    run(2.0 + 20.0 / second.LoadSpeed);
    EXPECT_NEAR(second.LoadAmount, 20.0, second.LoadSpeed * dt) << "within one step's share";
    EXPECT_EQ(second.LoadStatus, 4);
    EXPECT_TRUE(second.PendingCommand.empty());
}

} // namespace
