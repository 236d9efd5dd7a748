// The traction-motor blowers: switching by speed and current, their supply and their revolutions.
#include "physics/vehicle_physics.h"

#include <algorithm>
#include <cmath>

#include "physics/physics_types.h"

namespace {

// Steps the traction-motor blowers one after another, deciding whether a blower runs and moving
// its revolutions toward a target. StepMotorBlowers calls idle_rule first, because that updates
// the IdleTimer which the start condition then reads. The result is combined with supply and
// switches into Active, and spin runs last because it takes its target from Active.
bool blower_supplied(TVehiclePhysics const &vehicle, TMotorBlower const &blower) {
    switch (blower.StartType) {
    case start_mode::battery:
        return vehicle.BatteryCircuitOn;
    case start_mode::converter:
        return vehicle.PowerCircuitOn;
    default:
        return vehicle.LineBreakerClosed;
    }
}

// Stopping after a while at a standstill without current; false when the blower is held off.
bool idle_rule(TVehiclePhysics const &vehicle, TMotorBlower &blower, double dt) {
    if (blower.StartVelocity < 0.f) {
        return true;
    }
    double const current = std::abs(vehicle.MotorCurrent);
    if (vehicle.SpeedKmh < 0.5 && current < 0.5) {
        blower.IdleTimer = static_cast<float>(blower.IdleTimer + dt);
        return blower.IdleTimer <= blower.SustainTime;
    }
    if (vehicle.SpeedKmh >= blower.StartVelocity && current > 0.5) {
        blower.IdleTimer = 0.f;
        return true;
    }
    // Between the two cases the blower keeps its state, for example when coasting without current.
    return blower.Active;
}

void spin(TVehiclePhysics const &vehicle, TMotorBlower &blower, double dt) {
    // A positive Speed is a ratio to the engine's revolutions; a negative one is a fixed target,
    // so -1500 aims at 1500.
    double target = blower.Speed > 0.f ? blower.Speed * vehicle.EngineSpeed * 60.0 : -blower.Speed;
    if (!blower.Active) {
        target = 0.0;
    }
    if (target == 0.0) {
        blower.Revolutions *= 1.0 - dt;
        return;
    }
    if (std::abs(blower.Revolutions - target) < 0.01) {
        return;
    }
    double const rate = std::max(-0.05 * blower.Speed, 50.0);
    if (blower.Revolutions < target) {
        blower.Revolutions = std::min(target, blower.Revolutions + rate * dt);
    } else {
        blower.Revolutions = std::max(target, blower.Revolutions - 2.0 * rate * dt);
    }
}

} // namespace

void TVehiclePhysics::StepMotorBlowers(double dt) {
    for (auto &blower : MotorBlowers) {
        bool const allowed = idle_rule(*this, blower, dt);
        // A blower stopped by the idle rule has a nonzero timer, so it cannot restart until
        // idle_rule resets it.
        bool const starts = blower.IdleTimer == 0.f && (blower.StartType != start_mode::manual || blower.SwitchOn);
        blower.Active = allowed && blower_supplied(*this, blower) && !blower.SwitchOff && (blower.Active || starts);
        spin(*this, blower, dt);
    }
}
