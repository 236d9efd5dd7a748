// Fixtures of the control tests: couplings made by hand, a four-vehicle train with one turned
// vehicle, a series-motor vehicle with a five-row resistor table and a handle with FV4a positions.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "physics/driver_handle.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "physics_fixtures.h"

namespace physics_test {

constexpr int control_coupled = coupling::mechanical | coupling::pneumatic | coupling::control;
constexpr int unit_coupled = control_coupled | coupling::unit;

// Joins two couplers as a made coupling leaves them, without the gap and sound rules of CoupleTo.
inline void join(TVehiclePhysics &a, int end_a, TVehiclePhysics &b, int end_b, int bits) {
    a.Couplers[end_a].Partner = &b;
    a.Couplers[end_a].PartnerEnd = end_b;
    a.Couplers[end_a].CouplingBits = bits;
    b.Couplers[end_b].Partner = &a;
    b.Couplers[end_b].PartnerEnd = end_a;
    b.Couplers[end_b].CouplingBits = bits;
}

// A - B - C - D, every front end toward A except B's, which stands turned: A's rear meets B's
// rear and B's front meets C's front. A, B and C are one unit; D is coupled without the unit bit.
struct command_train {
    std::array<std::unique_ptr<TVehiclePhysics>, 4> vehicles;

    TVehiclePhysics &operator[](std::size_t index) { return *vehicles[index]; }
    TVehiclePhysics &a() { return *vehicles[0]; }
    TVehiclePhysics &b() { return *vehicles[1]; }
    TVehiclePhysics &c() { return *vehicles[2]; }
    TVehiclePhysics &d() { return *vehicles[3]; }
};

inline command_train make_command_train() {
    command_train train;
    std::array<char const *, 4> const names{"A", "B", "C", "D"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        vehicle_def def;
        def.name = names[i];
        train.vehicles[i] = make_vehicle(def);
    }
    join(train.a(), 1, train.b(), 1, unit_coupled);
    join(train.b(), 0, train.c(), 0, unit_coupled);
    join(train.c(), 1, train.d(), 0, control_coupled);
    return train;
}

// Resistances of positions 0..4: notches 2 and 4 run without resistance.
constexpr std::array<double, 5> series_motor_resistances{3.0, 2.0, 0.0, 1.0, 0.0};

inline std::unique_ptr<TVehiclePhysics> make_series_motor_vehicle() {
    vehicle_def def;
    def.name = "series";
    def.engine_type = engine_type::electric_series_motor;
    def.axle = "Bo'Bo'";
    def.mass = 80000.0;
    def.power = 2000.0;
    def.mcpn = static_cast<int>(series_motor_resistances.size()) - 1;
    auto vehicle = make_vehicle(def);
    for (std::size_t row = 0; row < series_motor_resistances.size(); ++row) {
        vehicle->RList[row].MainPos = static_cast<int>(row);
        vehicle->RList[row].R = series_motor_resistances[row];
        vehicle->RList[row].ParallelGroups = 1;
        vehicle->RList[row].SeriesMotors = 4;
    }
    vehicle->RListSize = def.mcpn;
    vehicle->OccupiedCab = 1;
    vehicle->ActiveCab = 1;
    return vehicle;
}

// A train brake handle with the characteristic positions of an FV4a valve and no air action.
class fv4a_positions_handle : public TDriverHandle {
public:
    double PositionTable(int index) override {
        static constexpr std::array<double, 12> positions{-2, 6, -1, 0, -2, 1, 4, 6, 0, 0, 0, 0};
        return index >= 0 && index < static_cast<int>(positions.size()) ? positions[index] : 0.0;
    }
};

} // namespace physics_test
