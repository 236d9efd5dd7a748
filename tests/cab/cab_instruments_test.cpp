// The cab's instruments: meters, wobble, clocks, member gauges and their power, lamps, train table and cab light.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "resources/submodel.h"
#include "simulation/scenario_clock.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"

namespace {

using cab_instruments = cab_test::cab_fixture;

using cab_test::place_on;

// Turns a speed into the wheel revolutions the meter works from: with D = 1.0, 50 km/h gives about
// 4.42. D must not be zero. SpeedKmh is left alone, which lets the slip test give wheels and
// vehicle different speeds.
void set_speed(TVehiclePhysics &mover, double kmh) {
    mover.WheelRevs = kmh / (mover.D * 11.31);
}

// Writes both sources every time, so nothing remains from an earlier step of a test.
void power(TVehiclePhysics &mover, bool battery, bool converter) {
    mover.Battery = battery;
    mover.ConverterOn = converter;
}

// Collects the gauges by including the member list with a macro that turns each entry into a map
// assignment, so a gauge added to the list joins the tests without a change here. The pointers
// lead into the cab and are valid only as long as it lives.
std::map<std::string_view, TCabGauge *> gauges_by_keyword(TDriverCab &cab) {
    std::map<std::string_view, TCabGauge *> gauges;
#define ZQ_CAB_GAUGE(member, keyword, table) gauges[keyword] = &cab.member;
#include "cab/cab_members.def"
    // Entries with the same keyword overwrite each other, so this key would stand for just one of
    // its gauges.
    gauges.erase("");
    return gauges;
}

// The wobble is drawn once per scenario second, and the draws must not disturb the simulation's
// random sequence.
TEST_F(cab_instruments, shown_speed_and_its_wobble) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    // A copy of the engine's state, compared after the updates to show that no number was taken
    // from it.
    auto const simulation_engine = global_settings().simulation_random_engine;

    struct row {
        double kmh;
        float low;
        float high;
    };
    // (2 - a + b) / 2 with a and b in 0..3 lies in -0.5..2.5; standing meters do not tremble
    for (auto const r : {row{0.5, 0.f, 0.f}, row{50.0, 49.5f, 52.5f}}) {
        set_speed(mover, r.kmh);
        // Any second other than the last one drawn for causes a new draw. The remainder keeps it
        // on the clock: after 59 comes 60 % 60 = 0.
        scenario_clock::second = static_cast<std::uint16_t>(cab->wobble_second + 1) % 60;
        cab->Update(0.02);
        EXPECT_NEAR(cab->shown_speed, r.kmh, 1e-3);
        EXPECT_GE(cab->wobbled_speed, r.low) << r.kmh;
        EXPECT_LE(cab->wobbled_speed, r.high) << r.kmh;
    }
    float const wobbled = cab->wobbled_speed;
    set_speed(mover, 60.0);
    // The speed has changed to 60 but the second has not, so the wobbled speed keeps the value
    // drawn around 50.
    cab->Update(0.02);
    EXPECT_FLOAT_EQ(cab->wobbled_speed, wobbled); // the same scenario second: no new draw
    EXPECT_TRUE(global_settings().simulation_random_engine == simulation_engine);

    // Far beyond any top speed, so the limit decides: a Vmax of 100 would show 105.
    set_speed(mover, 1000.0);
    cab->Update(0.02);
    EXPECT_NEAR(cab->shown_speed, 1.05 * mover.Vmax, 1e-3); // the meter ends above the top speed
}

