// The record a serial cab desk reads: every field written, door sides, indicators and the power of the lamps.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cab/cab_hardware_state.h"
#include "cab/driver_cab.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "vehicle/cab_feedback_hooks.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"

namespace {

using hardware_state = cab_test::cab_fixture;

// Sets vehicle state by hand, lets a real cab produce its hardware record and compares the two. A
// table of fields lets one test inspect the record byte by byte after a pattern fill; most others
// go through powered_cab, whose read() refreshes the instruments and then fetches a new record. A
// record is a snapshot, so a test changes the mover first and reads again afterwards. The gauge
// test also changes process-wide hooks, settings and the player cab pointer, and puts them back at
// its end.
struct field {
    char const *name;
    std::size_t offset;
    std::size_t size;
};

// Name, offset and size come from one token, so an entry cannot label one member and measure
// another. The array length is written by hand: a surplus entry does not compile, but a missing
// one leaves a zero-sized entry that checks nothing, so list and count must change together.
#define ZQ_FIELD(name) field{#name, offsetof(cab_hardware_state, name), sizeof(cab_hardware_state::name)}
// 20 lamp and indicator bytes, ten floats, the distance and 13 bytes
std::array<field, 44> const fields{
    ZQ_FIELD(lamp_security_cabsignal), ZQ_FIELD(lamp_security_aware), ZQ_FIELD(lamp_radiostop),
    ZQ_FIELD(lamp_resistors),          ZQ_FIELD(lamp_mainbreaker),    ZQ_FIELD(lamp_diff_relay),
    ZQ_FIELD(lamp_motor_ovld),         ZQ_FIELD(lamp_contactors),     ZQ_FIELD(lamp_slippery),
    ZQ_FIELD(lamp_conv_ovld),          ZQ_FIELD(lamp_converteroff),   ZQ_FIELD(lamp_comp_ovld),
    ZQ_FIELD(lamp_vent_ovld),          ZQ_FIELD(lamp_highcurrent),    ZQ_FIELD(lamp_trainheating),
    ZQ_FIELD(active_cab),              ZQ_FIELD(braking_indicator),   ZQ_FIELD(traction_indicator),
    ZQ_FIELD(alerter_buzzer),          ZQ_FIELD(lamp_hvoltageb),      ZQ_FIELD(speed),
    ZQ_FIELD(main_reservoir_pressure), ZQ_FIELD(brake_pipe_pressure), ZQ_FIELD(brake_cylinder_pressure),
    ZQ_FIELD(pantograph_reservoir_pressure), ZQ_FIELD(high_voltage), ZQ_FIELD(current_1),
    ZQ_FIELD(current_2),               ZQ_FIELD(current_3),           ZQ_FIELD(low_voltage),
    ZQ_FIELD(distance),                ZQ_FIELD(radio_channel),       ZQ_FIELD(lamp_springbrakeactive),
    ZQ_FIELD(lamp_voltbrake),          ZQ_FIELD(direction_forward),   ZQ_FIELD(direction_backward),
    ZQ_FIELD(door_1_permit),           ZQ_FIELD(door_1_open),         ZQ_FIELD(door_2_permit),
    ZQ_FIELD(door_2_open),             ZQ_FIELD(lamp_doorstep),       ZQ_FIELD(lamp_battery),
    ZQ_FIELD(spare),                   ZQ_FIELD(lamp_mainpipelock)};
#undef ZQ_FIELD

// A flag byte of 0 or 1 can never equal this, so a leftover shows. The tested state must give no
// float byte of this value either, as a written 0xA5 looks the same as an unwritten one.
constexpr std::uint8_t pattern = 0xA5;

// The fill also covers padding between members, which no assignment has to touch; that is why the
// check goes by the field table and not over the whole record.
cab_hardware_state filled_with_pattern() {
    cab_hardware_state state;
    std::memset(static_cast<void *>(&state), pattern, sizeof(state));
    return state;
}

// A locomotive whose battery feeds the lamps, with a person's cab.
struct powered_cab {
    TDynamicObject *vehicle;
    std::unique_ptr<TDriverCab> cab;
    TVehiclePhysics &mover() const { return *vehicle->Physics; }
    cab_hardware_state read() const {
        // Runs first so that lamps and indicators reflect what the test has just set on the mover;
        // the zero delta lets no time pass.
        cab->UpdateInstruments(0.0);
        cab_hardware_state state;
        EXPECT_EQ(&cab->GetHardwareState(state), &state);
        return state;
    }
};

TEST_F(hardware_state, every_field_is_written) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    loco->Physics->Battery = true;
    cab->UpdateInstruments(0.0);
    auto state = filled_with_pattern();
    cab->GetHardwareState(state);
    auto const *bytes = reinterpret_cast<unsigned char const *>(&state);
    for (auto const &f : fields) {
        for (std::size_t k = 0; k < f.size; ++k) {
            EXPECT_NE(bytes[f.offset + k], pattern) << f.name << " byte " << k;
        }
    }
    EXPECT_EQ(state.spare, 0);

