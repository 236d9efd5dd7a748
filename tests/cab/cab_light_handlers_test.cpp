// The light commands: head lights and markers of both ends, presets, pointed end lamps, dimming, cab and compartment lights.
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "cab/cab_handler_patterns.h"
#include "cab/driver_cab.h"
#include "core/command_ids.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"

namespace {

using light_handlers = cab_test::cab_fixture;
using cab_test::click;
using cab_test::send;

// One command sent from cab 1, with the front word before and after it and the switch that should
// show the result.
struct lamp_case {
    char const *name;
    command_id command;
    // As the rows use it, 0x01 is the left head light, 0x02 the left marker, 0x04 the upper lamp,
    // 0x10 the right head light and 0x20 the right marker.
    int word_before; // the front word, seen from cab 1
    bool marker_switches; // "leftend_sw:" and "rightend_sw:" fitted
    int word_after;
    // A pointer to member, so that the table can name the switch before any cab exists; the test
    // applies it to its own cab.
    TCabGauge TDriverCab::*control;
    // 1 is on and 0 is off; -1 is the marker side of a switch that head light and marker share.
    float shown;
};

// It differs from 1, 0 and -1, the positions a command can set, so a switch still at 0.5 was not
// moved.
constexpr float untouched = 0.5f; // where every lamp switch starts

// Without a marker switch, head light and marker exclude each other: the left marker on turns 0x01
// into 0x02 and the shared switch goes to -1. With its own switch both may burn, 0x01 | 0x02 =
// 0x03. Repeating a command moves no switch for the upper lamp, but the shared left switch still
// goes to 1 although its lamp is lit.
lamp_case const lamp_cases[] = {
    {"head light on clears the shared marker", commands::headlightenableleft, 0x02, false, 0x01,
     &TDriverCab::leftlight_sw, 1.f},
    {"head light on keeps a marker with its own switch", commands::headlightenableleft, 0x02, true, 0x03,
     &TDriverCab::leftlight_sw, 1.f},
    {"shared head-light switch moves though the lamp is lit", commands::headlightenableleft, 0x01, false, 0x01,
     &TDriverCab::leftlight_sw, 1.f},
    {"upper lamp already lit: nothing", commands::headlightenableupper, 0x04, false, 0x04,
     &TDriverCab::upperlight_sw, untouched},
    {"head light off", commands::headlightdisableright, 0x11, false, 0x01, &TDriverCab::rightlight_sw, 0.f},
    {"head light already off: nothing", commands::headlightdisableright, 0x01, false, 0x01,
     &TDriverCab::rightlight_sw, untouched},
    {"lit head light toggled off", commands::headlighttoggleleft, 0x05, false, 0x04, &TDriverCab::leftlight_sw, 0.f},
    {"upper lamp toggled off", commands::headlighttoggleupper, 0x04, false, 0x00, &TDriverCab::upperlight_sw, 0.f},
    {"upper lamp toggled on", commands::headlighttoggleupper, 0x00, false, 0x04, &TDriverCab::upperlight_sw, 1.f},
    {"marker on the shared switch puts the head light out", commands::redmarkerenableleft, 0x01, false, 0x02,
     &TDriverCab::leftlight_sw, -1.f},
    {"marker on its own switch", commands::redmarkerenableleft, 0x01, true, 0x03, &TDriverCab::leftend_sw, 1.f},
    {"marker off on the shared switch", commands::redmarkerdisableleft, 0x02, false, 0x00,
     &TDriverCab::leftlight_sw, 0.f},
    {"lit marker toggled off", commands::redmarkertoggleright, 0x20, true, 0x00, &TDriverCab::rightend_sw, 0.f},
    {"dark marker toggled on the shared switch", commands::redmarkertoggleright, 0x10, false, 0x20,
     &TDriverCab::rightlight_sw, -1.f},
};

TEST_F(light_handlers, head_lights_and_markers_of_the_front_end) {
    auto const unit = two_car_unit();
    auto cab = person_cab(unit.head);
    auto &mover = *unit.head->Physics;
    // With presets in the list, the single-lamp commands would be ignored and every row would
    // fail.
    ASSERT_EQ(mover.LightsListSize, 0); // the control car has no light presets
    ASSERT_EQ(cab->active_cab, 1);

    for (auto const &row : lamp_cases) {
        // Clearing takes away the marker switches that an earlier row fitted. Otherwise the next
        // row without them would no longer run on the shared switch.
        for (auto const control : std::array{&TDriverCab::leftlight_sw, &TDriverCab::rightlight_sw,
                                             &TDriverCab::upperlight_sw, &TDriverCab::leftend_sw,
                                             &TDriverCab::rightend_sw}) {
            ((*cab).*control).Clear();
        }
        fit(cab->leftlight_sw, 1, untouched);
        fit(cab->rightlight_sw, 1, untouched);
        fit(cab->upperlight_sw, 1, untouched);
        if (row.marker_switches) {
            fit(cab->leftend_sw, 1, untouched);
            fit(cab->rightend_sw, 1, untouched);
        }
        // The rear word starts at 0 and has to stay there, whatever a front command does.
        mover.EndLights = {row.word_before, 0};

        send(*cab, row.command);
        // The results are read after the release, so they also show that letting go of the key
        // changes neither the lamp nor its switch.
        send(*cab, row.command, command_action::release);

        EXPECT_EQ(mover.EndLights[0], row.word_after) << row.name;
        EXPECT_EQ(mover.EndLights[1], 0) << row.name;
        EXPECT_FLOAT_EQ(((*cab).*row.control).GetDesiredValue(), row.shown) << row.name;
    }
}

TEST_F(light_handlers, rear_lamps_swap_sides_and_cab_two_swaps_the_words) {
    auto const unit = two_car_unit();
    auto cab = person_cab(unit.head);
    auto &mover = *unit.head->Physics;
    fit(cab->rearleftlight_sw);
    fit(cab->leftlight_sw);

    mover.EndLights = {0, 0};
    send(*cab, commands::headlightenablerearleft); // from cab 1 the rear word is word 1, its left lamp 0x10
    EXPECT_EQ(mover.EndLights[1], 0x10);
    EXPECT_FLOAT_EQ(cab->rearleftlight_sw.GetDesiredValue(), 1.f);
    // Seen from the front the rear sides are swapped, so the rear right marker is bit 0x02, and
    // 0x10 | 0x02 = 0x12. No switch for that side was fitted; the lamp changes all the same.
    send(*cab, commands::redmarkerenablerearright);
    EXPECT_EQ(mover.EndLights[1], 0x12);

    // From cab 2 the words trade places: rear commands now act on word 0 and front commands on
    // word 1. The bits within each word stay as they were.
    cab->active_cab = 2;
    mover.EndLights = {0, 0};
    send(*cab, commands::headlighttogglerearleft);
    EXPECT_EQ(mover.EndLights[0], 0x10);
    send(*cab, commands::headlightenableleft);
    EXPECT_EQ(mover.EndLights[1], 0x01);
    send(*cab, commands::headlighttogglerearleft, command_action::repeat);
    send(*cab, commands::headlighttogglerearleft, command_action::release);
    EXPECT_EQ(mover.EndLights[0], 0x10); // press only
}

TEST_F(light_handlers, presets_own_the_lamps_and_step_with_the_selector) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    ASSERT_EQ(mover.LightsListSize, 3);
    // Presets count from 1 and the selector from 0, so preset 1 stands at 0 and preset 3 at 2.
    mover.LightsPos = 1;
    mover.LightsListWrap = false;
    fit(cab->lights_sw, 1, 0.f);
    cab->lights_sw.Friction = 1.f; // an ordinary step animates; only a jump shows at once
    fit(cab->leftlight_sw, 1, untouched);

