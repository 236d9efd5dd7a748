// The pantograph and inverter commands: front and rear pantographs, the selector and its valves, all down, the selected pantographs, inverters.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cab/cab_handler_patterns.h"
#include "cab/driver_cab.h"
#include "core/command_ids.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"

namespace {

using pantograph_handlers = cab_test::cab_fixture;
using cab_test::click;
using cab_test::send;

// Raise and lower requests of the front and the rear pantograph.
using requests = std::array<bool, 4>;

// The order is front raise, front lower, rear raise, rear lower. Tests compare the four as one
// value, so a request that lands on the other pantograph, or an opposite request left standing,
// fails the comparison too. An expected value written as {} stands for four times false.
requests requested(TVehiclePhysics const &mover) {
    auto const &p = mover.Pantographs;
    return {p[0].RaiseRequest, p[0].LowerRequest, p[1].RaiseRequest, p[1].LowerRequest};
}

// Raised is cleared with the requests because the toggle commands decide by it: a pantograph left
// raised would turn the next toggle into a lowering.
void clear_requests(TVehiclePhysics &mover) {
    for (auto &pantograph : mover.Pantographs) {
        pantograph.RaiseRequest = pantograph.LowerRequest = pantograph.Raised = false;
    }
}

// The rows share one vehicle but not one cab. In cab 1 a command needs the keyword of its switch
// among defined_controls, in cab 0 it needs none, and a cab with "pantselect_sw:" refuses the
// single commands even when the single switch is there too.
TEST_F(pantograph_handlers, front_and_rear_commands_need_their_switch_in_an_end_cab) {
    struct row {
        char const *name;
        // Keywords carry their trailing colon, as the handlers look them up that way. No gauge is
        // fitted in this test, so the keywords alone make the difference between the rows.
        std::vector<std::string> controls;
        // Chooses between "impulse" and an empty string for the mover's Pantograph. It changes
        // which keyword a lowering needs: the plain type lowers the rear with "pantrear_sw:", the
        // impulse type wants "pantrearoff_sw:".
        bool impulse;
        int active_cab;
        command_id command;
        requests after;
    };
    row const rows[] = {
        {"raise front", {"pantfront_sw:"}, false, 1, commands::pantographraisefront, {true, false, false, false}},
        {"raise front without its switch", {}, false, 1, commands::pantographraisefront, {}},
        {"from the machine room no switch is needed", {}, false, 0, commands::pantographraisefront,
         {true, false, false, false}},
        {"a selector cab ignores them", {"pantfront_sw:", "pantselect_sw:"}, false, 1,
         commands::pantographraisefront, {}},
        {"impulse raise rear", {"pantrear_sw:"}, true, 1, commands::pantographraiserear, {false, false, true, false}},
        {"lower rear", {"pantrear_sw:"}, false, 1, commands::pantographlowerrear, {false, false, false, true}},
        {"impulse lower rear needs its off switch", {"pantrear_sw:"}, true, 1, commands::pantographlowerrear, {}},
        {"impulse lower rear", {"pantrearoff_sw:"}, true, 1, commands::pantographlowerrear,
         {false, false, false, true}},
        {"impulse lower front", {"pantfrontoff_sw:"}, true, 1, commands::pantographlowerfront,
         {false, true, false, false}},
    };
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto &mover = *loco->Physics;

    for (auto const &r : rows) {
        // A new cab for each row starts without the keywords of the row before. With a shared one,
        // the second row would still find "pantfront_sw:" and raise.
        auto cab = person_cab(loco);
        cab->active_cab = r.active_cab;
        for (auto const &keyword : r.controls) {
            cab->defined_controls.insert(keyword);
        }
        // Written in every row, including the plain ones, because the mover outlives the row and
        // would otherwise stay an impulse type.
        mover.Pantograph = r.impulse ? "impulse" : "";
        clear_requests(mover);
        // Just the press is sent. For an impulse type the release takes the request back, as the
        // next test shows, and there would be nothing left to compare.
        send(*cab, r.command);
        EXPECT_EQ(requested(mover), r.after) << r.name;
    }
}

// A toggle raises when the pantograph is down and lowers when it is up. The plain type keeps its
// request after the release, while the impulse type holds it for as long as the switch is pressed.
TEST_F(pantograph_handlers, toggles_decide_by_the_units_pantograph_and_impulse_switches_let_go) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto &mover = *loco->Physics;
    auto cab = person_cab(loco);
    cab->defined_controls.insert("pantfront_sw:");
    cab->defined_controls.insert("pantfrontoff_sw:");
    clear_requests(mover);

