// Cab test world: a scratch copy of the fixture vehicles, a straight line, the null renderer, clean registries,
// vehicle and cab builders, packets through the real bus and the cab's table, and controls fitted by hand.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/command_types.h"
#include "core/settings.h"
#include "tests/core/test_support.h"
#include "tests/scene/cursor_support.h"
#include "tests/support/log_capture.h"

class gfx_renderer;
class TDynamicObject;
class TModel3d;
class TSubModel;
class TVehiclePhysics;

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
    // Two vehicles of the type coupled with every kind; the first one's rear is the second one's front.
    struct pair {
        TDynamicObject *front;
        TDynamicObject *rear;
    };
    pair coupled_locomotives(std::string const &front_name = "loco_a", std::string const &rear_name = "loco_b",
                             std::string const &driver = "1", double offset = 500.0,
                             std::string const &type = "cabloco");
    // "driven" with the driver in the cab ("1" or "2") and "neighbour" coupled with every kind at the
    // end behind that cab, where the cab's train commands go; the neighbour may stand turned against it.
    // The pair's front is the driven vehicle.
    pair coupled_behind_cab(std::string const &type, std::string const &driver, bool neighbour_turned,
                            double offset = 500.0);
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
    // The bound cab driven by a person from the mover's occupied cab, so no update rereads the definition.
    static std::unique_ptr<TDriverCab> person_cab(TDynamicObject *vehicle);
    // A control on a sub-model of the fixture cab, standing at the value, of the interaction type
    // (1 plain, 2 spring-return, 3 push-toggle, 6 delayed).
    static TCabGauge &fit(TCabGauge &gauge, int type = 1, float value = 0.f,
                          std::string const &submodel_name = "switch1");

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

// The cab that commands by name go to, held by the fixture.
class cab_command_fixture : public cab_fixture {
protected:
    // person_cab's cab of the vehicle, from now on the one the packets go to.
    TDriverCab &drive(TDynamicObject *vehicle);
    void send(command_packet packet);
    void send(std::string const &name, int action = command_action::press, double param1 = 0.0);
    void press_and_release(std::string const &name);

    std::unique_ptr<TDriverCab> cab_;
};

// A driven locomotive "loco" with the driver in cab 1, made before each test.
class driven_loco_fixture : public cab_command_fixture {
protected:
    driven_loco_fixture();

    TDynamicObject *loco = nullptr;
    TVehiclePhysics *mover = nullptr;
    TDriverCab *cab = nullptr;
};

// What a packet carries besides its id and action.
struct packet_options {
    double param1 = 0.0;
    double delta = 0.0;
    bool free_fly = false;
    glm::vec3 location{0.f};
};

// One packet to the cab's recipient on the bus, then the dispatch through the cab's own table, as
// the cab update runs it.
void send(TDriverCab &cab, command_packet const &packet);
void send(TDriverCab &cab, command_id id, int action = command_action::press, packet_options const &options = {});
void press(TDriverCab &cab, command_id id, packet_options const &options = {});
void repeat(TDriverCab &cab, command_id id, packet_options const &options = {});
void release(TDriverCab &cab, command_id id, packet_options const &options = {});
void click(TDriverCab &cab, command_id id, packet_options const &options = {});
// A held repeating command's repeat, as the bus makes it each frame (with the frame's delta).
void repeat_held(TDriverCab &cab);
// The cab's update, that many times, each over the seconds.
void step(TDriverCab &cab, int times, double seconds);

// The gauge on the sub-model: turning, the scale, no friction; it shows the value at once.
void place_on(TCabGauge &gauge, TSubModel *submodel, float value = 0.f, float scale = 1.f);

// A series-motor vehicle whose line breaker may close: voltage at the pantographs, interlocks clear.
TVehiclePhysics &ready_to_close(TDynamicObject &vehicle);

} // namespace cab_test