    mover.EndLights = {0x11, 0x22};
    // This runs through the command ids by number, so it relies on the lamp commands being
    // declared as one unbroken block from the first name to the last.
    for (command_id command = commands::headlighttoggleleft; command <= commands::redmarkerdisablerearright;
         ++command) {
        send(*cab, command);
    }
    EXPECT_EQ(mover.EndLights[0], 0x11);
    EXPECT_EQ(mover.EndLights[1], 0x22);
    EXPECT_FLOAT_EQ(cab->leftlight_sw.GetDesiredValue(), untouched);

    // Without wrap the step is refused at either end of the list; stepping past the last preset is
    // tried at the end of this test.
    send(*cab, commands::lightspresetactivateprevious); // at the first preset, no wrap
    EXPECT_EQ(mover.LightsPos, 1);

    mover.LightsListWrap = true;
    send(*cab, commands::lightspresetactivateprevious);
    EXPECT_EQ(mover.LightsPos, 3);
    EXPECT_FLOAT_EQ(cab->lights_sw.GetValue(), 2.f); // jumped

    // the consist shows the new preset: lighting it again changes nothing
    auto const shown = mover.EndLights;
    // The words are spoilt first, so that equality afterwards can come only from
    // UpdateConsistLights writing the current preset, the same one the command had already lit.
    mover.EndLights = {0x7f, 0x7f};
    loco->UpdateConsistLights();
    EXPECT_EQ(mover.EndLights, shown);

