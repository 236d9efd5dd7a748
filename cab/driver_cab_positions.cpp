// TDriverCab::InitialiseControlPositions: the cab's switches put where the vehicle's present state has them.
#include "cab/driver_cab.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

#include "cab/cab_door_sides.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

// Two-state switches in this file use 0 for off and 1 for on.
float on(bool state) {
    return state ? 1.f : 0.f;
}

// A spring-return switch rests in its middle.
void put_switch(TCabGauge &gauge, bool state) {
    // The test is for type 2 exactly, so a gauge of type 3 still shows the state.
    gauge.PutValue(gauge.Type() == 2 ? 0.5f : on(state));
}

// Tests a single bit, so types 2 and 3 both have bit 2 set. Comparing Type() with 2 lets type 3
// through, and the two tests are not interchangeable.
bool type_bit(TCabGauge const &gauge, int bit) {
    return (gauge.Type() & bit) != 0;
}

// Channel 1 stands in when there is no vehicle or driver, which puts the channel switch at
// position 0 once the caller subtracts 1.
int radio_channel(TDynamicObject const *vehicle) {
    return vehicle != nullptr && vehicle->Driver != nullptr ? vehicle->Driver->RadioChannel : 1;
}

constexpr int max_walk = 1000; // vehicles; a ring ends the walk here

// The enabled flags of the train's inverters, counted from the consist's end on the active cab's side,
// over the vehicles with more than one inverter.
void put_inverter_toggles(std::array<TCabGauge, 12> &toggles, TDynamicObject *occupied, int active_cab) {
    if (occupied == nullptr) {
        return;
    }
    // Cab -1 starts from end 1, and the other values start from end 0.
    int out = active_cab < 0 ? 1 : 0;
    TDynamicObject *vehicle = occupied->ConsistEndFrom(out, coupling::control);
    out = 1 - out; // the first vehicle's outer end is behind us; the walk leaves by the other one
    // This index runs on across vehicles. With inverter counts of 2, 1 and 4 the first vehicle
    // fills toggles 0 and 1, the second is passed over, and the third fills 2 to 5. Toggles beyond
    // the last inverter keep their value.
    std::size_t next = 0;
    for (int step = 0; vehicle != nullptr && next < toggles.size() && step < max_walk; ++step) {
        TVehiclePhysics const *physics = vehicle->Physics.get();
        if (physics == nullptr) {
            break;
        }
        if (physics->Inverters.size() > 1) {
            // The second bound stops the filling inside a vehicle once the twelve toggles are used
            // up.
            for (std::size_t i = 0; i < physics->Inverters.size() && next < toggles.size(); ++i) {
                // The toggle shows the inverter as enabled, hence the negated cut-out flag.
                toggles[next++].PutValue(on(!physics->Inverters[i].CutOut));
            }
        }
        // The walk goes on just as long as the coupler ahead carries the control connection; a
        // vehicle coupled without it ends the group.
        if ((physics->Couplers[out].CouplingBits & coupling::control) == 0) {
            break;
        }
        vehicle = vehicle->Neighbour(out);
    }
}

} // namespace

