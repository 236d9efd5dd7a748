// The set-up of TVehiclePhysics after loading: consistency rules, the brake parts, derived
// values and the ready-to-depart or braked starting state.
#include "physics/vehicle_physics.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "core/logs.h"
#include "core/random.h"
#include "core/utilities.h"
#include "physics/brake.h"
#include "physics/brake_cv1.h"
#include "physics/brake_est.h"
#include "physics/brake_handles.h"
#include "physics/brake_ke.h"
#include "physics/brake_nest3.h"
#include "physics/brake_westinghouse.h"
#include "physics/driver_handle.h"
#include "physics/local_handles.h"
#include "physics/physics_types.h"
#include "physics/pneumatics.h"

namespace {

// Valve numbers of the BrakeValve table that have their own class.
namespace valve {
// Turns loaded parameters into brake parts and a starting state, all driven by CheckParameters.
// The helpers work on the vehicle's fields and depend on their order: the auxiliary volume is
// sized before the valve is built with it, the handles and pipes exist before the starting
// pressures reach them, and the valve is initialised once the pressures and delay mode are known.
// An inconsistent parameter set does not stop the set-up; it only makes the result false.
constexpr int w = 1;
constexpr int k = 5;
constexpr int ke = 15;
constexpr int ested = 17;
constexpr int nest3 = 18;
constexpr int est3 = 19;
constexpr int lst = 20;
constexpr int est4 = 21;
constexpr int est3al2 = 22;
constexpr int ep1 = 23;
constexpr int ep2 = 24;
constexpr int cv1_l_tr = 26;
constexpr int cv1 = 27;
} // namespace valve

constexpr int local_knorr = 8;
constexpr int local_fd1 = 9;
constexpr int main_hose_allowed = coupling::main_hose;

void log_line(char const *text) {
    write_log(text, log_types::generic);
}

// ---------------------------------------------------------------- steps 2-4

void derive_simple_values(TVehiclePhysics &vehicle) {
    vehicle.NotchingRelayOn = vehicle.AutoRelay == 1;
    if (vehicle.LMaxVoltage == 0.0) {
        vehicle.BatteryStart = 0; // no battery switch
    }
    vehicle.SandLeft = vehicle.SandCap;
    vehicle.LockupEngagement = vehicle.TC_LR;
    // Only a missing value is filled in, and only for the two diesel engine types.
    if (vehicle.CompressorPower == 0
        && (vehicle.EngineType == engine_type::diesel_engine || vehicle.EngineType == engine_type::diesel_electric)) {
        vehicle.CompressorPower = 3;
    }
}

bool parameters_consistent(TVehiclePhysics const &vehicle) {
    bool result = true;
    if (contains_char(vehicle.Axle, 'o') && vehicle.EngineType == engine_type::electric_series_motor) {
        // The first resistor row must account for all powered axles: 2 parallel groups of 3 motors
        // fit 6 axles.
        TResistorRow const &row = vehicle.RList[1];
        // the file's columns can be any int: their product may not fit one
        result = static_cast<long long>(row.ParallelGroups) * row.SeriesMotors == vehicle.NPoweredAxles;
    }
    // A brake subsystem without a brake system is a contradiction. This check can only turn the
    // result false, so an earlier failure is kept.
    if (vehicle.BrakeSystem == 0 && vehicle.BrakeSubsystem != 0) {
        result = false;
    }
    return result;
}

void size_auxiliary_reservoir(TVehiclePhysics &vehicle) {
    // the formula needs a maximum below the running pipe pressure of 5
    if (vehicle.BVV == 0.0 && vehicle.MaxBP > 0.0 && vehicle.MaxBP < 5.0 && vehicle.BrakeSystem != 0) {
        // The volume follows from pressure equalisation: a reservoir at 5 that empties into the
        // cylinders settles at MaxBP. With MaxBP 3.8 it is 3.8 / 1.2, about 3.17 times the
        // cylinder volume. A volume given in the data is left alone.
        vehicle.BVV = vehicle.BCR * vehicle.BCR * vehicle.BCD * vehicle.BCN * std::numbers::pi
                      * (vehicle.MaxBP / (5.0 - vehicle.MaxBP)) * 1000.0;
    }
    // This catches the cases the formula skips, so that the valve is not built with a volume of 0.
    if (vehicle.BVV == 0.0) {
        vehicle.BVV = 0.01;
    }
}

// ---------------------------------------------------------------- step 5: the valve

template <typename Valve>
std::shared_ptr<Valve> make_valve(TVehiclePhysics const &v) {
    // The valve classes share this constructor signature. The arguments are all numbers that
    // convert into one another, so a swapped pair would still compile.
    return std::make_shared<Valve>(v.MaxBP, v.BCR, v.BCD, v.BVV, v.BCN, v.BrakeDelays, v.BM, v.NAxles, v.NBpA);
}

void set_load_data(TVehiclePhysics const &vehicle, TBrake &brake) {
    if (vehicle.MaxBPMass < 2.0) {
        // the limits are pressures then, so the factor comes out as pressure / MaxBP
        brake.SetLoadData(0.0, vehicle.MaxBP, 0.0);
    } else {
        // The valve interpolates between tare and loaded mass. With M 20, MaxBPMass 60, TareMaxBP
        // 2 and MaxBP 4, valve_load_factor gives 0.75 at a mass of 40.
        brake.SetLoadData(vehicle.M, vehicle.MaxBPMass, vehicle.TareMaxBP);
    }
}

std::shared_ptr<TBrake> create_valve(TVehiclePhysics const &vehicle) {
    switch (vehicle.BrakeValve) {
    case valve::w:
    case valve::k: {
        log_line("XBT W, K");
        auto brake = make_valve<TWest>(vehicle);
        set_load_data(vehicle, *brake);
        return brake;
    }
    case valve::ke: {
        log_line("XBT WKE");
        auto brake = make_valve<TKE>(vehicle);
        brake->SetRapidFactor(vehicle.RM);
        set_load_data(vehicle, *brake);
        return brake;
    }
    case valve::ested: {
        log_line("XBT EStED");
        auto brake = make_valve<TEStED>(vehicle);
        brake->SetRapidFactor(vehicle.RM);
        set_load_data(vehicle, *brake);
        return brake;
    }
    // One class serves these four numbers; the size and the valve name tell it which variant to
    // model.
    case valve::nest3:
    case valve::est3:
    case valve::est4:
    case valve::est3al2: {
        log_line("XBT NESt3, ESt3, ESt3AL2, ESt4");
        auto brake = make_valve<TNESt3>(vehicle);
        brake->SetUpFromType(vehicle.BrakeValveSize, vehicle.BrakeValveName);
        set_load_data(vehicle, *brake);
        return brake;
    }
    case valve::lst: {
        log_line("XBT LSt");
        auto brake = make_valve<TLSt>(vehicle);
        brake->SetRapidFactor(vehicle.RM);
        return brake;
    }
    case valve::ep1: {
        log_line("XBT EP1");
        auto brake = make_valve<TEStEP1>(vehicle);
        // Masses are passed without the pressure alternative, which matches route_local_brake: it
        // sends valves 23 and 24 the mass in every case.
        brake->SetLoadData(vehicle.M, vehicle.MaxBPMass, vehicle.TareMaxBP);
        brake->SetRapidFactor(vehicle.RM);
        return brake;
    }
    case valve::ep2: {
        log_line("XBT EP2");
        auto brake = make_valve<TEStEP2>(vehicle);
        brake->SetLoadData(vehicle.M, vehicle.MaxBPMass, vehicle.TareMaxBP);
        return brake;
    }
    case valve::cv1_l_tr:
        log_line("XBT CV1_L_T");
        return make_valve<TCV1L_TR>(vehicle);
    case valve::cv1:
        log_line("XBT CV1");
        return make_valve<TCV1>(vehicle);
    // Unlisted numbers get the base valve, so the result is never null and CheckParameters can use
    // it unchecked.
    default:
        return make_valve<TBrake>(vehicle);
    }
}

// ---------------------------------------------------------------- steps 6-8: handles and pipes

std::shared_ptr<TDriverHandle> create_train_handle(int type) {
    switch (type) {
    case 2:
        return std::make_shared<TFV4aM>();
    case 3:
        return std::make_shared<TM394>();
    case 5:
        return std::make_shared<TFVE408>();
    case 6:
        return std::make_shared<TFVel6>();
    case 8:
        return std::make_shared<TH14K1>();
    case 11:
        return std::make_shared<Ttest>();
    case 12:
        return std::make_shared<TSt113>();
    case 15:
    case 17:
        return std::make_shared<TMHZ_EN57>();
    case 16:
        return std::make_shared<TMHZ_K5P>();
    case 18:
        return std::make_shared<TMHZ_6P>();
    // The base handle stands in for unlisted types. Later set-up steps use TrainHandle without a
    // null check and rely on this.
    default:
        return std::make_shared<TDriverHandle>();
    }
}

std::shared_ptr<TDriverHandle> create_local_handle(TVehiclePhysics const &vehicle) {
    if (vehicle.LocBrakeHandle == local_knorr) {
        auto handle = std::make_shared<TH1405>();
        handle->InitHandle(vehicle.MaxLBP);
        return handle;
    }
    if (vehicle.LocBrakeHandle == local_fd1) {
        auto handle = std::make_shared<TFD1>();
        handle->InitHandle(vehicle.MaxLBP);
        // Only this vehicle type gets its own apply speed; the others keep the handle's default.
        if (vehicle.Type == train_type::ezt) {
            handle->SetApplySpeed(3.5);
        }
        return handle;
    }
    auto handle = std::make_shared<TDriverHandle>();
    handle->InitHandle(vehicle.MaxLBP);
    return handle;
}

void create_pipes(TVehiclePhysics &vehicle) {
    bool const g = (vehicle.BrakeDelays & brake_delay::G) != 0;
    bool const r = (vehicle.BrakeDelays & brake_delay::R) != 0;
    // G without R gives the larger factor, and G with R only when PWR is above 1. Without G it is
    // 0.507.
    vehicle.PipeVolumeFactor = g && (!r || vehicle.PWR > 1.0) ? 0.792 : 0.507;
    // Vehicles shorter than 14 count as 14, so a very short one does not get a tiny pipe whose
    // pressure jumps with small flows. L 10 gives 14.5 x 0.507 = 7.35.
    double const capacity = (std::max(vehicle.L, 14.0) + 0.5) * vehicle.PipeVolumeFactor;
    vehicle.BrakePipe = std::make_shared<TReservoir>(capacity);
    vehicle.MainPipe = std::make_shared<TReservoir>(capacity);
    // An existing spring-brake cylinder is kept, while both pipes are made anew.
    if (vehicle.SpringBrakeCylinder == nullptr) {
        vehicle.SpringBrakeCylinder = std::make_shared<TReservoir>(1.0);
    }
}

// ---------------------------------------------------------------- steps 9-11

void set_selectors(TVehiclePhysics &vehicle) {
    if (vehicle.LightsListSize > 0) {
        vehicle.LightsPos = vehicle.LightsListDefault;
    }
    if (vehicle.CompressorListSize > 0) {
        vehicle.CompressorListPos = vehicle.CompressorListDefault;
    }
}

void set_heating_supply(TVehiclePhysics &vehicle) {
    TPowerSource &heating = vehicle.HeatingPowerSource;
    // A heating source that is already set is kept. Otherwise a vehicle with a current collector
    // heats from its main supply, and another one gets a cable only if it has heating power.
    if (vehicle.EnginePowerSource.SourceType == power_source_kind::current_collector
        && heating.SourceType == power_source_kind::none) {
        heating.SourceType = power_source_kind::main;
    } else if (heating.SourceType == power_source_kind::none && vehicle.HeatingP > 0.0) {
        heating.SourceType = power_source_kind::power_cable;
        heating.PowerType = power_transfer::electric;
    }
}

bool main_hose_fitted(TVehiclePhysics const &vehicle) {
    return (vehicle.Couplers[0].AllowedFlag & main_hose_allowed) != 0
           || (vehicle.Couplers[1].AllowedFlag & main_hose_allowed) != 0;
}

int handle_position_at(TVehiclePhysics const &vehicle, int index) {
    // The position table holds doubles, and the cast drops any fraction.
    return static_cast<int>(vehicle.TrainHandle->PositionTable(index));
}

void set_ready_to_depart(TVehiclePhysics &vehicle) {
    log_line("Ready to depart");
    // The tank starts at 98% of MinCP: with MinCP 5 the main pipe begins at 4.9.
    vehicle.CompressorTankAir = vehicle.Vv * vehicle.MinCP * 9.8 / 10.0;
    if (vehicle.Vv > 0.0) {
        vehicle.MainPipePressure = vehicle.CompressorTankAir / vehicle.Vv;
    } else {
        // Without a tank there is no volume to divide by, so the pressure depends on whether
        // either coupler allows a main hose.
        vehicle.MainPipePressure = main_hose_fitted(vehicle) ? 5.0 : 0.0;
    }
    vehicle.BrakePipePressure = vehicle.HiPP;
    vehicle.BrakeCylinderPressure = 0.0;
    vehicle.IndependentBrakePos = 0.0;
    // An unoccupied vehicle starts in neutral, so that its handle does not act as the driver's
    // running position.
    vehicle.BrakeHandlePos =
        handle_position_at(vehicle, vehicle.ActiveCab == 0 ? handle_position::neutral : handle_position::running);
    vehicle.ReverserPos = 0;
    vehicle.TravelDirection = 0;
    vehicle.PipeTargetPressure = vehicle.HiPP;
    vehicle.Battery = vehicle.BatteryStart != 0;
}

void set_braked(TVehiclePhysics &vehicle) {
    log_line("Braked");
    vehicle.AuxReservoirAir = vehicle.MaxBP * vehicle.BVV;
    // The tank holds only 55% of MinCP here: with MinCP 6 the main pipe starts at 3.3.
    vehicle.CompressorTankAir = vehicle.Vv * vehicle.MinCP * 0.55;
    if (vehicle.Vv > 0.0) {
        vehicle.MainPipePressure = vehicle.CompressorTankAir / vehicle.Vv;
    } else {
        vehicle.MainPipePressure = main_hose_fitted(vehicle) ? 5.1 : 0.0;
    }
    vehicle.BrakePipePressure = vehicle.LoPP;
    vehicle.LocalBrakePressure = vehicle.MaxBP / 2.0;
    vehicle.BrakeCylinderPressure = vehicle.MaxBP / 2.0;
    vehicle.IndependentBrakePos = 0.0;
    vehicle.BrakeHandlePos = handle_position_at(vehicle, handle_position::neutral);
    vehicle.PipeTargetPressure = vehicle.LoPP;
    if (vehicle.LocalBrake == 1 || vehicle.ManualBrake) {
        // A hand brake already set tighter than 20 is not loosened.
        vehicle.HandBrakePos = std::max(vehicle.HandBrakePos, 20);
    }
    // Without a spring-brake force there is nothing to apply, so the flag stays as it was.
    if (vehicle.SpringBrakeMBF > 0.0) {
        vehicle.SpringBrakeActive = true;
    }
}

// ---------------------------------------------------------------- steps 12-20

void fill_pipes(TVehiclePhysics &vehicle) {
    vehicle.HandleDelta = 0.0;
    vehicle.BrakeHandlePosReal = vehicle.BrakeHandlePos;
    // the lever goes with it, or moving it back to its old value would be ignored
    vehicle.BrakeHandleLever = vehicle.BrakeHandlePos;
    // This replaces the 0 written by both starting states, so it has to come after them.
    if (vehicle.LocBrakeHandle == local_knorr) {
        vehicle.IndependentBrakePos = 0.5;
    }
    vehicle.BrakePipe->SetPressure(vehicle.BrakePipePressure);
    vehicle.MainPipe->SetPressure(vehicle.MainPipePressure);
    vehicle.BrakePipe->Apply();
    vehicle.MainPipe->Apply();
    vehicle.PipePressureLast = vehicle.BrakePipePressure;
    // The handle starts from the pressure already in the pipe, which is why the starting state
    // must be set first.
    vehicle.TrainHandle->InitHandle(vehicle.BrakePipePressure);
}

void set_brake_load_from_load(TVehiclePhysics &vehicle) {
    // A flag of 0 or less means no load setting to adjust.
    if (vehicle.LoadFlag <= 0) {
        return;
    }
    double const load = vehicle.LoadAmount;
    double const capacity = vehicle.MaxLoad;
    // from any setting: up to loaded, then down to what the load asks for
    if (load < 0.45 * capacity) {
        vehicle.IncreaseBrakeLoadSetting();
        vehicle.IncreaseBrakeLoadSetting();
        vehicle.DecreaseBrakeLoadSetting();
        if (load < 0.35 * capacity) {
            vehicle.DecreaseBrakeLoadSetting();
        }
    } else {
        vehicle.IncreaseBrakeLoadSetting();
        if (load >= 0.55 * capacity) {
            vehicle.IncreaseBrakeLoadSetting();
        }
    }
}

void set_delay_modes(TVehiclePhysics &vehicle) {
    // Only a single available mode is chosen directly. With both G and R, or neither, the vehicle
    // starts in P.
    int const modes = vehicle.BrakeDelays & (brake_delay::G | brake_delay::R);
    if (modes == brake_delay::G) {
        vehicle.BrakeDelayMode = brake_delay::G;
    } else if (modes == brake_delay::R) {
        vehicle.BrakeDelayMode = brake_delay::R;
    } else {
        vehicle.BrakeDelayMode = brake_delay::P;
    }
    vehicle.BrakeOpMode = 2;
}

// Vehicles of one type differ slightly; the draws are in a fixed order so lockstep peers agree.
void scatter_brake_delays(TVehiclePhysics &vehicle) {
    // Zero means not given. The defaults must be in place before the scaling, or the delay would
    // stay 0.
    if (vehicle.BDelay2 == 0.0) {
        vehicle.BDelay2 = 4.0;
    }
    if (vehicle.BDelay3 == 0.0) {
        vehicle.BDelay3 = 25.0;
    }
    if (vehicle.BDelay4 == 0.0) {
        vehicle.BDelay4 = 25.0;
    }
    // The factor lies between about 0.83 and 0.9, so a delay of 25 becomes 20.8 to 22.5. The
    // fields are scaled in place, and a repeated call would shorten them again.
    vehicle.BDelay2 *= (2.5 + random_uniform_sim(0.0, 0.2)) / 3.0;
    vehicle.BDelay3 *= (2.5 + random_uniform_sim(0.0, 0.2)) / 3.0;
    vehicle.BDelay4 *= (2.5 + random_uniform_sim(0.0, 0.2)) / 3.0;
}

void set_universal_neutral(TVehiclePhysics &vehicle) {
    if (vehicle.EIMCtrlType != 3) {
        return;
    }
    int const rows = std::min(vehicle.MCPN, static_cast<int>(vehicle.UCList.size()));
    // The row count is held to the array size, since MCPN may be larger.
    for (int row = 0; row < rows; ++row) {
        if (vehicle.UCList[row].MaxDemand > 0.0) {
            // The neutral is the row before the first one with a positive demand: row 4 gives 3,
            // and rows 0 and 1 both give 0. If no row has a positive demand, the old value stays.
            vehicle.UniCtrlNeutral = row < 2 ? 0 : row - 1;
            return;
        }
    }
}

void place_safety_magnet(TVehiclePhysics &vehicle) {
    double &location = vehicle.SafetySystem.MagnetLocation;
    // Zero means not given, and the magnet then sits 0.5 inside half the length: L 15 gives 7.
    if (location == 0.0) {
        location = vehicle.L * 0.5 - 0.5;
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    location = std::clamp(location, 0.0, std::max(0.0, vehicle.L));
}

} // namespace

bool TVehiclePhysics::CheckParameters(bool moving) {
    log_line("check locomotive parameters...");
    derive_simple_values(*this);
    bool const consistent = parameters_consistent(*this);
    size_auxiliary_reservoir(*this);

    // BVV must be final by now, because the valve takes it in its constructor.
    Brake = create_valve(*this);
    Brake->SetAntiSlipPressure(MaxASBP);
    Brake->SetRapidThreshold(RV);

    TrainHandle = create_train_handle(BrakeHandle);
    TrainHandle->ConfigureHandle(HAO, HMO, HGDP1, HGDP2, OMP, OPD);
    LocalHandle = create_local_handle(*this);
    create_pipes(*this);

    set_selectors(*this);
    set_heating_supply(*this);
    if (moving) {
        set_ready_to_depart(*this);
    } else {
        set_braked(*this);
    }
    // This needs the pipes, the train handle and the starting pressures from the steps above.
    fill_pipes(*this);
    ComputeResistanceCoefficients();
    set_brake_load_from_load(*this);
    set_delay_modes(*this);
    scatter_brake_delays(*this);
    // The valve is filled last because it takes the pipe and cylinder pressures of the starting
    // state and the delay mode chosen above.
    Brake->InitPressures(BrakePipePressure, PipePressHigh, LoPP, BrakeCylinderPressure, BrakeDelayMode);
    set_universal_neutral(*this);
    place_safety_magnet(*this);
    return consistent;
}
