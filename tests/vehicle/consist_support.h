// Consist test world: test coaches made through the vehicle reader on a straight line, owned by the vehicle registry.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "simulation/vehicle_registry.h"
#include "tests/support/hand_coupling.h"
#include "vehicle_support.h"

namespace vehicle_test {

class consist_fixture : public vehicle_fixture {
protected:
    // A coach of the type ("fx" screw coupler, "auto" automatic) spanning offset - 16 .. offset along
    // the piece, turned round when reversed; the registry owns it.
    TDynamicObject *coach(std::string const &name, std::string const &type, std::string const &piece, double offset,
                          bool reversed = false)
    {
        auto vehicle = std::make_unique<TDynamicObject>();
        vehicle->Name = name;
        auto *raw = vehicle.get();
        EXPECT_GT(init(*raw, type, piece, offset, "nobody", 0.0, "", reversed), 0.0) << name;
        simulation::vehicles().insert(std::move(vehicle), name);
        return raw;
    }

    // Vehicles linked into a ring by hand, each end 1 to the next one's end 0, all kinds in the bits.
    static std::vector<std::unique_ptr<TDynamicObject>> ring(int count, int bits)
    {
        std::vector<std::unique_ptr<TDynamicObject>> vehicles;
        for (int i = 0; i < count; ++i) {
            vehicles.push_back(bare_vehicle("r" + std::to_string(i)));
        }
        for (int i = 0; i < count; ++i) {
            test_support::couple_by_hand(*vehicles[static_cast<std::size_t>(i)], 1,
                                         *vehicles[static_cast<std::size_t>((i + 1) % count)], 0, bits);
        }
        return vehicles;
    }
};

} // namespace vehicle_test
