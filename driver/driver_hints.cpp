// The hint dispatcher: every hint's action on the vehicle and its completion test.
#include "driver/driver_hints.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/settings.h"
#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "physics/brake.h"
#include "physics/driver_handle.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr int along_train = 2; // range of the physics switch operations
// Cap on the step loops in HintAction. They end when a step reports failure, and some also when
// their goal is reached; if neither happens, the loop stops after 64 rounds instead of hanging the
// caller.
constexpr int repeat_limit = 64;

// Indexed by hint id, so the order must match the hint enumerators. Rows 4 and 50 contain %.0f and
// are therefore format strings for the hint's value. Empty rows are ids that has_row rejects. A
// row left off the end would become a null pointer, not an empty text.
constexpr std::array<char const *, driver_hint_count> hint_texts{
    "Switch on battery", "Switch off battery", "Switch on radio", "Switch off radio", "Tune into channel %.0f",
    "Switch on oil pump", "Switch off oil pump", "Switch on fuel pump", "Switch off fuel pump",
    "Switch pantograph 3-way valve to primary air source", "Switch pantograph 3-way valve to auxiliary air source",
    "Switch on pantograph compressor", "Switch off pantograph compressor", "Enable pantographs valve", "",
    "Raise pantograph A", "Lower pantograph A", "Raise pantograph B", "Lower pantograph B", "Switch on converter",
    "Switch off converter", "Reset converter overload relay", "Reset main circuit ground relay",
    "Reset traction motors overload relay", "Close line breaker", "Open line breaker", "Switch on compressor",
    "Switch off compressor", "Switch on front motor blowers", "", "Switch on rear motor blowers", "",
    "Apply spring brake", "Release spring brake", "Apply manual brake", "Release manual brake",
    "Set engine to idle", "Set master controller to series mode", "Switch on water heater",
    "Switch off water heater", "Switch on water heater breaker", "Switch off water heater breaker",
    "Switch on water pump", "Switch off water pump", "Switch on water pump breaker",
    "Switch off water pump breaker", "Link water circuits", "Unlink water circuits",
    "Wait for warm up to complete", "Set master controller to neutral", "Set master controller to position %.0f",
    "Set brake controller to pipe filling mode", "Release train brake", "Apply train brake",
    "Set reverser to forward", "Set reverser to reverse", "Switch reverser to opposite direction",
    "Set reverser to neutral", "Wait for main reservoir to fill",
    "Wait for sufficient air pressure in pantograph subsystem", "Switch on sanding", "Switch off sanding",
    "Switch on door locks", "Switch on departure signal", "Switch off departure signal", "Open doors",
    "Close doors", "Open doors", "Close doors", "Grant permit to open doors", "Revoke permit to open doors",
    "Grant permit to open doors", "Revoke permit to open doors", "Sound the horn", "Switch off horn",
    "Switch on consist lights", "Switch off consist lights", "Switch on consist heating",
    "Switch off consist heating", "Acknowledge alerter", "Attach coupling adapter", "Remove coupling adapter",
    "Switch off field shunting", "Reduce tractive force", "Increase tractive force", "Reduce braking force",
    "Increase braking force", "Release train brakes", "Lap train brake", "Apply independent brake",
    "Release independent brake", "Apply anti slip brake", "Wait for passenger exchange to complete",
    "Wait for departure time", "Switch on Pc 1 head lamp code", "Switch on Pc 2 head lamp code",
    "Switch on Pc 5 tail lamp code", "Switch on Tb 1 head lamp code", "Switch off lights", "Actuate",
    "Stop actuating", "Apply tractive force to compress buffers", "Activate cabin", "Deactivate cabin"};

// Tells whether SetHint may handle an id. The three ids excluded by name are in range but have an
// empty text and neither an action nor a test of their own.
bool has_row(int id)
{
    return id >= 0 && id < driver_hint_count && id != hint_pantographs_valve_off && id != hint_front_blowers_off &&
           id != hint_rear_blowers_off;
}

// Devices with any other start type are not the driver's to switch, so the tests below count their
// hints as done at once instead of leaving them pending forever.
bool manual(int start) { return start == start_mode::manual; }

// Either the switch or the running pump is enough here, while the off test wants both clear: a
// pump still running after its switch was opened keeps the off hint pending.
bool pump_on_done(TAuxDevice const &pump) { return !manual(pump.StartType) || pump.SwitchOn || pump.Active; }
bool pump_off_done(TAuxDevice const &pump) { return !manual(pump.StartType) || (!pump.SwitchOn && !pump.Active); }

// Without either kind of hand brake both manual brake hints count as done, as there is nothing to
// apply or release.
bool has_hand_brake(TVehiclePhysics const &physics) { return physics.ManualBrake || physics.LocalBrake == 1; }

// Translates a named handle position into this handle type's own number. It gives 0.0 when no
// handle is fitted, which is why the actions that move the handle check TrainHandle first.
double named_position(TVehiclePhysics const &physics, int index)
{
    return physics.TrainHandle != nullptr ? physics.TrainHandle->PositionTable(index) : 0.0;
}

// The real position is continuous, so it is matched with a tolerance: for a named position of 2.0,
// a handle at 1.85 matches and one at 2.3 does not.
bool handle_near(TVehiclePhysics const &physics, int index)
{
    return std::abs(physics.BrakeHandlePosReal - named_position(physics, index)) < 0.2;
}