// Copies the state of the vehicle into the positions of the switches and changes nothing in the
// vehicle itself. Without an occupied vehicle the switches stay as they are. The gauges have to be
// loaded beforehand, because their types and submodels decide which of them are set and how.
void TDriverCab::InitialiseControlPositions(int cab) {
    if (occupied_mover == nullptr) {
        return;
    }
    // The rear cab can arrive as -1. It is turned into 2 before the end record, the light side and
    // the door sides are chosen from it.
    if (cab < 0) {
        cab = 2;
    }
    TVehiclePhysics &occupied = *occupied_mover;
    // Each reference falls back on the one before it: the unit vehicle on the controlling one, and
    // that on the occupied one. The code below can then use all three without null tests.
    TVehiclePhysics &controlling = controlling_mover_ != nullptr ? *controlling_mover_ : occupied;
    TVehiclePhysics &unit = unit_mover != nullptr ? *unit_mover : controlling;
    TCab const &end = ends[cab == 1 || cab == 2 ? cab : 0];
    bool const rear = cab == 2;

    put_switch(battery_sw, occupied.Battery);
    put_switch(cabactivation_sw, occupied.OccupiedCab == occupied.ActiveCab && occupied.CabActivated);
    if (main_sw.SubModel != nullptr) {
        put_switch(main_sw, line_breaker_state >= 1);
    }
    stlinoff_bt.PutValue(on(controlling.MotorConnectorsOpen));
    // Channels count from 1 and switch positions from 0.
    radiochannel_sw.PutValue(static_cast<float>(radio_channel(occupied_vehicle) - 1));

    if (pantselected_sw.Type() == 1) {
        pantselected_sw.PutValue(on(unit.PantsRaiseRequest));
    } else if (!HasControl("pantselectedoff_sw:")) {
        pantselected_sw.PutValue(0.5f);
    }
    if (pantselectedoff_sw.Type() == 1) {
        pantselectedoff_sw.PutValue(on(unit.PantsLowerRequest));
    }
    pantvalves_sw.PutValue(0.5f);
    pantcompressorvalve_sw.PutValue(on(!controlling.PantsValveOpen));
    pantcompressor_sw.PutValue(on(unit.AuxCompressorOn));

    // With an "impulse" converter the switch does not stand for the converter's state, so its
    // position is left untouched.
    if (occupied.Converter != "impulse") {
        converter_sw.PutValue(on(controlling.ConverterAllow));
    }
    converterlocal_sw.PutValue(on(controlling.ConverterLocalAllowed));
    compressor_sw.PutValue(on(controlling.CompressorAllow));
    compressorlocal_sw.PutValue(on(controlling.CompressorLocalAllowed));
    compressorlist_sw.PutValue(static_cast<float>(occupied.CompressorListPos - 1));

    // When ImaxLo is 1 the switch shows whether ImaxHi is also 1; otherwise it follows the flag
    // for the switch itself.
    bool const two_levels = controlling.ImaxLo == 1;
    maxcurrent_sw.PutValue(two_levels ? on(controlling.ImaxHi == 1) : on(controlling.MaxCurrentSwitchOn));

    lights_sw.PutValue(static_cast<float>(occupied.LightsPos - 1));
    // Index 1 holds the lights of the rear end and index 0 those of the front. Each switch then
    // reads its own bit: a value of 0x11 turns on the left and right lights and leaves the upper
    // one off.
    int const lights = occupied.EndLights[rear ? 1 : 0];
    leftlight_sw.PutValue(on((lights & 0x01) != 0));
    rightlight_sw.PutValue(on((lights & 0x10) != 0));
    upperlight_sw.PutValue(on((lights & 0x04) != 0));
    leftend_sw.PutValue(on((lights & 0x02) != 0));
    rightend_sw.PutValue(on((lights & 0x20) != 0));
    dimheadlights_sw.PutValue(on(occupied_vehicle != nullptr && occupied_vehicle->HeadlightsDimmed));
    cablightdim_sw.PutValue(on(end.light_dimmed));
    put_switch(compartmentlights_sw, occupied.CompartmentLightsOn);
    instrumentlight_sw.PutValue(on(instrument_light));
    dashboardlight_sw.PutValue(on(dashboard_light));
    timetablelight_sw.PutValue(on(timetable_light));

    // The cab number goes into the choice of record, since left and right are taken as seen from
    // the cab in use.
    auto const &left_doors = occupied.Doors[cab_doors::record(cab, cab_doors::side::left)];
    auto const &right_doors = occupied.Doors[cab_doors::record(cab, cab_doors::side::right)];
    // Switches with bit 2 in their type are skipped here and below, so the permit state does not
    // move a switch that springs back.
    if (!type_bit(doorleftpermit_sw, 2)) {
        doorleftpermit_sw.PutValue(on(left_doors.Permit));
    }
    if (!type_bit(doorrightpermit_sw, 2)) {
        doorrightpermit_sw.PutValue(on(right_doors.Permit));
    }
    doorpermitpreset_sw.PutValue(static_cast<float>(occupied.DoorPermitListDefault));
    // The door switches are inverted: 1 stands for closed and 0 for open.
    door_left_sw.PutValue(on(!left_doors.IsOpen));
    door_right_sw.PutValue(on(!right_doors.IsOpen));
    door_signalling_sw.PutValue(on(occupied.DoorClosureWarning));
    if (!type_bit(doorstep_sw, 2)) {
        doorstep_sw.PutValue(on(occupied.DoorStepOn));
    }
    if (!type_bit(trainheating_sw, 2)) {
        trainheating_sw.PutValue(on(controlling.HeatingOn));
    }

    int const delay = occupied.BrakeDelayMode;
    if (brakeprofile_sw.SubModel != nullptr) {
        // Bit 4 takes precedence and gives position 2 whatever the lower bits hold. Without it,
        // mode 1 gives 0 and mode 2 gives 1.
        brakeprofile_sw.PutValue((delay & 4) != 0 ? 2.f : static_cast<float>(delay - 1));
    }
    if (brakeprofileg_sw.SubModel != nullptr) {
        brakeprofileg_sw.PutValue(on(delay == 1));
    }
    if (brakeprofiler_sw.SubModel != nullptr) {
        brakeprofiler_sw.PutValue(on((delay & 4) != 0));
    }
    if (brakeopmode_sw.SubModel != nullptr) {
        int const mode = occupied.BrakeOpMode;
        // The mode is a power of two and the position is its exponent: 1, 2, 4 and 8 give 0, 1, 2
        // and 3. Modes below 1 go to 0, as they have no usable logarithm.
        brakeopmode_sw.PutValue(mode < 1 ? 0.f : std::floor(std::log2(static_cast<float>(mode))));
    }

    alarmchain.PutValue(on(controlling.AlarmChainPulled));
    nextcurrent_sw.PutValue(on(next_current));

    waterpumpbreaker_sw.PutValue(on(controlling.WaterPump.Breaker));
    waterheaterbreaker_sw.PutValue(on(controlling.WaterHeater.Breaker));
    waterheater_sw.PutValue(on(controlling.WaterHeater.Switch));
    watercircuitslink_sw.PutValue(on(controlling.WaterCircuitsLink));
    // Each pair joins a gauge to its state so that one test serves all of them: type 2 switches
    // keep their place and the others show the state. The last switch is on when either blower is
    // switched off.
    for (auto [gauge, state] : {std::pair{&waterpump_sw, controlling.WaterPump.SwitchOn},
             std::pair{&fuelpump_sw, controlling.FuelPump.SwitchOn}, std::pair{&oilpump_sw, controlling.OilPump.SwitchOn},
             std::pair{&motorblowersfront_sw, controlling.MotorBlowers[0].SwitchOn},
             std::pair{&motorblowersrear_sw, controlling.MotorBlowers[1].SwitchOn},
             std::pair{&motorblowersalloff_sw,
                 controlling.MotorBlowers[0].SwitchOff || controlling.MotorBlowers[1].SwitchOff}}) {
        if (gauge->Type() != 2) {
            gauge->PutValue(on(state));
        }
    }

    if (type_bit(scndctrl, 2)) {
        // With bit 1 also set the control rests in the middle, otherwise at 0.
        scndctrl.PutValue(type_bit(scndctrl, 1) ? 0.5f : 0.f);
    }
    if (!type_bit(tempomat_sw, 2)) {
        tempomat_sw.PutValue(on(controlling.SpeedCtrlEnabled));
    }
    if (autosandallow_sw.Type() != 2) {
        autosandallow_sw.PutValue(on(controlling.AutoSandAllowed));
    }
    radiovolume_sw.PutValue(global_settings().sound_volume_radio);

    put_inverter_toggles(invertertoggle, occupied_vehicle, occupied.ActiveCab);
}
