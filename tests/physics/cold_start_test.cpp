// End to end: the demo locomotive and ten demo wagons from cold to a stop, through the control
// operations and queued commands only: battery, pantographs, line breaker, converter and
// compressor, the brake pipe charged, a run, the vigilance device's emergency brake, the
// recharge and a load of coal. The run writes "physics_cold_start_trace.csv" in the working
// directory the test started in (the build tree).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "demo_train_support.h"
#include "fiz_support.h"
#include "physics/driver_handle.h"
#include "physics/physics_types.h"

namespace {

using fiz_test::fiz_files;

constexpr double dt = physics_test::demo_dt;
constexpr double frame = physics_test::demo_frame;
constexpr double minute = 60.0;

bool finite(TVehiclePhysics const &v) {
    for (double const value : {v.Velocity, v.SpeedKmh, v.AccelLongitudinal, v.BrakePipePressure,
             v.BrakeCylinderPressure, v.CompressorTankPressure, v.MainPipePressure, v.MotorCurrent, v.TractionForce,
             v.BrakeForce, v.ResultantForce, v.Couplers[0].Force, v.Couplers[1].Force, v.Couplers[0].Elongation,
             v.Couplers[1].Elongation, v.LMaxVoltage, v.BatteryVoltage, v.PantographPressure, v.EngineSpeed,
             v.TotalMass, v.Position.x}) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

class ColdStart : public ::testing::Test {
protected:
    void SetUp() override {
        train_ = physics_test::demo_goods_train(line_, files_, 10, false);
        loco_ = train_.front();
        line_.wire.Voltage = 3000.0;
        trace_.open(build_tree_ / "physics_cold_start_trace.csv");
        trace_ << "t,speed_kmh,loco_pipe,first_pipe,first_cylinder,last_pipe,last_cylinder,tank,motor_current,"
                  "traction_force\n";
    }

    TVehiclePhysics &first_wagon() const { return *train_[1]; }
    TVehiclePhysics &last_wagon() const { return *train_.back(); }

    void trace() {
        auto const &first = first_wagon();
        auto const &last = last_wagon();
        trace_ << time_ << ',' << loco_->SpeedKmh << ',' << loco_->BrakePipePressure << ','
               << first.BrakePipePressure << ',' << first.BrakeCylinderPressure << ',' << last.BrakePipePressure
               << ',' << last.BrakeCylinderPressure << ',' << loco_->CompressorTankPressure << ','
               << loco_->MotorCurrent << ',' << loco_->TractionForce << '\n';
    }

    // Runs frames until the condition holds; the simulated seconds taken, or -1 past the limit.
    double run_until(std::function<bool()> const &condition, double limit) {
        return physics_test::step_frames_until(line_, condition, limit, [this] {
            time_ += frame;
            if (++frames_ % 10 == 0) {
                trace();
            }
            for (auto const *vehicle : train_) {
                if (!finite(*vehicle)) {
                    ADD_FAILURE() << "non-finite state in " << vehicle->Name << " at " << time_ << " s";
                    return false;
                }
            }
            return true;
        });
    }
    void run_for(double seconds) {
        run_until([] { return false; }, seconds - frame / 2.0);
    }

    bool every_wagon(std::function<bool(TVehiclePhysics const &)> const &test) const {
        return std::all_of(train_.begin() + 1, train_.end(), [&](TVehiclePhysics const *v) { return test(*v); });
    }
    bool pipes_charged() const {
        return every_wagon([](TVehiclePhysics const &v) { return v.BrakePipePressure >= 4.8; });
    }
    bool brakes_released() const {
        return every_wagon([](TVehiclePhysics const &v) { return v.BrakeCylinderPressure <= 0.4; });
    }
    void handle_to_running() {
        loco_->SetBrakeHandlePosition(loco_->TrainHandle->PositionTable(handle_position::running));
    }

    // Milestones 1-4: battery, pantographs, line breaker, converter and a governed main reservoir.
    void power_up();
    // Milestone 6: away on a running notch, the alerter acknowledged every 20 s.
    void drive_off();

    std::filesystem::path const build_tree_ = std::filesystem::current_path();
    fiz_files files_{std::filesystem::path(ZQ_SOURCE_DIR) / "content"};
    physics_test::straight_line line_;
    TVehiclePhysics *loco_ = nullptr;
    std::vector<TVehiclePhysics *> train_;
    std::ofstream trace_;
    double time_ = 0.0;
    long frames_ = 0;
};

void ColdStart::power_up() {
    auto &loco = *loco_;
    ASSERT_TRUE(loco.ActivateCab(true));
    ASSERT_NE(loco.TrainHandle, nullptr);

    loco.SetBattery(true, 2);
    ASSERT_GE(run_until([&] { return loco.BatteryCircuitOn; }, 2 * frame), 0.0) << "battery";
    // the cab signal sounds at power-up
    run_for(frame);
    EXPECT_TRUE(loco.SafetySystem.BuzzerActive());
    loco.AcknowledgeSafetySystem();

    loco.CommandPantograph(0, 1, 2);
    loco.CommandPantograph(1, 1, 2);
    ASSERT_GE(run_until([&] { return loco.Pantographs[0].Raised; }, 10 * minute), 0.0) << "pantographs";

    // the switching delay: the line breaker refuses until SCDelay has passed
    run_for(loco.SCDelay);
    loco.SetMainSwitch(true, 2);
    ASSERT_GE(run_until([&] { return loco.LineBreakerClosed; }, loco.SCDelay + 1.0), 0.0) << "line breaker";

    loco.SetConverter(true, 2);
    loco.SetCompressor(true, 2);
    ASSERT_GE(run_until([&] { return loco.CompressorTankPressure >= loco.MaxCP - 0.05; }, 15 * minute), 0.0)
        << "the compressor fills the tank";

    double lowest = loco.CompressorTankPressure;
    double highest = lowest;
    run_until(
        [&] {
            lowest = std::min(lowest, loco.CompressorTankPressure);
            highest = std::max(highest, loco.CompressorTankPressure);
            return false;
        },
        2 * minute);
    EXPECT_GE(lowest, loco.MinCP - 0.1);
    EXPECT_LE(highest, loco.MaxCP + 0.1) << "the governor holds the tank";
    EXPECT_TRUE(loco.ConverterOn);
    EXPECT_TRUE(loco.PowerCircuitOn) << "the converter feeds the 110 V circuit";
}

void ColdStart::drive_off() {
    auto &loco = *loco_;
    // the driver waits for the distributors to release the cylinders fully
    auto const cylinders_empty = [this] {
        return std::all_of(
            train_.begin(), train_.end(), [](auto const *v) { return v->BrakeCylinderPressure < 0.01; });
    };
    ASSERT_GE(run_until(cylinders_empty, 5 * minute), 0.0) << "brakes released";
    // set-up left the standing train on its hand brakes
    for (auto *vehicle : train_) {
        vehicle->DecreaseManualBrake(20);
        ASSERT_EQ(vehicle->HandBrakePos, 0);
    }
    ASSERT_TRUE(loco.ReverserForward());
    // The line contactors close on the first notch; a multi-step move goes on to a running notch,
    // and the notching relay leaves the starting resistance as the current falls.
    loco.SetNotchingRelay(true);
    ASSERT_TRUE(loco.MainControllerUp(1));
    ASSERT_GE(run_until([&] { return loco.LineContactorsClosed; }, loco.IniCDelay + 2 * frame), 0.0)
        << "line contactors";
    loco.MainControllerUp(2);
    ASSERT_EQ(loco.RList[loco.MainCtrlPos].R, 0.0) << "a running notch";
    double since_acknowledged = 0.0;
    bool tripped = false;
    double const taken = run_until(
        [&] {
            since_acknowledged += frame;
            if (since_acknowledged >= 20.0) {
                loco.AcknowledgeSafetySystem();
                since_acknowledged = 0.0;
            }
            tripped = tripped || loco.MotorOverloadTripped;
            return loco.SpeedKmh > 40.0;
        },
        5 * minute);
    EXPECT_GE(taken, 0.0) << "past 40 km/h";
    EXPECT_TRUE(loco.LineContactorsClosed);
    EXPECT_FALSE(tripped) << "no overload relay trips";
    EXPECT_GT(loco.MotorCurrent, 0.0);
    for (auto const *wagon : train_) {
        EXPECT_GT(wagon->SpeedKmh, 40.0 - 1.0) << wagon->Name;
    }
}

TEST_F(ColdStart, FromColdThroughARunAndAnEmergencyStopToALoadOfCoal) {
    auto &loco = *loco_;
    power_up();
    if (HasFatalFailure()) {
        return;
    }

    // 5. the brake pipe charged, the brakes released
    handle_to_running();
    ASSERT_GE(run_until([&] { return pipes_charged() && brakes_released(); }, 15 * minute), 0.0)
        << "first pipe " << first_wagon().BrakePipePressure << ", last pipe " << last_wagon().BrakePipePressure;

    // 6. away
    loco.AcknowledgeSafetySystem();
    drive_off();
    if (HasFatalFailure()) {
        return;
    }

    // 7. no acknowledgement: buzzer, emergency brake, stop
    loco.AcknowledgeSafetySystem();
    auto const &safety = loco.SafetySystem;
    double const buzzer = run_until([&] { return safety.BuzzerActive(); }, 2 * minute);
    EXPECT_NEAR(buzzer, safety.AwareDelay + safety.SoundSignalDelay, frame * 1.01);
    double const emergency = run_until([&] { return safety.EmergencyPending(); }, minute);
    EXPECT_NEAR(emergency, safety.EmergencyBrakeDelay, frame * 1.01);
    EXPECT_GT(loco.SpeedKmh, 40.0) << "still running when the brake comes";

    std::vector<double> charged;
    std::vector<double> fell(train_.size(), -1.0);
    for (auto const *vehicle : train_) {
        charged.push_back(vehicle->BrakePipePressure);
    }
    double since = 0.0;
    double const stop = run_until(
        [&] {
            since += frame;
            for (std::size_t i = 0; i < train_.size(); ++i) {
                if (fell[i] < 0.0 && train_[i]->BrakePipePressure <= charged[i] - 0.3) {
                    fell[i] = since;
                }
            }
            return std::all_of(train_.begin(), train_.end(), [](auto const *v) { return v->Velocity == 0.0; });
        },
        3 * minute);
    ASSERT_GE(stop, 0.0) << "every vehicle stands at exactly 0";
    ASSERT_GT(fell[1], 0.0);
    ASSERT_GT(fell.back(), 0.0);
    EXPECT_LT(fell[1], fell.back()) << "the pipe empties from the front";
    double fastest = 0.0;
    run_until(
        [&] {
            for (auto const *vehicle : train_) {
                fastest = std::max(fastest, std::abs(vehicle->Velocity));
            }
            return false;
        },
        minute - frame / 2.0);
    EXPECT_EQ(fastest, 0.0) << "m/s; the braked train stays at its stop";
    for (auto const *wagon : std::vector<TVehiclePhysics *>(train_.begin() + 1, train_.end())) {
        // an empty wagon's load setting limits its cylinder
        EXPECT_GT(wagon->BrakeCylinderPressure, 0.9 * wagon->TareMaxBP) << wagon->Name;
    }
    EXPECT_GT(loco.BrakeCylinderPressure, 0.9 * loco.MaxBP);

    // 8. acknowledged, the handle at running: the pipes charge again
    loco.AcknowledgeSafetySystem();
    EXPECT_FALSE(safety.EmergencyPending());
    loco.MainControllerDown(loco.MainCtrlPos);
    handle_to_running();
    ASSERT_GE(run_until([&] { return pipes_charged() && brakes_released(); }, 15 * minute), 0.0)
        << "recharged";

    // 9. a load of coal queued on a wagon at its own place
    auto &wagon = *train_[5];
    ASSERT_EQ(wagon.Velocity, 0.0);
    double const empty_mass = wagon.TotalMass;
    wagon.QueueExternalCommand("Load=coal", 20.0, 0.0, wagon.Position);
    run_for(1.0);
    EXPECT_NEAR(wagon.LoadAmount, wagon.LoadSpeed * 1.0, wagon.LoadSpeed * 2 * frame) << "loads at LoadSpeed";
    EXPECT_GE(run_until([&] { return wagon.LoadStatus == 4; }, 20.0 / wagon.LoadSpeed), 0.0) << "loaded";
    EXPECT_NEAR(wagon.LoadAmount, 20.0, wagon.LoadSpeed * dt);
    EXPECT_EQ(wagon.LoadName, "coal");
    EXPECT_NEAR(wagon.TotalMass - empty_mass, wagon.LoadAmount * 1000.0, 1e-6) << "tonnes";

    for (auto const &line : files_.log_lines()) {
        EXPECT_FALSE(line.starts_with("Bad ")) << line;
    }
    for (auto const &line : files_.error_lines()) {
        EXPECT_FALSE(line.starts_with("Bad ")) << line;
    }
}

} // namespace
