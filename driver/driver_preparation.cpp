// The engine preparation: the hints that bring a cold vehicle to ready, in their fixed order.
#include <algorithm>
#include <cmath>

#include "cab/driver_cab.h"
#include "driver/auto_driver.h"
#include "driver/handle_positions.h"
#include "physics/driver_handle.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

// Brings a cold vehicle to ready by setting the same ordered run of hints on each PrepareEngine
// call until the vehicle state passes the checks. Battery, cab and radio come first, then warm-up
// and pantographs; direction, switches and brake follow once the engine is warm and line voltage
// is present. Readiness is read from the physics state, not from the hints already set. Mover
// supplies the brake handle and reverser, PowerMover the engine and its auxiliaries, and some
// checks look at the whole consist.
constexpr double full_main_reservoir = 4.5; // bar

bool diesel_kind(int engine) { return engine == engine_type::diesel_engine || engine == engine_type::diesel_electric; }

bool has_collectors(TVehiclePhysics const &physics)
{
    return physics.EnginePowerSource.SourceType == power_source_kind::current_collector &&
           physics.EnginePowerSource.CollectorParameters.CollectorsNo > 0;
}

// One temperature below its working minimum (both only when set) keeps the engine cold.
bool below(double temperature, double limit, double extra) { return limit > 0.0 && temperature + extra < limit; }

bool engine_cold(TVehiclePhysics const &power)
{
    // Heating relaxes the minimum by 5: with a limit of 40, a reading of 36 is cold without
    // heating but warm with it.
    double const extra = power.HeatingOn ? 5.0 : 0.0;
    return below(power.WaterTemperature, power.WaterMinTemperature, extra) ||
           below(power.OilTemperature, power.OilMinTemperature, extra) ||
           below(power.WaterAuxTemperature, power.WaterAuxMinTemperature, extra);
}

bool handle_at(TVehiclePhysics const &physics, int index)
{
    return std::abs(physics.BrakeHandlePosReal - physics.TrainHandle->PositionTable(index)) < 0.2;
}

} // namespace

// Tests the own vehicle first, then walks out from each of its ends and stops at the first match.
// The test is a plain function pointer, so a lambda passed here cannot capture anything.
bool TAutoDriver::ConsistHas(bool (*test)(TVehiclePhysics const &)) const
{
    if (Vehicle == nullptr) {
        return false;
    }
    if (Vehicle->Physics != nullptr && test(*Vehicle->Physics)) {
        return true;
    }
    // Both ways from the own vehicle through its couplings; bounded against a ring.
    for (int side = 0; side < 2; ++side) {
        int end = side;
        TDynamicObject *vehicle = Vehicle->Neighbour(end);
        // Meeting the own vehicle again ends a closed ring; the count ends a loop that does not
        // lead back to it.
        for (int count = 0; vehicle != nullptr && vehicle != Vehicle && count < 1024; ++count) {
            if (vehicle->Physics != nullptr && test(*vehicle->Physics)) {
                return true;
            }
            vehicle = vehicle->Neighbour(end);
        }
    }
    return false;
}

// Returns true when the rest of the preparation may go on, which is at once for a power unit that
// is not diesel. It also keeps warming_up in step with the result.
bool TAutoDriver::PrepareWarmUp()
{
    auto const &power = *PowerMover;
    if (!diesel_kind(power.EngineType)) {
        warming_up = false;
        return true;
    }
    SetHint(hint_oil_pump_on);
    // The power unit is diesel but the driver's own vehicle is not: the pumps are asked for, and
    // the preparation does not wait for the temperature.
    if (!diesel_kind(Mover->EngineType)) {
        warming_up = false;
        SetHint(hint_fuel_pump_on);
        return true;
    }
    bool const cold = engine_cold(power);
    warming_up = cold;
    if (cold) {
        // Each breaker is asked for before the device it feeds. Once the engine is warm, the hints
        // run the other way, device first and breaker after.
        if (!power.WaterCircuitsLink) {
            SetHint(hint_water_pump_breaker_on);
            SetHint(hint_water_pump_on);
        } else {
            SetHint(hint_water_heater_breaker_on);
            SetHint(hint_water_heater_on);
            SetHint(hint_water_circuits_link);
        }
        SetHint(hint_wait_warm_up);
        return false;
    }
    SetHint(hint_water_circuits_unlink);
    SetHint(hint_water_heater_off);
    SetHint(hint_water_heater_breaker_off);
    if (power.FuelPump.StartType != 5) {
        SetHint(hint_water_pump_off);
        SetHint(hint_water_pump_breaker_off);
    }
    SetHint(hint_fuel_pump_on);
    return true;
}