    // The click includes a release, so the raise request seen afterwards has outlived it.
    click(*cab, commands::pantographtogglefront);
    EXPECT_EQ(requested(mover), (requests{true, false, false, false}));
    // No physics step runs here, so the request does not lift the pantograph by itself. The test
    // sets Raised by hand to give the next toggle something to lower.
    mover.Pantographs[0].Raised = true;
    // A repeat comes from a key that is held down. If it counted as a press, the toggle would see
    // the raised pantograph and lower it.
    send(*cab, commands::pantographtogglefront, command_action::repeat);
    EXPECT_EQ(requested(mover), (requests{true, false, false, false}));
    // The lowering also withdraws the earlier raise request: {true, false} becomes {false, true},
    // and the two do not stand together.
    click(*cab, commands::pantographtogglefront);
    EXPECT_EQ(requested(mover), (requests{false, true, false, false}));

    mover.Pantograph = "impulse";
    // This puts Raised back to false as well, so the following toggle raises again.
    clear_requests(mover);
    send(*cab, commands::pantographtogglefront);
    EXPECT_EQ(requested(mover), (requests{true, false, false, false}));
    send(*cab, commands::pantographtogglefront, command_action::release);
    EXPECT_EQ(requested(mover), (requests{})); // the impulse switch let go
    // The explicit raise command has to let go in the same way, even though its press does not
    // decide by the pantograph's state.
    send(*cab, commands::pantographraisefront);
    send(*cab, commands::pantographraisefront, command_action::release); // the release runs the toggle's
    EXPECT_EQ(requested(mover), (requests{}));
}

// A position is an index into PantographPresets, and the digit found there is a bit mask. A set
// bit asks its pantograph up, a clear bit asks it down, so one step gives both pantographs a
// request.
TEST_F(pantograph_handlers, the_selector_steps_within_the_presets_and_applies_their_digits) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto &mover = *loco->Physics;
    // Positions 0 to 3 give the digits 0, 1, 3 and 2. Since position 2 holds 3 and position 3
    // holds 2, the steps below can tell the digit from the position.
    mover.PantographPresets = "0132"; // as the .fiz reader leaves it, without the bars
    auto cab = person_cab(loco);
    clear_requests(mover);

    // Without the "pantselect_sw:" keyword the command does not even move the stored position.
    send(*cab, commands::pantographselectnext); // no selector in the cab
    EXPECT_EQ(mover.PantographSelection[0], 0);

    cab->defined_controls.insert("pantselect_sw:");
    // Applying digit 0 again would ask both pantographs down and give {false, true, false, true}.
    // The empty result shows that a step which goes nowhere sends no request.
    send(*cab, commands::pantographselectprevious); // at the first position: nothing applied
    EXPECT_EQ(mover.PantographSelection[0], 0);
    EXPECT_EQ(requested(mover), (requests{}));

    struct step {
        int position;
        // For position 1 the digit is 1: the front bit is set, so the front goes up, and the rear
        // bit is clear, so the rear goes down. The fourth step repeats position 3, because the
        // selector stops at the last preset and does not wrap.
        requests after;
    };
    // from cab 1 bit 1 is the front pantograph, bit 2 the rear one
    for (auto const &[position, after] : {step{1, {true, false, false, true}}, step{2, {true, false, true, false}},
                                          step{3, {false, true, true, false}}, step{3, {false, true, true, false}}}) {
        // Requests are not cleared between the steps, so a selection must drop the opposite
        // request itself. From position 1 to 2 the rear changes from lower to raise.
        send(*cab, commands::pantographselectnext);
        EXPECT_EQ(mover.PantographSelection[0], position);
        EXPECT_EQ(requested(mover), after) << position;
    }

    // cab 2 keeps its own position, and its bits swap
    cab->active_cab = 2;
    // Needed because the result expected from cab 2 equals the one left by position 3. Without it
    // the check would pass even if the command did nothing.
    clear_requests(mover);
    send(*cab, commands::pantographselectnext);
    // Cab 2 uses the second element, which moves from 0 to 1 while the first stays at 3. Digit 1
    // now means the rear pantograph, so the rear goes up and the front goes down.
    EXPECT_EQ(mover.PantographSelection[1], 1);
    EXPECT_EQ(mover.PantographSelection[0], 3);
    EXPECT_EQ(requested(mover), (requests{false, true, true, false}));
}

