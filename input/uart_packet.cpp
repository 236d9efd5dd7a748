// The 52-byte packet the serial cab desk receives: lamps as bits, gauges scaled to 16 bits, date and time.
#include "input/uart_link.h"

#include <algorithm>
#include <cmath>

#include "cab/cab_hardware_state.h"
#include "simulation/scenario_clock.h"

namespace {

// Into 0 .. 65535, truncated toward zero; NaN is 0.
std::uint16_t saturated_16(double value)
{
    // The negated test also catches NaN, which compares false with everything, so the cast below
    // gets only values it can represent.
    if (!(value > 0.0)) {
        return 0;
    }
    return value >= 65535.0 ? 65535 : static_cast<std::uint16_t>(value);
}

// The share of the range times the scale, at most the scale; 0 for an empty range.
std::uint16_t scaled(double value, float range, float scale)
{
    // Written as a negation so that a NaN range ends here too, ahead of the division.
    if (!(range > 0.f)) {
        return 0;
    }
    // With range 10 and scale 1000, a value of 5 gives 500 and a value of 20 is held at 1000.
    // Negative values come out as 0 through saturated_16.
    return saturated_16(std::min(value / range * scale, static_cast<double>(scale)));
}

// Low byte first whatever the host's byte order: 0x1234 is stored as 0x34, 0x12. Writing single
// bytes also allows odd offsets such as p + 11.
void put_16(std::uint8_t *at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

// Each pair is a bit number and a flag, and a nonzero flag of whatever size sets its bit: {{0, 1},
// {2, 5}} gives 5. Bit numbers must stay within 0 to 7, as the cast drops higher ones.
std::uint8_t bits(std::initializer_list<std::pair<int, std::uint8_t>> flags)
{
    std::uint8_t byte = 0;
    for (auto const &[bit, flag] : flags) {
        if (flag != 0) {
            byte |= static_cast<std::uint8_t>(1u << bit);
        }
    }
    return byte;
}

} // namespace

// Bytes 40 to 51 are not written below and keep the zeros of the initialisation. The method is not
// const because it remembers the last active cab.
std::array<std::uint8_t, uart_link::sent_size> uart_link::build_packet(cab_hardware_state const &s)
{
    std::array<std::uint8_t, sent_size> packet{};
    auto *const p = packet.data();
    p[0] = p[1] = p[2] = p[3] = 0xEF;
    bool const paused = global_settings().pause_flags != 0;
    put_16(p + 4, paused ? 0 : saturated_16(std::trunc(s.speed * config_.tachoscale)));
    p[6] = bits({{0, s.lamp_voltbrake}, {1, s.lamp_vent_ovld}, {2, s.lamp_highcurrent}, {4, s.lamp_mainpipelock},
                 {5, s.direction_forward}, {6, s.direction_backward}});
    p[7] = bits({{0, s.lamp_hvoltageb}, {1, s.door_1_permit}, {2, s.door_1_open}, {3, s.door_2_permit},
                 {4, s.door_2_open}, {5, s.lamp_doorstep}, {6, s.lamp_battery}});
    p[8] = bits({{0, s.lamp_trainheating}, {1, s.lamp_resistors}, {2, s.lamp_slippery}, {6, s.lamp_security_aware},
                 {7, s.lamp_security_cabsignal}});
    p[9] = bits({{0, s.lamp_contactors}, {2, s.lamp_conv_ovld}, {3, s.lamp_diff_relay}, {4, s.lamp_motor_ovld},
                 {5, s.lamp_mainbreaker}, {6, s.lamp_comp_ovld}});
    // With no active cab (0) the bit keeps its last value. Cab 1 sends 0 and cab 2 sends 1.
    if (s.active_cab != 0) {
        last_cab_bit_ = s.active_cab - 1;
    }
    p[10] = bits({{2, static_cast<std::uint8_t>(last_cab_bit_ & 1)}, {3, s.braking_indicator},
                  {4, s.traction_indicator}, {5, s.lamp_radiostop}, {6, s.lamp_springbrakeactive},
                  {7, s.alerter_buzzer}});
    // The entries are used in pairs, the range at an even index and its scale right after it; the
    // three currents share one pair.
    auto const &tune = config_.tune;
    put_16(p + 11, scaled(0.1 * s.brake_cylinder_pressure, tune[8], tune[9]));
    put_16(p + 13, scaled(0.1 * s.brake_pipe_pressure, tune[6], tune[7]));
    put_16(p + 15, scaled(0.1 * s.main_reservoir_pressure, tune[4], tune[5]));
    put_16(p + 17, scaled(s.high_voltage, tune[12], tune[13]));
    put_16(p + 19, scaled(s.current_1, tune[14], tune[15]));
    put_16(p + 21, scaled(s.current_2, tune[14], tune[15]));
    put_16(p + 23, scaled(s.current_3, tune[14], tune[15]));
    namespace clock = scenario_clock;
    // Months counted from January of year 1: March 2024 gives 12 * 2023 + 2 = 24278.
    put_16(p + 25, saturated_16(12.0 * (clock::year - 1) + (clock::month - 1)));
    // Minutes since the month began: day 2 at 01:30 gives 1530, and the last minute of day 31
    // gives 44639, which still fits 16 bits.
    put_16(p + 27, saturated_16(1440.0 * (clock::day - 1) + 60.0 * clock::hour + clock::minute));
    put_16(p + 29, saturated_16(1000.0 * clock::second + clock::millisecond));
    double const tenths_of_metres = std::trunc(s.distance * 10000.0);
    std::uint64_t odometer = 0;
    // Both bounds keep the cast defined: negative, NaN and too large distances leave the odometer
    // at 0.
    if (tenths_of_metres > 0.0 && tenths_of_metres < 1.8e19) {
        odometer = static_cast<std::uint64_t>(tenths_of_metres);
    }
    // Only the low 32 bits are sent, low byte first, so the sent count wraps to 0 after
    // 4294967295.
    for (int i = 0; i < 4; ++i) {
        p[31 + i] = static_cast<std::uint8_t>((odometer >> (8 * i)) & 0xFF);
    }
    put_16(p + 35, scaled(s.low_voltage, tune[16], tune[17]));
    p[37] = s.radio_channel;
    put_16(p + 38, scaled(0.1 * s.pantograph_reservoir_pressure, tune[10], tune[11]));
    return packet;
}
