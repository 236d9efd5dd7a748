// Hand-set parameter sets of the set-up tests, as the vehicle-file reader would leave them.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "physics/physics_names.h"
#include "physics/vehicle_physics.h"

namespace physics_test {

// A resistor-table row: motor groups and motors per group (resistance 1 ohm for rows above 0).
struct resistor_groups {
    int groups = 0;
    int motors = 0;
};

// The keys a set-up test needs; the rest stay at the constructor's defaults.
struct setup_params {
    std::string name = "vehicle";
    std::string type_name = "test";
    double length = 14.0;
    std::string axle = "2'2'";
    int engine_type = 0;
    int type = 0; // train_type
    double mass = 40000.0;
    double power = 0.0;
    int brake_system = 1; // pneumatic
    std::string valve = "ESt3";
    int brake_subsystem = 1;
    int valve_size = 0;
    int brake_handle = 0;
    int local_handle = 0;
    int brake_delays = 7; // G | P | R
    double max_bp = 3.8;
    double bcr = 0.2;
    double bcd = 0.1;
    double bvv = 0.0;
    int bcn = 2;
    double hipp = 5.0;
    double lopp = 3.5;
    double max_lbp = 0.0;
    int local_brake = 0;
    int load_flag = 0;
    double tare_max_bp = 0.0;
    double med_max_bp = 0.0;
    float max_load = 0.f;
    int compressor_power = 1;
    double vv = 0.0;
    double min_cp = 0.0;
    double max_cp = 0.0;
    double compressor_speed = 0.0;
    int eim_ctrl_type = 0;
    int mcpn = 0;
    std::vector<resistor_groups> resistors;
    std::vector<double> uc_max_demand; // MaxDemand of UCList rows 0, 1, ...
};

// 1. A 16.5 m Bo'Bo' series-motor locomotive with an ESt3 valve, FV4a and FD1, and a compressor.
inline setup_params series_locomotive()
{
    setup_params p;
    p.name = "loco";
    p.length = 16.5;
    p.axle = "Bo'Bo'";
    p.engine_type = 3;
    p.mass = 80000.0;
    p.power = 2000.0;
    p.valve = "ESt3";
    p.brake_handle = 2;
    p.local_handle = 9;
    p.brake_delays = 7;
    p.max_lbp = 3.8;
    p.vv = 1.0;
    p.min_cp = 6.5;
    p.max_cp = 8.0;
    p.compressor_speed = 0.05;
    p.mcpn = 4;
    p.resistors = {{0, 0}, {1, 4}, {1, 4}, {2, 2}, {2, 2}};
    return p;
}

// 2. An induction-motor motor car with an EStED valve, the EN57 handle and a universal controller
// whose first row with a demand is row 3.
inline setup_params ezt_motor_car()
{
    setup_params p;
    p.name = "ezt";
    p.length = 21.0;
    p.axle = "Bo'Bo'";
    p.engine_type = 4;
    p.type = 1;
    p.mass = 55000.0;
    p.power = 600.0;
    p.valve = "EStED";
    p.brake_handle = 15;
    p.local_handle = 9;
    p.brake_delays = 6;
    p.max_lbp = 3.5;
    p.eim_ctrl_type = 3;
    p.mcpn = 6;
    p.uc_max_demand = {0, 0, 0, 0.5, 1, 1};
    return p;
}

// 3. A 10 m goods wagon: KE valve, goods mode only, hand brake, load setting with a medium step.
inline setup_params goods_wagon()
{
    setup_params p;
    p.name = "wagon";
    p.length = 10.0;
    p.mass = 12000.0;
    p.valve = "KE";
    p.brake_delays = 1;
    p.local_brake = 1;
    p.load_flag = 1;
    p.tare_max_bp = 1.5;
    p.med_max_bp = 2.5;
    p.max_load = 40.f;
    return p;
}

// 4. A wagon with a valve that has no model of its own.
inline setup_params cv1_r_wagon()
{
    setup_params p;
    p.name = "cv1r";
    p.valve = "CV1_R";
    p.brake_delays = 3;
    return p;
}

// 5. A diesel locomotive whose compressor is not wired to a supply.
inline setup_params diesel_locomotive()
{
    setup_params p;
    p.name = "diesel";
    p.length = 14.0;
    p.axle = "Co'Co'";
    p.engine_type = 5;
    p.mass = 100000.0;
    p.power = 1000.0;
    p.valve = "ESt4";
    p.brake_handle = 3;
    p.local_handle = 8;
    p.max_lbp = 3.5;
    p.compressor_power = 0;
    p.vv = 1.5;
    p.min_cp = 7.0;
    p.max_cp = 9.0;
    p.compressor_speed = 0.05;
    return p;
}

// 6. The two mismatches: a series-motor locomotive whose first row powers 2 of its 4 axles, and a
// wagon with individual braking but a valve of a brake system.
inline setup_params mismatched_motors()
{
    setup_params p = series_locomotive();
    p.name = "mismatch-motors";
    p.resistors[1] = {2, 1};
    return p;
}

// groups times motors is 4 only when the product wraps round int's range
inline setup_params overflowing_motors()
{
    setup_params p = series_locomotive();
    p.name = "overflow-motors";
    p.resistors[1] = {(1 << 30) + 1, 4};
    return p;
}

inline setup_params mismatched_brake_system()
{
    setup_params p;
    p.name = "mismatch-brake";
    p.brake_system = 0;
    p.valve = "W";
    p.brake_subsystem = 1;
    return p;
}

inline std::unique_ptr<TVehiclePhysics> make_setup_vehicle(const setup_params &p, double speed = 0.0)
{
    auto vehicle = std::make_unique<TVehiclePhysics>(speed, p.type_name, p.name, 1);
    TVehiclePhysics &v = *vehicle;
    v.L = p.length;
    v.Axle = p.axle;
    const auto axles = count_axles(p.axle);
    v.NPoweredAxles = axles.powered;
    v.NAxles = axles.total;
    v.EngineType = p.engine_type;
    v.Type = p.type;
    v.M = p.mass;
    v.PWR = p.power;
    v.BrakeSystem = p.brake_system;
    v.BrakeValve = decode_brake_valve(p.valve);
    v.BrakeValveName = p.valve;
    v.BrakeSubsystem = p.brake_subsystem;
    v.BrakeValveSize = p.valve_size;
    v.BrakeHandle = p.brake_handle;
    v.LocBrakeHandle = p.local_handle;
    v.BrakeDelays = p.brake_delays;
    v.MaxBP = p.max_bp;
    v.BCR = p.bcr;
    v.BCD = p.bcd;
    v.BVV = p.bvv;
    v.BCN = p.bcn;
    v.NBpA = 2;
    v.HiPP = p.hipp;
    v.LoPP = p.lopp;
    v.PipePressHigh = p.hipp;
    v.PipePressRange = p.hipp - p.lopp;
    v.MaxLBP = p.max_lbp;
    v.LocalBrake = p.local_brake;
    v.LoadFlag = p.load_flag;
    v.TareMaxBP = p.tare_max_bp;
    v.MedMaxBP = p.med_max_bp;
    v.MaxLoad = p.max_load;
    v.CompressorPower = p.compressor_power;
    v.Vv = p.vv;
    v.MinCP = p.min_cp;
    v.MaxCP = p.max_cp;
    v.CompressorSpeed = p.compressor_speed;
    v.EIMCtrlType = p.eim_ctrl_type;
    v.MCPN = p.mcpn;
    for (std::size_t row = 0; row < p.resistors.size(); ++row) {
        v.RList[row].MainPos = static_cast<int>(row);
        v.RList[row].R = row == 0 ? 0.0 : 1.0;
        v.RList[row].ParallelGroups = p.resistors[row].groups;
        v.RList[row].SeriesMotors = p.resistors[row].motors;
    }
    v.RListSize = p.resistors.empty() ? 0 : static_cast<int>(p.resistors.size()) - 1;
    for (std::size_t row = 0; row < p.uc_max_demand.size(); ++row)
        v.UCList[row].MaxDemand = p.uc_max_demand[row];
    v.UniCtrlListSize = static_cast<int>(p.uc_max_demand.size());
    v.MassWithLoad();
    return vehicle;
}

} // namespace physics_test