// The minute hand acts as the switch for the whole clock: the other two hands stay at 0 until it
// is placed.
TEST_F(cab_instruments, clock_hands_move_only_with_a_minute_hand) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    scenario_clock::hour = 13;
    scenario_clock::minute = 30;
    scenario_clock::second = 45;
    place_on(cab->clock_seconds, submodel(cab_model(), "ClockShand"), 0.f, 1.f / 60.f);
    place_on(cab->clock_hours, submodel(cab_model(), "ClockHhand"), 0.f, 1.f / 12.f);
    cab->Update(0.02);
    // The clock already stands at 13:30:45, so a zero here means the hands were skipped, not that
    // the time was zero.
    EXPECT_FLOAT_EQ(cab->clock_seconds.GetValue(), 0.f);
    EXPECT_FLOAT_EQ(cab->clock_hours.GetValue(), 0.f);

    place_on(cab->clock_minutes, submodel(cab_model(), "ClockMhand"), 0.f, 1.f / 60.f);
    cab->Update(0.02);
    EXPECT_FLOAT_EQ(cab->clock_seconds.GetValue(), 45.f);
    EXPECT_FLOAT_EQ(cab->clock_minutes.GetValue(), 30.f);
    // The hour hand moves on with the minutes, 13 + 30 / 60 = 13.5. The 45 seconds are not added,
    // and the hours are not reduced to a twelve-hour dial in the value.
    EXPECT_FLOAT_EQ(cab->clock_hours.GetValue(), 13.5f);
}

// Update overwrites the gauges that mirror a vehicle value, but must leave a switch where its
// handler put it.
TEST_F(cab_instruments, continuous_gauges_follow_the_vehicle_and_switches_keep_their_place) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    place_on(cab->mainctrl, submodel(cab_model(), "mainctrl"));
    place_on(cab->localbrake, submodel(cab_model(), "localbrake"));
    place_on(cab->battery_sw, submodel(cab_model(), "battery_sw"));
    cab->battery_sw.PutValue(1.f); // where a handler put it
    mover.MainCtrlPos = 3;
    mover.IndependentBrakePos = 0.75;
    // The battery is off while its switch stands at 1, so a switch refreshed from the vehicle's
    // state would show up as 0 below.
    power(mover, false, false);

    cab->Update(0.02);
    EXPECT_FLOAT_EQ(cab->mainctrl.GetValue(), 3.f);
    EXPECT_FLOAT_EQ(cab->localbrake.GetValue(), 0.75f);
    EXPECT_FLOAT_EQ(cab->battery_sw.GetValue(), 1.f);
}

// Every gauge gets a state that is constantly on, so an OnState of false after an update can only
// come from the missing power.
TEST_F(cab_instruments, the_listed_switches_light_only_with_battery_or_converter) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    auto const gauges = gauges_by_keyword(*cab);
    // The gauges keep the address of this one flag, so it has to live through all the updates
    // below.
    bool const lit = true;
    for (auto const &[keyword, gauge] : gauges) {
        gauge->AssignOnState(&lit);
    }
    std::string_view const need_power[] = {
        "tempomat_sw:", "tempomatoff_sw:", "dirforward_bt:", "dirneutral_bt:", "dirbackward_bt:",
        "doorleftpermit_sw:", "doorrightpermit_sw:", "doorpermitpreset_sw:", "door_left_sw:", "door_right_sw:",
        "doorlefton_sw:", "doorrighton_sw:", "doorleftoff_sw:", "doorrightoff_sw:", "doorallon_sw:",
        "dooralloff_sw:", "door_signalling_sw:", "doorstep_sw:", "speedinc_bt:", "speeddec_bt:",
        "speedctrlpowerinc_bt:", "speedctrlpowerdec_bt:"};
    auto const needs = [&need_power](std::string_view keyword) {
        for (auto const entry : need_power) {
            if (entry == keyword) {
                return true;
            }
        }
        return false;
    };

    power(mover, false, false);
    cab->Update(0.02);
    for (auto const &[keyword, gauge] : gauges) {
        if (keyword == "clock_seconds:") {
            continue; // the clock hands have a step of their own
        }
        // Both directions are checked: the listed switches must be dark, and the others must stay
        // lit without power.
        EXPECT_EQ(gauge->OnState, !needs(keyword)) << keyword;
    }
    // Battery and converter are tried one at a time, since each alone has to be enough.
    for (auto const &[battery, converter] : {std::pair{true, false}, std::pair{false, true}}) {
        power(mover, battery, converter);
        cab->Update(0.02);
        for (auto const keyword : need_power) {
            // Unlike operator[], at() throws for an unknown keyword, so a misspelt entry of the
            // list fails the test instead of adding a null gauge.
            EXPECT_TRUE(gauges.at(keyword)->OnState) << keyword << battery;
        }
    }
}

