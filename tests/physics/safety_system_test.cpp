// The driver safety system: alerter timing, standstill, the cab signal's power-up alarm and its
// separate acknowledgement, debug mode, the cold vehicle and the standstill brake release.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/settings.h"
#include "physics/vehicle_physics.h"
#include "physics_fixtures.h"

namespace {

constexpr double step = 0.01; // s

// A powered vehicle with its cab active and the alerter (and optionally the cab signal) fitted.
std::unique_ptr<TVehiclePhysics> make_guarded_vehicle(bool cab_signal) {
    physics_test::vehicle_def def;
    def.occupied_cab = 1;
    auto vehicle = physics_test::make_vehicle(def);
    vehicle->SafetySystem.AwareActive = true;
    vehicle->SafetySystem.CabSignal = cab_signal;
    vehicle->BatteryCircuitOn = true; // stands in for the power-line step
    vehicle->OccupiedCab = 1;
    // Called after the battery and the cab are set. The alerter already counts as switched on when
    // this returns, before the first StepSafetySystem.
    vehicle->ActivateCab(false);
    return vehicle;
}

// Seconds until the predicate first holds, stepping at most limit seconds.
template <typename Predicate>
double seconds_until(TVehiclePhysics &vehicle, double limit, Predicate holds) {
    // Time is i * step rather than a running sum, so rounding does not build up. The predicate is
    // tested after each step, so the earliest answer is 0.01 s, and -1 means that the limit passed
    // first.
    for (int i = 1; i * step <= limit; ++i) {
        vehicle.StepSafetySystem(step);
        if (holds()) {
            return i * step;
        }
    }
    return -1.0;
}

TEST(SafetySystem, AlerterSoundsAfterItsDelaysAndDemandsTheEmergencyBrake) {
    auto vehicle = make_guarded_vehicle(false);
    // The alerter counts idle time only above its minimum speed, so the vehicle has to move for
    // the delays to run.
    vehicle->SpeedKmh = 60.0;
    auto &safety = vehicle->SafetySystem;
    EXPECT_TRUE(safety.SwitchedOn);
    double const buzzer = seconds_until(*vehicle, 60.0, [&] { return safety.BuzzerActive(); });
    EXPECT_NEAR(buzzer, 35.0, step + 1e-9);
    EXPECT_FALSE(safety.EmergencyPending());
    // The second call counts from zero again, so the buzzer time is added: 35 s to the buzzer and
    // 5 s more to the brake demand make 40 s.
    double const emergency = buzzer + seconds_until(*vehicle, 60.0, [&] { return safety.EmergencyPending(); });
    EXPECT_NEAR(emergency, 40.0, step + 1e-9);
    EXPECT_TRUE(safety.AlerterTimedOut());

    vehicle->AcknowledgeSafetySystem();
    EXPECT_FALSE(safety.EmergencyPending()) << "an acknowledgement clears the demand";
    EXPECT_FALSE(safety.AcknowledgeRequired());
}

TEST(SafetySystem, StandingStillAccumulatesNoIdleTime) {
    auto vehicle = make_guarded_vehicle(false);
    vehicle->SafetySystem.AwareMinSpeed = 10.0;
    // Exactly at the minimum speed, which still counts as standing: only a higher speed lets idle
    // time grow.
    vehicle->SpeedKmh = 10.0;
    // The predicate never holds, so this simply runs 100 s, well past the 40 s after which a
    // moving vehicle would face the emergency brake.
    seconds_until(*vehicle, 100.0, [] { return false; });
    EXPECT_EQ(vehicle->SafetySystem.IdleTime, 0.0);
    EXPECT_FALSE(vehicle->SafetySystem.AcknowledgeRequired());
}

TEST(SafetySystem, CabSignalSoundsAtPowerUpAndSeparateAcknowledgeNeedsTheFullOne) {
    auto vehicle = make_guarded_vehicle(true);
    auto &safety = vehicle->SafetySystem;
    safety.SeparateAcknowledge = true;
    vehicle->StepSafetySystem(step);
    EXPECT_TRUE(safety.WarningLampLit());
    // After one step of 0.01 s the alarm time is already beyond the delay, so the power-up alarm
    // sounds without the usual wait.
    EXPECT_GT(safety.AlarmTime, safety.SoundSignalDelay);
    // Switched off for this one reading of the buzzer, then restored, because the acknowledgement
    // checks below depend on it.
    safety.SeparateAcknowledge = false;
    EXPECT_TRUE(safety.BuzzerActive()) << "at once";
    safety.SeparateAcknowledge = true;

    safety.AckButtonDown();
    safety.AckButtonUp();
    EXPECT_TRUE(safety.Alarm) << "the button leaves a separately acknowledged alarm";
    // While this flag is set even the full acknowledgement is refused, so it must be cleared
    // before the last attempt can succeed.
    safety.FlagMagnetPassed(true);
    vehicle->AcknowledgeSafetySystem();
    EXPECT_TRUE(safety.Alarm) << "not while a magnet is being passed";
    safety.FlagMagnetPassed(false);
    vehicle->AcknowledgeSafetySystem();
    EXPECT_FALSE(safety.Alarm);
    EXPECT_EQ(safety.AlarmTime, 0.0);
}

TEST(SafetySystem, DebugModeSilencesEverything) {
    auto vehicle = make_guarded_vehicle(true);
    vehicle->SpeedKmh = 60.0;
    vehicle->StepSafetySystem(step); // powered up: the cab signal's alarm is raised
    ASSERT_TRUE(vehicle->SafetySystem.Alarm);
    // debug_mode is global, so it is put back before the checks below; left on, it would silence
    // the safety system in later tests too.
    bool const saved = debug_mode;
    debug_mode = true;
    // At 60 km/h these 60 s would normally bring the emergency demand at 40 s, so the zeros below
    // show that debug mode both clears the alarm and stops the clocks.
    seconds_until(*vehicle, 60.0, [] { return false; });
    debug_mode = saved;
    auto const &safety = vehicle->SafetySystem;
    EXPECT_FALSE(safety.Alarm);
    EXPECT_EQ(safety.AlarmTime, 0.0);
    EXPECT_EQ(safety.IdleTime, 0.0);
    EXPECT_FALSE(safety.EmergencyPending());
}

TEST(SafetySystem, UnpoweredVehicleWithADeviceReportsEmergency) {
    for (int device = 0; device < 3; ++device) {
        SCOPED_TRACE(device);
        auto vehicle = physics_test::make_vehicle();
        auto &safety = vehicle->SafetySystem;
        EXPECT_FALSE(safety.EmergencyPending()) << "nothing fitted";
        // Exactly one device is fitted in each pass, so each of the three must be enough alone to
        // raise the emergency.
        safety.AwareActive = device == 0;
        safety.CabSignal = device == 1;
        safety.RadioStop = device == 2;
        vehicle->StepSafetySystem(step);
        EXPECT_TRUE(safety.EmergencyPending());
        EXPECT_FALSE(safety.BuzzerActive());
        EXPECT_EQ(safety.HasRadioStop(), device == 2);
    }
}

TEST(SafetySystem, AtAStandstillWithoutBatteryOrRadioTheEmergencyFlagClears) {
    struct row {
        bool battery;
        bool radio;
        double velocity;
        bool cleared;
    };
    // Either the battery or the radio being off is enough at a standstill. The last row has both
    // off but moves at 1.0, and the flag stays.
    row const rows[] = {
        {false, true, 0.0, true}, {true, false, 0.0, true}, {true, true, 0.0, false}, {false, false, 1.0, false}};
    for (auto const &r : rows) {
        auto vehicle = physics_test::make_vehicle();
        vehicle->BrakeSystem = 1;
        vehicle->BCPN = 6;
        vehicle->EmergencyBrakeFlag = true;
        vehicle->Battery = r.battery;
        vehicle->RadioOn = r.radio;
        vehicle->Velocity = r.velocity;
        vehicle->StepSafetySystem(step);
        EXPECT_EQ(vehicle->EmergencyBrakeFlag, !r.cleared) << r.battery << r.radio << r.velocity;
    }
}

} // namespace