// Lamp bits at the leading end of the front vehicle and the trailing end of the rear one.
int leading_lights(TDynamicObject const *front)
{
    // Direction selects the array element and has to be 0 or 1. With Direction 1 the leading end
    // is EndLights[0] and the trailing end is EndLights[1]. A missing vehicle reads as 0, the same
    // as no lamps lit.
    return front != nullptr && front->Physics != nullptr ? front->Physics->EndLights[1 - front->Direction] : 0;
}
int trailing_lights(TDynamicObject const *rear)
{
    return rear != nullptr && rear->Physics != nullptr ? rear->Physics->EndLights[rear->Direction] : 0;
}

} // namespace

// An id out of range gives an empty string, never null, so the result can be printed without a
// check.
char const *driver_hint_text(int id) { return id >= 0 && id < driver_hint_count ? hint_texts[id] : ""; }

// Pantograph hints go to UnitMover when there is one and otherwise to the powered vehicle. The
// result is null only when both are unset.
TVehiclePhysics *TAutoDriver::PantographMover() const { return UnitMover != nullptr ? UnitMover : PowerMover; }

// Falls back to the driver's own vehicle while FirstVehicle is unset. The result can still be
// null, so callers check it.
TDynamicObject *TAutoDriver::ConsistFront() const { return FirstVehicle != nullptr ? FirstVehicle : Vehicle; }