    // a cab without a vehicle writes its record too
    TDriverCab unbound;
    auto empty = filled_with_pattern();
    unbound.GetHardwareState(empty);
    // Zero here, not 1: the fallback channel of 1 belongs to a cab that has a vehicle but no
    // driver.
    EXPECT_EQ(empty.radio_channel, 0);
    EXPECT_EQ(empty.speed, 0.f);
    EXPECT_EQ(empty.lamp_mainpipelock, 0);
}

TEST_F(hardware_state, direction_bytes_follow_the_reverser) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    powered_cab const p{loco, person_cab(loco)};
    struct row {
        int reverser;
        std::uint8_t forward;
        std::uint8_t backward;
    };
    for (auto const &r : {row{1, 1, 0}, row{0, 0, 0}, row{-1, 0, 1}}) {
        p.mover().ReverserPos = r.reverser;
        auto const state = p.read();
        EXPECT_EQ(state.direction_forward, r.forward) << r.reverser;
        EXPECT_EQ(state.direction_backward, r.backward) << r.reverser;
    }
}

TEST_F(hardware_state, door_pairs_swap_with_the_occupied_cab) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    powered_cab const p{loco, person_cab(loco)};
    auto &doors = p.mover().Doors;
    // Both permits are on, so they read 1 from either cab and cannot reveal the swap; the single
    // open side does.
    doors[0].Permit = true;
    doors[1].Permit = true;
    doors[1].IsOpen = true; // the left side of cab 1: the first pair

    auto const front = p.read();
    EXPECT_EQ(front.door_1_permit, 1);
    EXPECT_EQ(front.door_1_open, 1);
    EXPECT_EQ(front.door_2_permit, 1);
    EXPECT_EQ(front.door_2_open, 0);

    // Seen from the other end the sides change places: the open doors[1] moves from door_1_open to
    // door_2_open, though no door has changed.
    p.mover().OccupiedCab = -1;
    auto const rear = p.read();
    EXPECT_EQ(rear.door_1_permit, 1);
    EXPECT_EQ(rear.door_1_open, 0);
    EXPECT_EQ(rear.door_2_permit, 1);
    EXPECT_EQ(rear.door_2_open, 1);
}

TEST_F(hardware_state, radio_channel_is_the_drivers_or_one) {
    auto *driven = vehicle("driven", "cabloco", 500.0, "1");
    driven->Driver->RadioChannel = 7;
    EXPECT_EQ((powered_cab{driven, person_cab(driven)}).read().radio_channel, 7);
    auto *alone = vehicle("alone", "cabloco", 200.0);
    ASSERT_EQ(alone->Driver, nullptr);
    EXPECT_EQ((powered_cab{alone, person_cab(alone)}).read().radio_channel, 1);
}

TEST_F(hardware_state, braking_and_traction_current_indicators_drive_their_lamps) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    powered_cab const p{loco, person_cab(loco)};
    p.mover().Battery = true;
    struct row {
        double cylinder; // bar
        double current;  // A
        std::uint8_t braking;
        std::uint8_t traction;
    };
    // The braking limit is exclusive: 0.4 bar leaves the indicator off, 0.41 turns it on. Traction
    // asks only for a current other than zero, so -20 A counts as much as 5 A. The third row shows
    // traction without braking.
    for (auto const &r : {row{0.4, 0.0, 0, 0}, row{0.41, -20.0, 1, 1}, row{0.0, 5.0, 0, 1}}) {
        p.mover().BrakeCylinderPressure = r.cylinder;
        p.mover().MotorCurrent = r.current;
        auto const state = p.read();
        EXPECT_EQ(state.braking_indicator, r.braking) << r.cylinder;
        EXPECT_EQ(state.traction_indicator, r.traction) << r.current;
        EXPECT_EQ(p.cab->hardware_lamp1.GetValue(), r.braking != 0) << r.cylinder;
        EXPECT_EQ(p.cab->hardware_lamp2.GetValue(), r.traction != 0) << r.current;
    }
}

