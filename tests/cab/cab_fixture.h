// Cab test world: a scratch copy of the fixture vehicles, a straight line, the null renderer, clean registries and vehicle builders.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/settings.h"
#include "tests/core/test_support.h"
#include "tests/scene/cursor_support.h"
#include "tests/support/log_capture.h"

class gfx_renderer;
class TDynamicObject;
class TModel3d;
class TSubModel;

namespace cab_test {

// tests/cab/fixtures: dynamic/cab/ holds the vehicle types "cabloco" (a locomotive), "cabhead"
// (an unpowered control car) and "cabmotor" (the powered unit car with pantographs), their body
// and interior models, and the cab model "cab.t3d"; textures/ the screen material.
std::filesystem::path fixture_directory();

// The null renderer as the global one for the object's lifetime.
class null_renderer_scope {
public:
    null_renderer_scope();
    ~null_renderer_scope();
    null_renderer_scope(null_renderer_scope const &) = delete;
    null_renderer_scope &operator=(null_renderer_scope const &) = delete;

private:
    std::unique_ptr<gfx_renderer> previous_;
};

// Each test runs in a fresh working directory holding the fixtures, with seeded engines, the
// frame clock's delta fixed at 0.02 s, and a straight track "line" from z = 0 to z = 1000. It
// leaves the vehicle, cab and model registries empty, the player cab null and the settings, the
// debug and free-fly flags and the delta override as they were.
class cab_fixture : public ::testing::Test {
protected:
    cab_fixture();
    ~cab_fixture() override;

    // Vehicle directory of the fixture types, relative to the working directory.
    static constexpr char const *vehicle_directory = "dynamic/cab/";

    // A vehicle type of its own: dynamic/cab/<type>.fiz copied from the base type's, and
    // <type>.mmd with the fixture models followed by "internaldata:" and the text (the test's cab
    // sections and sounds). Returns the type.
    std::string write_type(std::string const &type, std::string const &internal_data,
                           std::string const &base_type = "cabloco") const;
    // Any file below the working directory (further snippets, models, sounds).
    std::filesystem::path write_file(std::string const &relative, std::string const &text) const;

    // A vehicle of the type on the line, its front at z = offset, owned by the vehicle registry.
    // Vehicles stay on the line until the test ends: give each its own name and place.
    // driver: "1" or "2" a driver in that cab, "p" a passenger, anything else none.
    TDynamicObject *vehicle(std::string const &name, std::string const &type = "cabloco", double offset = 500.0,
                            std::string const &driver = "nobody", bool reversed = false,
                            std::string const &track = "line");
    // Two locomotives coupled with every kind; the first one's rear is the second one's front.
    struct pair {
        TDynamicObject *front;
        TDynamicObject *rear;
    };
    pair coupled_locomotives(std::string const &front_name = "loco_a", std::string const &rear_name = "loco_b",
                             std::string const &driver = "1", double offset = 500.0);
    // The two-car unit: the control car "cabhead" with the driver in cab 1, then the motor car
    // "cabmotor" behind it, coupled with every kind (the unit and control bits included). The
    // head's controlling and unit movers are the motor car's, its occupied mover its own.
    struct unit {
        TDynamicObject *head;
        TDynamicObject *motor;
    };
    unit two_car_unit(std::string const &head_name = "head", std::string const &motor_name = "motor",
                      std::string const &driver = "1", std::string const &head_type = "cabhead",
                      double offset = 500.0);

    // The fixture cab model through the model cache, as the cab definition loads it.
    static TModel3d *cab_model();
    static TSubModel *submodel(TModel3d *model, std::string const &name);
    // A heap cab bound to the vehicle (its four movers) with the fixture cab model as the
    // vehicle's cab model; no definition read, not registered.
    static std::unique_ptr<TDriverCab> bound_cab(TDynamicObject *vehicle);

    test_support::scratch_directory scratch;
    test_support::working_directory working{scratch.path()};
    null_renderer_scope renderer;
    test_support::log_capture log;
    cursor_test::world world;

private:
    sim_settings saved_settings_;
    bool saved_debug_mode_;
    bool saved_free_fly_;
};

} // namespace cab_test
