// Diesel-test support: the diesel fixtures read through the vehicle-file reader, a vehicle
// stepped at a held speed, and the start of its engine through the controls.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "fiz_support.h"
#include "physics/driver_handle.h"
#include "physics/vehicle_physics.h"

namespace diesel_test {

constexpr double dt = 0.01; // s

// Reads tests/physics/fixtures/NAME.fiz through a copy in the scratch directory, checked as a
// vehicle placed standing and ready to depart.
inline std::unique_ptr<TVehiclePhysics> read_fixture(fiz_test::fiz_files &files, std::string const &name) {
    files.write("dynamic/diesel/" + name + ".fiz",
        test_support::read_file(std::filesystem::path(ZQ_TEST_DIR) / "fixtures" / (name + ".fiz")));
    auto result = files.read("dynamic/diesel/", name);
    EXPECT_TRUE(result.ok) << name;
    EXPECT_TRUE(fiz_test::bad_vehicle_lines(result) == 0) << name;
    result.vehicle->CheckParameters(true);
    result.vehicle->MassWithLoad();
    return std::move(result.vehicle);
}

// Standing in for the motion: the vehicle runs at the given speed whatever its forces.
inline void hold_speed(TVehiclePhysics &vehicle, double kmh) {
    vehicle.Velocity = kmh / 3.6;
    vehicle.SpeedKmh = kmh;
    vehicle.WheelRevs = vehicle.Velocity / (std::numbers::pi * vehicle.D);
}

// One sub-step at a held speed: forces, then the systems.
inline void held_step(TVehiclePhysics &vehicle, double kmh) {
    hold_speed(vehicle, kmh);
    vehicle.EvaluateForces(dt);
    vehicle.StepSystems(dt);
}

// Steps at the held speed until the condition holds; the seconds taken, or -1 past the limit.
inline double run_held(TVehiclePhysics &vehicle, double kmh, std::function<bool()> const &condition, double limit) {
    double t = 0.0;
    while (!condition()) {
        if (t > limit) {
            return -1.0;
        }
        held_step(vehicle, kmh);
        t += dt;
    }
    return t;
}

inline void run_for(TVehiclePhysics &vehicle, double kmh, double seconds) {
    run_held(vehicle, kmh, [] { return false; }, seconds);
}

// Cab on, brake handle to running, battery and line breaker switched on: the engine starts.
inline bool start_engine(TVehiclePhysics &vehicle) {
    vehicle.ActivateCab(true);
    vehicle.SetBrakeHandlePosition(vehicle.TrainHandle->PositionTable(handle_position::running));
    vehicle.SetBattery(true, 0);
    run_for(vehicle, 0.0, 1.0);
    vehicle.SetMainSwitch(true, 0);
    return run_held(vehicle, 0.0, [&] { return vehicle.LineBreakerClosed && !vehicle.EngineRunUp; }, 60.0) >= 0.0;
}

} // namespace diesel_test
