// The pantograph and inverter command handlers: pantographs, selector, valves, the three inverter families.
#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "cab/cab_handler_families.h"
#include "cab/cab_handler_patterns.h"
#include "core/command_ids.h"
#include "physics/induction_drive_types.h"
#include "physics/vehicle_physics.h"
#include "simulation/vehicle_registry.h"
#include "vehicle/dynamic_object.h"

namespace {

using namespace cab_handlers;

// ---------------------------------------------------------------- front and rear pantographs

namespace pantograph_action {
constexpr int hold = 0; // an impulse switch let go
// Codes 1 and 2 are for switches that stay where they are put; no matching release has to follow.
constexpr int raise = 1;
constexpr int lower = 2;
// Used in place of raise when the switch springs back. For the front and rear commands the mover's
// Pantograph text decides this, for the selected ones the type of the gauge.
constexpr int raise_impulse = 3;
// This code and lower_released are sent only by selected_release, when the cab has separate raise
// and lower switches.
constexpr int raise_released = 4;
constexpr int lower_impulse = 5;
constexpr int lower_released = 6;
} // namespace pantograph_action

// Used both as the index into Pantographs and as the pantograph number given to CommandPantograph.
constexpr int front = 0;
constexpr int rear = 1;

bool impulse_switches(TVehiclePhysics const &mover) {
    // The text must match exactly; any other value is treated as switches that stay put.
    return mover.Pantograph == "impulse";
}

// From the machine room the command stays in the own vehicle.
int pantograph_range(TDriverCab const &cab) {
    return cab.active_cab != 0 ? cab_range : 0;
}

// The mover the front and rear commands operate; null when the cab works them through its selector.
TVehiclePhysics *pantograph_mover(TDriverCab const &cab) {
    // A cab with the selector ignores the front and rear commands altogether, because every
    // handler for them returns on null.
    if (cab.HasControl("pantselect_sw:")) {
        return nullptr;
    }
    return cab.occupied_mover;
}

// From an end cab the command needs the pantograph's own switch.
bool end_cab_switch(TDriverCab const &cab, std::string_view keyword) {
    return cab.active_cab == 0 || cab.HasControl(keyword);
}

// Declared early because the handlers refer to each other: raise and lower pass a release to the
// toggle, and the toggle passes a press back to them. A press and a release take different
// branches, so the calls do not go round in circles.
template <int Pantograph> void pantograph_toggle(TDriverCab &cab, command_packet const &packet);

template <int Pantograph>
void pantograph_raise(TDriverCab &cab, command_packet const &packet) {
    auto *mover = pantograph_mover(cab);
    if (mover == nullptr || !end_cab_switch(cab, Pantograph == front ? "pantfront_sw:" : "pantrear_sw:")) {
        return;
    }
    if (pressed(packet)) {
        // The kind of switch decides the code: 3 for an impulse, which is followed by a hold on
        // release, or 1 for a switch that stays.
        int const action = impulse_switches(*mover) ? pantograph_action::raise_impulse : pantograph_action::raise;
        mover->CommandPantograph(Pantograph, action, pantograph_range(cab));
    } else if (released(packet)) {
        // The release is the same for raising and lowering, so the toggle's release branch handles
        // it.
        pantograph_toggle<Pantograph>(cab, packet);
    }
}

template <int Pantograph>
void pantograph_lower(TDriverCab &cab, command_packet const &packet) {
    auto *mover = pantograph_mover(cab);
    if (mover == nullptr) {
        return;
    }
    bool const impulse = impulse_switches(*mover);
    // Impulse cabs lower with a separate off switch, others by moving the raising switch back. The
    // front pantograph thus needs "pantfrontoff_sw:" in the first case and "pantfront_sw:" in the
    // second.
    std::string_view const keyword = Pantograph == front ? (impulse ? "pantfrontoff_sw:" : "pantfront_sw:")
                                                         : (impulse ? "pantrearoff_sw:" : "pantrear_sw:");
    if (!end_cab_switch(cab, keyword)) {
        return;
    }
    if (pressed(packet)) {
        int const action = impulse ? pantograph_action::lower_impulse : pantograph_action::lower;
        mover->CommandPantograph(Pantograph, action, pantograph_range(cab));
    } else if (released(packet)) {
        pantograph_toggle<Pantograph>(cab, packet);
    }
}

template <int Pantograph>
void pantograph_toggle(TDriverCab &cab, command_packet const &packet) {
    auto *mover = pantograph_mover(cab);
    // Repeats have to be dropped here, or holding the key would pass below as a release and send a
    // hold.
    if (mover == nullptr || repeated(packet)) {
        return;
    }
    if (pressed(packet)) {
        // The state is read from the unit's mover where there is one, while the command itself
        // goes to the occupied mover.
        auto const *unit = cab.unit_mover != nullptr ? cab.unit_mover : mover;
        // A request alone already counts as up, so a second press while the pantograph is still
        // rising lowers it and does not ask for raising again.
        auto const &pantograph = unit->Pantographs[Pantograph];
        (pantograph.RaiseRequest || pantograph.Raised ? pantograph_lower<Pantograph>
                                                      : pantograph_raise<Pantograph>)(cab, packet);
    } else if (impulse_switches(*mover)) {
        // Only a release gets this far. Switches that stay put need nothing on release.
        mover->CommandPantograph(Pantograph, pantograph_action::hold, pantograph_range(cab));
    }
}

void pantograph_lower_all(TDriverCab &cab, command_packet const &packet) {
    if (repeated(packet) || !require_control(cab.pantalloff_sw, packet, missing::lower_all_pantographs)) {
        return;
    }
    auto &control = cab.pantalloff_sw;
    if (control.Type() == 2) {
        // a push button holds them down only while pressed
        if (auto *controlling = cab.controlling_mover(); controlling != nullptr) {
            // Press and release both run through here: the press sets the order to true, the
            // release to false, and the button follows.
            bool const down = pressed(packet);
            controlling->SetPantographsAllDown(down, cab_range);
            move(cab, control, down ? 1.f : 0.f);
        }
        return;
    }
    // Any other switch changes over on each press and ignores the release. The unit's mover comes
    // first because its PantsAllDown is the state being flipped.
    auto *unit = cab.unit_mover != nullptr ? cab.unit_mover : cab.controlling_mover();
    if (pressed(packet) && unit != nullptr) {
        // With PantsAllDown false the press orders all down and shows 1; the next press lifts the
        // order and shows 0.
        bool const down = !unit->PantsAllDown;
        unit->SetPantographsAllDown(down, cab_range);
        move(cab, control, down ? 1.f : 0.f);
    }
}

// ---------------------------------------------------------------- the selector and the selected pantographs

template <int Step>
void pantograph_select(TDriverCab &cab, command_packet const &packet) {
    // Step is 1 or -1. Cabs without the selector do nothing here and use the front and rear
    // commands instead.
    if (pressed(packet) && cab.HasControl("pantselect_sw:")) {
        cab.StepPantographSelector(Step);
    }
}

bool plain(TCabGauge const &gauge) {
    return gauge.Type() == 1;
}

bool selected_up(TDriverCab const &cab) {
    auto const *unit = cab.unit_mover != nullptr ? cab.unit_mover : cab.occupied_mover;
    // Either pantograph up, or a raise still requested, is enough to count as up, so the toggle
    // lowers first and raises only when both are down.
    return unit != nullptr
        && (unit->PantsRaiseRequest || unit->Pantographs[front].Raised || unit->Pantographs[rear].Raised);
}

// Common release for the raise, lower and toggle commands. It does not know which one was pressed,
// so it lets go of every switch that springs back. The callers have checked occupied_mover.
void selected_release(TDriverCab &cab) {
    auto &mover = *cab.occupied_mover;
    auto &raise_sw = cab.pantselected_sw;
    auto &lower_sw = cab.pantselectedoff_sw;
    // One switch serves both directions here, so a single hold ends either impulse. A switch that
    // stays put keeps its position.
    if (!exists(lower_sw)) {
        if (!plain(raise_sw)) {
            mover.CommandSelectedPantographs(pantograph_action::hold, cab_range);
            move_quietly(raise_sw, switch_rest);
        }
        return;
    }
    // With two switches each is judged by its own type: a raise switch that stays is skipped even
    // if the lower one springs back.
    if (!plain(raise_sw)) {
        mover.CommandSelectedPantographs(pantograph_action::raise_released, cab_range);
        move_quietly(raise_sw, 0.f);
    }
    if (!plain(lower_sw)) {
        mover.CommandSelectedPantographs(pantograph_action::lower_released, cab_range);
        move_quietly(lower_sw, 0.f);
    }
}

void pantograph_raise_selected(TDriverCab &cab, command_packet const &packet) {
    if (cab.occupied_mover == nullptr) {
        return;
    }
    if (pressed(packet)) {
        // The type of the gauge chooses the code and must agree with selected_release, which sends
        // a release only for switches that are not plain.
        int const action = plain(cab.pantselected_sw) ? pantograph_action::raise : pantograph_action::raise_impulse;
        cab.occupied_mover->CommandSelectedPantographs(action, cab_range);
        move(cab, cab.pantselected_sw, 1.f);
    } else if (released(packet)) {
        selected_release(cab);
    }
}

void pantograph_lower_selected(TDriverCab &cab, command_packet const &packet) {
    if (cab.occupied_mover == nullptr) {
        return;
    }
    if (pressed(packet)) {
        int const action = plain(cab.pantselectedoff_sw) ? pantograph_action::lower : pantograph_action::lower_impulse;
        cab.occupied_mover->CommandSelectedPantographs(action, cab_range);
        // Without a switch of its own, lowering is shown by the raise switch going to 0.
        if (exists(cab.pantselectedoff_sw)) {
            move(cab, cab.pantselectedoff_sw, 1.f);
        } else {
            move(cab, cab.pantselected_sw, 0.f);
        }
    } else if (released(packet)) {
        selected_release(cab);
    }
}

void pantograph_toggle_selected(TDriverCab &cab, command_packet const &packet) {
    if (cab.occupied_mover == nullptr || repeated(packet)) {
        return;
    }
    // On a press the state decides the direction, and the chosen handler moves the switches and
    // picks the code.
    if (pressed(packet)) {
        (selected_up(cab) ? pantograph_lower_selected : pantograph_raise_selected)(cab, packet);
    } else {
        selected_release(cab);
    }
}

void pantograph_valves_update(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        // In cabs with this switch, stepping the selector only stores the position; the
        // pantographs move when this command applies it.
        cab.ApplyPantographSelection();
        move(cab, cab.pantvalves_sw, 1.f);
    } else if (released(packet)) {
        // The switch springs back to rest while the pantographs keep what the press has ordered.
        move_quietly(cab.pantvalves_sw, switch_rest);
    }
}