    send(*cab, commands::lightspresetactivatenext); // wraps to the first, animated
    EXPECT_EQ(mover.LightsPos, 1);
    // Only the wrap from first to last jumps. On the way back the target is 0 at once while the
    // shown value stays at 2, because the gauge has not been updated yet.
    EXPECT_FLOAT_EQ(cab->lights_sw.GetDesiredValue(), 0.f);
    EXPECT_FLOAT_EQ(cab->lights_sw.GetValue(), 2.f);

    send(*cab, commands::lightspresetactivatenext);
    EXPECT_EQ(mover.LightsPos, 2);
    // Put directly on the last preset with wrap off, so the next step has nowhere to go.
    mover.LightsPos = 3;
    mover.LightsListWrap = false;
    send(*cab, commands::lightspresetactivatenext);
    EXPECT_EQ(mover.LightsPos, 3);
}

TEST_F(light_handlers, pointed_end_lamps_of_a_vehicle_within_ten_metres) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto *wagon = vehicle("wagon", "cabhead", 300.0);
    auto cab = person_cab(loco);
    fit(cab->leftlight_sw, 1, untouched);
    auto &lights = wagon->Physics->EndLights;
    glm::dvec3 const end0 = wagon->EndPoints[0];
    glm::dvec3 const end1 = wagon->EndPoints[1];
    // The point lies on the vehicle's long axis, 3 m beyond end 1, which makes end 1 the nearer
    // end. The second point, 15 m out, is beyond the ten-metre reach.
    glm::vec3 const near_end1{end1 + glm::normalize(end1 - end0) * 3.0};
    glm::vec3 const far_away{end1 + glm::normalize(end1 - end0) * 15.0};

    // Starting with one marker lit, the toggles can be followed bit by bit.
    lights = {0, 0x20};
    send(*cab, commands::endsignalstoggle, command_action::press, {.free_fly = true, .location = near_end1});
    // The end signal is 0x40 and leaves the marker alone: 0x20 | 0x40 = 0x60.
    EXPECT_EQ(lights[1], 0x60);
    EXPECT_EQ(lights[0], 0);
    send(*cab, commands::redmarkerstoggle, command_action::press, {.free_fly = true, .location = near_end1});
    // One marker alone does not count as lit, so the toggle completes the pair, 0x60 | 0x02 =
    // 0x62. With both lit the next press clears both and keeps the end signal, 0x40.
    EXPECT_EQ(lights[1], 0x62);
    send(*cab, commands::redmarkerstoggle, command_action::press, {.free_fly = true, .location = near_end1});
    EXPECT_EQ(lights[1], 0x40);
    // Pointing at another vehicle's lamps must not move the switches of the player's own cab.
    EXPECT_FLOAT_EQ(cab->leftlight_sw.GetDesiredValue(), untouched);

    send(*cab, commands::endsignalstoggle, command_action::press, {.location = near_end1}); // not in free fly
    send(*cab, commands::endsignalstoggle, command_action::press, {.free_fly = true, .location = far_away});
    // Had either press been accepted, it would have toggled 0x40 off.
    EXPECT_EQ(lights[1], 0x40);
    EXPECT_EQ(loco->Physics->EndLights[1] & 0x40, 0);
}

// One of the dimming, instrument, interior and cab-only lights with its switch and its state.
struct light_case {
    char const *name;
    command_id toggle;
    command_id enable;
    command_id disable;
    // The text logged when the switch is missing; the test counts its occurrences.
    std::string message;
    // Takes the cab as an argument because the test builds a new one for each row.
    std::function<bool(TDriverCab &)> state;
    TCabGauge TDriverCab::*control; // null: "cablight_sw:", which follows the state by itself
};

