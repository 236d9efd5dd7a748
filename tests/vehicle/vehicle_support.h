// Vehicle test world: a scratch working directory with the fixtures, straight tracks, the null renderer and clean registries.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <glm/vec3.hpp>

#include "cab/cab_registry.h"
#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "physics/vehicle_physics.h"
#include "resources/model_cache.h"
#include "scene/headlights.h"
#include "simulation/vehicle_registry.h"
#include "tests/core/test_support.h"
#include "tests/scene/cursor_support.h"
#include "tests/support/log_capture.h"
#include "vehicle/dynamic_object.h"

namespace vehicle_test {

inline std::filesystem::path data_directory() { return std::filesystem::path(ZQ_TEST_DIR) / "data"; }

// The null renderer as the global one for the object's lifetime.
class null_renderer_scope {
public:
    null_renderer_scope() : previous_(std::move(global_renderer()))
    {
        global_renderer() = std::make_unique<null_renderer>();
    }
    ~null_renderer_scope() { global_renderer() = std::move(previous_); }
    null_renderer_scope(null_renderer_scope const &) = delete;
    null_renderer_scope &operator=(null_renderer_scope const &) = delete;

private:
    std::unique_ptr<gfx_renderer> previous_;
};

// A vehicle with physics of the given length and axle distance, not on any track yet.
inline std::unique_ptr<TDynamicObject> bare_vehicle(std::string const &name, double length = 16.0,
                                                    float axle_distance = 10.f)
{
    auto vehicle = std::make_unique<TDynamicObject>();
    vehicle->Name = name;
    vehicle->Physics = std::make_unique<TVehiclePhysics>(0.0, "test", name, 0);
    vehicle->Physics->L = length;
    vehicle->AxleDistance = axle_distance;
    vehicle->AxleCount = 2;
    return vehicle;
}

// Each test starts in a fresh working directory holding the fixture data, with seeded engines and
// empty registries, and leaves them empty again.
class vehicle_fixture : public ::testing::Test {
protected:
    vehicle_fixture()
    {
        std::filesystem::copy(data_directory(), scratch.path(), std::filesystem::copy_options::recursive);
        clear_file_resolver_cache();
        global_settings().simulation_random_engine.seed(5489u);
        global_settings().cosmetic_random_engine.seed(5489u);
    }
    ~vehicle_fixture() override
    {
        simulation::vehicles().clear();
        simulation::headlights.clear();
        simulation::cab_registry.clear();
        simulation::player_cab = nullptr;
        simulation::vehicles_left_track = false;
        model_cache::instance().clear();
    }

    // Straight tracks joined end to end along +z from z = 0, each "name:length:environment". A
    // piece whose name begins with '*' is laid backwards: its free start is a buffer stop.
    void lay_line(std::vector<std::string> const &pieces)
    {
        double z = 0.0;
        std::string text;
        for (auto const &piece : pieces) {
            auto const first = piece.find(':');
            auto const second = piece.find(':', first + 1);
            double const length = std::stod(piece.substr(first + 1, second - first - 1));
            auto const environment = second == std::string::npos ? std::string("flat") : piece.substr(second + 1);
            auto const name = piece.substr(0, first);
            glm::dvec3 from{0.0, 0.0, z};
            glm::dvec3 to{0.0, 0.0, z + length};
            if (name.front() == '*') {
                std::swap(from, to);
            }
            text += straight(name, from, to, environment);
            z += length;
        }
        world.load(text);
        world.bind();
    }
    static std::string straight(std::string const &name, glm::dvec3 from, glm::dvec3 to,
                                std::string const &environment = "flat")
    {
        auto text = cursor_test::track_node(name, "normal", from, to);
        if (environment != "flat") {
            text.replace(text.find(" flat "), 6, " " + environment + " ");
        }
        return text;
    }
    TTrack *track(std::string const &name) const { return world.track(name); }

    // Init on the track as the scenery would call it, with the given type of directory fx.
    double init(TDynamicObject &vehicle, std::string const &type, std::string const &track_name, double offset,
                std::string const &driver = "nobody", double velocity = 0.0, std::string const &trainset = "",
                bool reversed = false, std::string const &settings = "")
    {
        return vehicle.Init(vehicle.Name, "fx", "none", type, track(track_name), offset, driver, velocity, trainset,
                            0.f, "", reversed, settings);
    }

    test_support::scratch_directory scratch;
    test_support::working_directory working{scratch.path()};
    null_renderer_scope renderer;
    test_support::log_capture log;
    cursor_test::world world;
};

} // namespace vehicle_test
