// Vehicle builders shared by the physics tests: parameters in one definition struct, and the
// brake parts that the parameter check would create.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "physics/brake.h"
#include "physics/driver_handle.h"
#include "physics/physics_names.h"
#include "physics/pneumatics.h"
#include "physics/vehicle_physics.h"

namespace physics_test {

// Defaults describe a plain two-bogie wagon with screw couplers and no brake valve action.
struct vehicle_def {
    std::string name = "vehicle";
    std::string type_name = "test";
    double initial_speed = 0.0; // km/h, negative: placed reversed
    int occupied_cab = 0;
    int category = 1;
    int type = 0;
    int engine_type = 0;
    double mass = 40000.0; // kg
    std::string axle = "2'2'";
    float wheel_diameter = 0.9f;
    double length = 14.0;
    double width = 2.9;
    double height = 4.0;
    double cx = 0.3;
    double power = 0.0; // kW
    double ftmax = 0.0; // N
    int mcpn = 0;
    int scpn = 0;
    // couplers, both ends (SI units, as after the parameter check)
    int coupler_type = 4;
    double kb = 3.0e6;
    double dmaxb = 0.1;
    double fmaxb = 1.0e6;
    double kc = 3.0e6;
    double dmaxc = 0.1;
    double fmaxc = 1.0e6;
    double beta = 0.0;
    int allowed_flag = 0xff;
    // brakes
    int brake_system = 0;
    int brake_valve = 29;
    int brake_delays = 7;
    int bm = 0; // friction material code
    int nbpa = 2;
    int bcn = 1;
    double max_bp = 3.8;
    double bcr = 0.2;
    double bcd = 0.1;
    double bvv = 0.0;
    double bcm = 1.0;
    double bre = 0.9;
    int local_brake = 0;
    double mbf = 0.0;
    int brake_handle = 0;
    int loc_brake_handle = 0;
};

// Sets the parameters as the file reader would, then the derived values and brake parts as the
// parameter check would (a base TBrake and base handles; empty pipes).
inline void apply_definition(TVehiclePhysics &vehicle, vehicle_def const &def) {
    vehicle.Category = def.category;
    vehicle.Type = def.type;
    vehicle.EngineType = def.engine_type;
    vehicle.M = def.mass;
    vehicle.Axle = def.axle;
    auto const axles = count_axles(def.axle);
    vehicle.NPoweredAxles = axles.powered;
    vehicle.NAxles = axles.total;
    vehicle.D = def.wheel_diameter;
    vehicle.Dl = def.wheel_diameter;
    vehicle.Dt = def.wheel_diameter;
    // the reader's rule for a file without "AIM"
    double const d = vehicle.D;
    vehicle.AIM = d * d * d * d * 118.0 * vehicle.NAxles;
    vehicle.Mred = d * d * 472.0 * vehicle.NAxles;
    vehicle.L = def.length;
    vehicle.W = def.width;
    vehicle.H = def.height;
    vehicle.Cx = def.cx;
    vehicle.PWR = def.power;
    vehicle.Ftmax = def.ftmax;
    vehicle.MCPN = def.mcpn;
    vehicle.SCPN = def.scpn;
    for (auto &coupler : vehicle.Couplers) {
        coupler.CType = def.coupler_type;
        coupler.kB = def.kb;
        coupler.DmaxB = def.dmaxb;
        coupler.FmaxB = def.fmaxb;
        coupler.kC = def.kc;
        coupler.DmaxC = def.dmaxc;
        coupler.FmaxC = def.fmaxc;
        coupler.beta = def.beta;
        coupler.AllowedFlag = def.allowed_flag;
    }
    vehicle.BrakeSystem = def.brake_system;
    vehicle.BrakeValve = def.brake_valve;
    vehicle.BrakeDelays = def.brake_delays;
    vehicle.BM = def.bm;
    vehicle.NBpA = def.nbpa;
    vehicle.BCN = def.bcn;
    vehicle.MaxBP = def.max_bp;
    vehicle.BCR = def.bcr;
    vehicle.BCD = def.bcd;
    vehicle.BCM = def.bcm;
    vehicle.BRE = def.bre;
    vehicle.PistonAreaFactor = def.bcr * def.bcr * 100.0 * 3.14159265358979323846;
    vehicle.LocalBrake = def.local_brake;
    vehicle.MBF = def.mbf;
    vehicle.BrakeHandle = def.brake_handle;
    vehicle.LocBrakeHandle = def.loc_brake_handle;
    vehicle.BVV = def.bvv > 0.0 ? def.bvv : 0.01;

    vehicle.Brake = std::make_shared<TBrake>(vehicle.MaxBP, vehicle.BCR, vehicle.BCD, vehicle.BVV,
        vehicle.BCN, vehicle.BrakeDelays, vehicle.BM, vehicle.NAxles, vehicle.NBpA);
    vehicle.TrainHandle = std::make_shared<TDriverHandle>();
    vehicle.LocalHandle = std::make_shared<TDriverHandle>();
    vehicle.PipeVolumeFactor = 0.507;
    double const pipe_capacity = (std::max(vehicle.L, 14.0) + 0.5) * vehicle.PipeVolumeFactor;
    vehicle.BrakePipe = std::make_shared<TReservoir>();
    vehicle.BrakePipe->SetCapacity(pipe_capacity);
    vehicle.MainPipe = std::make_shared<TReservoir>();
    vehicle.MainPipe->SetCapacity(pipe_capacity);
    vehicle.SpringBrakeCylinder = std::make_shared<TReservoir>();
    vehicle.SpringBrakeCylinder->SetCapacity(1.0);
    vehicle.BrakeDelayMode = 2;
    vehicle.BrakeOpMode = 2;

    vehicle.MassWithLoad();
    vehicle.ComputeResistanceCoefficients();
}

inline std::unique_ptr<TVehiclePhysics> make_vehicle(vehicle_def const &def = {}) {
    auto vehicle = std::make_unique<TVehiclePhysics>(def.initial_speed, def.type_name, def.name, def.occupied_cab);
    apply_definition(*vehicle, def);
    return vehicle;
}

} // namespace physics_test
