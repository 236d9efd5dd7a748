// A player's cab in a vehicle with its physics and its own driver, built from real objects whose fields the
// tests set; the player cab, the free-fly flag, the clock, the settings and the translations are put back.
#pragma once

#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/scenario_time.h"
#include "core/settings.h"
#include "core/translation.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace ui_test {

// A vehicle with physics and a driver (consist checked unless told otherwise), not on any track.
struct driven_vehicle {
    TDynamicObject object;

    explicit driven_vehicle(char const *name = "loco", bool consist_checked = true) {
        object.Name = name;
        object.Physics = std::make_unique<TVehiclePhysics>(0.0, "test", name, 1);
        object.Driver = std::make_unique<TAutoDriver>(false, nullptr, consist_checked);
        auto &own = *object.Driver;
        own.Vehicle = &object;
        own.Mover = object.Physics.get();
        own.PowerMover = object.Physics.get();
        own.next_velocity_distance = 20000.0; // no speed change in reach
    }
    TVehiclePhysics &physics() { return *object.Physics; }
    TAutoDriver &driver() { return *object.Driver; }
};

class driving_world : public ::testing::Test {
protected:
    driving_world() : saved_settings_(global_settings()), saved_free_fly_(free_fly) {
        free_fly = false;
        cab.occupied_vehicle = &train.object;
        cab.occupied_mover = &train.physics();
        simulation::player_cab = &cab;
    }
    ~driving_world() override {
        simulation::player_cab = nullptr;
        free_fly = saved_free_fly_;
        global_settings() = saved_settings_;
        global_translation_table() = translation_table{};
        scenario_clock::hour = saved_hour_;
        scenario_clock::minute = saved_minute_;
        scenario_clock::second = saved_second_;
    }

    static void set_order(TAutoDriver &driver, int order) {
        driver.orders[1] = order;
        driver.order_index = 1;
        driver.order_top = 2;
    }
    static void set_clock(int hour, int minute, int second) {
        scenario_clock::hour = static_cast<std::uint16_t>(hour);
        scenario_clock::minute = static_cast<std::uint16_t>(minute);
        scenario_clock::second = static_cast<std::uint16_t>(second);
    }

    driven_vehicle train;
    TDriverCab cab;

private:
    sim_settings saved_settings_;
    bool saved_free_fly_;
    std::uint16_t saved_hour_ = scenario_clock::hour;
    std::uint16_t saved_minute_ = scenario_clock::minute;
    std::uint16_t saved_second_ = scenario_clock::second;
};

} // namespace ui_test