// Answers whether a hint has nothing left to wait for. That covers the wanted state being reached,
// but also cases where the hint cannot apply, such as missing equipment. It changes nothing, so it
// can be run as often as needed on queued hints. The value is the one stored with the hint, not
// the one given to HintAction.
bool TAutoDriver::HintDone(int id, float value) const
{
    auto const *mover = Mover;
    auto const *power = PowerMover;
    auto const *unit = PantographMover();
    if (mover == nullptr || power == nullptr) {
        // Without bound vehicles only the waits mean something.
        switch (id) {
        case hint_wait_warm_up: return !warming_up;
        case hint_wait_passenger_exchange: return orders_wait_time >= 0.0;
        case hint_wait_departure_time: return !waiting_for_departure;
        case hint_radio_channel: return RadioChannel == static_cast<int>(value);
        // True means finished, so these hints are never queued without vehicles, and queued ones
        // drop out at the next UpdateHints.
        default: return true;
        }
    }
    double const speed = mover->SpeedKmh;
    switch (id) {
    case hint_battery_on: return !manual(mover->BatteryStart) || mover->Battery;
    case hint_battery_off: return !manual(mover->BatteryStart) || !mover->Battery;
    case hint_radio_on: return mover->RadioOn;
    case hint_radio_off: return !mover->RadioOn;
    case hint_radio_channel: return RadioChannel == static_cast<int>(value);
    // A closed line breaker also settles this one, even when the pump itself is off.
    case hint_oil_pump_on: return pump_on_done(power->OilPump) || power->LineBreakerClosed;
    case hint_oil_pump_off: return pump_off_done(power->OilPump);
    case hint_fuel_pump_on: return pump_on_done(power->FuelPump);
    case hint_fuel_pump_off: return pump_off_done(power->FuelPump);
    case hint_pantograph_valve_primary: return pantograph_three_way_valve == 1;
    case hint_pantograph_valve_auxiliary: return pantograph_three_way_valve == 0;
    case hint_pantograph_compressor_on: return unit != nullptr && unit->AuxCompressorOn;
    case hint_pantograph_compressor_off: return unit == nullptr || !unit->AuxCompressorOn;
    case hint_pantographs_valve_on: return unit == nullptr || unit->PantsValveOpen;
    // A positive value is a speed limit for the hint: with 20, it lapses once the train runs
    // faster than 20 km/h, even if the pantograph is still down. With 0 only the raised pantograph
    // ends it.
    case hint_pantograph_a_up:
        return unit == nullptr || unit->Pantographs[0].Raised || (value > 0.f && speed > value);
    case hint_pantograph_a_down: return unit == nullptr || !unit->Pantographs[0].Raised;
    case hint_pantograph_b_up:
        return unit == nullptr || unit->Pantographs[1].Raised || (value > 0.f && speed > value);
    case hint_pantograph_b_down: return unit == nullptr || !unit->Pantographs[1].Raised;
    case hint_converter_on:
        return ConsistHas([](TVehiclePhysics const &p) { return p.ConverterOn; });
    // Looks at the permission to run, not at ConverterOn as the on test does, so a converter that
    // has stopped but is still allowed keeps this hint pending.
    case hint_converter_off:
        return !ConsistHas([](TVehiclePhysics const &p) { return p.ConverterAllow; });
    case hint_converter_relay_reset:
        return !manual(mover->ConverterOverloadRelayStart) || !mover->ConverterOverloadTripped;
    case hint_ground_relay_reset: return !manual(mover->GroundRelayStart) || mover->GroundRelayClosed;
    case hint_motor_overload_reset: return !mover->MotorOverloadTripped;
    // Vehicles with practically no power (PWR up to 0.01) are left out; otherwise an unpowered
    // car, whose breaker is not closed, would keep the hint pending.
    case hint_line_breaker_close:
        return !ConsistHas([](TVehiclePhysics const &p) { return p.PWR > 0.01 && !p.LineBreakerClosed; });
    case hint_line_breaker_open: return !power->LineBreakerClosed;
    // CompressorSpeed above 0 singles out vehicles that have a compressor, so the flag on other
    // vehicles does not count.
    case hint_compressor_on:
        return ConsistHas([](TVehiclePhysics const &p) { return p.CompressorSpeed > 0.0 && p.CompressorAllow; });
    case hint_compressor_off:
        return !ConsistHas([](TVehiclePhysics const &p) { return p.CompressorSpeed > 0.0 && p.CompressorAllow; });
    case hint_front_blowers_on:
    case hint_rear_blowers_on: {
        auto const &blower = power->MotorBlowers[id == hint_front_blowers_on ? 0 : 1];
        // Both switches matter: SwitchOn with SwitchOff still set is not enough, which is why the
        // action writes both.
        return !manual(blower.StartType) || (blower.SwitchOn && !blower.SwitchOff);
    }
    case hint_spring_brake_on: return mover->SpringBrakeActive;
    case hint_spring_brake_off: return !mover->SpringBrakeActive;
    // The 20 matches the number of steps HintAction asks for when applying or releasing the hand
    // brake.
    case hint_manual_brake_on: return !has_hand_brake(*mover) || mover->HandBrakePos >= 20;
    case hint_manual_brake_off: return !has_hand_brake(*mover) || mover->HandBrakePos == 0;
    // Idle is recognised by the controller row having a nonzero R, not by a fixed position number,
    // as the tables differ between vehicles.
    case hint_engine_idle: return ControllerRow(*power).R > 0.0;
    case hint_series_mode: return ControllerRow(*power).ParallelGroups < 2;
    case hint_water_heater_on: return power->WaterHeater.Switch;
    case hint_water_heater_off: return !power->WaterHeater.Switch;
    case hint_water_heater_breaker_on: return power->WaterHeater.Breaker;
    case hint_water_heater_breaker_off: return !power->WaterHeater.Breaker;
    case hint_water_pump_on:
        return !manual(power->WaterPump.StartType) || (power->WaterPump.SwitchOn && !power->WaterPump.SwitchOff) ||
               power->WaterPump.Active;
    case hint_water_pump_off: return pump_off_done(power->WaterPump);
    case hint_water_pump_breaker_on: return power->WaterPump.Breaker;
    case hint_water_pump_breaker_off: return !power->WaterPump.Breaker;
    // Without an auxiliary circuit there is nothing to link or unlink, so both hints are done.
    case hint_water_circuits_link: return !power->WaterAuxCircuit || power->WaterCircuitsLink;
    case hint_water_circuits_unlink: return !power->WaterAuxCircuit || !power->WaterCircuitsLink;
    case hint_wait_warm_up: return !warming_up;
    case hint_master_neutral: return power->MainCtrlNoPower() && power->ScndCtrlAtZero();
    // Decided by whether the direction may be changed; value is not read. The queued value,
    // DirChangeMaxPos, is the position the text has room for.
    case hint_master_position: return power->CanChangeDirection();
    case hint_brake_pipe_filling:
        // An unlock position of -3.0 marks a handle without this function. The action skips the
        // same case.
        return mover->HandlePipeUnlockPos == -3.0 || brake_wanted == mover->HandlePipeUnlockPos;
    case hint_train_brake_release:
        // Two ways to pass: the handle stands at its running position, or, for BrakeHandle 2, the
        // handle already regulates to nearly full pressure. With PipePressHigh at 5.0 anything
        // above 4.95 counts.
        return handle_near(*mover, handle_position::running) ||
               (mover->TrainHandle != nullptr && mover->BrakeHandle == 2 &&
                mover->TrainHandle->GetRegulatedPressure() > mover->PipePressHigh - 0.05);
    case hint_train_brake_apply: return !brakes_released;
    // The sign is taken relative to the active cab: ReverserPos -1 with ActiveCab -1 gives 1,
    // which is forward. With ActiveCab 0 the product is 0 and neither direction test passes.
    case hint_reverser_forward: return mover->ReverserPos * mover->ActiveCab > 0;
    case hint_reverser_backward: return mover->ReverserPos * mover->ActiveCab < 0;
    case hint_reverser_opposite: return TravelDirection == wanted_direction;
    case hint_reverser_neutral: return mover->ReverserPos == 0;
    // A vehicle without a compressor cannot fill the reservoir itself, so it does not wait.
    case hint_wait_main_reservoir: return power->CompressorSpeed <= 0.0 || power->CompressorTankPressure > 4.5;
    case hint_wait_pantograph_air: {
        if (unit == nullptr) {
            return true;
        }
        // The pressure needed depends on the power source and the valve: 4.6 or 2.6 for source
        // type 1, with or without the automatic valve, and 4.2 for the others.
        double const needed = power->EnginePowerSource.SourceType == 1 ? (unit->PantAutoValve ? 4.6 : 2.6) : 4.2;
        return unit->PantographPressure >= needed;
    }
    // An empty or missing sandbox ends the hint, since sanding could never start.
    case hint_sanding_on: return power->SandCap <= 0 || power->SandLeft <= 0.0 || power->Sanding;
    case hint_sanding_off: return power->SandLeft <= 0.0 || !power->Sanding;
    case hint_door_locks_on: return mover->DoorLockOn;
    case hint_departure_signal_on:
        // Nothing to do when the vehicle has no warning signal or runs it automatically. Above 5
        // km/h the train has already left and the hint is pointless.
        return !mover->DoorClosureWarning || mover->DoorClosureWarningAuto || mover->DepartureSignalOn || speed > 5.0;
    case hint_departure_signal_off:
        return !mover->DoorClosureWarning || mover->DoorClosureWarningAuto || !mover->DepartureSignalOn;
    case hint_doors_right_open: return mover->Doors[1].IsOpen;
    case hint_doors_right_close: return mover->Doors[1].IsClosed;
    case hint_doors_left_open: return mover->Doors[0].IsOpen;
    case hint_doors_left_close: return mover->Doors[0].IsClosed;
    case hint_door_permit_right_on: return mover->Doors[1].Permit;
    case hint_door_permit_right_off: return !mover->Doors[1].Permit;
    case hint_door_permit_left_on: return mover->Doors[0].Permit;
    case hint_door_permit_left_off: return !mover->Doors[0].Permit;
    case hint_horn_on: return horn_countdown < -4.95 || horn_flags != 0;
    case hint_consist_lights_on:
        // Enough daylight settles the hint without touching the lamps. The limits for on (above
        // 0.4) and off (below 0.35) are kept apart so that light hovering around one value does
        // not satisfy them in turn; at 0.37 neither passes on light alone.
        return global_settings().light_level * light_factor_mean > 0.4 || !manual(mover->CompartmentLightsStart) ||
               (mover->CompartmentLightsOn && !mover->CompartmentLightsOffOn) || mover->CompartmentLightsLit;
    case hint_consist_lights_off:
        return global_settings().light_level * light_factor_mean < 0.35 || !manual(mover->CompartmentLightsStart) ||
               (!mover->CompartmentLightsOn && !mover->CompartmentLightsLit);
    case hint_consist_heating_on: return power->HeatingOn;
    case hint_consist_heating_off: return !power->HeatingOn;
    case hint_alerter_acknowledge: return !mover->SafetySystem.AcknowledgeRequired();
    case hint_coupler_adapter_attach:
    case hint_coupler_adapter_remove: {
        auto const *vehicle = ConsistFront();
        // Keeps the index inside the two couplers: a value of 3 becomes 1 and -1 becomes 0. The
        // action clamps in the same way.
        int const end = std::clamp(static_cast<int>(value), 0, 1);
        if (vehicle == nullptr || vehicle->Physics == nullptr) {
            return true;
        }
        auto const &coupler = vehicle->Physics->Couplers[end];
        // Either a changed height or an overridden type shows that an adapter is fitted. An
        // automatic coupler needs none, so attaching counts as done there.
        bool const adapter = coupler.AdapterHeight != 0.0 || coupler.TypeOverride != 0;
        return id == hint_coupler_adapter_attach ? adapter || coupler.CType == coupler_type::automatic : !adapter;
    }
    case hint_field_shunting_off: return power->ScndCtrlAtZero();
    case hint_tractive_force_down: return value >= std::abs(power->TractionForce);
    case hint_tractive_force_up:
        // Ends when no more force is wanted or none can be given: the driver wants to slow down,
        // there are no main controller positions, the shortfall is at most 0.05, or both
        // controllers are at their maximum. Wanting 0.50 while reaching 0.47 is close enough;
        // reaching 0.30 is not.
        return wanted_acceleration <= -0.05 || power->MCPN <= 0 || wanted_acceleration - consist_acceleration <= 0.05 ||
               (power->MainCtrlAtMaximum() && power->ScndCtrlAtMaximum());
    case hint_braking_force_down: return value >= std::abs(power->BrakeForce);
    case hint_braking_force_up:
        // The emergency position also ends the hint, since the handle has no stronger setting to
        // offer even if the force has not reached the target.
        return std::abs(power->BrakeForce) > value || handle_near(*mover, handle_position::emergency);
    case hint_train_brakes_release:
        return !brakes_released && mover->BrakeCylinderPressure < 0.4 && !handle_near(*mover, handle_position::running);
    case hint_independent_brake_apply: return mover->IndependentBrakePos >= value;
    case hint_independent_brake_release: return mover->IndependentBrakePos < 0.05;
    // Also done when ASB is not 1 or there is no sandbox, so the hint does not linger on vehicles
    // where it does not apply.
    case hint_anti_slip_brake: return power->ASB != 1 || power->WheelspinBrakeDemand > 0.0 || power->SandCap <= 0;
    case hint_wait_passenger_exchange: return orders_wait_time >= 0.0;
    case hint_wait_departure_time: return !waiting_for_departure;
    case hint_lights_pc1: {
        int const lit = leading_lights(ConsistFront());
        // The first test is a mask, so further lamps may be lit beside 0x15. The other accepted
        // patterns are 0x184 and exactly 64.
        return (lit & 0x15) == 0x15 || ((lit & 0x180) != 0 && (lit & 0x184) == 0x184) || lit == 64;
    }
    case hint_lights_pc2: {
        int const lit = leading_lights(ConsistFront());
        // Unlike the Pc 1 test, 0x16 has to match exactly; an additional lamp makes it fail unless
        // the second pattern fits.
        return lit == 0x16 || ((lit & 0x180) != 0 && (lit & 0x106) == 0x106);
    }
    case hint_lights_pc5: {
        int const lit = trailing_lights(LastVehicle != nullptr ? LastVehicle : Vehicle);
        // Either both bits of 0x22 or the single bit 0x40 is accepted as a tail signal.
        return (lit & 0x22) == 0x22 || (lit & 0x40) != 0;
    }
    case hint_lights_tb1:
        // Both ends must match exactly, with the same 16 and 1 that HintAction sets.
        return leading_lights(ConsistFront()) == 16 && trailing_lights(LastVehicle != nullptr ? LastVehicle : Vehicle) == 1;
    case hint_lights_off:
        return leading_lights(ConsistFront()) == 0 && trailing_lights(LastVehicle != nullptr ? LastVehicle : Vehicle) == 0;
    case hint_releaser_on: return mover->Brake != nullptr && mover->Brake->ReleaserActive();
    case hint_releaser_off: return mover->Brake == nullptr || !mover->Brake->ReleaserActive();
    case hint_compress_buffers: return std::abs(power->TractionForce) > 30.0 || (CurrentOrder() & 0x10) == 0;
    // Equal cab numbers are not enough, because they are also equal when both are 0; the cab has
    // to be activated as well.
    case hint_cab_activate: return mover->OccupiedCab == mover->ActiveCab && mover->CabActivated;
    case hint_cab_deactivate: return mover->ActiveCab == 0 && !mover->CabActivated;
    // Waits and switches have their own cases above. Horn off and brake lap have none, so they end
    // here as done, in line with SetHint never queuing them.
    default: return true;
    }
}

