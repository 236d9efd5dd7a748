// cab_hardware_state: the lamps, indicators and values of the player's cab that a hardware desk mirrors.
#pragma once

#include <cstdint>

// Carries one flat snapshot of lamp bytes and meter readings, with no methods and no pointer back
// to the cab, so a copy keeps the values it was filled with. Zero defaults make a freshly declared
// state read as dark lamps, no active cab and meters at zero. The members have mixed widths and
// stand in no sorted order, so inserting or moving one changes both the memory layout and the
// meaning of a positional initialiser list.
struct cab_hardware_state {
    std::uint8_t lamp_security_cabsignal = 0;
    std::uint8_t lamp_security_aware = 0;
    std::uint8_t lamp_radiostop = 0;
    std::uint8_t lamp_resistors = 0;
    std::uint8_t lamp_mainbreaker = 0;
    std::uint8_t lamp_diff_relay = 0;
    std::uint8_t lamp_motor_ovld = 0;
    std::uint8_t lamp_contactors = 0;
    std::uint8_t lamp_slippery = 0;
    std::uint8_t lamp_conv_ovld = 0;
    std::uint8_t lamp_converteroff = 0;
    std::uint8_t lamp_comp_ovld = 0;
    std::uint8_t lamp_vent_ovld = 0;
    std::uint8_t lamp_highcurrent = 0;
    std::uint8_t lamp_trainheating = 0;
    std::uint8_t active_cab = 0; // 0 none, 1, 2
    std::uint8_t braking_indicator = 0;
    std::uint8_t traction_indicator = 0;
    std::uint8_t alerter_buzzer = 0;
    std::uint8_t lamp_hvoltageb = 0;
    float speed = 0.f; // km/h, as the cab shows it
    float main_reservoir_pressure = 0.f;
    float brake_pipe_pressure = 0.f;
    float brake_cylinder_pressure = 0.f;
    float pantograph_reservoir_pressure = 0.f;
    float high_voltage = 0.f;
    float current_1 = 0.f;
    float current_2 = 0.f;
    float current_3 = 0.f;
    float low_voltage = 0.f;
    double distance = 0.0; // km, the odometer
    std::uint8_t radio_channel = 0;
    std::uint8_t lamp_springbrakeactive = 0;
    std::uint8_t lamp_voltbrake = 0;
    // Two separate bytes, so neither direction can be expressed as both at 0, which is also the
    // default.
    std::uint8_t direction_forward = 0;
    std::uint8_t direction_backward = 0;
    std::uint8_t door_1_permit = 0; // pair 1 the driver's left side, pair 2 the right
    std::uint8_t door_1_open = 0;
    std::uint8_t door_2_permit = 0;
    std::uint8_t door_2_open = 0;
    std::uint8_t lamp_doorstep = 0;
    std::uint8_t lamp_battery = 0;
    std::uint8_t spare = 0;
    std::uint8_t lamp_mainpipelock = 0;
};
