// TDriverCab::GetHardwareState, the desk's two indicators and the console's gauges: what the hardware links mirror.
#include "cab/driver_cab.h"

#include <algorithm>
#include <cstdint>

#include "cab/cab_door_sides.h"
#include "cab/cab_hardware_state.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "vehicle/cab_feedback_hooks.h"
#include "vehicle/dynamic_object.h"

namespace {

std::uint8_t flag(bool state) {
    return state ? 1 : 0;
}

std::uint8_t lamp(TCabButton const &button) {
    return flag(button.GetValue());
}

// A vehicle without a driver reports channel 1. The clamp has to come before the narrowing cast:
// channel 300 becomes 255 instead of wrapping to 44, and -1 becomes 0 instead of 255.
std::uint8_t channel_byte(TDynamicObject const &vehicle) {
    int const channel = vehicle.Driver != nullptr ? vehicle.Driver->RadioChannel : 1;
    return static_cast<std::uint8_t>(std::clamp(channel, 0, 255));
}

// Mirrors what the lamp members hold at the moment of the call. No power test is applied here,
// unlike the two lamps GetHardwareState takes from vehicle flags.
void take_lamps(cab_hardware_state &state, TDriverCab const &cab) {
    state.lamp_security_cabsignal = lamp(cab.i_security_cabsignal);
    state.lamp_security_aware = lamp(cab.i_security_aware);
    state.lamp_radiostop = lamp(cab.i_radiostop);
    state.lamp_resistors = lamp(cab.i_resistors);
    state.lamp_mainbreaker = lamp(cab.i_mainbreaker);
    state.lamp_diff_relay = lamp(cab.i_diff_relay);
    state.lamp_motor_ovld = lamp(cab.i_motor_ovld);
    state.lamp_contactors = lamp(cab.i_contactors);
    state.lamp_slippery = lamp(cab.i_slippery);
    state.lamp_conv_ovld = lamp(cab.i_conv_ovld);
    state.lamp_converteroff = lamp(cab.i_converteroff);
    state.lamp_comp_ovld = lamp(cab.i_comp_ovld);
    state.lamp_vent_ovld = lamp(cab.i_vent_ovld);
    state.lamp_highcurrent = lamp(cab.i_highcurrent);
    state.lamp_trainheating = lamp(cab.i_trainheating);
    state.lamp_hvoltageb = lamp(cab.i_hvoltageb);
    state.lamp_springbrakeactive = lamp(cab.i_springbrakeactive);
    state.lamp_voltbrake = lamp(cab.i_voltbrake);
}

// Pressures are read straight from the movers, but speed, line voltage and currents are cab fields
// that UpdateInstruments computes, so they are as old as its last run.
void take_values(cab_hardware_state &state, TDriverCab const &cab, TVehiclePhysics const &occupied,
                 TVehiclePhysics const &unit) {
    // The steady reading, not wobbled_speed, so the trembling of the needle stays out of the
    // hardware state.
    state.speed = cab.shown_speed;
    state.main_reservoir_pressure = static_cast<float>(occupied.CompressorTankPressure);
    state.brake_pipe_pressure = static_cast<float>(occupied.BrakePipePressure);
    state.brake_cylinder_pressure = static_cast<float>(occupied.BrakeCylinderPressure);
    state.pantograph_reservoir_pressure = static_cast<float>(unit.PantographPressure);
    state.high_voltage = cab.line_voltage;
    // the current-indicator source switch shows the second group on the first meter
    state.current_1 = cab.meter_currents[cab.next_current ? 2 : 1];
    // The slots don't follow the array order: they take meters 1, 3 and 0, or 2, 3 and 0 with
    // next_current set. The switch touches the first slot alone.
    state.current_2 = cab.meter_currents[3];
    state.current_3 = cab.meter_currents[0];
    state.low_voltage = cab.lvoltage.GetValue();
    state.distance = occupied.Odometer;
}

void take_doors(cab_hardware_state &state, TVehiclePhysics const &occupied) {
    // the first pair is the driver's left
    auto const &first = occupied.Doors[cab_doors::record(occupied.OccupiedCab, cab_doors::side::left)];
    auto const &second = occupied.Doors[cab_doors::record(occupied.OccupiedCab, cab_doors::side::right)];
    state.door_1_permit = flag(first.Permit);
    state.door_1_open = flag(first.IsOpen);
    state.door_2_permit = flag(second.Permit);
    state.door_2_open = flag(second.IsOpen);
}

} // namespace

// The comparison is strict, so a pressure of exactly 0.4 leaves the indicator off, as does a cab
// without a vehicle.
bool TDriverCab::BrakingIndicator() const {
    return occupied_mover != nullptr && occupied_mover->BrakeCylinderPressure > 0.4;
}

// The test is for any current other than zero, so a negative current lights the indicator too.
bool TDriverCab::TractionCurrentIndicator() const {
    auto const *controlling = controlling_mover();
    return controlling != nullptr && controlling->MotorCurrent != 0.0;
}

// Fills the caller's object and returns the same reference. It is reset first, so a cab without
// its movers hands back the defaults and not the values of an earlier call.
cab_hardware_state &TDriverCab::GetHardwareState(cab_hardware_state &state) const {
    state = cab_hardware_state{};
    auto const *controlling = controlling_mover();
    if (occupied_vehicle == nullptr || occupied_mover == nullptr || controlling == nullptr) {
        return state;
    }
    auto const &occupied = *occupied_mover;
    take_lamps(state, *this);
    // Clamped before the cast, as a negative cab number would wrap to a large byte: -1 gives 0,
    // not 255.
    state.active_cab = static_cast<std::uint8_t>(std::clamp(active_cab, 0, 2));
    state.braking_indicator = flag(BrakingIndicator());
    state.traction_indicator = flag(TractionCurrentIndicator());
    state.alerter_buzzer = flag(occupied.SafetySystem.BuzzerActive());
    // Without a unit mover the controlling one supplies the pantograph reservoir pressure; the
    // check above has already ruled out null for it.
    take_values(state, *this, occupied, unit_mover != nullptr ? *unit_mover : *controlling);
    state.radio_channel = channel_byte(*occupied_vehicle);
    // A reverser at 0 clears both direction flags, and the two can't be set together.
    state.direction_forward = flag(controlling->ReverserPos > 0);
    state.direction_backward = flag(controlling->ReverserPos < 0);
    take_doors(state, occupied);
    // lamps of the occupied end without members of their own: their vehicle flags, under the same power
    bool const powered = occupied.Battery || occupied.ConverterOn;
    state.lamp_doorstep = flag(powered && occupied.DoorStepOn);
    // With the converter running and the battery off, the door step lamp can light while this one
    // stays dark.
    state.lamp_battery = flag(powered && occupied.Battery);
    state.spare = 0;
    state.lamp_mainpipelock = 0; // no vehicle flag holds a main-pipe lock
    return state;
}

void TDriverCab::UpdateFeedbackGauges() const {
    if (global_settings().feedbackmode != 4) {
        return;
    }
    cab_hardware_state state;
    // With no vehicle this leaves the default state, and the gauges are still sent those values.
    GetHardwareState(state);
    // The position in this array is the output number, so reordering it moves readings to other
    // gauges. Note that current_2 comes before current_1.
    double const rows[] = {state.main_reservoir_pressure, state.brake_pipe_pressure, state.brake_cylinder_pressure,
                           state.high_voltage,            state.current_2,           state.current_1,
                           state.speed};
    // The bound must match the number of entries in rows.
    for (int row = 0; row < 7; ++row) {
        cab_feedback_analog_output(row, rows[row]);
    }
}
