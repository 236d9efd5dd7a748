// The engine auxiliaries of TVehiclePhysics: pumps, water heater, the start sequence, the fuel
// loss, the clutch with the automatic gearbox, the fuel governor and the heat model.
#include "physics/vehicle_physics.h"

#include <algorithm>
#include <cmath>

#include "core/settings.h"
#include "physics/physics_types.h"

namespace {

// Advances the pumps, the start sequence, the drive and the temperatures of one vehicle by a time
// step, through helpers that keep their state in the TVehiclePhysics passed to them.
// StepEngineAuxiliaries drives them in a fixed order: the pumps settle first because the start
// request reads their Active flags, then the starter may close the line breaker, and a closed
// breaker without a running fuel pump is opened. For the diesel engine type the clutch, gearbox
// and fuel fill follow, and the heat model runs last. TemperatureAlarm is therefore seen by the
// start sequence one step later.
constexpr double full_pressure = 1.5; // bar, the oil gauge's end
// An EimDemand at or below this counts as no demand, alike for the idle target, the governor limit
// and the clutch.
constexpr double demand_threshold = 0.005;

bool low_voltage_powered(TVehiclePhysics const &vehicle) {
    return vehicle.BatteryCircuitOn || vehicle.PowerCircuitOn;
}

bool is_diesel_engine(TVehiclePhysics const &vehicle) {
    return vehicle.EngineType == engine_type::diesel_engine;
}

// The clamp lets a controller position beyond the table use the nearest row. RList must hold at
// least one row, or the upper bound falls below the lower one.
TResistorRow const &position_row(TVehiclePhysics const &vehicle) {
    return vehicle.RList[std::clamp(vehicle.MainCtrlPos, 0, static_cast<int>(vehicle.RList.size()) - 1)];
}

int engaged_gear(TVehiclePhysics const &vehicle) {
    return std::clamp(vehicle.ScndNotchPos, 0, static_cast<int>(vehicle.MotorParams.size()) - 1);
}

// W0 is divided by 60 to match EngineSpeed, which counts revolutions per second: 600 gives 10.
double idle_speed(TVehiclePhysics const &vehicle) {
    return is_diesel_engine(vehicle) ? vehicle.nmin : vehicle.WWList[0].W0 / 60.0;
}

bool converter_locked_up(TVehiclePhysics const &vehicle) {
    return vehicle.LockupEngagement > 0.99;
}

bool retarder_filled_below_engage_speed(TVehiclePhysics const &vehicle) {
    return vehicle.RetarderFill > 0.01 && vehicle.SpeedKmh < vehicle.R_EngageVel;
}

void step_water_pump(TVehiclePhysics &vehicle) {
    auto &pump = vehicle.WaterPump;
    // Active on the right-hand side makes the pump hold itself once started. Lost voltage, an open
    // breaker or SwitchOff drops it, and SwitchOff wins over SwitchOn; the battery start type
    // needs no switch.
    pump.Active = low_voltage_powered(vehicle) && pump.Breaker && !pump.SwitchOff
        && (pump.Active || pump.SwitchOn || pump.StartType == start_mode::battery);
}

void step_water_heater(TVehiclePhysics &vehicle) {
    auto &heater = vehicle.WaterHeater;
    if (!low_voltage_powered(vehicle) || !heater.Breaker || !heater.Switch) {
        heater.Active = false;
        return;
    }
    // Between the two limits the heater keeps its state. With limits of 60 and 80 it starts at 59,
    // keeps heating at 70 and stops at 80. A negative minimum disables this automatic start.
    if (vehicle.HeaterMinTemperature >= 0.f && vehicle.WaterTemperature < vehicle.HeaterMinTemperature) {
        heater.Active = true;
    }
    // Tested after the minimum, so the upper limit wins if both apply. The negated comparison also
    // stops the heater on a NaN temperature.
    if (vehicle.HeaterMaxTemperature > 0.f && !(vehicle.WaterTemperature < vehicle.HeaterMaxTemperature)) {
        heater.Active = false;
    }
}

void step_fuel_pump(TVehiclePhysics &vehicle) {
    auto &pump = vehicle.FuelPump;
    // The pump must react to the request before step_start_request runs in the same step, since
    // that function cancels a request that finds the fuel pump idle.
    bool const request = vehicle.MainSwitchStartPending;
    bool by_start_type = false;
    switch (pump.StartType) {
    case start_mode::manual:
        by_start_type = pump.SwitchOn;
        break;
    case start_mode::automatic:
        // A closed line breaker also counts here, so the automatic pump comes back by itself while
        // the breaker stays closed.
        by_start_type = request || vehicle.LineBreakerClosed;
        break;
    case start_mode::mixed:
        by_start_type = pump.SwitchOn || request;
        break;
    default:
        break;
    }
    pump.Active = low_voltage_powered(vehicle) && !pump.SwitchOff && (pump.Active || by_start_type);
}

void cancel_start(TVehiclePhysics &vehicle) {
    vehicle.MainSwitchStartPending = false;
    vehicle.StarterEngaged = false;
}

// The request lives while there is fuel; oil and temperature decide whether the starter turns.
// The starter turns only for a request, so a cancelled one also stops a running starter.
void step_start_request(TVehiclePhysics &vehicle) {
    if (!vehicle.MainSwitchStartPending) {
        vehicle.StarterEngaged = false;
        return;
    }
    // For the diesel engine type a controller row with zero R forbids starting, just as a stopped
    // fuel pump does.
    if (!vehicle.FuelPump.Active || (is_diesel_engine(vehicle) && position_row(vehicle).R == 0.0)) {
        cancel_start(vehicle);
        return;
    }
    // Only a manual oil pump cancels the request here. With the other start types it stays pending
    // while pressure builds: at 0.035 per second from zero, a minimum of 0.15 takes about 4.3
    // seconds.
    if (!vehicle.OilPump.Active || vehicle.OilPressure < vehicle.OilMinPressure) {
        if (vehicle.OilPump.StartType == start_mode::manual) {
            cancel_start(vehicle);
        }
        return;
    }
    if (vehicle.TemperatureAlarm) {
        cancel_start(vehicle);
        return;
    }
    vehicle.StarterEngaged = true;
}

// The timer counts unbroken cranking only; an interruption sets it back to zero and the full
// IniCDelay starts again.
void step_starter(TVehiclePhysics &vehicle, double dt) {
    if (!vehicle.StarterEngaged) {
        vehicle.StartTimer = 0.0;
        return;
    }
    vehicle.StartTimer += dt;
    if (vehicle.StartTimer < vehicle.IniCDelay) {
        return;
    }
    // The request is cleared on success, so the starter does not engage again in the next step.
    vehicle.MainSwitchStartPending = false;
    vehicle.StarterEngaged = false;
    vehicle.StartTimer = 0.0;
    vehicle.LineBreakerClosed = true;
    vehicle.EngineRunUp = true;
    // Lifts the engine to 35 % of idle, 3.5 for an idle speed of 10, but never slows one that
    // already turns faster. EngineRunUp then stays set until 95 % of idle.
    vehicle.EngineSpeed = std::max(vehicle.EngineSpeed, 0.35 * idle_speed(vehicle));
}

void stop_without_fuel(TVehiclePhysics &vehicle) {
    if (!vehicle.LineBreakerClosed || vehicle.FuelPump.Active) {
        return;
    }
    // Opens this vehicle's own main switch first, then passes the same command to the coupled
    // vehicles selected by the train mask.
    vehicle.SwitchMain(false);
    vehicle.SendToNeighbour("MainSwitch", 0.0, vehicle.ActiveCab, coupling::train_mask);
}

void step_clutch(TVehiclePhysics &vehicle, double dt) {
    // A step longer than 0.2 s counts as 0.1 s, which keeps the proportional approach below from
    // overshooting on a long frame.
    double const d = dt > 0.2 ? 0.1 : dt;
    double const difference = vehicle.ClutchTarget - vehicle.ClutchEngagement;
    // The movement is proportional to the remaining gap, so it would never quite arrive; within
    // 0.11 it snaps to the target. AutoGearbox relies on this, as it waits for an engagement below
    // 0.1. From 0.5 towards 1 with EUS 2 and 0.1 s the clutch reaches 0.6.
    if (std::abs(difference) >= 0.11) {
        double const rate = difference < 0.0 ? vehicle.EDS : vehicle.EUS;
        vehicle.ClutchEngagement += difference * rate * d;
    } else {
        vehicle.ClutchEngagement = vehicle.ClutchTarget;
    }
}

// Fuel demand of the controller; sets the governed speeds on the way.
double fuel_target(TVehiclePhysics &vehicle, double dt) {
    if (!vehicle.LineBreakerClosed || vehicle.MCPN <= 0 || !vehicle.FuelPump.Active) {
        return 0.0;
    }
    if (vehicle.StarterEngaged && vehicle.StartTimer >= 0.9 * vehicle.IniCDelay) {
        return 1.0;
    }
    // Without this controller type the fuel comes straight from the R of the controller row, and
    // only nmax bounds the governed speed.
    if (vehicle.EIMCtrlType <= 0) {
        vehicle.GovernedSpeed = vehicle.nmax;
        return position_row(vehicle).R;
    }
    double const demand = vehicle.EimDemand;
    // P4 of the engaged gear holds back part of the fuel: with P4 0.2 a demand of 0.9 gives 0.8. A
    // negative demand gives zero.
    double const target = std::max(std::min(1.0 - vehicle.MotorParams[engaged_gear(vehicle)].P4, demand), 0.0);
    bool const locked = converter_locked_up(vehicle);
    if (demand > demand_threshold && !locked) {
        // The idle target climbs by at most 2.5 per second but drops to a lower ceiling at once. A
        // demand of 0.5 with factor 4 and nmin_hdrive 10 has a ceiling of 12.
        vehicle.IdleTarget = std::min(demand * vehicle.nmin_hdrive_factor + vehicle.nmin_hdrive,
            vehicle.IdleTarget + 2.5 * dt);
    } else if (retarder_filled_below_engage_speed(vehicle)) {
        vehicle.IdleTarget = std::min(vehicle.IdleTarget + 5.0 * dt, vehicle.nmin_retarder);
    } else {
        vehicle.IdleTarget = vehicle.nmin;
    }
    if (vehicle.V2NList.empty() || locked) {
        vehicle.GovernedSpeed = vehicle.nmax;
    } else {
        // The ramp starts from the lower of actual and governed speed, so it can't run far ahead
        // of a loaded engine, and the map value is its floor. Engine 12, governed 15, nreg_acc 2,
        // 0.1 s and a map value of 10 give 12.2.
        vehicle.GovernedSpeed = std::max(interpolate_map(vehicle.V2NList, vehicle.SpeedKmh),
            std::min(vehicle.EngineSpeed, vehicle.GovernedSpeed) + dt * vehicle.nreg_acc);
    }
    return target;
}

// The speed the governor allows; a negative value cuts the fuel whatever the speed.
double governor_limit(TVehiclePhysics const &vehicle) {
    if (vehicle.EIMCtrlType > 0) {
        return vehicle.EimDemand > demand_threshold ? vehicle.GovernedSpeed : vehicle.nmin;
    }
    auto const &row = position_row(vehicle);
    // The limits below depend on the real clutch position, not on its target, so they change only
    // once the clutch has moved.
    bool const engaged = vehicle.ClutchEngagement > 0.5;
    bool const fast = vehicle.SpeedKmh > vehicle.minVelfullengage;
    double const governed = vehicle.GovernedSpeed;
    switch (row.SeriesMotors) {
    case 2:
        return engaged ? vehicle.nmin : governed;
    case 3:
        return engaged || !fast ? vehicle.nmin : governed;
    case 4:
        // Outside the fast, open-clutch case the limit lies a quarter of the way from nmin to the
        // governed speed: 10 and 25 give 13.75.
        return !engaged && fast ? vehicle.nmax : 0.25 * governed + 0.75 * vehicle.nmin;
    case 5:
        // At low speed R scales 80 % of the range above nmin: with nmin 10, governed 25 and R 0.5
        // the limit is 16.
        return vehicle.SpeedKmh < vehicle.minVelfullengage ? (governed - vehicle.nmin) * 0.8 * row.R + vehicle.nmin
                                                           : governed;
    default:
        // Row values above 5 cut the fuel; 0, 1 and negative ones hold the engine at nmin.
        return row.SeriesMotors > 5 ? -1.0 : vehicle.nmin;
    }
}

double governed_fuel(TVehiclePhysics const &vehicle, double target) {
    // Without a cutoff speed the whole governor is bypassed, including the idle support further
    // down.
    if (vehicle.nmax_cutoff <= 0.0) {
        return target;
    }
    if (governor_limit(vehicle) < vehicle.EngineSpeed) {
        target = 0.0;
    }
    // Comes after the cut so that idle support wins: an engine below its idle target gets full
    // fuel even if the limit has just zeroed it, provided the row has some R.
    if (vehicle.EngineSpeed < vehicle.IdleTarget && position_row(vehicle).R > 0.001) {
        target = 1.0;
    }
    return target;
}

void step_mechanical_drive(TVehiclePhysics &vehicle, double dt, bool &gear_changed) {
    // The clutch first moves towards the target left by the previous step. The gearbox then sees
    // the new engagement, and the fuel is computed for the gear it leaves engaged.
    step_clutch(vehicle, dt);
    gear_changed = vehicle.AutoGearbox();
    double const target = governed_fuel(vehicle, fuel_target(vehicle, dt));
    // The fill closes 2 * dt of its gap per step, from 0.2 to 0.36 for a target of 1 and 0.1 s.
    // Steps up to 0.5 s can't overshoot.
    vehicle.EngineFill += (std::clamp(target, 0.0, 1.0) - vehicle.EngineFill) * 2.0 * dt;
}

// Clutch demand of the controller while no shift is pending.
double clutch_demand(TVehiclePhysics const &vehicle) {
    bool const fast = vehicle.SpeedKmh > vehicle.minVelfullengage;
    bool const converter_filling = vehicle.ConverterFill > 0.01;
    if (vehicle.EIMCtrlType > 0) {
        if (converter_filling || vehicle.EimDemand > demand_threshold) {
            return 1.0;
        }
        bool const retarder_engaged = vehicle.RetarderFill > 0.01 && vehicle.SpeedKmh >= vehicle.R_EngageVel;
        // Half engagement serves a filled retarder at or above its engage speed; below that speed
        // fuel_target raises the idle instead.
        return retarder_engaged ? 0.5 : 0.0;
    }
    auto const &row = position_row(vehicle);
    switch (row.SeriesMotors) {
    case 1:
        return 0.5;
    case 2:
        return 1.0;
    case 3:
        return fast ? 1.0 : 0.5;
    case 4:
        return fast ? 1.0 : 0.66;
    case 5:
        // Below the full-engagement speed the clutch slips more at small R: 0.5 gives about 0.26,
        // 1 gives 0.7.
        return fast ? 1.0 : (1.0 + row.R) * 0.35 * row.R;
    default:
        return converter_filling ? 1.0 : 0.0;
    }
}

// Hysteresis on the upper limit: latched, the alarm holds until 8 degrees below it.
bool high_alarm(bool &latch, double temperature, double limit) {
    // The old latch must be read before it is overwritten. With a limit of 90 the alarm sets above
    // 90 and clears at 82; a limit of zero or less disables it.
    latch = limit > 0.0 && temperature > limit - (latch ? 8.0 : 0.0);
    return latch;
}

// A running engine (1.0) lowers the limit by 5 degrees: with a limit of 40 a standing engine
// alarms below 40, a running one below 35.
bool low_alarm(double temperature, double limit, double engine_running) {
    return limit > 0.0 && temperature < limit - 5.0 * engine_running;
}

void step_alarms(TVehiclePhysics &vehicle, double e) {
    bool alarm = low_alarm(vehicle.WaterTemperature, vehicle.WaterMinTemperature, e);
    // Each high_alarm call stands left of the || so that it runs even when an alarm is already
    // set. Swapped, short-circuiting would skip the call and leave its latch stale.
    alarm = high_alarm(vehicle.WaterHighAlarm, vehicle.WaterTemperature, vehicle.WaterMaxTemperature) || alarm;
    alarm = low_alarm(vehicle.WaterAuxTemperature, vehicle.WaterAuxMinTemperature, e) || alarm;
    alarm = high_alarm(vehicle.WaterAuxHighAlarm, vehicle.WaterAuxTemperature, vehicle.WaterAuxMaxTemperature)
        || alarm;
    alarm = low_alarm(vehicle.OilTemperature, vehicle.OilMinTemperature, e) || alarm;
    alarm = high_alarm(vehicle.OilHighAlarm, vehicle.OilTemperature, vehicle.OilMaxTemperature) || alarm;
    vehicle.TemperatureAlarm = alarm;
}

// A cooling fan: on above its switch temperature (8 degrees less while it runs), with the engine
// running and the low-voltage supply up.
bool fan_runs(TVehiclePhysics const &vehicle, bool running, double temperature, double switch_temperature) {
    bool const supply = vehicle.LMaxVoltage > 0.75 * vehicle.LMaxVoltageNominal;
    return vehicle.LineBreakerClosed && supply && switch_temperature > 0.0
        && temperature > switch_temperature - (running ? 8.0 : 0.0);
}

double fan_target(TVehiclePhysics const &vehicle, bool on) {
    if (!on) {
        return 0.0;
    }
    double const factor = vehicle.WaterCoolingFanSpeed;
    // A factor of zero or more multiplies the engine speed in rev/min: 0.5 at 20 per second gives
    // 600. A negative one is a fixed speed with its sign turned, so -1500 gives 1500 whatever the
    // engine does.
    return factor * (factor >= 0.0 ? vehicle.EngineSpeed * 60.0 : -1.0);
}

double shutter_factor(bool shutters, bool fan_on) {
    // Fitted shutters leave 30 % of the cooling while the fan stands and all of it while it runs.
    // Without shutters the factor stays 1, which the callers read as open.
    return shutters ? 0.7 * (fan_on ? 1.0 : 0.0) + 0.3 : 1.0;
}

void step_auxiliary_water(TVehiclePhysics &vehicle, double g, double dt) {
    vehicle.WaterAuxFanOn = fan_runs(vehicle, vehicle.WaterAuxFanOn, vehicle.WaterAuxTemperature,
        vehicle.WaterAuxCoolingTemperature);
    vehicle.WaterAuxFanTarget = fan_target(vehicle, vehicle.WaterAuxFanOn);
    double const s = shutter_factor(vehicle.WaterAuxShutters, vehicle.WaterAuxFanOn);
    vehicle.AuxShuttersOpen = s >= 1.0;
    double const heater = vehicle.WaterHeater.Active ? 80.0 : 0.0;
    // The old temperature is kept because the heat flows and the mean value both need the state at
    // the start of the step.
    double const before = vehicle.WaterAuxTemperature;
    double const cooling = s * vehicle.HeatKW * vehicle.WaterAuxFanSpeed + s * vehicle.HeatKV * vehicle.SpeedKmh / 3.6
        + 2.0;
    double const radiator = heater * (vehicle.WaterTemperature - before)
        - cooling * (before - vehicle.AmbientTemperature);
    double const oil = (vehicle.OilTemperature - before) * vehicle.HeatKFO2;
    vehicle.WaterAuxTemperature += (radiator + oil) / g * dt;
    vehicle.WaterAuxOutTemperature = vehicle.WaterAuxTemperature;
    vehicle.WaterAuxMeanTemperature = (before + vehicle.WaterAuxTemperature) / 2.0;
}

void step_main_water(TVehiclePhysics &vehicle, double g, double dt) {
    double const t_w = vehicle.WaterTemperature;
    // The flow opens above the set temperature and closes 5 degrees below it; a negative setting
    // keeps it open.
    vehicle.RadiatorFlow = vehicle.WaterFlowTemperature < 0.f
        || t_w > vehicle.WaterFlowTemperature - (vehicle.RadiatorFlow ? 5.0 : 0.0);
    vehicle.WaterFanOn = fan_runs(vehicle, vehicle.WaterFanOn, t_w, vehicle.WaterCoolingTemperature);
    vehicle.WaterFanTarget = fan_target(vehicle, vehicle.WaterFanOn);
    double const s = shutter_factor(vehicle.WaterShutters, vehicle.WaterFanOn);
    vehicle.ShuttersOpen = s >= 1.0;
    double const heater = vehicle.WaterHeater.Active ? 1000.0 : 0.0;
    double const flow = vehicle.RadiatorFlow ? 1.0 : 0.0;
    // With the flow shut, fan and driving wind have no effect and only the small fixed loss of 2.0
    // remains. SpeedKmh is divided by 3.6 to give m/s.
    double const cooling =
        (s * vehicle.HeatKW * vehicle.WaterFanSpeed + s * vehicle.HeatKV * vehicle.SpeedKmh / 3.6 + 3.0) * flow + 2.0;
    double exchange = (vehicle.EngineTemperature - t_w) * vehicle.HeatKFS;
    // The oil is cooled by one circuit only. With an auxiliary circuit step_auxiliary_water takes
    // this heat, and adding it here would count it twice.
    if (!vehicle.WaterAuxCircuit) {
        exchange += (vehicle.OilTemperature - t_w) * vehicle.HeatKFO2;
    }
    vehicle.WaterTemperature += (heater - (t_w - vehicle.AmbientTemperature) * cooling + exchange) / g * dt;
    vehicle.WaterOutTemperature = vehicle.WaterTemperature;
    vehicle.WaterMeanTemperature = (t_w + vehicle.WaterTemperature) / 2.0;
}

} // namespace