// The vehicle states of the lamp rows.
void nothing(TDriverCab &, TVehiclePhysics &) {}
// The setters share one signature so that a row can hold them as plain function pointers. Each is
// applied on top of the reset state made in the loop.
void breaker_closed(TDriverCab &, TVehiclePhysics &mover) { mover.LineBreakerClosed = true; }
void closing_held(TDriverCab &cab, TVehiclePhysics &) { cab.line_breaker_state = 2; }
void interlocked(TDriverCab &, TVehiclePhysics &mover) { mover.MainInitTimer = 1.0; }
void converter_running(TDriverCab &, TVehiclePhysics &mover) { mover.ConverterOn = true; }
// The overload is kept by the driver and not by the physics, so the vehicle needs a driver for
// this row.
void driver_overload(TDriverCab &cab, TVehiclePhysics &) { cab.Vehicle()->Driver->ConverterOverload = true; }
void resistors(TDriverCab &, TVehiclePhysics &mover) { mover.ResistorsInCircuit = true; }
// Builds on the setter above, so that the two resistor rows differ only in the line contactors.
void resistors_in_circuit(TDriverCab &cab, TVehiclePhysics &mover) {
    resistors(cab, mover);
    mover.LineContactorsClosed = true;
}

// Each row is checked twice, first with battery power and its own state, then without any power.
TEST_F(cab_instruments, lamp_rows_follow_the_vehicle_while_powered) {
    struct row {
        char const *name;
        // A pointer to member, so that one loop can read a different lamp of a fresh cab in each
        // row.
        TCabButton TDriverCab::*lamp;
        void (*set)(TDriverCab &, TVehiclePhysics &);
        bool lit;
    };
    row const rows[] = {
        {"breaker closed", &TDriverCab::i_mainbreaker, breaker_closed, true},
        {"breaker open", &TDriverCab::i_mainbreaker, nothing, false},
        {"closing held", &TDriverCab::i_mainbreaker, closing_held, true},
        {"off lamp", &TDriverCab::i_mainbreakeroff, nothing, true},
        {"off lamp, closed", &TDriverCab::i_mainbreakeroff, breaker_closed, false},
        {"ready", &TDriverCab::i_mainbreakerready, nothing, true},
        {"not ready while interlocked", &TDriverCab::i_mainbreakerready, interlocked, false},
        {"not ready while closing", &TDriverCab::i_mainbreakerready, closing_held, false},
        {"blinking, closed", &TDriverCab::i_mainbreakerblinking, breaker_closed, true},
        {"converter", &TDriverCab::i_converter, converter_running, true},
        {"converter off lamp", &TDriverCab::i_converteroff, nothing, true},
        {"converter off lamp, running", &TDriverCab::i_converteroff, converter_running, false},
        {"overload of the driver", &TDriverCab::i_conv_ovld, driver_overload, true},
        {"resistors", &TDriverCab::i_resistors, resistors_in_circuit, true},
        {"resistors, contactors open", &TDriverCab::i_resistors, resistors, false},
    };
    // The vehicles of all rows stand on the line together; 50 more for each row keeps them apart,
    // from 100 to 800.
    double offset = 100.0;
    for (auto const &r : rows) {
        auto *loco = vehicle(r.name, "cabloco", offset, "1");
        offset += 50.0;
        auto cab = person_cab(loco);
        auto &mover = *loco->Physics;
        mover.LineBreakerClosed = false;
        mover.MainInitTimer = 0.0;
        // Has to come before the row's setter: converter_running turns the converter on, and this
        // call would turn it off again.
        power(mover, true, false);
        r.set(*cab, mover);
        cab->UpdateInstruments(0.02);
        // The unary star binds first, so this picks the lamp from the cab object. The outer
        // brackets are needed because the call would otherwise bind to r.lamp.
        EXPECT_EQ((*cab.*r.lamp).GetValue(), r.lit) << r.name;

        // Only the power goes; the other states set by the row remain. Lamps that announce
        // something being off, such as i_mainbreakeroff, must go dark as well.
        power(mover, false, false); // unpowered every lamp goes dark
        cab->UpdateInstruments(0.02);
        EXPECT_FALSE((*cab.*r.lamp).GetValue()) << r.name;
    }
}