// With pantvalves_sw fitted, choosing and applying are two actions: the selector just stores its
// position, and the valves command turns the stored position into requests.
TEST_F(pantograph_handlers, with_a_valves_switch_the_selection_waits_for_it) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto &mover = *loco->Physics;
    auto cab = person_cab(loco);
    cab->defined_controls.insert("pantselect_sw:");
    // A spring-return switch with its rest in the middle, so that update can push it to 1, off can
    // push it to 0, and a release brings it back to 0.5.
    fit(cab->pantvalves_sw, 2, 0.5f);
    clear_requests(mover);

    // The presets are left at the mover's own default here, unlike in the test above.
    send(*cab, commands::pantographselectnext);
    send(*cab, commands::pantographselectnext); // position 2: both
    EXPECT_EQ(requested(mover), (requests{}));
    // Both selector steps are behind, but the position they ended on is what gets applied: both
    // pantographs up, with no trace of position 1.
    send(*cab, commands::pantographvalvesupdate);
    EXPECT_EQ(requested(mover), (requests{true, false, true, false}));
    EXPECT_FLOAT_EQ(cab->pantvalves_sw.GetDesiredValue(), 1.f);
    send(*cab, commands::pantographvalvesupdate, command_action::release);
    EXPECT_FLOAT_EQ(cab->pantvalves_sw.GetDesiredValue(), 0.5f);

    // Off asks both pantographs down although the last selection was both up, so it does not go
    // through the chosen preset.
    send(*cab, commands::pantographvalvesoff);
    EXPECT_EQ(requested(mover), (requests{false, true, false, true}));
    EXPECT_FLOAT_EQ(cab->pantvalves_sw.GetDesiredValue(), 0.f);
}

// PantsAllDown follows the kind of switch: a plain one flips it with each press and ignores the
// release, a spring-return one keeps it set just while pressed.
TEST_F(pantograph_handlers, lowering_all_needs_its_switch_and_follows_its_type) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto &mover = *loco->Physics;
    auto cab = person_cab(loco);

    click(*cab, commands::pantographlowerall);
    // The click sends a press and a release, yet the message is logged once, so the release of a
    // missing switch stays silent.
    EXPECT_EQ(log.count(std::string(cab_handlers::missing::lower_all_pantographs)), 1u);
    EXPECT_FALSE(mover.PantsAllDown);

    fit(cab->pantalloff_sw, 1);
    click(*cab, commands::pantographlowerall);
    EXPECT_TRUE(mover.PantsAllDown);
    EXPECT_FLOAT_EQ(cab->pantalloff_sw.GetDesiredValue(), 1.f);
    // A held key must not flip the plain switch back.
    send(*cab, commands::pantographlowerall, command_action::repeat);
    EXPECT_TRUE(mover.PantsAllDown);
    click(*cab, commands::pantographlowerall);
    EXPECT_FALSE(mover.PantsAllDown);

    // Fitting the same gauge again changes its type and puts it back to 0. The flag is already
    // false after the last click, so the press below has something to change.
    fit(cab->pantalloff_sw, 2);
    send(*cab, commands::pantographlowerall);
    EXPECT_TRUE(mover.PantsAllDown);
    send(*cab, commands::pantographlowerall, command_action::release);
    EXPECT_FALSE(mover.PantsAllDown);
    EXPECT_FLOAT_EQ(cab->pantalloff_sw.GetDesiredValue(), 0.f);
}