bool TVehiclePhysics::StepEngineAuxiliaries(double dt) {
    step_water_pump(*this);
    step_water_heater(*this);
    StepOilPump(dt);
    step_fuel_pump(*this);
    step_start_request(*this);
    step_starter(*this, dt);
    // Run-up ends at 95 % of idle speed or as soon as the breaker opens, and only step_starter
    // sets it again here.
    EngineRunUp = EngineRunUp && LineBreakerClosed && EngineSpeed < 0.95 * idle_speed(*this);
    stop_without_fuel(*this);
    bool gear_changed = false;
    if (is_diesel_engine(*this)) {
        step_mechanical_drive(*this, dt, gear_changed);
    }
    // The heat step runs for every engine type, unlike the mechanical drive above.
    StepHeat(dt);
    return gear_changed;
}

void TVehiclePhysics::StepOilPump(double dt) {
    bool by_start_type = false;
    switch (OilPump.StartType) {
    case start_mode::manual:
        by_start_type = OilPump.SwitchOn;
        break;
    case start_mode::automatic:
        by_start_type = MainSwitchStartPending;
        break;
    case start_mode::mixed:
        by_start_type = OilPump.SwitchOn || MainSwitchStartPending;
        break;
    default:
        break;
    }
    // This pump serves only the time before the engine runs: a closed line breaker stops it, and
    // it latches like the fuel pump.
    OilPump.Active = low_voltage_powered(*this) && !LineBreakerClosed && !OilPump.SwitchOff
        && (OilPump.Active || by_start_type);

    double const minimum = OilMinPressure > 0.f ? OilMinPressure : 0.15;
    if (EngineSpeed > 0.1) {
        double const r = RevsRatio();
        // A running engine makes its own pressure, between the minimum and OilMaxPressure by the
        // revs ratio: 0.5 between 0.2 and 0.6 gives 0.4 before the factor.
        OilPressureTarget = (r * OilMaxPressure + (1.0 - r) * minimum) * OilPressureFactor;
    } else if (OilPump.Active) {
        // The pump aims 0.1 above the minimum so that the pressure test in step_start_request can
        // pass, but not beyond OilMaxPressure.
        OilPressureTarget = std::min(static_cast<double>(OilMaxPressure), minimum + 0.1);
    } else {
        OilPressureTarget = 0.0;
    }
    double const rise = (EngineSpeed > 5.0 ? 0.05 : 0.035) * dt;
    // Pressure falls half as fast as it rises, 0.025 against 0.05 per second above an engine speed
    // of 5.
    double const change = std::clamp(OilPressureTarget - OilPressure, -0.5 * rise, rise);
    OilPressure = std::clamp(OilPressure + change, 0.0, full_pressure);
}