// The lamp has three outcomes, so the rows that expect no change appear with the lamp on and off
// beforehand. With a single start value, "unchanged" could not be told from being switched.
TEST_F(cab_instruments, slip_lamp_turns_on_off_or_stays) {
    struct row {
        bool slipping;
        double vehicle_kmh; // the meter shows 50
        double force;
        bool before;
        bool after;
    };
    // The lag is the meter's 50 minus the vehicle's speed: 40 gives 10, enough to light the lamp,
    // while 49.5 gives only 0.5.
    row const rows[] = {
        {false, 50.0, 1000.0, true, false}, // no slip: off
        {true, 40.0, 1000.0, false, true},  // lagging and pulling: on
        {true, 49.5, 1000.0, false, false}, // lags by less than 1 % of the top speed: unchanged
        {true, 49.5, 1000.0, true, true},
        {true, 40.0, 5.0, true, true}, // no force worth the name: unchanged
        {true, 40.0, 5.0, false, false},
    };
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    power(mover, true, false);
    for (auto const &r : rows) {
        // Set anew for each row, because the lamp would otherwise carry over the result of the
        // previous one.
        cab->i_slippery.Turn(r.before);
        mover.WheelSlip = r.slipping;
        // Wheels and vehicle are set separately: this line gives the speed of the wheels, the next
        // but one that of the vehicle itself.
        set_speed(mover, 50.0);
        mover.SpeedKmh = r.vehicle_kmh;
        mover.TractionForce = r.force;
        cab->UpdateInstruments(0.02);
        EXPECT_EQ(cab->i_slippery.GetValue(), r.after) << r.slipping << ' ' << r.vehicle_kmh << ' ' << r.force;
    }
}

// The level is 0.5 on battery, 1 with the converter and 0.4 when dimmed, and it is handed to the
// interior section only when it differs from the last one.
TEST_F(cab_instruments, cab_light_level_by_converter_and_dimming_passed_when_it_changes) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    TSubModel section;
    section.name = "cab1";
    loco->InteriorSections.clear();
    // The vehicle stores a pointer to a local object, so the list must be emptied before the test
    // ends.
    loco->InteriorSections.push_back({&section});
    cab->active_cab = 1;
    cab->ends[1].light_on = true;

    power(mover, true, false);
    cab->Update(0.02);
    EXPECT_FLOAT_EQ(loco->InteriorSections[0].LightLevel, 0.5f);
    EXPECT_FLOAT_EQ(loco->CabLightLevel, 0.5f);

    // A marker that no light state produces: had the update passed the level again, 0.5 would be
    // back.
    loco->InteriorSections[0].LightLevel = 0.25f;
    cab->Update(0.02);
    EXPECT_FLOAT_EQ(loco->InteriorSections[0].LightLevel, 0.25f); // unchanged: not passed again

    // The battery stays on, so the converter's level takes precedence over the battery's.
    mover.ConverterOn = true;
    cab->Update(0.02);
    EXPECT_FLOAT_EQ(loco->InteriorSections[0].LightLevel, 1.f);
    cab->ends[1].light_dimmed = true;
    cab->Update(0.02);
    EXPECT_FLOAT_EQ(loco->InteriorSections[0].LightLevel, 0.4f);
    // The dimmer is still set, yet switching off wins and the level is 0 instead of 0.4.
    cab->ends[1].light_on = false;
    cab->Update(0.02);
    EXPECT_FLOAT_EQ(loco->CabLightLevel, 0.f);
    // The section dies with this scope while the fixture's vehicle may still be used, so its
    // pointer is removed here.
    loco->InteriorSections.clear();
}