// Gives the resistor table row for the current main controller position. RList must not be empty:
// the upper bound would be -1 and no row would exist.
TResistorRow const &TAutoDriver::ControllerRow(TVehiclePhysics const &physics)
{
    // With 10 rows, position 12 reads row 9 and a negative position reads row 0.
    int const row = std::clamp(physics.MainCtrlPos, 0, static_cast<int>(physics.RList.size()) - 1);
    return physics.RList[static_cast<std::size_t>(row)];
}

// Carries out a hint once on the vehicle, without checking whether it worked; HintDone judges that
// afterwards. Waiting hints have no case, as there is nothing to operate. The value is the
// caller's own, before QueuedHintValue replaces it for the queue.
void TAutoDriver::HintAction(int id, float value)
{
    if (Mover == nullptr || PowerMover == nullptr) {
        return;
    }
    auto &mover = *Mover;
    auto &power = *PowerMover;
    auto *unit = PantographMover();
    switch (id) {
    case hint_battery_on: mover.SetBattery(true, along_train); break;
    case hint_battery_off: mover.SetBattery(false, along_train); break;
    case hint_radio_on: mover.RadioOn = true; break;
    case hint_radio_off: mover.RadioOn = false; break;
    case hint_radio_channel: RadioChannel = static_cast<int>(value); break;
    case hint_oil_pump_on: power.SetOilPump(true, along_train); break;
    case hint_oil_pump_off: power.SetOilPump(false, along_train); break;
    case hint_fuel_pump_on: power.SetFuelPump(true, along_train); break;
    case hint_fuel_pump_off: power.SetFuelPump(false, along_train); break;
    case hint_pantograph_valve_primary: pantograph_three_way_valve = 1; break;
    case hint_pantograph_valve_auxiliary: pantograph_three_way_valve = 0; break;
    case hint_pantograph_compressor_on:
    case hint_pantograph_compressor_off:
        if (unit != nullptr) {
            unit->AuxCompressorOn = id == hint_pantograph_compressor_on;
        }
        break;
    case hint_pantographs_valve_on:
        if (unit != nullptr) {
            unit->CommandSelectedPantographs(1, along_train);
        }
        break;
    case hint_pantograph_a_up:
    case hint_pantograph_a_down:
    case hint_pantograph_b_up:
    case hint_pantograph_b_down:
        if (unit != nullptr) {
            // Relies on the four ids being consecutive in the order A up, A down, B up, B down.
            // For B up the index is 1 and the command 1; lowering sends 2.
            int const pantograph = id <= hint_pantograph_a_down ? 0 : 1;
            bool const raise = id == hint_pantograph_a_up || id == hint_pantograph_b_up;
            unit->CommandPantograph(pantograph, raise ? 1 : 2, along_train);
        }
        break;
    case hint_converter_on: power.SetConverter(true, along_train); break;
    case hint_converter_off: power.SetConverter(false, along_train); break;
    case hint_converter_relay_reset: mover.ResetRelays(8, along_train); break;
    case hint_ground_relay_reset: mover.ResetRelays(1, along_train); break;
    case hint_motor_overload_reset: power.ResetRelays(4, along_train); break;
    case hint_line_breaker_close: power.SetMainSwitch(true, along_train); break;
    case hint_line_breaker_open: power.SetMainSwitch(false, along_train); break;
    case hint_compressor_on: power.SetCompressor(true, along_train); break;
    case hint_compressor_off: power.SetCompressor(false, along_train); break;
    case hint_front_blowers_on:
    case hint_rear_blowers_on: {
        int const blower = id == hint_front_blowers_on ? 0 : 1;
        // The off switch is released as well as the on switch set, because the test for this hint
        // rejects a blower with SwitchOff still on.
        power.SetMotorBlowersOff(false, blower, along_train);
        power.SetMotorBlowers(true, blower, along_train);
        break;
    }
    case hint_spring_brake_on: mover.SetSpringBrake(true); break;
    case hint_spring_brake_off: mover.SetSpringBrake(false); break;
    case hint_manual_brake_on: mover.IncreaseManualBrake(20); break;
    case hint_manual_brake_off: mover.DecreaseManualBrake(20); break;
    case hint_engine_idle:
        // Steps up until a row with R above 0 is reached. The row is checked before each step, so
        // a controller already there does not move, and a refused step ends the loop.
        for (int step = 0; step < repeat_limit && ControllerRow(power).R <= 0.0 && power.MainControllerUp(1); ++step) {
        }
        break;
    case hint_series_mode:
        // Nothing is moved when the motors already run in a single group. Otherwise field shunting
        // is taken off first, and only then does the main controller step down to a row with fewer
        // than two parallel groups.
        if (ControllerRow(power).ParallelGroups > 1) {
            if (power.ScndCtrlPos > 0) {
                power.SecondaryControllerDown(2);
            }
            for (int step = 0; step < repeat_limit && ControllerRow(power).ParallelGroups > 1 &&
                               power.MainControllerDown(1);
                 ++step) {
            }
        }
        break;
    case hint_water_heater_on: power.SetWaterHeater(true, along_train); break;
    case hint_water_heater_off: power.SetWaterHeater(false, along_train); break;
    case hint_water_heater_breaker_on: power.SetWaterHeaterBreaker(true, along_train); break;
    case hint_water_heater_breaker_off: power.SetWaterHeaterBreaker(false, along_train); break;
    case hint_water_pump_on: power.SetWaterPump(true, along_train); break;
    case hint_water_pump_off: power.SetWaterPump(false, along_train); break;
    case hint_water_pump_breaker_on: power.SetWaterPumpBreaker(true, along_train); break;
    case hint_water_pump_breaker_off: power.SetWaterPumpBreaker(false, along_train); break;
    case hint_water_circuits_link: power.SetWaterCircuitsLink(true, along_train); break;
    case hint_water_circuits_unlink: power.SetWaterCircuitsLink(false, along_train); break;
    case hint_master_neutral:
        // The whole work is done in the loop condition: DecreaseTraction is repeated until it
        // reports that nothing more can be reduced.
        for (int step = 0; step < repeat_limit && DecreaseTraction(true); ++step) {
        }
        break;
    case hint_master_position:
        // Stops at the first position that allows a change of direction, so the controller need
        // not go all the way to zero.
        for (int step = 0; step < repeat_limit && !power.CanChangeDirection() && power.MainControllerDown(1); ++step) {
        }
        break;
    case hint_brake_pipe_filling:
        if (mover.HandlePipeUnlockPos != -3.0) {
            for (int step = 0; step < repeat_limit && brake_wanted >= mover.HandlePipeUnlockPos && DecreaseBrake();
                 ++step) {
            }
        }
        break;
    case hint_train_brake_release: ReleaseTrainBrake(); break;
    case hint_train_brake_apply:
        // With BrakeHandle 2 the handle is moved straight to its ep_full position, unless
        // emergency braking is active. In all other cases only the wanted braking level is set, to
        // 3.0, and the handle is not touched here.
        if (mover.BrakeHandle == 2 && !mover.EmergencyBrakeFlag && mover.TrainHandle != nullptr) {
            mover.SetBrakeHandlePosition(named_position(mover, handle_position::ep_full));
        } else {
            brake_wanted = 3.0;
        }
        break;
    case hint_reverser_forward: SetReverser(true); break;
    case hint_reverser_backward: SetReverser(false); break;
    case hint_reverser_opposite:
        // Turns the wanted travel direction into a reverser setting as seen from the occupied cab:
        // direction -1 in cab -1 gives 1, so forward. A product of 0 also selects forward.
        // UpdateActiveCab follows because the travel direction depends on the new reverser
        // position.
        SetReverser(wanted_direction * mover.OccupiedCab >= 0);
        UpdateActiveCab();
        break;
    case hint_reverser_neutral: ReverserToNeutral(); break;
    case hint_sanding_on: power.SetSandbox(true, along_train); break;
    case hint_sanding_off: power.SetSandbox(false, along_train); break;
    case hint_door_locks_on: mover.SetDoorLock(true, along_train); break;
    case hint_departure_signal_on: mover.SetDepartureSignal(true, along_train); break;
    case hint_departure_signal_off: mover.SetDepartureSignal(false, along_train); break;
    case hint_doors_right_open: mover.CommandDoors(1, true, along_train); break;
    case hint_doors_right_close: mover.CommandDoors(1, false, along_train); break;
    case hint_doors_left_open: mover.CommandDoors(0, true, along_train); break;
    case hint_doors_left_close: mover.CommandDoors(0, false, along_train); break;
    case hint_door_permit_right_on: mover.SetDoorPermit(1, true, along_train); break;
    case hint_door_permit_right_off: mover.SetDoorPermit(1, false, along_train); break;
    case hint_door_permit_left_on: mover.SetDoorPermit(0, true, along_train); break;
    case hint_door_permit_left_off: mover.SetDoorPermit(0, false, along_train); break;
    case hint_horn_on: horn_flags = saturated_int(value); break;
    case hint_horn_off: horn_flags = 0; break;
    case hint_consist_lights_on:
        // The on and off switches are separate, so they are always written as an opposite pair;
        // the on test wants the first set and the second clear.
        mover.SetCompartmentLights(true, along_train);
        mover.SetCompartmentLightsOff(false, along_train);
        break;
    case hint_consist_lights_off:
        mover.SetCompartmentLights(false, along_train);
        mover.SetCompartmentLightsOff(true, along_train);
        break;
    case hint_consist_heating_on: mover.SetHeating(true, along_train); break;
    case hint_consist_heating_off: mover.SetHeating(false, along_train); break;
    case hint_alerter_acknowledge:
        // Acknowledges only when the safety system asks for it, so a repeated hint does not
        // operate the button needlessly.
        if (mover.SafetySystem.AcknowledgeRequired()) {
            mover.AcknowledgeSafetySystem();
        }
        break;
    case hint_coupler_adapter_attach:
    case hint_coupler_adapter_remove:
        if (auto *front = ConsistFront(); front != nullptr) {
            int const end = std::clamp(static_cast<int>(value), 0, 1);
            if (id == hint_coupler_adapter_attach) {
                front->AttachCouplerAdapter(end, false);
            } else {
                front->RemoveCouplerAdapter(end);
            }
        }
        break;
    case hint_field_shunting_off: power.SecondaryControllerDown(2); break;
    case hint_tractive_force_down: DecreaseTraction(false); break;
    case hint_tractive_force_up: IncreaseTraction(); break;
    case hint_braking_force_down:
        // The brake is stepped first, and a positive value then replaces the wanted level, limited
        // to 6.0: a value of 8 gives 6. With value 0 the single step is all that happens, and a
        // refused step leaves brake_wanted to DecreaseBrake alone.
        if (DecreaseBrake() && value > 0.f) {
            brake_wanted = std::clamp(static_cast<double>(value), -2.0, 6.0);
        }
        break;
    case hint_braking_force_up:
        if (IncreaseBrake() && value > 0.f) {
            brake_wanted = std::clamp(static_cast<double>(value), -2.0, 6.0);
        }
        break;
    case hint_train_brakes_release:
        for (int step = 0; step < repeat_limit && DecreaseBrake(); ++step) {
        }
        break;
    case hint_train_brake_lap: LapTrainBrake(); break;
    case hint_independent_brake_apply:
        // A brake already at 1.0 or more is left where it is, so repeating the hint does not move
        // it again.
        if (mover.IndependentBrakePos < 1.0) {
            mover.IncreaseIndependentBrake(10);
            if (mover.LocalBrakeTraxx) {
                mover.DecreaseIndependentBrake(1);
            }
        }
        break;
    case hint_independent_brake_release: ReleaseIndependentBrake(); break;
    case hint_anti_slip_brake: power.ApplyWheelspinBrake(); break;
    case hint_lights_pc1:
        if (auto *front = ConsistFront(); front != nullptr) {
            // 21 is 0x15, the first pattern the Pc 1 test accepts.
            front->SetLights(21, -1);
        }
        break;
    case hint_lights_pc2:
        if (auto *front = ConsistFront(); front != nullptr) {
            // 22 is 0x16, the exact pattern the Pc 2 test looks for.
            front->SetLights(22, -1);
        }
        break;
    case hint_lights_pc5:
        if (auto *rear = LastVehicle != nullptr ? LastVehicle : Vehicle; rear != nullptr) {
            // 98 is 0x62, which holds both 0x22 and 0x40, so the tail lamp test passes by either
            // route.
            rear->SetLights(-1, 98);
        }
        break;
    case hint_lights_tb1: SetLightsBothEnds(16, 1); break;
    case hint_lights_off: SetLightsBothEnds(0, 0); break;
    case hint_releaser_on: mover.SetBrakeReleaser(1); break;
    case hint_releaser_off: mover.SetBrakeReleaser(0); break;
    case hint_compress_buffers:
        if (std::abs(power.TractionForce) < 50000.0) {
            IncreaseTraction();
        }
        break;
    case hint_cab_activate:
        // Without the battery or its circuit the cab is not activated, and the hint stays queued
        // until it is.
        if (mover.Battery || mover.BatteryCircuitOn) {
            mover.ActivateCab(true);
            // a train woken standing has no direction yet: without one its speed reads as 0
            UpdateActiveCab();
            CheckConsist(0);
        }
        break;
    case hint_cab_deactivate: mover.DeactivateCab(true); break;
    default: break;
    }
}