std::vector<light_case> light_cases() {
    namespace missing = cab_handlers::missing;
    // The states live in different places: head-light dimming on the vehicle, the instrument,
    // dashboard and timetable lights on the cab, and the interior light with its dimming on the
    // active end.
    return {
        {"head-light dimming", commands::headlightsdimtoggle, commands::headlightsdimenable,
         commands::headlightsdimdisable, std::string(missing::dim_headlights),
         [](TDriverCab &cab) { return cab.Vehicle()->HeadlightsDimmed; }, &TDriverCab::dimheadlights_sw},
        {"instrument light", commands::instrumentlighttoggle, commands::instrumentlightenable,
         commands::instrumentlightdisable, std::string(missing::instrument_light),
         [](TDriverCab &cab) { return cab.instrument_light; },
         &TDriverCab::instrumentlight_sw},
        {"dashboard light", commands::dashboardlighttoggle, commands::dashboardlightenable,
         commands::dashboardlightdisable, std::string(missing::dashboard_light),
         [](TDriverCab &cab) { return cab.dashboard_light; },
         &TDriverCab::dashboardlight_sw},
        {"timetable light", commands::timetablelighttoggle, commands::timetablelightenable,
         commands::timetablelightdisable, std::string(missing::timetable_light),
         [](TDriverCab &cab) { return cab.timetable_light; },
         &TDriverCab::timetablelight_sw},
        {"interior dimming", commands::interiorlightdimtoggle, commands::interiorlightdimenable,
         commands::interiorlightdimdisable, std::string(missing::dim_interior_light),
         [](TDriverCab &cab) { return cab.ActiveEnd().light_dimmed; },
         &TDriverCab::cablightdim_sw},
        {"interior light", commands::interiorlighttoggle, commands::interiorlightenable,
         commands::interiorlightdisable, std::string(missing::interior_light),
         [](TDriverCab &cab) { return cab.ActiveEnd().light_on; }, nullptr},
    };
}

TEST_F(light_handlers, cab_lights_need_their_switch_and_act_only_on_a_change) {
    double offset = 900.0;
    for (auto const &row : light_cases()) {
        auto *loco = vehicle(std::string("loco ") + row.name, "cabloco", offset, "1");
        // Six rows place their vehicles at 900, 850 and so on down to 650.
        offset -= 50.0;
        auto cab = person_cab(loco);
        // Emptied so that the count covers only the commands sent in this row.
        log.clear();

        // With no switch fitted the light must stay off, and only the press reports it; a message
        // for the release or the repeat would raise the count above 1.
        send(*cab, row.enable);
        send(*cab, row.enable, command_action::release);
        send(*cab, row.enable, command_action::repeat);
        EXPECT_EQ(log.count(row.message), 1u) << row.name;
        EXPECT_FALSE(row.state(*cab)) << row.name;

        if (row.control != nullptr) {
            fit((*cab).*row.control);
        } else {
            // The interior light asks whether the definition named the control, so its name in the
            // set is enough.
            cab->defined_controls.insert("cablight_sw:"); // known to the definition, without a member
        }
        send(*cab, row.enable);
        EXPECT_TRUE(row.state(*cab)) << row.name;
        if (row.control != nullptr) {
            EXPECT_FLOAT_EQ(((*cab).*row.control).GetDesiredValue(), 1.f) << row.name;
            ((*cab).*row.control).PutValue(0.5f);
            // The switch was just put to 0.5, so a command that acted again would show as 1.
            send(*cab, row.enable); // already on
            EXPECT_FLOAT_EQ(((*cab).*row.control).GetDesiredValue(), 0.5f) << row.name;
        }
        // Toggling answers to the press alone. If a repeat or a release counted too, holding the
        // key would make the light flicker and letting go would undo it.
        send(*cab, row.toggle, command_action::repeat);
        EXPECT_TRUE(row.state(*cab)) << row.name;
        send(*cab, row.toggle);
        EXPECT_FALSE(row.state(*cab)) << row.name;
        send(*cab, row.toggle, command_action::release);
        EXPECT_FALSE(row.state(*cab)) << row.name;
        send(*cab, row.toggle);
        EXPECT_TRUE(row.state(*cab)) << row.name;
        send(*cab, row.disable);
        EXPECT_FALSE(row.state(*cab)) << row.name;
        if (row.control != nullptr) {
            EXPECT_FLOAT_EQ(((*cab).*row.control).GetDesiredValue(), 0.f) << row.name;
        }
        // Still the one message from before the switch was there: none of the later commands
        // reported it missing.
        EXPECT_EQ(log.count(row.message), 1u) << row.name;
    }
}