// The same pair is listed from either end, depending on which cab is occupied.
TEST_F(cab_instruments, train_table_starts_at_the_active_cab_end) {
    auto const pair = coupled_locomotives("front", "rear");
    pair.front->Physics->BrakePipePressure = 5.0;
    pair.rear->Physics->BrakePipePressure = 4.5;
    auto cab = person_cab(pair.front);
    using train_row = TDriverCab::train_row;
    for (auto const &[active, first, second] :
         {std::tuple{1, "front", "rear"}, std::tuple{2, "rear", "front"}}) {
        // The physics counts the cabs as 1 and -1, the cab object as 1 and 2; Update translates -1
        // into active_cab 2.
        pair.front->Physics->OccupiedCab = active == 1 ? 1 : -1;
        cab->Update(0.02);
        // Stops the test here, since the order of the rows means nothing if the wrong end is
        // active.
        ASSERT_EQ(cab->active_cab, active);
        EXPECT_EQ(cab->train_rows, 2);
        EXPECT_EQ(cab->train_table[0].text2, first);
        EXPECT_EQ(cab->train_table[1].text2, second);
    }
    // These values belong to the last pass, with cab 2 active, so the rear vehicle and its 4.5
    // come first.
    EXPECT_FLOAT_EQ(cab->train_table[0].values[train_row::brake_pipe], 4.5f);
    EXPECT_FLOAT_EQ(cab->train_table[1].values[train_row::brake_pipe], 5.f);
}

// The neighbour is looked for on the side of the occupied cab, so changing the cab changes which
// vehicle is read.
TEST_F(cab_instruments, second_unit_gauges_read_the_coupled_powered_vehicle) {
    auto const pair = coupled_locomotives("front", "rear");
    auto cab = person_cab(pair.rear); // its cab 1 looks at the front locomotive
    pair.rear->Physics->OccupiedCab = 1;
    // Different temperatures tell the vehicles apart: 71 can only come from the front one, 20
    // would be the cab's own.
    pair.front->Physics->WaterTemperature = 71.0;
    pair.rear->Physics->WaterTemperature = 20.0;
    place_on(cab->water1tempb, submodel(cab_model(), "needle1"));
    cab->Update(0.02);
    EXPECT_FLOAT_EQ(cab->water1tempb.GetValue(), 71.f);

    // The front one now has 80, so 71 shows that the gauge read neither the front vehicle nor its
    // own.
    pair.rear->Physics->OccupiedCab = -1; // nothing coupled behind: the gauge keeps its value
    pair.front->Physics->WaterTemperature = 80.0;
    cab->Update(0.02);
    EXPECT_FLOAT_EQ(cab->water1tempb.GetValue(), 71.f);
}

// The update acts on the position of the button gauge, and the effect is seen as the timer being
// cleared.
TEST_F(cab_instruments, pressed_antislip_button_applies_the_wheelspin_brake) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    mover.ASB = 1;
    place_on(cab->antislip_bt, submodel(cab_model(), "antislip_bt"));
    // Nearly pressed does not count: at 0.9 the timer keeps its 5.0, and only the full 1.0 below
    // resets it.
    cab->antislip_bt.PutValue(0.9f);
    mover.AntiSlipTimer = 5.0;
    cab->Update(0.02);
    EXPECT_DOUBLE_EQ(mover.AntiSlipTimer, 5.0);
    cab->antislip_bt.PutValue(1.f);
    cab->Update(0.02);
    EXPECT_DOUBLE_EQ(mover.AntiSlipTimer, 0.0);
}

} // namespace