// Needs Mover to be set; HintAction has checked it before calling.
void TAutoDriver::ReleaseTrainBrake()
{
    // Only ever lowers the wanted level: 3.0 becomes 0.0, while -1.0 stays as it is.
    brake_wanted = std::min(brake_wanted, 0.0);
    if (Mover->TrainHandle != nullptr) {
        Mover->SetBrakeHandlePosition(named_position(*Mover, handle_position::running));
    }
}

// Moves the handle only and leaves brake_wanted alone. Like ReleaseTrainBrake it needs Mover to be
// set.
void TAutoDriver::LapTrainBrake()
{
    if (Mover->TrainHandle != nullptr) {
        Mover->SetBrakeHandlePosition(named_position(*Mover, handle_position::neutral));
    }
}

// Removes queued hints that a new one contradicts. Hints for the same control form groups that are
// cleared together, including the new hint's own earlier record; for the remaining ids
// OppositeHint names at most one to drop. SetHint calls this before queuing, as the reverse order
// would delete the new record of a grouped hint.
void TAutoDriver::CancelHints(int id)
{
    switch (id) {
    case hint_engine_idle:
    case hint_series_mode:
    case hint_master_neutral:
    case hint_master_position:
    case hint_field_shunting_off:
    case hint_tractive_force_down:
    case hint_compress_buffers:
        RemoveMasterControllerHints();
        return;
    case hint_tractive_force_up:
        RemoveMasterControllerHints();
        // Asking for more traction also withdraws requests to brake harder, which would work
        // against it.
        RemoveHint(hint_braking_force_up);
        RemoveHint(hint_independent_brake_apply);
        return;
    case hint_brake_pipe_filling:
    case hint_train_brake_release:
    case hint_train_brake_apply:
    case hint_braking_force_down:
    case hint_braking_force_up:
    case hint_train_brakes_release:
    case hint_train_brake_lap:
        RemoveTrainBrakeHints();
        return;
    case hint_reverser_forward:
    case hint_reverser_backward:
    case hint_reverser_opposite:
    case hint_reverser_neutral:
        RemoveReverserHints();
        return;
    // Ids 94 to 98 are Pc 1, Pc 2, Pc 5, Tb 1 and lights off. Pc 1 does not cancel 96, because the
    // tail lamps are at the other end of the train and both signals can be wanted together.
    case hint_lights_pc1: RemoveHint(95), RemoveHint(97), RemoveHint(98); return;
    case hint_lights_pc2: RemoveHint(94), RemoveHint(97), RemoveHint(98); return;
    case hint_lights_pc5: RemoveHint(97), RemoveHint(98); return;
    case hint_lights_tb1: RemoveHint(94), RemoveHint(95), RemoveHint(96), RemoveHint(98); return;
    case hint_lights_off: RemoveHint(94), RemoveHint(95), RemoveHint(96), RemoveHint(97); return;
    default: break;
    }
    // Reached only by ids outside the groups; a result of -1 means there is nothing to cancel.
    if (int const opposite = OppositeHint(id); opposite >= 0) {
        RemoveHint(opposite);
    }
}

