// The light commands: head lights and red markers of both ends, end signals, presets, dimming, cab, compartment and generic switches.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include <glm/geometric.hpp>

#include "cab/cab_handler_families.h"
#include "cab/cab_handler_patterns.h"
#include "core/command_ids.h"
#include "physics/vehicle_physics.h"
#include "scene/world_region.h"
#include "vehicle/dynamic_object.h"

namespace {

using namespace cab_handlers;

// ---------------------------------------------------------------- head lights and markers of the occupied end

namespace lamp_bit {
// Masks within one end's light word. Each is a separate bit, so they can be joined: both markers
// together are 0x02 | 0x20 = 0x22.
constexpr int left_head = 0x01;
constexpr int left_marker = 0x02;
constexpr int upper_head = 0x04;
constexpr int right_head = 0x10;
constexpr int right_marker = 0x20;
constexpr int end_signal = 0x40;
} // namespace lamp_bit

// How a lamp's three commands move its bit and its control.
enum class lamp_rule {
    shared_head,   // a front head light whose switch also shows the marker of its side
    plain,         // a lamp with a switch of its own
    shared_marker, // a front marker without its own switch falls back on the head-light switch
};

// One row per lamp as seen from the occupied cab. The handlers get their row number as a template
// argument and find bit, end and gauges here. The partner members are read only for the two shared
// rules, so plain rows leave them null and 0.
struct lamp {
    int bit;
    bool rear; // of the rear word
    // A pointer to member lets the table be constexpr; the cab it applies to arrives only with the
    // command.
    TCabGauge TDriverCab::*control;
    // shared_head: the marker switch whose absence clears the marker; shared_marker: the head-light switch
    TCabGauge TDriverCab::*partner;
    // The bit that goes out when the lamp lights: for shared_head the marker, if it has no switch
    // of its own; for shared_marker the head light, if the marker has to borrow that switch.
    int partner_bit;
    lamp_rule rule;
};

// Seen from the occupied cab the rear end's left lamps are the word's right ones, and the other way round.
constexpr std::array<lamp, 10> lamps{{
    {lamp_bit::left_head, false, &TDriverCab::leftlight_sw, &TDriverCab::leftend_sw, lamp_bit::left_marker,
     lamp_rule::shared_head},
    {lamp_bit::right_head, false, &TDriverCab::rightlight_sw, &TDriverCab::rightend_sw, lamp_bit::right_marker,
     lamp_rule::shared_head},
    {lamp_bit::upper_head, false, &TDriverCab::upperlight_sw, nullptr, 0, lamp_rule::plain},
    {lamp_bit::right_head, true, &TDriverCab::rearleftlight_sw, nullptr, 0, lamp_rule::plain},
    {lamp_bit::left_head, true, &TDriverCab::rearrightlight_sw, nullptr, 0, lamp_rule::plain},
    {lamp_bit::upper_head, true, &TDriverCab::rearupperlight_sw, nullptr, 0, lamp_rule::plain},
    {lamp_bit::left_marker, false, &TDriverCab::leftend_sw, &TDriverCab::leftlight_sw, lamp_bit::left_head,
     lamp_rule::shared_marker},
    {lamp_bit::right_marker, false, &TDriverCab::rightend_sw, &TDriverCab::rightlight_sw, lamp_bit::right_head,
     lamp_rule::shared_marker},
    {lamp_bit::right_marker, true, &TDriverCab::rearleftend_sw, nullptr, 0, lamp_rule::plain},
    {lamp_bit::left_marker, true, &TDriverCab::rearrightend_sw, nullptr, 0, lamp_rule::plain},
}};

// The order must match the rows of lamps, because each value is used directly as an index into it.
// For example rear_left_head is 3, and row 3 holds the right_head bit of the rear word with
// rearleftlight_sw as its gauge. Adding or moving a row means doing the same here.
enum lamp_index : std::size_t {
    left_head, right_head, upper_head, rear_left_head, rear_right_head, rear_upper_head,
    left_marker, right_marker, rear_left_marker, rear_right_marker,
};

// The light word of the lamp's end; null while the vehicle's presets own its lights.
int *lamp_word(TDriverCab &cab, lamp const &row) {
    auto *mover = cab.occupied_mover;
    // A null result turns every enable, disable and toggle of a single lamp into a no-op, so these
    // commands cannot change bits while a preset list is in charge.
    if (mover == nullptr || mover->LightsListSize > 0) {
        return nullptr;
    }
    // Cab 2 faces end 1; any other value of active_cab counts end 0 as the front.
    int const front = cab.active_cab == 2 ? 1 : 0;
    // With active_cab 2 a front lamp gives index 1 and a rear lamp 1 - 1 = 0; with cab 1 it is the
    // reverse. The pointer leads into the mover, so writing through it changes the vehicle's
    // lights directly.
    return &mover->EndLights[static_cast<std::size_t>(row.rear ? 1 - front : front)];
}

// The lamp lights; a shared head-light switch then no longer shows the marker of its side.
void lamp_on(TDriverCab &cab, lamp const &row, int &word) {
    auto &control = cab.*row.control;
    // There is no early return for a lamp that is already lit: the switch is put to 1 and the
    // marker rule is applied again each time.
    if (row.rule == lamp_rule::shared_head) {
        move(cab, control, 1.f);
        word |= row.bit;
        // Without a marker switch the marker is shown by this same switch at -1, and a switch now
        // at 1 cannot show it any longer. With the left marker lit, the word goes 0x02, 0x03, then
        // 0x01. With a marker switch present the marker keeps its state.
        if (!exists(cab.*row.partner)) {
            word &= ~row.partner_bit;
        }
        return;
    }
    // A lamp already lit leaves its control where it stands.
    if ((word & row.bit) != 0) {
        return;
    }
    word |= row.bit;
    // The test is on the marker's own gauge: if the cab has one, the marker behaves like a plain
    // lamp and the head light is left alone.
    if (row.rule == lamp_rule::shared_marker && !exists(control)) {
        // the three-position head-light switch shows the marker at -1, which puts its head light out
        move(cab, cab.*row.partner, -1.f);
        // One switch cannot stand at 1 and -1 at once, so the head light's bit goes with it.
        // Lighting the left marker over a lit left head light takes the word from 0x01 through
        // 0x03 to 0x02.
        word &= ~row.partner_bit;
        return;
    }
    move(cab, control, 1.f);
}

void lamp_off(TDriverCab &cab, lamp const &row, int &word) {
    // Leaving here for a dark lamp matters for the shared switch: disabling an unlit marker would
    // otherwise pull the head-light switch to 0 while the head light's bit stays set.
    if ((word & row.bit) == 0) {
        return;
    }
    word &= ~row.bit;
    auto &control = cab.*row.control;
    // This repeats the choice made in lamp_on, so the gauge that was moved to show the marker is
    // the one brought back to 0. Both tests have to change together.
    bool const shown_elsewhere = row.rule == lamp_rule::shared_marker && !exists(control);
    move(cab, shown_elsewhere ? cab.*row.partner : control, 0.f);
}

// The row is fixed at compile time, so each lamp gets an ordinary function with the signature that
// the entries table stores.
template <std::size_t Row>
void enable_lamp(TDriverCab &cab, command_packet const &packet) {
    int *word = lamp_word(cab, lamps[Row]);
    // Releases do nothing here: the switch stays where the press has put it until another command
    // moves it.
    if (pressed(packet) && word != nullptr) {
        lamp_on(cab, lamps[Row], *word);
    }
}

// Takes the same path as enable_lamp, with lamp_off doing the work; a lamp that is already out
// changes neither word nor switch.
template <std::size_t Row>
void disable_lamp(TDriverCab &cab, command_packet const &packet) {
    int *word = lamp_word(cab, lamps[Row]);
    if (pressed(packet) && word != nullptr) {
        lamp_off(cab, lamps[Row], *word);
    }
}

// Plain lamps are flipped right here, while the shared rules go through lamp_on and lamp_off,
// because only those two keep the partner's bit and switch in step.
template <std::size_t Row>
void toggle_lamp(TDriverCab &cab, command_packet const &packet) {
    auto const &row = lamps[Row];
    int *word = lamp_word(cab, row);
    if (!pressed(packet) || word == nullptr) {
        return;
    }
    if (row.rule == lamp_rule::plain) {
        // a plain lamp's toggle shows the new state whatever the switch showed before
        bool const was_on = (*word & row.bit) != 0;
        *word ^= row.bit;
        // The old state was read before the flip, so a lamp that was lit sends its switch to 0 and
        // a dark one sends it to 1.
        move(cab, cab.*row.control, was_on ? 0.f : 1.f);
        return;
    }
    // Only the lamp's own bit decides the direction. A marker that is dark because its side's head
    // light took over the switch is therefore lit again by the toggle, and the head light goes out
    // if the switch is shared.
    if ((*word & row.bit) != 0) {
        lamp_off(cab, row, *word);
    } else {
        lamp_on(cab, row, *word);
    }
}

// ---------------------------------------------------------------- end lamps pointed at in free fly

constexpr float end_lamp_reach = 10.f; // m, to the nearer coupler end

// The light word of the vehicle end nearest to the pointed place; null without a vehicle there.
int *pointed_end_word(command_packet const &packet) {
    // These commands work from outside a cab: they need the free-fly flag and a loaded region, and
    // use the place carried in the packet instead of the occupied vehicle.
    if (!pressed(packet) || !packet.free_fly || simulation::region == nullptr) {
        return nullptr;
    }
    glm::dvec3 const point{packet.location};
    // The search only settles which vehicle is meant; the end is chosen below from the distances
    // to its two end points.
    auto const found = simulation::region->nearest_vehicle(point, end_lamp_reach, false, true);
    if (found.vehicle == nullptr || found.vehicle->Physics == nullptr) {
        return nullptr;
    }
    auto const &ends = found.vehicle->EndPoints;
    auto const squared = [&point](glm::dvec3 const &where) { return glm::dot(where - point, where - point); };
    // Comparing squares gives the same order as comparing distances and needs no root: 3 m and 4 m
    // become 9 and 16. On a tie end 0 is taken.
    std::size_t const end = squared(ends[1]) < squared(ends[0]) ? 1 : 0;
    return &found.vehicle->Physics->EndLights[end];
}

// The cab argument is unused, since the lamp belongs to the vehicle pointed at; no switch moves in
// any cab.
void end_signals_toggle(TDriverCab &, command_packet const &packet) {
    if (int *word = pointed_end_word(packet)) {
        *word ^= lamp_bit::end_signal;
    }
}

// Treats the two markers of the end as one: they go out only when both are lit, and in every other
// case both are lit.
void red_markers_toggle(TDriverCab &, command_packet const &packet) {
    if (int *word = pointed_end_word(packet)) {
        constexpr int both = lamp_bit::left_marker | lamp_bit::right_marker;
        // With only the left marker lit, 0x02 & 0x22 is 0x02 and not 0x22, so the first toggle
        // completes the pair and the next one clears it. Testing for any lit marker would put out
        // a half-lit pair instead.
        if ((*word & both) == both) {
            *word &= ~both;
        } else {
            *word |= both;
        }
    }
}

// ---------------------------------------------------------------- light presets

bool has_presets(TDriverCab const &cab) {
    // Checks both pointers that show_preset uses without a test of its own, so a handler must pass
    // this check before it calls show_preset.
    return cab.occupied_mover != nullptr && cab.occupied_vehicle != nullptr && cab.occupied_mover->LightsListSize > 0;
}

// Call it after LightsPos has been changed: it has the consist's lights updated and then sets the
// switch from the new position.
void show_preset(TDriverCab &cab, bool jump) {
    auto &mover = *cab.occupied_mover;
    // This comes before the switch is looked for, so a cab without lights_sw still changes its
    // lights.
    cab.occupied_vehicle->UpdateConsistLights();
    // Positions count from 1 while the switch counts from 0, so preset 3 is shown as 2.
    float const shown = static_cast<float>(mover.LightsPos - 1);
    if (!exists(cab.lights_sw)) {
        return;
    }
    // A wrap backwards goes from one end of the scale to the other, so the value is put in place
    // directly and the step sound of move() is not asked for.
    if (jump) {
        cab.lights_sw.PutValue(shown);
    } else {
        move(cab, cab.lights_sw, shown, fallback_sound::controller);
    }
}

void lights_preset_next(TDriverCab &cab, command_packet const &packet) {
    if (!pressed(packet) || !has_presets(cab)) {
        return;
    }
    auto &mover = *cab.occupied_mover;
    // At the last preset, or beyond it, the command either starts again at 1 or, without wrapping,
    // leaves position and lights untouched.
    if (mover.LightsPos >= mover.LightsListSize) {
        if (!mover.LightsListWrap) {
            return;
        }
        mover.LightsPos = 1;
    } else {
        // A position below 0 is treated as 0, so the first step always lands on preset 1 or later:
        // -1 gives 1, 0 gives 1, 2 gives 3.
        mover.LightsPos = std::max(mover.LightsPos, 0) + 1;
    }
    show_preset(cab, false);
}

void lights_preset_previous(TDriverCab &cab, command_packet const &packet) {
    if (!pressed(packet) || !has_presets(cab)) {
        return;
    }
    auto &mover = *cab.occupied_mover;
    // Positions of 1 or less and positions past the end of the list have no valid predecessor, so
    // both count as a wrap.
    bool const wraps = mover.LightsPos <= 1 || mover.LightsPos > mover.LightsListSize;
    if (wraps && !mover.LightsListWrap) {
        return;
    }
    // With four presets, 3 goes to 2, while 1, 0 or a stray 6 all go to 4.
    mover.LightsPos = wraps ? mover.LightsListSize : mover.LightsPos - 1;
    show_preset(cab, wraps);
}

// ---------------------------------------------------------------- dimming, instrument, interior and cab-only lights

// One on-off state with its switch: enable and disable act only on a change, the toggle flips.
struct light_switch {
    // Null for a light whose switch is known only by its keyword; the handlers must test this
    // before using it, and then move no gauge.
    TCabGauge TDriverCab::*control;
    std::string_view message;
    // Plain function pointers, which lambdas without captures convert to, keep the struct
    // constexpr and let its objects serve as template arguments.
    bool (*is_on)(TDriverCab const &);
    void (*set)(TDriverCab &, bool);
};

// Only the active end is asked, even where set_end_flag writes all three. Whether a command counts
// as a change therefore depends on the end the driver is in.
bool active_end_light(TDriverCab const &cab) {
    return cab.ActiveEnd().light_on;
}

bool active_end_dimmed(TDriverCab const &cab) {
    return cab.ActiveEnd().light_dimmed;
}

// All three ends when the vehicle asks for it, else the active one.
template <bool TCab::*Flag>
void set_end_flag(TDriverCab &cab, bool state) {
    if (cab.occupied_vehicle != nullptr && cab.occupied_vehicle->InteriorLightsAllCabs) {
        // Every end is given the same state, so ends that differed before agree afterwards.
        for (auto &end : cab.ends) {
            end.*Flag = state;
        }
    } else {
        cab.ActiveEnd().*Flag = state;
    }
}

// The state lives in the occupied vehicle. Without one the light reads as off and setting it does
// nothing.
constexpr light_switch headlights_dim{
    &TDriverCab::dimheadlights_sw, missing::dim_headlights,
    [](TDriverCab const &cab) { return cab.occupied_vehicle != nullptr && cab.occupied_vehicle->HeadlightsDimmed; },
    [](TDriverCab &cab, bool state) {
        if (cab.occupied_vehicle != nullptr) {
            cab.occupied_vehicle->HeadlightsDimmed = state;
        }
    }};
// The state of this light and of the next two is a flag in the cab object itself, so no vehicle is
// needed.
constexpr light_switch instrument_light{
    &TDriverCab::instrumentlight_sw, missing::instrument_light,
    [](TDriverCab const &cab) { return cab.instrument_light; },
    [](TDriverCab &cab, bool state) { cab.instrument_light = state; }};
constexpr light_switch dashboard_light{
    &TDriverCab::dashboardlight_sw, missing::dashboard_light,
    [](TDriverCab const &cab) { return cab.dashboard_light; },
    [](TDriverCab &cab, bool state) { cab.dashboard_light = state; }};
constexpr light_switch timetable_light{
    &TDriverCab::timetablelight_sw, missing::timetable_light,
    [](TDriverCab const &cab) { return cab.timetable_light; },
    [](TDriverCab &cab, bool state) { cab.timetable_light = state; }};
constexpr light_switch interior_light_dim{
    &TDriverCab::cablightdim_sw, missing::dim_interior_light, active_end_dimmed, set_end_flag<&TCab::light_dimmed>};
// "cablight_sw:" follows the ends' flag by itself, and is known only to the definition
constexpr light_switch interior_light{nullptr, missing::interior_light, active_end_light, set_end_flag<&TCab::light_on>};

bool light_switch_present(TDriverCab &cab, light_switch const &light, command_packet const &packet) {
    // Dereferencing a null member pointer is undefined, so the light without a gauge has to branch
    // off first and is looked up by its keyword.
    if (light.control == nullptr) {
        return require_control(cab, "cablight_sw:", packet, light.message);
    }
    return require_control(cab.*light.control, packet, light.message);
}

// One function is made per light_switch object. The reference parameter needs objects with static
// storage, which the constants above have.
template <light_switch const &Light>
void enable_light(TDriverCab &cab, command_packet const &packet) {
    // The switch is checked before the state, so a missing control is handled with its message
    // even if the light is already on.
    if (!pressed(packet) || !light_switch_present(cab, Light, packet) || Light.is_on(cab)) {
        return;
    }
    // The interior light has no gauge to move here; for it only the flag is set.
    if (Light.control != nullptr) {
        move(cab, cab.*Light.control, 1.f);
    }
    Light.set(cab, true);
}

template <light_switch const &Light>
void disable_light(TDriverCab &cab, command_packet const &packet) {
    if (!pressed(packet) || !light_switch_present(cab, Light, packet) || !Light.is_on(cab)) {
        return;
    }
    if (Light.control != nullptr) {
        move(cab, cab.*Light.control, 0.f);
    }
    Light.set(cab, false);
}

template <light_switch const &Light>
void toggle_light(TDriverCab &cab, command_packet const &packet) {
    // Only chooses the direction. The chosen handler gets the same packet and makes its own checks
    // for the press and the switch.
    if (pressed(packet)) {
        (Light.is_on(cab) ? disable_light<Light> : enable_light<Light>)(cab, packet);
    }
}

// ---------------------------------------------------------------- compartment lights

// Whether a compartment switch is of the kind that stays where it is put.
bool plain_switch(TCabGauge const &gauge) {
    // A missing gauge counts as not plain, so the opposite request is then left alone on a press.
    return exists(gauge) && gauge.Type() == 1;
}

// Takes back the requests that a press made, as far as the switches spring back. The `on` argument
// says which request the dedicated button stands for. The callers have already checked
// occupied_mover.
void compartment_lights_release(TDriverCab &cab, TCabGauge &dedicated, bool on) {
    auto &mover = *cab.occupied_mover;
    // A spring switch serves both directions, so letting it go withdraws both requests. A switch
    // that stays put skips this and keeps its request standing.
    if (cab.compartmentlights_sw.Type() == 2) {
        mover.SetCompartmentLights(false, cab_range);
        mover.SetCompartmentLightsOff(false, cab_range);
        move_quietly(cab.compartmentlights_sw, switch_rest);
    }
    // A dedicated button made only one request, so only that one is withdrawn.
    if (exists(dedicated)) {
        move_quietly(dedicated, button_rest);
        if (on) {
            mover.SetCompartmentLights(false, cab_range);
        } else {
            mover.SetCompartmentLightsOff(false, cab_range);
        }
    }
}

void compartment_lights_enable(TDriverCab &cab, command_packet const &packet) {
    if (cab.occupied_mover == nullptr) {
        return;
    }
    auto &mover = *cab.occupied_mover;
    if (pressed(packet)) {
        // On and off are two separate requests. A switch that stays put sends no withdrawal on
        // release, so the opposite request has to be cleared on the press, or both would stand at
        // once.
        mover.SetCompartmentLights(true, cab_range);
        if (plain_switch(cab.compartmentlights_sw)) {
            mover.SetCompartmentLightsOff(false, cab_range);
        }
        move(cab, cab.compartmentlights_sw, 1.f);
        move(cab, cab.compartmentlightson_sw, 1.f);
    } else if (released(packet)) {
        compartment_lights_release(cab, cab.compartmentlightson_sw, true);
    }
}

void compartment_lights_disable(TDriverCab &cab, command_packet const &packet) {
    if (cab.occupied_mover == nullptr) {
        return;
    }
    auto &mover = *cab.occupied_mover;
    if (pressed(packet)) {
        mover.SetCompartmentLightsOff(true, cab_range);
        if (plain_switch(cab.compartmentlights_sw)) {
            mover.SetCompartmentLights(false, cab_range);
        }
        // Off is position 0 on the common switch, but the dedicated off button is pressed in,
        // which is 1.
        move(cab, cab.compartmentlights_sw, 0.f);
        move(cab, cab.compartmentlightsoff_sw, 1.f);
    } else if (released(packet)) {
        compartment_lights_release(cab, cab.compartmentlightsoff_sw, false);
    }
}

void compartment_lights_toggle(TDriverCab &cab, command_packet const &packet) {
    if (cab.occupied_mover != nullptr) {
        // The lit state of the mover sets the direction, not the position of a switch. Both
        // handlers are passed on because they also do the work on release.
        toggle(cab, packet, cab.occupied_mover->CompartmentLightsLit, compartment_lights_enable,
               compartment_lights_disable);
    }
}

// ---------------------------------------------------------------- generic switches "universal0:" .. "universal9:"

void generic_toggle(TDriverCab &cab, command_packet const &packet) {
    // All ten commands share this handler; the index picks the gauge in cab.universal, and a
    // negative one means there is none for this packet.
    int const index = family_index(packet, commands::generictoggle0, static_cast<int>(cab.universal.size()));
    if (index < 0) {
        return;
    }
    auto &control = cab.universal[static_cast<std::size_t>(index)];
    bool const spring = control.Type() == 2;
    if (pressed(packet)) {
        // A spring switch goes to 1 on every press. Others flip by the value they are heading for:
        // 0 becomes 1 and 1 becomes 0, with 0.5 as the dividing line.
        move_quietly(control, spring || control.GetDesiredValue() < 0.5f ? 1.f : 0.f);
    } else if (released(packet) && spring) {
        // Only the spring kind returns on release; for the other kind the release must not undo
        // the press.
        move_quietly(control, 0.f);
    }
}

// Each command is paired with its handler. The template argument is the only link between a
// command and its lamp or light, so a wrong one compiles and works the wrong lamp.
constexpr cab_handler_entry entries[] = {
    {commands::lightspresetactivatenext, lights_preset_next},
    {commands::lightspresetactivateprevious, lights_preset_previous},
    {commands::headlighttoggleleft, toggle_lamp<left_head>},
    {commands::headlightenableleft, enable_lamp<left_head>},
    {commands::headlightdisableleft, disable_lamp<left_head>},
    {commands::headlighttoggleright, toggle_lamp<right_head>},
    {commands::headlightenableright, enable_lamp<right_head>},
    {commands::headlightdisableright, disable_lamp<right_head>},
    {commands::headlighttoggleupper, toggle_lamp<upper_head>},
    {commands::headlightenableupper, enable_lamp<upper_head>},
    {commands::headlightdisableupper, disable_lamp<upper_head>},
    {commands::redmarkertoggleleft, toggle_lamp<left_marker>},
    {commands::redmarkerenableleft, enable_lamp<left_marker>},
    {commands::redmarkerdisableleft, disable_lamp<left_marker>},
    {commands::redmarkertoggleright, toggle_lamp<right_marker>},
    {commands::redmarkerenableright, enable_lamp<right_marker>},
    {commands::redmarkerdisableright, disable_lamp<right_marker>},
    {commands::headlighttogglerearleft, toggle_lamp<rear_left_head>},
    {commands::headlightenablerearleft, enable_lamp<rear_left_head>},
    {commands::headlightdisablerearleft, disable_lamp<rear_left_head>},
    {commands::headlighttogglerearright, toggle_lamp<rear_right_head>},
    {commands::headlightenablerearright, enable_lamp<rear_right_head>},
    {commands::headlightdisablerearright, disable_lamp<rear_right_head>},
    {commands::headlighttogglerearupper, toggle_lamp<rear_upper_head>},
    {commands::headlightenablerearupper, enable_lamp<rear_upper_head>},
    {commands::headlightdisablerearupper, disable_lamp<rear_upper_head>},
    {commands::redmarkertogglerearleft, toggle_lamp<rear_left_marker>},
    {commands::redmarkerenablerearleft, enable_lamp<rear_left_marker>},
    {commands::redmarkerdisablerearleft, disable_lamp<rear_left_marker>},
    {commands::redmarkertogglerearright, toggle_lamp<rear_right_marker>},
    {commands::redmarkerenablerearright, enable_lamp<rear_right_marker>},
    {commands::redmarkerdisablerearright, disable_lamp<rear_right_marker>},
    {commands::redmarkerstoggle, red_markers_toggle},
    {commands::endsignalstoggle, end_signals_toggle},
    {commands::headlightsdimtoggle, toggle_light<headlights_dim>},
    {commands::headlightsdimenable, enable_light<headlights_dim>},
    {commands::headlightsdimdisable, disable_light<headlights_dim>},
    {commands::interiorlighttoggle, toggle_light<interior_light>},
    {commands::interiorlightenable, enable_light<interior_light>},
    {commands::interiorlightdisable, disable_light<interior_light>},
    {commands::interiorlightdimtoggle, toggle_light<interior_light_dim>},
    {commands::interiorlightdimenable, enable_light<interior_light_dim>},
    {commands::interiorlightdimdisable, disable_light<interior_light_dim>},
    {commands::compartmentlightstoggle, compartment_lights_toggle},
    {commands::compartmentlightsenable, compartment_lights_enable},
    {commands::compartmentlightsdisable, compartment_lights_disable},
    {commands::instrumentlighttoggle, toggle_light<instrument_light>},
    {commands::instrumentlightenable, enable_light<instrument_light>},
    {commands::instrumentlightdisable, disable_light<instrument_light>},
    {commands::dashboardlighttoggle, toggle_light<dashboard_light>},
    {commands::dashboardlightenable, enable_light<dashboard_light>},
    {commands::dashboardlightdisable, disable_light<dashboard_light>},
    {commands::timetablelighttoggle, toggle_light<timetable_light>},
    {commands::timetablelightenable, enable_light<timetable_light>},
    {commands::timetablelightdisable, disable_light<timetable_light>},
    {commands::generictoggle0, generic_toggle},
    {commands::generictoggle1, generic_toggle},
    {commands::generictoggle2, generic_toggle},
    {commands::generictoggle3, generic_toggle},
    {commands::generictoggle4, generic_toggle},
    {commands::generictoggle5, generic_toggle},
    {commands::generictoggle6, generic_toggle},
    {commands::generictoggle7, generic_toggle},
    {commands::generictoggle8, generic_toggle},
    {commands::generictoggle9, generic_toggle},
};

} // namespace

// The table has static storage, so it outlives every caller.
cab_handler_family light_handlers() {
    return entries;
}
