// Construction of TVehiclePhysics: the defaults that the member initialisers can't express.
#include "physics/vehicle_physics.h"

#include <cmath>
#include <string>

#include "core/logs.h"

namespace {

void set_default_brake_pressure_rows(std::map<int, TBrakePressure> &table) {
    for (int position = -1; position <= 10; ++position) {
        table[position] = TBrakePressure{};
    }
    table[-2] = TBrakePressure{-1.0, -1.0, 0.0, 0};
}

void set_default_compressor_row(TVehiclePhysics &vehicle) {
    // Row 0 is used when the vehicle has no preset list: always allowed at full delivery.
    vehicle.CompressorList1[0] = 0.0;
    vehicle.CompressorList2[0] = 1.0;
    vehicle.CompressorList3[0] = 1.0;
    vehicle.CompressorList4[0] = 1.0;
}

} // namespace

TVehiclePhysics::TVehiclePhysics(
    double initial_speed, std::string const &type_name, std::string const &name, int occupied_cab)
    : TypeName(type_name), Name(name), OccupiedCab(occupied_cab) {
    set_default_brake_pressure_rows(BrakePressureTable);
    set_default_compressor_row(*this);

    write_log_str(std::string(54, '-'), log_types::generic);
    write_log_str("init default physic values for " + Name + ", [" + TypeName + "]", log_types::generic);

    Velocity = initial_speed / 3.6;
    SpeedKmh = std::abs(initial_speed);
    TrackParams.Width = Tw;
}

TVehiclePhysics::~TVehiclePhysics() = default;