void TAutoDriver::PreparePantographs()
{
    auto *unit = PantographMover();
    if (unit == nullptr || !has_collectors(*unit)) {
        return;
    }
    // Comes to 2.6 for an ezt and 3.6 otherwise, so a pressure of 3.0 is enough for the first and
    // calls for the compressor on the second.
    double const needed = (unit->Type == train_type::ezt ? 2.5 : 3.5) + 0.1;
    if (unit->PantographPressure < needed) {
        if (pantograph_three_way_valve != 0) {
            SetHint(hint_pantograph_valve_auxiliary);
        }
        SetHint(hint_pantograph_compressor_on);
        SetHint(hint_wait_pantograph_air);
    } else if (!unit->AuxCompressorOn || unit->PantographPressure <= unit->EnginePowerSource.CollectorParameters.MaxPress) {
        SetHint(hint_pantograph_compressor_off);
    }
    auto const *own_vehicle = simulation::player_cab != nullptr ? simulation::player_cab->Vehicle() : nullptr;
    bool const cab_driver = own_vehicle != nullptr && own_vehicle->Driver.get() == this;
    if (overhead_values[1] == -1.0 && !cab_driver) {
        SetHint(hint_pantographs_valve_on);
        // A positive wanted direction raises A and a negative one raises B; at 0 both hints carry
        // 0.
        SetHint(hint_pantograph_a_up, wanted_direction > 0 ? 5.f : 0.f);
        SetHint(hint_pantograph_b_up, wanted_direction < 0 ? 5.f : 0.f);
    }
}

bool TAutoDriver::LineVoltagePresent() const
{
    auto const *unit = PantographMover();
    // A vehicle that does not depend on the overhead line passes, or its preparation would wait
    // for a voltage that cannot come.
    if (Mover->EngineType == engine_type::diesel_engine || unit == nullptr || !has_collectors(*unit)) {
        return true;
    }
    double voltage = std::max(unit->PantographVoltage, unit->TractionVoltage());
    return voltage > unit->EnginePowerSource.CollectorParameters.MinV;
}

// Takes one stage per call: a tripped converter relay anywhere in the consist first, then open
// line breakers, then converter, compressor, blowers and brakes. The later stages need what the
// earlier ones restore.
void TAutoDriver::PrepareSwitches()
{
    auto const &power = *PowerMover;
    bool const relay_tripped =
        ConsistHas([](TVehiclePhysics const &p) { return p.ConverterOverloadTripped; });
    // Vehicles without power of their own are left out, so an open line breaker on a plain wagon
    // does not hold up the stage.
    bool const main_off = ConsistHas([](TVehiclePhysics const &p) { return p.PWR > 0.01 && !p.LineBreakerClosed; });
    if (relay_tripped) {
        SetHint(hint_compressor_off);
        SetHint(hint_converter_off);
        SetHint(hint_converter_relay_reset);
    } else if (main_off) {
        SetHint(hint_master_neutral);
        SetHint(hint_ground_relay_reset);
        SetHint(hint_motor_overload_reset);
        if (Mover->EngineType == engine_type::diesel_engine) {
            SetHint(hint_engine_idle);
        }
        SetHint(hint_line_breaker_close);
    } else if (!power.MotorOverloadTripped) {
        if (power.ConverterStart != start_mode::disabled) {
            SetHint(hint_converter_on);
        }
        // Waits for the converter to be running, not merely asked for, so this hint usually comes
        // on a later call.
        if (power.CompressorSpeed > 0.0 && power.ConverterOn) {
            SetHint(hint_compressor_on);
        }
        if (power.CompressorSpeed > 0.0 && power.CompressorTankPressure < full_main_reservoir) {
            SetHint(hint_wait_main_reservoir);
        }
        if (power.MotorBlowers[0].StartType == start_mode::manual) {
            SetHint(hint_front_blowers_on);
        }
        if (power.MotorBlowers[1].StartType == start_mode::manual) {
            SetHint(hint_rear_blowers_on);
        }
        PrepareTrainBrake();
        // Applied here and released by the traction step: toggling it on every decision step
        // would never let it hold.
        if (!Mover->SpringBrakeActive) {
            SetHint(hint_spring_brake_on);
        }
    }
}

