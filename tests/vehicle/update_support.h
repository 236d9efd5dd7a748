// Fixture of the update tests: the electric unit and the coach from tests/vehicle/data/dynamic/upd on straight test track.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "physics/vehicle_physics.h"
#include "scene/track.h"
#include "simulation/vehicle_registry.h"
#include "vehicle/dynamic_object.h"
#include "vehicle/vehicle_animation.h"
#include "vehicle_support.h"

namespace vehicle_test {

class update_fixture : public vehicle_fixture {
protected:
    update_fixture()
        : friction_(global_settings().friction), weather_friction_(global_settings().weather_friction),
          livetraction_(global_settings().livetraction)
    {
    }
    ~update_fixture() override
    {
        global_settings().friction = friction_;
        global_settings().weather_friction = weather_friction_;
        global_settings().livetraction = livetraction_;
    }

    // "el" or "coach" of the update fixtures at the offset on the track, moving at the speed (km/h).
    std::unique_ptr<TDynamicObject> make(std::string const &name, std::string const &type,
                                         std::string const &track_name, double offset, double velocity = 0.0,
                                         bool reversed = false)
    {
        auto vehicle = std::make_unique<TDynamicObject>();
        double const length = vehicle->Init(name, "upd", "none", type, track(track_name), offset, "nobody", velocity,
                                            "", 0.f, "", reversed, "");
        EXPECT_GT(length, 0.0) << type;
        return vehicle;
    }
    // Takes the vehicle over into the registry and returns it.
    TDynamicObject &registered(std::unique_ptr<TDynamicObject> vehicle)
    {
        auto *raw = vehicle.get();
        simulation::vehicles().insert(std::move(vehicle), raw->Name);
        return *raw;
    }
    static TAnimPantograph &pantograph(TDynamicObject &vehicle, int index) { return *vehicle.PantographRecord(index); }
    static bool finite(double value) { return std::isfinite(value); }

private:
    float friction_;
    float weather_friction_;
    bool livetraction_;
};

} // namespace vehicle_test
