// End to end: the demo locomotive and ten demo wagons from cold, through the control
// operations only, up to a closed line breaker and a charged main reservoir.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "fiz_support.h"
#include "physics/physics_types.h"

namespace {

using fiz_test::fiz_files;

constexpr double dt = 0.01; // s
constexpr int sub_steps = 5;

bool finite(TVehiclePhysics const &v) {
    for (double const value : {v.Velocity, v.BrakePipePressure, v.BrakeCylinderPressure, v.CompressorTankPressure,
             v.MainPipePressure, v.MotorCurrent, v.TractionForce, v.Couplers[0].Force, v.Couplers[1].Force,
             v.LMaxVoltage, v.PantographPressure, v.Position.x}) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

class ColdStart : public ::testing::Test {
protected:
    void SetUp() override {
        auto read = [this](char const *type) {
            auto result = files_.read("dynamic/demo/", type);
            EXPECT_TRUE(result.ok) << type;
            return std::move(result.vehicle);
        };
        double x = 0.0;
        loco_ = &line_.add(read("demo_loco"), x);
        train_.push_back(loco_);
        double previous_half = loco_->L / 2.0;
        for (int i = 0; i < 10; ++i) {
            auto wagon = read("demo_wagon");
            x -= previous_half + wagon->L / 2.0;
            previous_half = wagon->L / 2.0;
            train_.push_back(&line_.add(std::move(wagon), x));
        }
        for (auto *vehicle : train_) {
            vehicle->CheckParameters(false);
            vehicle->MassWithLoad();
        }
        int const bits = coupling::mechanical | coupling::pneumatic | coupling::main_hose;
        for (std::size_t i = 0; i + 1 < train_.size(); ++i) {
            ASSERT_TRUE(train_[i]->CoupleTo(1, 0, train_[i + 1], bits, true, false));
        }
        line_.wire.Voltage = 3000.0;
    }

    // Runs frames until the condition holds; the simulated seconds taken, or -1 past the limit.
    double run_until(std::function<bool()> const &condition, double limit) {
        double t = 0.0;
        while (!condition()) {
            if (t > limit) {
                return -1.0;
            }
            line_.step(dt, sub_steps);
            t += dt * sub_steps;
            for (auto const *vehicle : train_) {
                if (!finite(*vehicle)) {
                    ADD_FAILURE() << "non-finite state in " << vehicle->Name;
                    return -1.0;
                }
            }
        }
        return t;
    }

    fiz_files files_{std::filesystem::path(ZQ_SOURCE_DIR) / "content"};
    physics_test::straight_line line_;
    TVehiclePhysics *loco_ = nullptr;
    std::vector<TVehiclePhysics *> train_;
};

TEST_F(ColdStart, FromColdToLineBreakerAndChargedTank) {
    auto &loco = *loco_;
    ASSERT_TRUE(loco.ActivateCab(true));
    ASSERT_NE(loco.TrainHandle, nullptr);

    loco.SetBattery(true, 2);
    EXPECT_GE(run_until([&] { return loco.BatteryCircuitOn; }, 2 * dt * sub_steps), 0.0) << "battery";

    loco.CommandPantograph(0, 1, 2);
    loco.CommandPantograph(1, 1, 2);
    ASSERT_GE(run_until([&] { return loco.Pantographs[0].Raised; }, 600.0), 0.0) << "pantographs";

    // the switching delay: the line breaker refuses until SCDelay has passed
    run_until([] { return false; }, loco.SCDelay);
    loco.SetMainSwitch(true, 2);
    ASSERT_GE(run_until([&] { return loco.LineBreakerClosed; }, loco.SCDelay + 1.0), 0.0) << "line breaker";

    loco.SetConverter(true, 2);
    loco.SetCompressor(true, 2);
    ASSERT_GE(run_until([&] { return loco.CompressorTankPressure >= loco.MaxCP - 0.05; }, 900.0), 0.0)
        << "the compressor fills the tank";

    double lowest = loco.CompressorTankPressure;
    double highest = lowest;
    run_until(
        [&] {
            lowest = std::min(lowest, loco.CompressorTankPressure);
            highest = std::max(highest, loco.CompressorTankPressure);
            return false;
        },
        120.0);
    EXPECT_GE(lowest, loco.MinCP - 0.1);
    EXPECT_LE(highest, loco.MaxCP + 0.1) << "the governor holds the tank";
    EXPECT_TRUE(loco.ConverterOn);
    EXPECT_TRUE(loco.PowerCircuitOn) << "the converter feeds the 110 V circuit";
}

} // namespace