// The one hint each row cancels besides the groups; -1 for none.
int TAutoDriver::OppositeHint(int id)
{
    // Indexed by hint id: entry 0 is 1 and entry 1 is 0, so battery on and off cancel each other.
    // Grouped ids hold -1. A new hint needs its entry here, because an omitted one would be 0 and
    // cancel the battery hint.
    static constexpr std::array<int, driver_hint_count> opposite{
        1,  0,  3,  2,  -1, 6,  5,  8,  7,  10, 11, 12, 11, 14, -1, 16, 15, 18, 17, 20, 19, -1, -1, -1, 25, 24,
        27, 26, 29, -1, 31, -1, 33, 32, 35, 34, -1, -1, 39, 38, 41, 40, 43, 42, 45, 44, 47, 46, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, 61, 60, -1, 64, 63, 66, 65, 68, 67, 70, 69, 72, 71, 74, -1, 76, 75, 78,
        77, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 90, 89, -1, -1, -1, -1, -1, -1, -1, -1, 100, 99, -1, 103, 102};
    return id >= 0 && id < driver_hint_count ? opposite[static_cast<std::size_t>(id)] : -1;
}

// Chooses the value that HintDone will compare against for as long as the hint is queued. Radio
// channel and pantograph raising keep the caller's value; others get a target worked out from the
// vehicle's state at this moment.
float TAutoDriver::QueuedHintValue(int id, float value) const
{
    switch (id) {
    case hint_radio_channel:
    case hint_pantograph_a_up:
    case hint_pantograph_b_up:
        return value;
    case hint_master_position: return PowerMover != nullptr ? static_cast<float>(PowerMover->DirChangeMaxPos) : 0.f;
    case hint_tractive_force_down: {
        double const force = PowerMover != nullptr ? std::abs(PowerMover->TractionForce) : 0.0;
        return static_cast<float>(std::min(std::max(0.95 * force, force - 5.0), 0.0));
    }
    case hint_braking_force_down: {
        double const force = PowerMover != nullptr ? std::abs(PowerMover->BrakeForce) : 0.0;
        return static_cast<float>(std::min(0.95 * force, 0.0));
    }
    case hint_braking_force_up: {
        double const force = PowerMover != nullptr ? std::abs(PowerMover->BrakeForce) : 0.0;
        // The target is 5 percent or 5 units above the present force, whichever is more: 40 gives
        // 45, and 200 gives 210. The fixed part makes sure that a brake starting from zero still
        // has a rise to show.
        return static_cast<float>(std::max(std::max(1.05 * force, force + 5.0), 0.0));
    }
    case hint_independent_brake_apply:
        return Mover != nullptr && Mover->LocalBrakeTraxx ? 0.f : 1.f;
    default: return 0.f;
    }
}

