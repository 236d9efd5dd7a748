// TDriverCab's instrument update: meter values, train table, clocks, gauges, lamps, cab light and wheel-spin brake.
#include "cab/driver_cab.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "cab/cab_door_sides.h"
#include "cab/cab_sources.h"
#include "core/random.h"
#include "core/scenario_time.h"
#include "physics/physics_types.h"
#include "physics/brake.h"
#include "physics/pneumatics.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr double revolutions_to_kmh = 11.31; // pi x 3.6: one revolution per second of a 1 m wheel
// Threshold for a button gauge to count as pressed; one still travelling below it doesn't count.
constexpr float pressed_above = 0.95f;

bool battery_or_converter(TVehiclePhysics const &mover) {
    return mover.Battery || mover.ConverterOn;
}

// Speed comes from the turning wheels, without its sign, and is capped 5% above the top speed.
// With 5 revolutions per second, a 1.2 m wheel gives 67.86 km/h; with Vmax at 60 the result is 63.
float shown_speed_of(TVehiclePhysics const &mover) {
    double const speed = std::abs(mover.WheelRevs * mover.D * revolutions_to_kmh);
    // a vehicle without a top speed shows its wheels unbounded
    return static_cast<float>(mover.Vmax > 0.0 ? std::min(1.05 * mover.Vmax, speed) : speed);
}

// The meter's needle trembles: a new offset once a scenario second, from the cosmetic engine.
void wobble(TDriverCab &cab) {
    // Further updates within the same second return early, so the trembling value stands still
    // until the second changes, even if shown_speed moves.
    int const second = scenario_clock::second;
    if (second == cab.wobble_second) {
        return;
    }
    // Stored before the low-speed test, so a standing vehicle uses up its second too, and the
    // needle leaves zero at the next one at the earliest.
    cab.wobble_second = second;
    if (cab.shown_speed <= 1.f) {
        cab.wobbled_speed = 0.f;
        return;
    }
    double const a = random_uniform(0.0, 3.0);
    double const b = random_uniform(0.0, 3.0);
    // The offset runs from -0.5 to 2.5 and averages 1. With a = 1, b = 2 and a shown speed of 40,
    // the needle gets 41.5. As speeds up to 1 were handled above, the result can't go negative.
    cab.wobbled_speed = static_cast<float>((2.0 - a + b) * 0.5 + cab.shown_speed);
}

// Two engine types show their supply voltage. The others show the higher of coupler line and
// pantograph, so a vehicle fed through its coupler still has a reading when its own pantograph
// gives 0.
float line_voltage_of(TVehiclePhysics const &mover) {
    if (mover.EngineType == engine_type::electric_induction_motor || mover.EngineType == engine_type::diesel_electric) {
        return static_cast<float>(mover.SupplyVoltage);
    }
    return static_cast<float>(std::max(mover.CouplerLineVoltage(), mover.PantographVoltage));
}

// Relies on the null check in UpdateInstruments, as the controlling mover is used here without
// another test.
void take_meter_currents(TDriverCab &cab) {
    for (int meter = 0; meter < 4; ++meter) {
        double current = 0.0;
        if (!cab.unit_meters) {
            current = cab.controlling_mover()->MeterCurrent(meter);
        } else if (cab.second_mover != nullptr) {
            // The second unit's currents are shown 5% higher: 200 becomes 210. If unit meters are
            // chosen but there is no second mover, the four meters read 0.
            current = cab.second_mover->MeterCurrent(meter) * 1.05;
        }
        cab.meter_currents[static_cast<std::size_t>(meter)] = static_cast<float>(current);
    }
    // Units count from 1 and the array from 0, so unit 3 fills element 2. Engine speeds come from
    // the controlling mover whichever unit the current meters show, and are scaled by 60: 10
    // becomes 600.
    for (int unit = 1; unit <= 3; ++unit) {
        double const revolutions = cab.controlling_mover()->MeterEngineRevolutions(unit);
        cab.engine_speeds[static_cast<std::size_t>(unit - 1)] = static_cast<float>(revolutions * 60.0);
    }
}

void set_text(std::string &text, std::string const &value) {
    if (text != value) {
        text = value; // names seldom change: no copy in the usual update
    }
}

