// The brake pneumatics step: pipe leak, the train and local handles, the emergency vent, the
// local-brake routing by valve kind, the EP demand and the air exchanged with the neighbours.
#include "physics/vehicle_physics.h"

#include <algorithm>
#include <cmath>

#include "physics/brake.h"
#include "physics/driver_handle.h"
#include "physics/physics_types.h"
#include "physics/pneumatics.h"

namespace {

// Moves the brake-pipe air of one vehicle by one time step. StepBrakePneumatics calls the helpers,
// which share state only through the vehicle's fields. First the handles, the leak and the
// emergency vent queue flows, then the brake valve receives its local, load and EP demands. After
// a first Apply the valve and both neighbours work from the settled pressure, and a second Apply
// takes in their flows. Some fields carry over between steps, among them LowPressureLatch and
// EmergencyVentFlow, so the order of the calls is part of the result.
constexpr int fv4a_handle = 2;
constexpr int kp_valve = 7;
constexpr int inactive_cab_vents_pipe = 1;
constexpr int antislip_keeps_bits = 128;
constexpr int et41_et42 = train_type::et41 | train_type::et42;
constexpr int local_brake_coupling = coupling::main_hose | coupling::control;

double pipe_pressure(TVehiclePhysics const &vehicle) {
    return vehicle.BrakePipe != nullptr ? vehicle.BrakePipe->Pressure() : vehicle.BrakePipePressure;
}

double local_demand(TVehiclePhysics const &vehicle) {
    if (vehicle.EngineType == engine_type::electric_induction_motor) {
        return vehicle.LocalBrakePosA;
    }
    double demand = vehicle.IndependentBrakePos;
    if (vehicle.EIMCtrlType > 0 && vehicle.IntegratedLocBrake) {
        demand = std::max(-vehicle.EimDemand, 0.0);
    }
    if (vehicle.SpeedCtrlParking) {
        demand = std::max(demand, vehicle.SBD);
    }
    return std::max(demand, vehicle.LocalBrakePosA);
}

// The pressure that feeds the train handle: the feed pipe, or the brake pipe itself (cut off).
double handle_feed_pressure(TVehiclePhysics &vehicle) {
    // The latch compares with LPOn while open and with LPOff once set. With LPOn 3 and LPOff 4 it
    // sets below 3 and clears only when the pipe is back at 4, so it does not flutter around one
    // threshold.
    double const threshold = vehicle.LowPressureLatch ? vehicle.LPOff : vehicle.LPOn;
    vehicle.LowPressureLatch = threshold > vehicle.BrakePipePressure;
    bool const releaser = vehicle.Brake != nullptr && vehicle.Brake->ReleaserActive();
    bool const cut_off = (vehicle.LowPressureLatch && !vehicle.HandleUnlocked
                             && vehicle.BrakeHandlePosReal > vehicle.HandlePipeUnlockPos)
        || (vehicle.EmergencyCutsOffHandle && vehicle.EmergencyVentFlow > 0.0)
        || (vehicle.BrakeHandle == fv4a_handle && vehicle.BrakePipePressure < 2.75 && !releaser
            && vehicle.BrakeValve == kp_valve && vehicle.Type != train_type::ezt && !vehicle.HandleUnlocked);
    // When cut off, the handle sees a feed just above the pipe, so almost no pressure difference
    // is left to refill it.
    return cut_off ? vehicle.BrakePipePressure + 0.00001 : vehicle.MainPipePressure;
}

// The handle position the train handle works with; false when a blocked handle gives no flow.
bool handle_position(TVehiclePhysics const &vehicle, double &position) {
    auto &handle = *vehicle.TrainHandle;
    double const emergency = handle.PositionTable(handle_position::emergency);
    // A locked handle works only in emergency. In other positions the caller returns early and
    // HandleFlow keeps the 0 set at the start of the step.
    if (vehicle.BrakeHandleLocked) {
        position = vehicle.BrakeHandlePosReal;
        return vehicle.BrakeHandlePos == emergency;
    }
    // Only kinds 15 and 17 can fail this test. With emergency at 6, position 5.4 becomes 0 while
    // 5.6 passes through unchanged.
    bool const plain = vehicle.BrakeHandle < 4 || vehicle.BrakeHandlePosReal > emergency - 0.5
        || (vehicle.BrakeHandle != 15 && vehicle.BrakeHandle != 17);
    position = plain ? vehicle.BrakeHandlePosReal : 0.0;
    if (vehicle.SpeedCtrlActive && vehicle.BrakeIntervention && !vehicle.SpeedCtrlParking
        && vehicle.BrakeHandlePos != emergency) {
        position = handle.PositionTable(handle_position::neutral);
    }
    return true;
}

void step_handles(TVehiclePhysics &vehicle, double dt) {
    if (vehicle.LocalHandle != nullptr) {
        vehicle.LocalHandleFlow =
            vehicle.LocalHandle->GetPipeFlow(local_demand(vehicle), vehicle.BrakeCylinderPressure, vehicle.MainPipePressure, dt);
    }
    if (vehicle.TrainHandle == nullptr) {
        return;
    }
    // This also updates the low-pressure latch, so it runs before a locked handle can end the
    // step.
    double const feed = handle_feed_pressure(vehicle);
    vehicle.TrainHandle->AdjustReduction(vehicle.BrakeHandleAdjust);
    double position = 0.0;
    if (!handle_position(vehicle, position)) {
        return;
    }
    vehicle.HandleFlow = vehicle.TrainHandle->GetPipeFlow(position, vehicle.BrakePipePressure, feed, dt);
    // A negative handle flow fills the brake pipe. A flow of -3 takes 0.002 from CompressorTankAir
    // and 1 from the feed pipe, or all 3 from the feed pipe when the tank pressure is not higher.
    if (vehicle.HandleFlow < 0.0 && vehicle.MainPipe != nullptr) {
        // Filling the pipe draws on the feed pipe, mostly on the main reservoir behind it.
        if (vehicle.CompressorTankPressure > vehicle.MainPipePressure) {
            vehicle.CompressorTankAir += vehicle.HandleFlow / 1500.0;
            vehicle.MainPipe->AddFlow(vehicle.HandleFlow / 3.0);
        } else {
            vehicle.MainPipe->AddFlow(vehicle.HandleFlow);
        }
    }
}

bool emergency_vent(TVehiclePhysics const &vehicle) {
    // One true condition is enough. A negative SpringBrakeDriveEmergencyVel switches the
    // spring-brake condition off.
    return vehicle.EmergencyBrakeFlag || vehicle.HoseTornFlag
        || (vehicle.EIMCtrlEmergency && vehicle.IndependentBrakePos >= 1.0) || vehicle.SafetySystem.EmergencyPending()
        || (vehicle.SpringBrakeDriveEmergencyVel >= 0.0 && vehicle.SpeedKmh > vehicle.SpringBrakeDriveEmergencyVel
            && vehicle.SpringBrakeActive)
        || (vehicle.ActiveCab == 0 && (vehicle.InactiveCabFlag & inactive_cab_vents_pipe) != 0);
}

double local_handle_pressure(TVehiclePhysics const &vehicle) {
    return vehicle.LocalHandle != nullptr ? vehicle.LocalHandle->GetControlPressure() : 0.0;
}

void apply_load_setting(TVehiclePhysics &vehicle) {
    // Below 2, MaxBPMass means that the load limits are pressures. The valve then got MaxBP as its
    // loaded mass, so a stage of 2 with MaxBP 4 gives a load factor of 0.5. LoadFlag is clamped
    // because it indexes four stages.
    if (vehicle.MaxBPMass < 2.0) {
        double const stages[] = {vehicle.MaxLBP, vehicle.TareMaxBP, vehicle.MedMaxBP, vehicle.MaxBP};
        vehicle.Brake->SetLoadMass(stages[std::clamp(vehicle.LoadFlag, 0, 3)]);
    } else {
        vehicle.Brake->SetLoadMass(vehicle.TotalMass - vehicle.Mred);
    }
}

void set_local_pressure(TVehiclePhysics &vehicle, double pressure) {
    vehicle.LocalBrakePressure = pressure;
    vehicle.Brake->SetLocalBrakePressure(pressure);
}

// The largest local handle pressure of an "et41"/"et42" and its like neighbours.
double shared_local_pressure(TVehiclePhysics const &vehicle) {
    double pressure = local_handle_pressure(vehicle);
    if ((vehicle.Type & et41_et42) == 0) {
        return pressure;
    }
    for (auto const &coupler : vehicle.Couplers) {
        // Both the main hose and the control coupling must be connected. Only direct neighbours
        // are looked at, so the pressure does not travel further along the train in this call.
        if (coupler.Partner != nullptr && (coupler.Partner->Type & et41_et42) != 0
            && (coupler.CouplingBits & local_brake_coupling) == local_brake_coupling) {
            pressure = std::max(pressure, local_handle_pressure(*coupler.Partner));
        }
    }
    return pressure;
}

void route_local_brake(TVehiclePhysics &vehicle) {
    if (vehicle.Brake == nullptr) {
        return;
    }
    switch (vehicle.BrakeValve) {
    case 1:
    case 5:
        if (vehicle.LocalBrake != 0) {
            set_local_pressure(vehicle, local_handle_pressure(vehicle));
        }
        apply_load_setting(vehicle);
        return;
    case 15:
        set_local_pressure(vehicle, local_handle_pressure(vehicle));
        apply_load_setting(vehicle);
        return;
    case 17:
    case 20:
        set_local_pressure(vehicle, shared_local_pressure(vehicle));
        // Valve 20 is created without load data and so gets no load mass here.
        if (vehicle.BrakeValve == 17) {
            apply_load_setting(vehicle);
        }
        return;
    case 18:
    case 19:
    case 21:
    case 22:
        apply_load_setting(vehicle);
        set_local_pressure(vehicle, local_handle_pressure(vehicle));
        return;
    case 26:
        set_local_pressure(vehicle, local_handle_pressure(vehicle));
        return;
    case 23:
    case 24:
        // These valves are given masses at creation whatever MaxBPMass is, so the pressure stages
        // are not used for them.
        vehicle.Brake->SetLoadMass(vehicle.TotalMass - vehicle.Mred);
        return;
    default:
        return;
    }
}

void step_ep_brake(TVehiclePhysics &vehicle) {
    if ((vehicle.BrakeHandle != 5 && vehicle.BrakeHandle != 6) || vehicle.ActiveCab == 0 || vehicle.TrainHandle == nullptr) {
        return;
    }
    bool const available = vehicle.BatteryCircuitOn && vehicle.ReverserPos != 0 && vehicle.EPSwitchOn;
    double demand = available ? vehicle.TrainHandle->GetEPBrakeDemand() : 0.0;
    // The raw demand is kept before the limits below can zero it, since the neighbours and
    // EpBrakeDemand work from it.
    vehicle.EpBrakeRaw = demand;
    vehicle.EpBrakeInhibit = demand > 0.001 ? vehicle.PowerCircuitOn : true;
    // Limits of 0.001 or less are switched off. Exceeding either limit zeroes only the demand
    // handed to this vehicle's valve.
    if (vehicle.EpBrakeInhibit
        && ((vehicle.EP_max_Vel > 0.001 && vehicle.SpeedKmh > vehicle.EP_max_Vel)
            || (vehicle.EP_min_Im > 0.001 && std::abs(vehicle.MotorCurrent) > vehicle.EP_min_Im))) {
        demand = 0.0;
    }
    if (vehicle.Brake != nullptr) {
        vehicle.Brake->SetEPInput(demand);
    }
    // Converting a double outside the int range is undefined, hence the clamp first. A demand of
    // 1.7 becomes 1.
    vehicle.EpBrakeDemand = static_cast<int>(std::clamp(std::trunc(vehicle.EpBrakeRaw), -1e9, 1e9));
    vehicle.EpBrakeActive = vehicle.EpBrakeDemand > 0;
    // The sent demand is the handle's, before the inhibits.
    vehicle.SendToNeighbour("Brake", vehicle.EpBrakeRaw, vehicle.ActiveCab, coupling::train_mask);
}

// Air exchanged with one neighbour's pipe; positive into this vehicle's pipe.
double neighbour_flow(TVehiclePhysics const &vehicle, TCouplerState const &coupler, double pressure, double dt) {
    // The negated comparison also rejects a NaN factor, and it keeps the division below away from
    // zero.
    if (coupler.Partner == nullptr || (coupler.CouplingBits & coupling::pneumatic) == 0
        || coupler.Partner->BrakePipe == nullptr || !(vehicle.PipeVolumeFactor > 0.0)) {
        return 0.0;
    }
    // Longer vehicles pass less air: factor 0.507 and L 20 give about 0.507 / 1.59 = 0.32.
    double const area = vehicle.PipeVolumeFactor / (0.015 / vehicle.PipeVolumeFactor * vehicle.L + 1.0);
    // The flow is positive when the partner's pressure is higher. It is halved because the
    // partner's own step exchanges air over the same coupling.
    double const flow = orifice_flow(pressure, coupler.Partner->BrakePipePressure, area, 0.25) * dt * 0.5;
    coupler.Partner->BrakePipe->AddFlow(-flow);
    return flow;
}

void set_antislip(TVehiclePhysics &vehicle) {
    // ASB is compared as a whole value, not tested as a bit. Code 0 is sent as well, so the bits
    // clear once the slip ends.
    if (vehicle.ASB != antislip_keeps_bits || vehicle.Brake == nullptr) {
        return;
    }
    int code = 0;
    if (vehicle.WheelSlip && vehicle.SpeedKmh > 1.0) {
        code = vehicle.WheelRevsRate < -0.01 ? 3 : 1;
    }
    vehicle.Brake->SetAntiSlipBits(code);
}

} // namespace