void pantograph_valves_off(TDriverCab &cab, command_packet const &packet) {
    if (cab.occupied_mover == nullptr) {
        return;
    }
    if (pressed(packet)) {
        // Both are lowered directly and the selector's position is left alone, so a later valves
        // update brings the same selection back.
        cab.occupied_mover->CommandPantograph(front, pantograph_action::lower, cab_range);
        cab.occupied_mover->CommandPantograph(rear, pantograph_action::lower, cab_range);
        move(cab, cab.pantvalves_sw, 0.f);
    } else if (released(packet)) {
        move_quietly(cab.pantvalves_sw, switch_rest);
    }
}

// ---------------------------------------------------------------- traction inverters

// Inverter `index` of the train, counted from the occupied cab's end of the consist over the vehicles
// with more than one inverter; null when the train has fewer.
TInverter *find_inverter(TDriverCab const &cab, int index) {
    auto *occupied = cab.occupied_vehicle;
    if (occupied == nullptr || occupied->Physics == nullptr || index < 0) {
        return nullptr;
    }
    // A coupling carries the control on only if it has every bit of this mask.
    int const mask = occupied->Physics->InvCtrCplFlag;
    // Numbering starts at end 1 when the occupied cab is negative, otherwise at end 0, so inverter
    // 0 is found from the driver's side of the train.
    int end = occupied->Physics->OccupiedCab < 0 ? 1 : 0;
    TDynamicObject *vehicle = occupied->ConsistEndFrom(end, mask);
    end = 1 - end; // the walk leaves each vehicle by the end it did not come in by
    // No more steps than there are vehicles, so the walk ends even if the couplings form a ring.
    std::size_t const limit = simulation::vehicles().size();
    std::size_t remaining = static_cast<std::size_t>(index);
    for (std::size_t step = 0; vehicle != nullptr && vehicle->Physics != nullptr && step < limit; ++step) {
        auto &inverters = vehicle->Physics->Inverters;
        // Vehicles with one inverter or none are passed over and use up no numbers. For index 5
        // and vehicles with 4, 1 and 4 inverters, 5 - 4 leaves 1, the second is skipped, and the
        // third returns its inverter 1.
        if (inverters.size() > 1) {
            if (remaining < inverters.size()) {
                return &inverters[remaining];
            }
            remaining -= inverters.size();
        }
        // A partial match is not enough: with mask 3 and coupling bits 1, 1 & 3 is 1, and the
        // search stops there.
        if ((vehicle->Physics->Couplers[static_cast<std::size_t>(end)].CouplingBits & mask) != mask) {
            return nullptr;
        }
        vehicle = vehicle->Neighbour(end);
    }
    return nullptr;
}