TEST_F(light_handlers, interior_lights_switch_every_end_only_when_the_vehicle_asks) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    cab->defined_controls.insert("cablight_sw:");
    fit(cab->cablightdim_sw);

    send(*cab, commands::interiorlightenable);
    send(*cab, commands::interiorlightdimenable);
    // Cab 1 is active, so only index 1 changes, although one switch serves the vehicle.
    for (int end = 0; end < 3; ++end) {
        EXPECT_EQ(cab->ends[end].light_on, end == 1) << end;
        EXPECT_EQ(cab->ends[end].light_dimmed, end == 1) << end;
    }

    // The flag is consulted with each command, so it can be set on a vehicle whose cab is already
    // in use.
    loco->InteriorLightsAllCabs = true;
    send(*cab, commands::interiorlightdisable);
    // End 1 is dimmed already, and a command acts only on a change. Clearing it first makes the
    // enable that follows a real change, which then reaches all three ends.
    send(*cab, commands::interiorlightdimdisable);
    send(*cab, commands::interiorlightdimenable);
    for (int end = 0; end < 3; ++end) {
        EXPECT_FALSE(cab->ends[end].light_on) << end;
        EXPECT_TRUE(cab->ends[end].light_dimmed) << end;
    }
}

TEST_F(light_handlers, compartment_lights_from_a_plain_and_a_spring_return_switch) {
    auto const unit = two_car_unit();
    auto cab = person_cab(unit.head);
    auto &mover = *unit.head->Physics;
    mover.CompartmentLightsStart = start_mode::manual; // the lights follow the switches

    // The second argument is the switch type: 1 is the plain switch, 2 below the one that springs
    // back.
    fit(cab->compartmentlights_sw, 1);
    // Set beforehand so that clearing it is visible. On and off are two separate requests, and the
    // plain switch keeps exactly one of them set.
    mover.CompartmentLightsOffOn = true;
    click(*cab, commands::compartmentlightsenable);
    EXPECT_TRUE(mover.CompartmentLightsOn);
    EXPECT_FALSE(mover.CompartmentLightsOffOn); // a plain switch clears the other way
    EXPECT_FLOAT_EQ(cab->compartmentlights_sw.GetDesiredValue(), 1.f);
    click(*cab, commands::compartmentlightsdisable);
    EXPECT_FALSE(mover.CompartmentLightsOn);
    EXPECT_TRUE(mover.CompartmentLightsOffOn);
    EXPECT_FLOAT_EQ(cab->compartmentlights_sw.GetDesiredValue(), 0.f);

    // Fitted again as a spring-return switch, now with a separate button for on. The press moves
    // that button to 1, and the main switch ends at the 0.5 it was fitted with.
    fit(cab->compartmentlights_sw, 2, 0.5f);
    fit(cab->compartmentlightson_sw, 2);
    send(*cab, commands::compartmentlightsenable);
    EXPECT_TRUE(mover.CompartmentLightsOn);
    EXPECT_FLOAT_EQ(cab->compartmentlightson_sw.GetDesiredValue(), 1.f);
    // With a spring-return switch a request lasts only as long as the press: the release clears
    // both on and off and brings the button back to 0.
    send(*cab, commands::compartmentlightsenable, command_action::release);
    EXPECT_FALSE(mover.CompartmentLightsOn);
    EXPECT_FALSE(mover.CompartmentLightsOffOn);
    EXPECT_FLOAT_EQ(cab->compartmentlights_sw.GetDesiredValue(), 0.5f);
    EXPECT_FLOAT_EQ(cab->compartmentlightson_sw.GetDesiredValue(), 0.f);
}

} // namespace