TEST_F(hardware_state, lamp_bytes_are_dark_without_battery_and_converter) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    powered_cab const p{loco, person_cab(loco)};
    auto &mover = p.mover();
    mover.Battery = true;
    mover.ConverterOn = false;
    mover.LineContactorsClosed = false;
    mover.GroundRelayClosed = false;
    mover.DoorStepOn = true;
    auto const lit = p.read();
    // lit while powered: the converter-off, contactor and relay lamps and the bound battery lamp
    EXPECT_EQ(lit.lamp_converteroff, 1);
    EXPECT_EQ(lit.lamp_contactors, 1);
    EXPECT_EQ(lit.lamp_diff_relay, 1);
    EXPECT_EQ(lit.lamp_battery, 1);
    EXPECT_EQ(lit.lamp_doorstep, 1);

    // The converter is already off, so this removes the last supply. All other settings stay, so a
    // lamp going from 1 to 0 went dark for lack of power and not because its condition ended.
    mover.Battery = false;
    auto const dark = p.read();
    // A failure prints only the index into this list: 5 is lamp_diff_relay, 7 lamp_contactors and
    // 10 lamp_converteroff, the three that were 1 in the powered record.
    std::array<std::uint8_t, 16> const lamps{
        dark.lamp_security_cabsignal, dark.lamp_security_aware, dark.lamp_radiostop, dark.lamp_resistors,
        dark.lamp_mainbreaker,        dark.lamp_diff_relay,     dark.lamp_motor_ovld, dark.lamp_contactors,
        dark.lamp_slippery,           dark.lamp_conv_ovld,      dark.lamp_converteroff, dark.lamp_comp_ovld,
        dark.lamp_vent_ovld,          dark.lamp_highcurrent,    dark.lamp_trainheating, dark.lamp_hvoltageb};
    for (std::size_t n = 0; n < lamps.size(); ++n) {
        EXPECT_EQ(lamps[n], 0) << n;
    }
    EXPECT_EQ(dark.lamp_battery, 0);
    EXPECT_EQ(dark.lamp_doorstep, 0);
}

TEST_F(hardware_state, values_and_meters) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    powered_cab const p{loco, person_cab(loco)};
    auto &cab = *p.cab;
    auto &mover = p.mover();
    mover.CompressorTankPressure = 8.5;
    mover.BrakePipePressure = 5.0;
    mover.Odometer = 12.5;
    auto state = p.read();
    // Set after read() and fetched without another instrument update, so exactly these values
    // reach the record. Element 0 is the total and 1 to 3 are the groups: current_1 takes 100,
    // current_2 300 and current_3 400. With next_current set, current_1 moves to element 2 and
    // reads 200.
    cab.meter_currents = {400.f, 100.f, 200.f, 300.f};
    cab.GetHardwareState(state);
    EXPECT_FLOAT_EQ(state.main_reservoir_pressure, 8.5f);
    EXPECT_FLOAT_EQ(state.brake_pipe_pressure, 5.0f);
    EXPECT_DOUBLE_EQ(state.distance, 12.5);
    EXPECT_EQ(state.active_cab, 1);
    // the meters: group 1 (group 2 with the other source chosen), group 3, the total
    EXPECT_FLOAT_EQ(state.current_1, 100.f);
    EXPECT_FLOAT_EQ(state.current_2, 300.f);
    EXPECT_FLOAT_EQ(state.current_3, 400.f);
    cab.next_current = true;
    cab.GetHardwareState(state);
    EXPECT_FLOAT_EQ(state.current_1, 200.f);
}

std::vector<std::pair<int, double>> gauge_outputs;

TEST_F(hardware_state, feedback_mode_4_drives_the_seven_console_gauges_from_the_player_cab) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    powered_cab const p{loco, person_cab(loco)};
    auto &mover = p.mover();
    mover.CompressorTankPressure = 8.5;
    mover.BrakePipePressure = 5.0;
    mover.BrakeCylinderPressure = 3.5;
    // Copies, not references, so the end of the test can restore both. The checks in between are
    // EXPECTs, which carry on after a failure; an ASSERT would return early and leave the changed
    // state to later tests.
    auto const hooks = registered_cab_feedback_hooks();
    auto const settings = global_settings();
    registered_cab_feedback_hooks().analog_output = [](int row, double value) { gauge_outputs.emplace_back(row, value); };
    gauge_outputs.clear();

    global_settings().feedbackmode = 3;
    p.cab->UpdateFeedbackGauges();
    EXPECT_TRUE(gauge_outputs.empty()) << "only the board of mode 4 has gauges";

    global_settings().feedbackmode = 4;
    // Update feeds the gauges only for the cab this points to. Clearing it straight afterwards
    // keeps it from dangling once the cab is gone and makes the later Update that of a cab which
    // is not the player's.
    simulation::player_cab = p.cab.get();
    p.cab->Update(0.0);
    simulation::player_cab = nullptr;
    auto const state = p.read();
    // The first three rows are the pressures set above; the rest come from the record, so gauges
    // and record must agree exactly. The currents are crossed: row 4 carries current_2 and row 5
    // current_1.
    std::vector<std::pair<int, double>> const expected{
        {0, 8.5}, {1, 5.0}, {2, 3.5}, {3, state.high_voltage}, {4, state.current_2}, {5, state.current_1},
        {6, state.speed}};
    EXPECT_EQ(gauge_outputs, expected);
    gauge_outputs.clear();
    p.cab->Update(0.0);
    EXPECT_TRUE(gauge_outputs.empty()) << "a cab that is not the player's shows nothing";

    registered_cab_feedback_hooks() = hooks;
    global_settings() = settings;
}

} // namespace
