// The source table of the cab's own gauges and lamps: the vehicle field or cab state each one shows.
#pragma once

#include <array>
#include <string_view>

class TDriverCab;
class TDynamicObject;
class TVehiclePhysics;

namespace cab_sources {

// The switches and buttons that move only while the occupied vehicle's battery is on or its converter
// runs; every other member gauge steps with power on.
constexpr bool gauge_needs_power(std::string_view keyword)
{
    constexpr std::string_view powered[] = {
        "tempomat_sw:", "tempomatoff_sw:", "dirforward_bt:", "dirneutral_bt:", "dirbackward_bt:",
        "doorleftpermit_sw:", "doorrightpermit_sw:", "doorpermitpreset_sw:", "door_left_sw:",
        "door_right_sw:", "doorlefton_sw:", "doorrighton_sw:", "doorleftoff_sw:", "doorrightoff_sw:",
        "doorallon_sw:", "dooralloff_sw:", "door_signalling_sw:", "doorstep_sw:", "speedinc_bt:",
        "speeddec_bt:", "speedctrlpowerinc_bt:", "speedctrlpowerdec_bt:"};
    for (auto const entry : powered) {
        if (entry == keyword) {
            return true;
        }
    }
    return false;
}

// The vehicles of the train table, from the train's end on the active cab's side over control couplings.
using train_vehicles = std::array<TDynamicObject *, 20>;
// For each vehicle of the walk the cab whose end faces the way the occupied cab looks: 1 or 2, so that
// a vehicle turned against the cab's vehicle shows the driver its sides swapped.
using train_views = std::array<int, 20>;
// Fills the walk's vehicles in order and returns their number.
int walk_train(TDriverCab const &cab, train_vehicles &vehicles);
int walk_train(TDriverCab const &cab, train_vehicles &vehicles, train_views &views);

// The powered vehicle coupled by a control coupling at the occupied cab's end; null when there is none.
TVehiclePhysics const *second_unit(TDriverCab const &cab);

// The gauges that show a continuous vehicle value (controllers, handles, key, voltages, gear) take it.
void set_continuous_gauges(TDriverCab &cab);
// The second unit's currents, water temperature and oil pressure, on the gauges that exist.
void set_second_unit_gauges(TDriverCab &cab, TVehiclePhysics const &second);
// One animation step of every member gauge but the clock hands; power is the battery-or-converter condition.
void step_member_gauges(TDriverCab &cab, bool power);
// While power holds every lamp member is turned from its state; then each runs its update with power.
void update_lamps(TDriverCab &cab, bool power);

} // namespace cab_sources