// Entry point for giving a hint. It acts first when the computer drives, then clears contradicting
// hints, then queues this one with its completion test. Acting first lets AddHint see the result,
// so a hint fulfilled at once never enters the list. Ids without a row are ignored.
void TAutoDriver::SetHint(int id, float value)
{
    if (!has_row(id)) {
        return;
    }
    // With assistance on, these two hints are carried out for a human driver as well; the rest are
    // left to the driver.
    bool const assisted = assistance && (id == hint_coupler_adapter_remove || id == hint_lights_pc5);
    if (AIControlled || assisted) {
        HintAction(id, value);
    }
    CancelHints(id);
    // Both have acted and cancelled by now. They have no completion test, so there is nothing to
    // queue.
    if (id == hint_horn_off || id == hint_train_brake_lap) {
        return;
    }
    // The stored test captures this and reads the live state at each check, so a record must not
    // outlive the driver object or be handed to another one.
    AddHint(id, [this, id](float queued) { return HintDone(id, queued); }, QueuedHintValue(id, value));
}

// Queues a hint unless its test already passes, and keeps at most one record per id. The test is
// called right away, so it must not be empty.
void TAutoDriver::AddHint(int id, std::function<bool(float)> test, float value)
{
    // Returns without touching an older record of the same id; that one is left for UpdateHints to
    // judge by its own value.
    if (test(value)) {
        return;
    }
    for (auto &record : hints) {
        if (record.id == id) {
            // Only the value is renewed. The record keeps its place in the list and its old test,
            // which does the same job because it depends on the id alone.
            record.value = value;
            return;
        }
    }
    hints.push_back(driver_hint_record{id, value, std::move(test)});
}

