// Control tests' world: the demo vehicles read through the physics reader on a straight line, stepped by the real vehicle update.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "tests/core/test_support.h"
#include "tests/scene/cursor_support.h"
#include "tests/support/log_capture.h"
#include "tests/vehicle/vehicle_support.h"

class TAutoDriver;
class TDynamicObject;

namespace control_test {

// Each test runs in a fresh working directory holding content/dynamic/demo, with seeded engines
// and a straight track "line" from z = 0 to z = 2000.
class control_fixture : public ::testing::Test {
protected:
    control_fixture();
    ~control_fixture() override;

    // A vehicle of dynamic/demo/<type>.fiz on the line, its front at the offset, registered.
    // driver: "1" or "2" a driver in that cab, anything else none. Electric vehicles get their
    // supply without a wire.
    TDynamicObject *vehicle(std::string const &name, std::string const &type = "demo_loco", double offset = 1000.0,
                            std::string const &driver = "1");
    // The locomotive with the driver and wagons behind it, every coupling kind joined; the last
    // vehicle is kept in train_rear.
    TDynamicObject *train(int wagons, std::string const &wagon_type = "demo_wagon");
    // The vehicle's driver, bound to its vehicles.
    static TAutoDriver &driver_of(TDynamicObject *vehicle);
    // Vehicle registry steps of 0.01 s.
    static void step(double seconds);

    test_support::scratch_directory scratch;
    test_support::working_directory working{scratch.path()};
    vehicle_test::null_renderer_scope renderer;
    test_support::log_capture log;
    cursor_test::world world;
    TDynamicObject *train_rear = nullptr;

private:
    sim_settings saved_settings_;
};

} // namespace control_test