bool TVehiclePhysics::AutoGearbox() {
    int gear = engaged_gear(*this);
    auto const &row = MotorParams[static_cast<std::size_t>(gear)];
    bool changed = false;
    if (row.Flag && LineBreakerClosed) {
        double const demand = std::max(EimDemand, 0.0);
        // Higher demand delays the upshift: with P2 30 and P0 50 a demand of 0.5 shifts above 40.
        // A zero P2 switches this off and P0 applies alone.
        double const up = row.P2 != 0.0 ? row.P2 + (row.P0 - row.P2) * demand : row.P0;
        // P5 replaces P3 as the downshift speed only when it is set and there is no positive
        // demand.
        double const down = row.P5 == 0.0 || EimDemand > 0.0 ? row.P3 : row.P5;
        if (position_row(*this).SeriesMotors != 0 || IsTC) {
            if (GearShift == 0 && SpeedKmh > up && gear < SCPN) {
                // This only requests the shift. The clutch is told to open further down, and the
                // gear changes in a later step once the engagement is below 0.1.
                GearShift = 1;
                changed = true;
            } else if (GearShift == 0 && SpeedKmh < down && gear > 0) {
                GearShift = -1;
                changed = true;
            }
        } else {
            if (ClutchTarget > 0.0) {
                SetClutch(0.0);
            }
            if (MainCtrlNoPower() && gear > 0) {
                GearShift = -1;
            }
        }
    }
    // The requested shift takes place here with the clutch open. Clearing GearShift hands the
    // clutch target back to clutch_demand in this same call if the breaker is closed.
    if (ClutchEngagement < 0.1 && GearShift != 0) {
        gear = std::clamp(gear + GearShift, 0, static_cast<int>(MotorParams.size()) - 1);
        ScndNotchPos = gear;
        GearShift = 0;
        ClutchTarget = 1.0;
        changed = true;
    }
    if (LineBreakerClosed && GearShift == 0) {
        ClutchTarget = clutch_demand(*this);
    }
    // While a shift is pending the clutch must go to zero, otherwise the engagement test above
    // would never pass.
    if (GearShift != 0 && is_diesel_engine(*this)) {
        ClutchTarget = 0.0;
    }
    // Read again because the gear may have just changed. A gear whose P1 is not positive keeps the
    // clutch open, overriding the demand set above.
    if (MotorParams[static_cast<std::size_t>(engaged_gear(*this))].P1 <= 0.0 && is_diesel_engine(*this)) {
        ClutchTarget = 0.0;
    }
    // With the notching relay off the gear follows ScndCtrlPos, overwriting whatever the automatic
    // shift has chosen.
    if (!NotchingRelayOn) {
        ScndNotchPos = std::clamp(ScndCtrlPos, 0, static_cast<int>(MotorParams.size()) - 1);
    }
    return changed;
}