// Sizes the button arrays and bounds the family index, so it has to agree with the number of
// commands in each inverter family.
constexpr int inverter_buttons = 12;

// One body serves both the enable and the disable family: First is the command the index is
// counted from, Buttons the array of gauges.
template <command_id First, std::array<TCabGauge, inverter_buttons> TDriverCab::*Buttons, bool Enable>
void inverter_switch(TDriverCab &cab, command_packet const &packet) {
    int const index = family_index(packet, First, inverter_buttons);
    if (index < 0 || repeated(packet)) {
        return;
    }
    auto &button = (cab.*Buttons)[static_cast<std::size_t>(index)];
    // Letting go only returns the button; the inverter keeps the state the press gave it.
    if (released(packet)) {
        move(cab, button, 0.f);
        return;
    }
    // CutOut has the opposite sense, so enabling writes false. If the train has no such inverter
    // nothing is switched, but the button still goes in.
    if (auto *inverter = find_inverter(cab, index)) {
        inverter->CutOut = !Enable;
    }
    move(cab, button, 1.f);
}

void inverter_toggle(TDriverCab &cab, command_packet const &packet) {
    int const index = family_index(packet, commands::invertertoggle1, inverter_buttons);
    if (index < 0 || !pressed(packet)) {
        return;
    }
    if (auto *inverter = find_inverter(cab, index)) {
        inverter->CutOut = !inverter->CutOut;
        // Unlike the enable and disable buttons, this switch shows the state: 0 for a cut-out
        // inverter, 1 for one in use. It therefore moves only when an inverter was found, and a
        // release does not return it.
        move(cab, cab.invertertoggle[static_cast<std::size_t>(index)], inverter->CutOut ? 0.f : 1.f);
    }
}

