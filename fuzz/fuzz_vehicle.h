// The fuzz targets' vehicle: a powered train vehicle of the demo's size, its files under "dynamic/<name>/".
#pragma once

#include <memory>
#include <string>

#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace fuzz_support {

inline std::unique_ptr<TDynamicObject> make_train_vehicle(std::string const &name)
{
    auto vehicle = std::make_unique<TDynamicObject>();
    vehicle->Name = name;
    vehicle->BaseDir = "dynamic/" + name + "/";
    vehicle->Physics = std::make_unique<TVehiclePhysics>(0.0, name, name, 1);
    auto &physics = *vehicle->Physics;
    physics.Category = 1;
    physics.L = 16.0;
    physics.W = 3.0;
    physics.H = 4.2;
    physics.PWR = 2000.0;
    physics.Vmax = 120.0;
    return vehicle;
}

} // namespace fuzz_support