// Does nothing when the hint is not queued, so callers can cancel without asking first.
void TAutoDriver::RemoveHint(int id)
{
    hints.remove_if([id](driver_hint_record const &record) { return record.id == id; });
}

void TAutoDriver::RemoveMasterControllerHints()
{
    // Engine idle, series mode, neutral, set position, less and more tractive force, and buffer
    // compression. The literals are hint ids and have to follow the enumerators if those are
    // renumbered.
    for (int id : {36, 37, 49, 50, 83, 84, 101}) {
        RemoveHint(id);
    }
}

void TAutoDriver::RemoveReverserHints()
{
    // The four reverser hints: forward, reverse, opposite and neutral.
    for (int id : {54, 55, 56, 57}) {
        RemoveHint(id);
    }
}

void TAutoDriver::RemoveTrainBrakeHints()
{
    // Pipe filling, release and apply (51 to 53), then less and more braking force, release of the
    // train brakes and lap (85 to 88).
    for (int id : {51, 52, 53, 85, 86, 87, 88}) {
        RemoveHint(id);
    }
}

// Drops the hints whose test now passes and keeps the others in order. No action is repeated here.
// The tests run while the list is being walked, so they must not add or remove hints.
void TAutoDriver::UpdateHints()
{
    hints.remove_if([](driver_hint_record const &record) { return record.test(record.value); });
}

// True only while the hint is pending: one that was fulfilled at once, or has since been completed
// or cancelled, gives false.
bool TAutoDriver::HasHint(int id) const
{
    return std::any_of(hints.begin(), hints.end(), [id](driver_hint_record const &record) { return record.id == id; });
}
