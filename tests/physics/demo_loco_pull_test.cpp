// The demo locomotive pulls like a four-axle 3 kV locomotive: read from the content files, ten
// empty demo wagons behind it, stepped through the full systems step on a level line and
// notched up by a driver who takes the next notch, one at a time, once the relay has caught up
// and the motor current has fallen to the notching current.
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

using fiz_test::fiz_files;

constexpr double frame = physics_test::demo_frame;

class DemoLocoPull : public ::testing::Test {
protected:
    void SetUp() override {
        // ready to depart: charged pipes, brakes released
        train_ = physics_test::demo_goods_train(line_, files_, 10, true);
        loco_ = train_.front();
        line_.wire.Voltage = 3000.0;
    }

    // Runs frames until the condition holds; the simulated seconds taken, or -1 past the limit.
    // The driver acknowledges the alerter every 20 s.
    double run_until(std::function<bool()> const &condition, double limit) {
        return physics_test::step_frames_until(line_, condition, limit, [this] {
            since_acknowledged_ += frame;
            if (since_acknowledged_ >= 20.0) {
                loco_->AcknowledgeSafetySystem();
                since_acknowledged_ = 0.0;
            }
            return true;
        });
    }

    // Battery, pantographs, line breaker and compressor; the reverser forward.
    void power_up() {
        auto &loco = *loco_;
        ASSERT_TRUE(loco.ActivateCab(true));
        loco.SetBattery(true, 2);
        run_until([] { return false; }, frame / 2.0);
        loco.AcknowledgeSafetySystem();
        loco.CommandPantograph(0, 1, 2);
        loco.CommandPantograph(1, 1, 2);
        ASSERT_GE(run_until([&] { return loco.Pantographs[0].Raised; }, 60.0), 0.0) << "pantographs";
        run_until([] { return false; }, loco.SCDelay);
        loco.SetMainSwitch(true, 2);
        ASSERT_GE(run_until([&] { return loco.LineBreakerClosed; }, loco.SCDelay + 1.0), 0.0) << "line breaker";
        loco.SetConverter(true, 2);
        loco.SetCompressor(true, 2);
        loco.SetBrakeHandlePosition(loco.TrainHandle->PositionTable(handle_position::running));
        ASSERT_TRUE(loco.ReverserForward());
        loco.AcknowledgeSafetySystem();
    }

    // The relay stands where the controller is, and the ammeter has shown the current of its
    // last step for a frame.
    bool relay_caught_up() const {
        auto const &loco = *loco_;
        return loco.LineContactorsClosed && loco.NotchPos == loco.MainCtrlPos
               && loco.ScndNotchPos == loco.ScndCtrlPos && loco.NotchTimer >= frame;
    }

    // One notch up, the main controller first, then the field steps, once the current allows.
    void notch_by_current() {
        auto &loco = *loco_;
        if (loco.MainCtrlPos == 0) {
            loco.MainControllerUp(1);
            return;
        }
        if (!relay_caught_up() || std::abs(loco.MotorCurrent) >= loco.NotchCurrent) {
            return;
        }
        if (loco.MainCtrlPos < loco.MCPN) {
            loco.MainControllerUp(1);
        } else if (loco.ScndCtrlPos < loco.SCPN) {
            loco.SecondaryControllerUp(1);
        }
    }

    // The motors' own effort, before the rails and the couplers take their share.
    double motor_effort() const { return loco_->NPoweredAxles * loco_->AxleForce; }

    fiz_files files_{std::filesystem::path(ZQ_SOURCE_DIR) / "content"};
    physics_test::straight_line line_;
    TVehiclePhysics *loco_ = nullptr;
    std::vector<TVehiclePhysics *> train_;
    double since_acknowledged_ = 0.0;
};