constexpr auto inverter_enable = inverter_switch<commands::inverterenable1, &TDriverCab::inverterenable, true>;
constexpr auto inverter_disable = inverter_switch<commands::inverterdisable1, &TDriverCab::inverterdisable, false>;

// The pantograph or the step is fixed by the template argument, so the two rows of a pair differ
// only there.
constexpr cab_handler_entry pantograph_entries[] = {
    {commands::pantographtogglefront, pantograph_toggle<front>},
    {commands::pantographtogglerear, pantograph_toggle<rear>},
    {commands::pantographraisefront, pantograph_raise<front>},
    {commands::pantographraiserear, pantograph_raise<rear>},
    {commands::pantographlowerfront, pantograph_lower<front>},
    {commands::pantographlowerrear, pantograph_lower<rear>},
    {commands::pantographlowerall, pantograph_lower_all},
    {commands::pantographselectnext, pantograph_select<1>},
    {commands::pantographselectprevious, pantograph_select<-1>},
    {commands::pantographtoggleselected, pantograph_toggle_selected},
    {commands::pantographraiseselected, pantograph_raise_selected},
    {commands::pantographlowerselected, pantograph_lower_selected},
    {commands::pantographvalvesupdate, pantograph_valves_update},
    {commands::pantographvalvesoff, pantograph_valves_off},
};