// The same commands are tried on three fittings in turn: one plain switch, one spring-return
// switch, and a spring-return pair with its own off switch.
TEST_F(pantograph_handlers, selected_pantographs_by_the_type_of_their_switches) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto &mover = *loco->Physics;
    auto cab = person_cab(loco);
    fit(cab->pantselected_sw, 1);

    // The raise request has to survive the release, because the second toggle reads it to decide
    // that it must lower.
    click(*cab, commands::pantographtoggleselected);
    EXPECT_TRUE(mover.PantsRaiseRequest);
    EXPECT_FLOAT_EQ(cab->pantselected_sw.GetDesiredValue(), 1.f);
    click(*cab, commands::pantographtoggleselected); // requested up: lowers
    EXPECT_FALSE(mover.PantsRaiseRequest);
    EXPECT_TRUE(mover.PantsLowerRequest);
    EXPECT_FLOAT_EQ(cab->pantselected_sw.GetDesiredValue(), 0.f);

    // a spring-return switch raises with an impulse and lets go on its release
    fit(cab->pantselected_sw, 2, 0.5f);
    // The plain switch left its lower request standing, so it is dropped before the next fitting
    // is tried.
    mover.PantsLowerRequest = false;
    send(*cab, commands::pantographraiseselected);
    EXPECT_TRUE(mover.PantsRaiseRequest);
    // The release withdraws the raise without asking for a lowering position: the switch goes to
    // its middle at 0.5, not to 0.
    send(*cab, commands::pantographraiseselected, command_action::release);
    EXPECT_FALSE(mover.PantsRaiseRequest);
    EXPECT_FLOAT_EQ(cab->pantselected_sw.GetDesiredValue(), 0.5f);

    // with a spring-return off switch its release ends the lowering only
    fit(cab->pantselectedoff_sw, 2);
    // Set by hand, since the previous release withdrew it. The press must leave it standing beside
    // the lower request, and the release must take both back.
    mover.PantsRaiseRequest = true;
    send(*cab, commands::pantographlowerselected);
    EXPECT_TRUE(mover.PantsLowerRequest);
    EXPECT_TRUE(mover.PantsRaiseRequest);
    EXPECT_FLOAT_EQ(cab->pantselectedoff_sw.GetDesiredValue(), 1.f);
    send(*cab, commands::pantographlowerselected, command_action::release);
    EXPECT_FALSE(mover.PantsLowerRequest);
    EXPECT_FALSE(mover.PantsRaiseRequest); // the spring-return raise switch let go as well
    EXPECT_FLOAT_EQ(cab->pantselectedoff_sw.GetDesiredValue(), 0.f);
}

// ---------------------------------------------------------------- inverters

class inverter_unit : public cab_test::cab_fixture {
protected:
    // Every inverter starts cut out, so enabled() begins as six times false and a true shows which
    // command reached which inverter.
    inverter_unit() {
        auto const cars = coupled_locomotives("inv_a", "inv_b", "1", 500.0, "inverters_car");
        first = cars.front;
        second = cars.rear;
        for (auto *car : {first, second}) {
            for (auto &inverter : car->Physics->Inverters) {
                inverter.CutOut = true;
            }
        }
    }
    // Which inverters are enabled: the first car's three, then the second's.
    std::array<bool, 6> enabled() const {
        // The car's place fixes the offset: the second car's inverter 1 lands in result[4]. Both
        // vectors are read at 0 to 2 without a check, so each car must have three inverters.
        std::array<bool, 6> result{};
        for (std::size_t i = 0; i < 3; ++i) {
            result[i] = !first->Physics->Inverters[i].CutOut;
            result[i + 3] = !second->Physics->Inverters[i].CutOut;
        }
        return result;
    }
    // Both pointers are set in the constructor body, before a test can call enabled(), which
    // dereferences them unchecked.
    TDynamicObject *first = nullptr;
    TDynamicObject *second = nullptr;
};