void TAutoDriver::PrepareTrainBrake()
{
    auto &mover = *Mover;
    if (!has_named_positions(mover)) {
        return;
    }
    // Brings the wanted brake value in line with where the handle really stands before a release
    // is asked for.
    if (handle_at(mover, handle_position::running)) {
        SetBrakeWanted(0.0);
    } else if (handle_at(mover, handle_position::neutral)) {
        SetBrakeWanted(-2.0);
    } else if (handle_at(mover, handle_position::charging)) {
        SetBrakeWanted(-1.0);
    }
    if (!handle_at(mover, handle_position::running)) {
        if (AIControlled) {
            ReleaseTrainBrake();
        }
        SetHint(hint_train_brake_release);
    }
}

bool TAutoDriver::EngineReadyToDrive() const
{
    auto const &mover = *Mover;
    auto const &power = *PowerMover;
    if (ConsistHas([](TVehiclePhysics const &p) { return p.ConverterOverloadTripped || p.MotorOverloadTripped; })) {
        return false;
    }
    // A handle without named positions counts as released, because PrepareTrainBrake leaves such a
    // handle alone and the engine could otherwise not become ready.
    bool const brake_released = !has_named_positions(mover) || handle_at(mover, handle_position::running) ||
                                handle_at(mover, handle_position::neutral);
    bool const has_compressor = power.CompressorSpeed > 0.0;
    // Missing equipment passes its own term: no converter start or no compressor must not keep the
    // vehicle from becoming ready.
    return power.LineBreakerClosed && mover.ReverserPos != 0 &&
           (power.ConverterStart == start_mode::disabled || power.ConverterAllow) &&
           (!has_compressor || power.CompressorAllow) &&
           (!has_compressor || power.CompressorTankPressure > full_main_reservoir) && brake_released;
}

bool TAutoDriver::PrepareEngine()
{
    if (Mover == nullptr || PowerMover == nullptr) {
        engine_ready = false;
        return false;
    }
    double const speed = Mover->SpeedKmh;
    // A nearly standing vehicle waits until the timer is no longer negative; one already moving at
    // 1 km/h or more is prepared at once.
    if (speed < 1.0 && preparation_timer < 0.0) {
        engine_ready = false;
        return false;
    }
    preparation_timer = 0.0;
    hint_delay = speed < 5.0 ? 2.0 : 0.5;
    SetHint(hint_battery_on);
    SetHint(hint_cab_activate);
    SetHint(hint_radio_on);
    bool const warm = PrepareWarmUp();
    PreparePantographs();
    if (warm && LineVoltagePresent()) {
        // The reverser must leave 0 before EngineReadyToDrive can pass, so direction comes before
        // the switches.
        StartDirectionHints();
        PrepareSwitches();
    }
    bool const ready = warm && EngineReadyToDrive();
    if (ready) {
        preparation_wait = 0.0;
        if (pending_start_kind == 1) {
            pending_start_kind = 0;
        }
        Flags |= 0x4; // the route scan may run
    }
    engine_ready = ready;
    return ready;
}