// The door sides as the driver sees them: a vehicle turned against the cab's own swaps them.
void fill_train_row(TDriverCab::train_row &row, TDynamicObject const &vehicle, int seen_from) {
    using row_type = TDriverCab::train_row;
    auto const &mover = *vehicle.Physics;
    auto &values = row.values;
    values[row_type::brake_cylinder] = static_cast<float>(mover.BrakeCylinderPressure);
    values[row_type::brake_pipe] = static_cast<float>(mover.BrakePipePressure);
    values[row_type::supply] = static_cast<float>(mover.MainPipePressure);
    values[row_type::control] =
        mover.Brake != nullptr ? static_cast<float>(mover.Brake->GetControlReservoirPressure()) : 0.f;
    values[row_type::reservoir] = static_cast<float>(mover.CompressorTankPressure);
    values[row_type::mass] = static_cast<float>(mover.TotalMass);
    values[row_type::spring_brake] =
        mover.SpringBrakeCylinder != nullptr ? static_cast<float>(mover.SpringBrakeCylinder->Pressure()) : 0.f;
    auto &states = row.states;
    auto const &left = mover.Doors[cab_doors::record(seen_from, cab_doors::side::left)];
    auto const &right = mover.Doors[cab_doors::record(seen_from, cab_doors::side::right)];
    states[row_type::doors_left] = left.IsOpen;
    states[row_type::doors_right] = right.IsOpen;
    states[row_type::doors] = left.IsOpen || right.IsOpen;
    // A step counts as out as soon as it leaves position 0, so one still moving is shown as well.
    states[row_type::doorstep_left] = left.StepPosition > 0.f;
    states[row_type::doorstep_right] = right.StepPosition > 0.f;
    states[row_type::spring_active] = mover.SpringBrakeActive;
    states[row_type::spring_shutoff] = mover.SpringBrakeShutOff;
    states[row_type::slip] = mover.WheelSlip;
    set_text(row.text, mover.TypeName);
    set_text(row.text2, vehicle.Name);
}

// One walk along the train yields each vehicle together with the cab it is seen from; the two
// arrays share their index.
void fill_train_table(TDriverCab &cab) {
    cab_sources::train_vehicles vehicles{};
    cab_sources::train_views views{};
    int const rows = cab_sources::walk_train(cab, vehicles, views);
    for (std::size_t n = 0; n < static_cast<std::size_t>(rows); ++n) {
        fill_train_row(cab.train_table[n], *vehicles[n], views[n]);
    }
    // Rows past this count keep what an earlier, longer train left in them, so readers must stop
    // here.
    cab.train_rows = rows;
}

void update_clocks(TDriverCab &cab) {
    // The minute hand stands for the whole clock: without its submodel the other two hands aren't
    // updated either.
    if (cab.clock_minutes.SubModel == nullptr) {
        return;
    }
    float const minute = scenario_clock::minute;
    cab.clock_seconds.UpdateValue(scenario_clock::second);
    cab.clock_minutes.UpdateValue(minute);
    // The minutes are added as a fraction so the hour hand creeps between the hours: 14:30 gives
    // 14.5.
    cab.clock_hours.UpdateValue(scenario_clock::hour + minute / 60.f);
    cab.clock_seconds.Update();
    cab.clock_minutes.Update();
    cab.clock_hours.Update();
}

// Each gauge takes its source value before it is updated, so the update works with the current
// value. Power matters to the buttons only.
void update_end_controls(TCab &end, bool power) {
    for (auto &gauge : end.gauges) {
        gauge.UpdateFromSource();
        gauge.Update();
    }
    for (auto &button : end.buttons) {
        button.Update(power);
    }
}

// Dimming and a stopped converter multiply: full light is 1 or 0.5, dimmed light 0.4 or 0.2.
float cab_light_level(TCab const &end, bool converter_on) {
    if (!end.light_on) {
        return 0.f;
    }
    float const level = end.light_dimmed ? 0.4f : 1.f;
    return converter_on ? level : level * 0.5f;
}

void update_cab_lights(TDriverCab &cab) {
    bool const converter_on = cab.occupied_mover->ConverterOn;
    for (std::size_t k = 0; k < cab.ends.size(); ++k) {
        auto &end = cab.ends[k];
        float const level = cab_light_level(end, converter_on);
        // The vehicle is told only when a level changes. Each end is checked, not just the active
        // one, so a light left on elsewhere still follows the converter.
        if (level != end.light_level) {
            end.light_level = level;
            cab.occupied_vehicle->SetCabLightLevel(static_cast<int>(k), level);
        }
    }
    // Set on every update, because changing cabs alters the active end without changing the level
    // of either.
    cab.occupied_vehicle->CabLightLevel = cab.ActiveEnd().light_level;
}

} // namespace

// The null check covers the helpers below, which use the movers freely. The shown speed must be
// set before wobble, which reads it. Speed and voltage come from the controlling mover, while
// power is judged on the occupied one.
void TDriverCab::UpdateInstruments(double) {
    auto *const controlling_vehicle = controlling_mover();
    if (occupied_vehicle == nullptr || occupied_mover == nullptr || controlling_vehicle == nullptr) {
        return;
    }
    auto &controlling = *controlling_vehicle;
    bool const powered = battery_or_converter(*occupied_mover);
    shown_speed = shown_speed_of(controlling);
    wobble(*this);
    line_voltage = line_voltage_of(controlling);
    take_meter_currents(*this);
    fill_train_table(*this);
    if (auto const *second = cab_sources::second_unit(*this)) {
        cab_sources::set_second_unit_gauges(*this, *second);
    }
    update_clocks(*this);
    update_end_controls(ActiveEnd(), powered);
    cab_sources::set_continuous_gauges(*this);
    cab_sources::step_member_gauges(*this, powered);
    cab_sources::update_lamps(*this, powered);
    update_cab_lights(*this);
    // Repeated on each update for as long as the button is held; an ASB of 2 turns this manual
    // path off.
    if (occupied_mover->ASB != 2 && antislip_bt.GetValue() > pressed_above) {
        occupied_mover->ApplyWheelspinBrake();
    }
}