bool TVehiclePhysics::SetClutch(double value) {
    // The negated range test also refuses NaN, and an unchanged value returns false, so true means
    // that the target really moved.
    if (!is_diesel_engine(*this) || !(value >= 0.0 && value <= 1.0) || value == ClutchTarget) {
        return false;
    }
    ClutchTarget = value;
    return true;
}

void TVehiclePhysics::StepHeat(double dt) {
    double const r = RevsRatio();
    double const e = LineBreakerClosed ? 1.0 : 0.0;
    double const c = (1.0 - r) * 400.0 + r * 4000.0;
    constexpr double heat_factor = 1.0;
    AmbientTemperature = global_settings().scenario_weather_temperature;
    // The heat capacity of the water that takes part: 1000 with the pump, c with the engine, 200
    // with the engine off. One of the last two always applies, so g can't be zero as a divisor.
    double const g = 4.189 * ((WaterPump.Active ? 1000.0 : 0.0) + e * c + (e > 0.0 ? 0.0 : 200.0));
    // Judges the temperatures left by the previous step, before any of them is moved on.
    step_alarms(*this, e);

    double const p = TractionPowerDrawn;
    double const heating = HeatingActive ? HeatingP : 0.0;
    // Oil and engine both use this start-of-step value, although EngineTemperature itself is
    // updated in between.
    double const t_e = EngineTemperature;
    // Even without traction power a running engine makes heat: 12 / 3600 * 44700 is 149, against
    // 70 carried away without heating.
    double const produced = (heat_factor * 0.21 * p + 12.0) * e / 3600.0 * 44700.0;
    double const carried_away = (p * heat_factor / 950.0 + heating + 70.0) * e;
    EngineTemperature += (produced - carried_away - (t_e - WaterTemperature) * HeatKFS
                             - (t_e - AmbientTemperature) * HeatKFE)
        / 11000.0 * dt;

    double const cooler = WaterAuxCircuit ? WaterAuxOutTemperature : WaterTemperature;
    OilTemperature += ((t_e - OilTemperature) * HeatKFO - (OilTemperature - cooler) * HeatKFO2) / (c * 1.885) * dt;

    // The auxiliary circuit goes first, so its heater term still sees the main water temperature
    // from before this step.
    if (WaterAuxCircuit) {
        step_auxiliary_water(*this, g, dt);
    }
    step_main_water(*this, g, dt);
}

void TVehiclePhysics::SetCircuitTemperatures(double temperature) {
    // With equal temperatures all exchange terms start at zero. AmbientTemperature lasts only
    // until the next StepHeat, which reads it from the settings.
    for (double *field : {&AmbientTemperature, &EngineTemperature, &OilTemperature, &WaterTemperature,
             &WaterMeanTemperature, &WaterOutTemperature, &WaterAuxTemperature, &WaterAuxMeanTemperature,
             &WaterAuxOutTemperature}) {
        *field = temperature;
    }
}