// Twelve commands per family lead to the same function, which works out the number from the
// packet. The order of the rows therefore has no effect on which inverter is switched.
constexpr cab_handler_entry inverter_entries[] = {
    {commands::inverterenable1, inverter_enable},    {commands::inverterenable2, inverter_enable},
    {commands::inverterenable3, inverter_enable},    {commands::inverterenable4, inverter_enable},
    {commands::inverterenable5, inverter_enable},    {commands::inverterenable6, inverter_enable},
    {commands::inverterenable7, inverter_enable},    {commands::inverterenable8, inverter_enable},
    {commands::inverterenable9, inverter_enable},    {commands::inverterenable10, inverter_enable},
    {commands::inverterenable11, inverter_enable},   {commands::inverterenable12, inverter_enable},
    {commands::inverterdisable1, inverter_disable},  {commands::inverterdisable2, inverter_disable},
    {commands::inverterdisable3, inverter_disable},  {commands::inverterdisable4, inverter_disable},
    {commands::inverterdisable5, inverter_disable},  {commands::inverterdisable6, inverter_disable},
    {commands::inverterdisable7, inverter_disable},  {commands::inverterdisable8, inverter_disable},
    {commands::inverterdisable9, inverter_disable},  {commands::inverterdisable10, inverter_disable},
    {commands::inverterdisable11, inverter_disable}, {commands::inverterdisable12, inverter_disable},
    {commands::invertertoggle1, inverter_toggle},    {commands::invertertoggle2, inverter_toggle},
    {commands::invertertoggle3, inverter_toggle},    {commands::invertertoggle4, inverter_toggle},
    {commands::invertertoggle5, inverter_toggle},    {commands::invertertoggle6, inverter_toggle},
    {commands::invertertoggle7, inverter_toggle},    {commands::invertertoggle8, inverter_toggle},
    {commands::invertertoggle9, inverter_toggle},    {commands::invertertoggle10, inverter_toggle},
    {commands::invertertoggle11, inverter_toggle},   {commands::invertertoggle12, inverter_toggle},
};

// The selector's positions are the preset text's digits; the value is the digit's.
std::string preset_digits(std::string const &presets) {
    std::string digits;
    // Whatever separates the digits is dropped, so a text such as "0|1|3" becomes "013" with three
    // positions. Each digit is a position of its own; "12" means two positions, not one.
    std::copy_if(presets.begin(), presets.end(), std::back_inserter(digits),
                 [](char c) { return c >= '0' && c <= '9'; });
    return digits;
}

} // namespace

cab_handler_family pantograph_handlers() {
    return pantograph_entries;
}

cab_handler_family inverter_handlers() {
    return inverter_entries;
}

// Moves the stored position by one step and, in cabs without a valves switch, applies it at once.
void TDriverCab::StepPantographSelector(int step) {
    if (occupied_mover == nullptr) {
        return;
    }
    // A reference, so the assignment below changes the mover. Each cab has its own position: index
    // 1 for cab 2, index 0 otherwise.
    int &position = occupied_mover->PantographSelection[active_cab == 2 ? 1 : 0];
    int const count = static_cast<int>(preset_digits(occupied_mover->PantographPresets).size());
    // The selector stops at both ends and does not wrap: with four presets, 3 + 1 stays 3 and 0 -
    // 1 stays 0. The inner maximum keeps the upper limit at 0 when there are no presets.
    int const moved = std::min(std::max(position + step, 0), std::max(count - 1, 0));
    // At a stop nothing is stored and the pantographs are not commanded again.
    if (moved == position) {
        return;
    }
    position = moved;
    // With a valves switch the new position waits for the valves update command.
    if (!exists(pantvalves_sw)) {
        ApplyPantographSelection();
    }
}

void TDriverCab::ApplyPantographSelection() {
    if (occupied_mover == nullptr) {
        return;
    }
    auto &mover = *occupied_mover;
    bool const rear_cab = active_cab == 2;
    int const position = mover.PantographSelection[rear_cab ? 1 : 0];
    std::string const digits = preset_digits(mover.PantographPresets);
    // Empty presets or a position outside the text leave the pantographs as they are. The negative
    // test must come first, because the cast would turn -1 into a huge index.
    if (position < 0 || static_cast<std::size_t>(position) >= digits.size()) {
        return;
    }
    int const selection = digits[static_cast<std::size_t>(position)] - '0';
    // bit 1 is the pantograph ahead of the cab, bit 2 the one behind it
    int const front_bit = rear_cab ? 2 : 1;
    // From cab 2 the two bits change places. Selection 1 raises the front pantograph from cab 1,
    // but from cab 2 it raises the rear one, which is then ahead of the driver.
    int const rear_bit = rear_cab ? 1 : 2;
    // Only the two lowest bits count: 0 lowers both and 3 raises both.
    auto const action = [selection](int bit) {
        return (selection & bit) != 0 ? pantograph_action::raise : pantograph_action::lower;
    };
    // Both pantographs get an order each time, so one that is not in the selection is lowered and
    // not left as it was.
    mover.CommandPantograph(front, action(front_bit), cab_range);
    mover.CommandPantograph(rear, action(rear_bit), cab_range);
}
