// A braked train stands still: the demo train stopped from 60 km/h with every brake applied
// neither creeps nor keeps its draw gear ringing, read from the demo files and stepped through
// the whole systems step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "demo_train_support.h"
#include "fiz_support.h"
#include "physics/driver_handle.h"
#include "physics/physics_types.h"

namespace {

constexpr double dt = 0.01; // s
constexpr int sub_steps = 5;
constexpr double frame = dt * sub_steps;
constexpr double minute = 60.0;

class BrakedStand : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        train_ = physics_test::demo_goods_train(line_, files_, 10, true);
        loco_ = train_.front();
        ASSERT_TRUE(loco_->ActivateCab(true));
        ASSERT_NE(loco_->TrainHandle, nullptr);
        set_handle(handle_position::running);
        // at 60 km/h toward the locomotive's front, which faces -x
        for (std::size_t i = 0; i < train_.size(); ++i) {
            double const own = 60.0 / 3.6;
            train_[i]->Velocity = i == 0 ? own : -own;
        }
    }

    void set_handle(int position) {
        loco_->SetBrakeHandlePosition(loco_->TrainHandle->PositionTable(position));
    }

    // Runs frames while the condition holds, at most `limit` seconds; the seconds run, or -1
    // when the limit was reached first.
    double run_while(std::function<bool()> const &condition, double limit) {
        double t = 0.0;
        while (condition()) {
            if (t > limit) {
                return -1.0;
            }
            line_.step(dt, sub_steps);
            t += frame;
        }
        return t;
    }

    bool all_stand() const {
        return std::all_of(train_.begin(), train_.end(), [](auto const *v) { return v->Velocity == 0.0; });
    }

    // the draw gear and buffer forces between neighbours, front to back
    std::vector<double> coupler_forces() const {
        std::vector<double> forces{train_[0]->Couplers[1].Force};
        for (std::size_t i = 1; i + 1 < train_.size(); ++i) {
            forces.push_back(train_[i]->Couplers[0].Force);
        }
        return forces;
    }

    fiz_test::fiz_files files_{std::filesystem::path(ZQ_SOURCE_DIR) / "content"};
    physics_test::straight_line line_;
    TVehiclePhysics *loco_ = nullptr;
    std::vector<TVehiclePhysics *> train_;
};

TEST_P(BrakedStand, StoppedFromSixtyTheTrainStandsAndItsCouplersSettle) {
    run_while([] { return true; }, 5.0 - frame / 2.0);
    set_handle(GetParam());
    ASSERT_GE(run_while([this] { return !all_stand(); }, 3 * minute), 0.0) << "the train stops";
    std::vector<double> stood;
    for (std::size_t i = 0; i < line_.size(); ++i) {
        stood.push_back(line_.x(i));
    }

    auto forces = coupler_forces();
    std::vector<double> largest_change(forces.size(), 0.0);
    double t = 0.0;
    run_while(
        [&] {
            t += frame;
            auto const now = coupler_forces();
            if (t > 9 * minute) {
                for (std::size_t i = 0; i < now.size(); ++i) {
                    largest_change[i] = std::max(largest_change[i], std::abs(now[i] - forces[i]));
                }
            }
            forces = now;
            return true;
        },
        10 * minute - frame / 2.0);

    for (std::size_t i = 0; i < line_.size(); ++i) {
        EXPECT_GT(train_[i]->BrakeCylinderPressure, 0.5) << "vehicle " << i << " is braked";
        EXPECT_LT(std::abs(line_.x(i) - stood[i]), 0.01) << "vehicle " << i << " creeps";
    }
    for (std::size_t i = 0; i < largest_change.size(); ++i) {
        EXPECT_LT(largest_change[i], 1000.0) << "coupler " << i << " after vehicle " << i << " rings";
    }
}

std::string handle_name(::testing::TestParamInfo<int> const &info) {
    return info.param == handle_position::emergency ? "Emergency" : "FullService";
}

INSTANTIATE_TEST_SUITE_P(Handle, BrakedStand,
                         ::testing::Values(handle_position::emergency, handle_position::full_service), handle_name);

} // namespace