// Published figures for an 80 t four-axle 3 kV locomotive: 250-300 kN at the start (the
// adhesion limit near 270 kN), about 30 s from 0 to 60 km/h with some 320 t behind it. The
// demo rail's friction holds less at the start, so the notching current stays below it.
TEST_F(DemoLocoPull, StartsTheTenWagonTrainLikeAFourAxle3kVLocomotive) {
    power_up();
    if (HasFatalFailure()) {
        return;
    }
    auto &loco = *loco_;
    double train_mass = 0.0;
    for (auto const *vehicle : train_) {
        train_mass += vehicle->TotalMass;
    }
    EXPECT_NEAR(train_mass, 319000.0, 1000.0) << "kg, with the wheels' rotating mass";

    double starting_effort = 0.0;
    double peak_current = 0.0;
    bool tripped = false;
    bool slipped = false;
    auto const watch = [&] {
        notch_by_current();
        if (loco.SpeedKmh < 5.0) {
            starting_effort = std::max(starting_effort, motor_effort());
        }
        peak_current = std::max(peak_current, std::abs(loco.MotorCurrent));
        tripped = tripped || loco.MotorOverloadTripped || !loco.LineBreakerClosed;
        slipped = slipped || loco.WheelSlip;
    };
    double const to_60 = run_until(
        [&] {
            watch();
            return loco.SpeedKmh >= 60.0;
        },
        300.0);
    RecordProperty("starting_effort_kN", std::to_string(starting_effort / 1000.0));
    RecordProperty("seconds_to_60_kmh", std::to_string(to_60));
    RecordProperty("peak_motor_current_A", std::to_string(peak_current));
    EXPECT_GE(starting_effort, 200000.0);
    EXPECT_LE(starting_effort, 300000.0);
    EXPECT_GT(to_60, 0.0) << "60 km/h within 5 minutes";
    EXPECT_LE(to_60, 60.0);
    EXPECT_FALSE(tripped) << "no overload trip";
    EXPECT_FALSE(slipped) << "the notching stays within the rail's adhesion";
    EXPECT_LT(peak_current, loco.OverloadCurrent);
    EXPECT_EQ(loco.MainCtrlPos, loco.MCPN) << "60 km/h takes the running notch in series-parallel";

    // 15 minutes more on every notch and field step: the speed settles below the top speed
    double top = 0.0;
    double minute_before_end = 0.0;
    double const run = 15 * 60.0;
    double elapsed = 0.0;
    run_until(
        [&] {
            watch();
            top = std::max(top, loco.SpeedKmh);
            elapsed += frame;
            if (elapsed <= run - 60.0) {
                minute_before_end = loco.SpeedKmh;
            }
            return false;
        },
        run);
    RecordProperty("top_speed_kmh", std::to_string(top));
    EXPECT_EQ(loco.ScndCtrlPos, loco.SCPN) << "the weakest field";
    EXPECT_LE(top, loco.Vmax);
    EXPECT_GT(top, 0.9 * loco.Vmax) << "the field steps take the train near its top speed";
    EXPECT_LT(top - minute_before_end, 0.5) << "settled: less than 0.5 km/h gained in the last minute";
    EXPECT_FALSE(tripped) << "no overload or overspeed trip";
    EXPECT_FALSE(slipped);
    EXPECT_EQ(loco.ScndCtrlPos, loco.SCPN);
}

// With the notching relay on, the controller may be set ahead to the last notch at once: the
// relay takes each step, and the change to series-parallel, only once the current has fallen to
// the notching current; so does it take the field steps, set once it has reached the last notch.
TEST_F(DemoLocoPull, TheNotchingRelayStartsTheTrainWithTheControllerSetAhead) {
    power_up();
    if (HasFatalFailure()) {
        return;
    }
    auto &loco = *loco_;
    ASSERT_TRUE(loco.SetNotchingRelay(true));
    ASSERT_TRUE(loco.MainControllerUp(1));
    ASSERT_GE(run_until([&] { return loco.LineContactorsClosed; }, loco.IniCDelay + 2 * frame), 0.0);
    loco.MainControllerUp(2);
    loco.MainControllerUp(2);
    ASSERT_EQ(loco.MainCtrlPos, loco.MCPN);
    double peak_current = 0.0;
    bool tripped = false;
    bool slipped = false;
    double slip_at = 0.0;
    double const to_60 = run_until(
        [&] {
            if (loco.NotchPos == loco.MCPN && loco.ScndCtrlPos == 0) {
                loco.SecondaryControllerUp(2);
            }
            peak_current = std::max(peak_current, std::abs(loco.MotorCurrent));
            tripped = tripped || loco.MotorOverloadTripped || !loco.LineBreakerClosed;
            if (loco.WheelSlip && !slipped) {
                slip_at = loco.SpeedKmh;
            }
            slipped = slipped || loco.WheelSlip;
            return loco.SpeedKmh >= 60.0;
        },
        300.0);
    RecordProperty("relay_seconds_to_60_kmh", std::to_string(to_60));
    EXPECT_GT(to_60, 0.0);
    EXPECT_LE(to_60, 60.0);
    EXPECT_LT(peak_current, loco.OverloadCurrent);
    EXPECT_FALSE(tripped);
    EXPECT_FALSE(slipped) << "at " << slip_at << " km/h";
    EXPECT_EQ(loco.ScndCtrlPos, loco.SCPN);
}

} // namespace