void TVehiclePhysics::StepBrakePneumatics(double dt) {
    if (BrakePipe == nullptr) {
        return;
    }
    if (BrakePipePressure > 1.0) {
        BrakePipe->AddFlow(-BrakePipePressure * AirLeakRate * dt);
    }
    BrakePipePressure = pipe_pressure(*this);
    HandleFlow = 0.0;
    if (BCPN > 1) {
        step_handles(*this, dt);
    }
    EmergencyVentFlow = emergency_vent(*this) ? orifice_flow(0.0, BrakePipePressure, 0.15, 0.25) * dt : 0.0;
    BrakePipe->AddFlow(-(HandleFlow + EmergencyVentFlow) - BrakePipePressure * 0.001 * dt);
    double const pipe_size = PipeVolumeFactor * L;
    // From here HandleFlow is no longer an amount of air but a value scaled by pipe size and, at
    // the end, by time. A flow of 10 with a pipe size of 10 and dt 0.01 ends as 0.05.
    HandleFlow = pipe_size > 0.0 ? HandleFlow / (pipe_size * 20.0) : 0.0;

    route_local_brake(*this);
    step_ep_brake(*this);

    // The handle and vent flows must be applied first, so that the valve and both neighbours
    // respond to the same new pressure.
    BrakePipe->Apply();
    double const pressure = BrakePipe->Pressure();
    BrakePipePressure = pressure;
    double const front = neighbour_flow(*this, Couplers[0], pressure, dt);
    double const rear = neighbour_flow(*this, Couplers[1], pressure, dt);
    double valve_flow = 0.0;
    if (Brake != nullptr) {
        // A cut-off valve still runs its step, but against a pipe pressure of 0, and its flow is
        // dropped.
        double const k = (Brake->GetStatus() & brake_status::cut_off) != 0 ? 0.0 : 1.0;
        valve_flow = Brake->GetPipeFlow(pressure * k, dt, SpeedKmh) * k;
    }
    BrakePipe->AddFlow(valve_flow + front + rear);
    set_antislip(*this);

    BrakePipe->Apply();
    BrakePipePressure = std::max(BrakePipe->Pressure(), -1.0);
    HandleFlow = dt > 0.0 ? HandleFlow / (dt * 100.0) : 0.0;
    // The handle's draw on the tank has no lower limit of its own, so the content is floored here.
    CompressorTankAir = std::max(CompressorTankAir, 0.0);
}