using inverter_handlers = inverter_unit;

// The number in a command less one is the index of its button and also the index of the inverter,
// counted through the whole train from the occupied end.
TEST_F(inverter_handlers, enable_and_disable_count_inverters_from_the_occupied_end) {
    // The sizes are asserted first because enabled() would read past the end of a shorter list.
    ASSERT_EQ(first->Physics->Inverters.size(), 3u);
    ASSERT_EQ(second->Physics->Inverters.size(), 3u);
    auto cab = person_cab(first);
    fit(cab->inverterenable[4], 2);
    fit(cab->inverterenable[11], 2);
    fit(cab->inverterdisable[2], 2);

    // Command 5 gives index 4. The first car takes up 0 to 2, which leaves index 1 in the second
    // car.
    send(*cab, commands::inverterenable5); // the second car's second inverter
    EXPECT_EQ(enabled(), (std::array<bool, 6>{false, false, false, false, true, false}));
    EXPECT_FLOAT_EQ(cab->inverterenable[4].GetDesiredValue(), 1.f);
    send(*cab, commands::inverterenable5, command_action::release);
    EXPECT_FLOAT_EQ(cab->inverterenable[4].GetDesiredValue(), 0.f);

    send(*cab, commands::inverterenable12); // beyond the train's six: only the button
    EXPECT_EQ(enabled(), (std::array<bool, 6>{false, false, false, false, true, false}));
    EXPECT_FLOAT_EQ(cab->inverterenable[11].GetDesiredValue(), 1.f);

    // The loop relies on the six command ids being consecutive. Inverter 5 is already enabled and
    // stays so, because enable sets the state and does not flip it. Most of these commands have no
    // fitted button and still work.
    for (command_id command = commands::inverterenable1; command <= commands::inverterenable6; ++command) {
        send(*cab, command);
    }
    // Index 2 is the last inverter of the first car, so this checks the count just before it
    // passes to the next car.
    send(*cab, commands::inverterdisable3);
    EXPECT_EQ(enabled(), (std::array<bool, 6>{true, true, false, true, true, true}));
    EXPECT_FLOAT_EQ(cab->inverterdisable[2].GetDesiredValue(), 1.f);

    // from cab 2 the count starts at the other car
    first->Physics->OccupiedCab = -1;
    // The rear cab is 2 for the cab but -1 for the mover, and both are set to describe the same
    // end. Disable 1 then reaches the second car's first inverter, which is result[3].
    cab->active_cab = 2;
    send(*cab, commands::inverterdisable1);
    EXPECT_EQ(enabled(), (std::array<bool, 6>{true, true, false, false, true, true}));
}

// The toggle has to find its inverter before it moves its switch, and the switch then shows the
// new state: 1 for enabled, 0 for cut out.
TEST_F(inverter_handlers, the_toggle_flips_the_found_inverter_and_shows_it) {
    auto cab = person_cab(first);
    fit(cab->invertertoggle[0]);
    // A start at 0.5 is neither on nor off, so a movement in either direction would show.
    fit(cab->invertertoggle[11], 1, 0.5f);

    send(*cab, commands::invertertoggle1);
    EXPECT_EQ(enabled(), (std::array<bool, 6>{true, false, false, false, false, false}));
    EXPECT_FLOAT_EQ(cab->invertertoggle[0].GetDesiredValue(), 1.f);
    // Neither the repeat nor the release may flip. One extra flip would leave the inverter enabled
    // after the second press.
    send(*cab, commands::invertertoggle1, command_action::repeat);
    send(*cab, commands::invertertoggle1, command_action::release);
    send(*cab, commands::invertertoggle1);
    EXPECT_EQ(enabled(), (std::array<bool, 6>{}));
    EXPECT_FLOAT_EQ(cab->invertertoggle[0].GetDesiredValue(), 0.f);

    send(*cab, commands::invertertoggle12); // none found: nothing moves
    EXPECT_FLOAT_EQ(cab->invertertoggle[11].GetDesiredValue(), 0.5f);
}

} // namespace
