// The tractive effort of TVehiclePhysics: the shared shaft-speed steps, the Dumb and the
// series-motor drives, the dispatch to the other drives, sanding and the map interpolation the
// drives share.
#include "physics/vehicle_physics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "physics/physics_types.h"
#include "physics/tractive_effort_diesel.h"
#include "physics/tractive_effort_induction.h"

namespace {

constexpr double two_pi = 2.0 * std::numbers::pi;
constexpr int dynamic_brake_switch = 2;
constexpr int dynamic_brake_automatic = 8;

// The two kinds whose EngineSpeed comes from the engine's own dynamics. For the others,
// advance_shaft derives it from the wheels.
bool is_diesel(TVehiclePhysics const &vehicle) {
    return vehicle.EngineType == engine_type::diesel_engine || vehicle.EngineType == engine_type::diesel_electric;
}

// Must run after diesel_shaft_step, because a diesel's EngineSpeed is set there and is only
// integrated here. The other kinds are geared rigidly to the wheels, so their speed is overwritten
// each step.
void advance_shaft(TVehiclePhysics &vehicle, double dt) {
    if (!is_diesel(vehicle)) {
        vehicle.EngineSpeed = vehicle.WheelRevs * vehicle.TransRatio;
    }
    vehicle.RotationAngle += vehicle.EngineSpeed * dt;
    if (vehicle.RotationAngle > two_pi || vehicle.RotationAngle < 0.0) {
        // fmod keeps the sign of its argument, so reverse running needs the extra turn: -0.5 stays
        // -0.5 and becomes about 5.78. The angle thus stays between 0 and two_pi, which the
        // breakaway test in engine_torque relies on.
        vehicle.RotationAngle = std::fmod(vehicle.RotationAngle, two_pi);
        if (vehicle.RotationAngle < 0.0) {
            vehicle.RotationAngle += two_pi;
        }
    }
}

TResistorRow const &current_step(TVehiclePhysics const &vehicle) {
    // The clamp turns an out-of-range notch into the nearest row. RList must hold at least one
    // row.
    return vehicle.RList[std::clamp(vehicle.NotchPos, 0, static_cast<int>(vehicle.RList.size()) - 1)];
}

TMotorParameters const &motor_record(TVehiclePhysics const &vehicle, int index) {
    return vehicle.MotorParams[std::clamp(index, 0, static_cast<int>(vehicle.MotorParams.size()) - 1)];
}

double dumb_ratio(TVehiclePhysics const &vehicle) {
    // 0.01 keeps a vehicle without controller positions from dividing by zero
    return (vehicle.ScndCtrlPos + vehicle.MainCtrlPos) / (vehicle.SCPN + vehicle.MCPN + 0.01);
}

double dumb_force(TVehiclePhysics const &vehicle) {
    if (!vehicle.LineBreakerClosed || vehicle.ActiveCab == 0) {
        return 0.0;
    }
    // Below the speed where PWR allows Ftmax the force is capped at Ftmax, above it by constant
    // power: PWR 1000 at speed 20 gives 50000. Near standstill the quotient is skipped, since it
    // would grow without bound.
    double const speed = std::abs(vehicle.Velocity);
    double const limit =
        vehicle.SpeedKmh > 0.1 && speed > 0.0 ? std::min(vehicle.Ftmax, vehicle.PWR * 1000.0 / speed) : vehicle.Ftmax;
    return vehicle.TravelDirection * dumb_ratio(vehicle) * limit;
}

void follow(double &speed, double value, double rate, double dt) {
    // Closes the fraction rate * dt of the gap in each step, so it approaches without overshoot
    // while that product is at most 1.
    speed += (value - speed) * rate * dt;
}

void decay(double &speed, double rate, double dt) {
    // The floor at 0 keeps a long step from turning the speed negative.
    speed *= std::max(1.0 - rate * dt, 0.0);
}

// Runs before series_motor_force, so the display current it reads is the one left by an earlier
// step.
void step_resistor_ventilator(TVehiclePhysics &vehicle, double dt) {
    double &speed = vehicle.VentilatorSpeed;
    double const rate = vehicle.RVentSpeed;
    double const resistance = current_step(vehicle).R;
    if (!vehicle.LineBreakerClosed) {
        decay(speed, rate, dt);
        return;
    }
    if (vehicle.RVent == 1) {
        if (vehicle.ReverserPos != 0 && resistance > vehicle.RVentCutOff) {
            follow(speed, vehicle.RVentnmax, rate, dt);
        } else {
            decay(speed, rate, dt);
        }
        return;
    }
    if (vehicle.RVent != 2) {
        return;
    }
    double const i = std::min(std::abs(vehicle.MotorCurrent), static_cast<double>(vehicle.ImaxHi));
    double const low = vehicle.ImaxLo > 0 ? vehicle.ImaxLo : 0.0;
    if (std::abs(vehicle.DisplayCurrent) > vehicle.RVentMinI && resistance > vehicle.RVentCutOff && low > 0.0
        && vehicle.NPoweredAxles > 0 && vehicle.RVentMinI > 0.0) {
        // The share rises to 1 as the current per powered axle reaches RVentMinI. With i = 300, 4
        // axles, RVentMinI 50 and ImaxLo 200, the share is capped at 1 and the target is 1.5 times
        // RVentnmax.
        double const share = std::min(i / vehicle.NPoweredAxles / vehicle.RVentMinI, 1.0);
        follow(speed, share * vehicle.RVentnmax * i / low, rate, dt);
    } else if (vehicle.DynamicBrake == dynamic_brake_automatic && vehicle.DynamicBrakeActive && low > 0.0) {
        follow(speed, i * vehicle.RVentnmax / low, rate, dt);
    } else {
        decay(speed, rate, dt);
    }
}

// A supply out of the collector's range opens the line breaker.
void check_series_motor_supply(TVehiclePhysics &vehicle) {
    double const heating = vehicle.HeatingOn ? vehicle.CouplerVoltage(coupling::heating) : 0.0;
    // The highest of the three voltages counts, so one live source is enough. The heating coupler
    // joins in only while heating is on.
    double const voltage =
        std::max({vehicle.CouplerVoltage(coupling::power_line), heating, vehicle.PantographVoltage});
    auto const &collector = vehicle.EnginePowerSource.CollectorParameters;
    bool const collector_source = vehicle.EnginePowerSource.SourceType == power_source_kind::current_collector;
    // The lower limit binds only vehicles fed by a current collector, while the upper one applies
    // to any source with OverVoltProt set.
    vehicle.PowerVoltageOk = !(collector_source && voltage < collector.MinV);
    vehicle.PowerVoltageHighOk = !(collector.OverVoltProt && voltage > collector.MaxVoltage);
    if (vehicle.LineBreakerClosed && !(vehicle.PowerVoltageOk && vehicle.PowerVoltageHighOk)) {
        int const range = vehicle.Type == train_type::ezt ? 1 : 0;
        // VoltageTripped is set only when SetMainSwitch reports success.
        if (vehicle.SetMainSwitch(false, range)) {
            vehicle.VoltageTripped = true;
        }
    }
}

double series_motor_torque(TVehiclePhysics const &vehicle, double current) {
    auto const &step = current_step(vehicle);
    // A ShuntRow of 255 means the resistor step names no motor row of its own, and ScndNotchPos
    // then picks it.
    int const row = vehicle.SCIM != 0 && step.ShuntRow != 255 ? step.ShuntRow : vehicle.ScndNotchPos;
    auto const &params = motor_record(vehicle, row);
    double const i = std::abs(current);
    double const denominator = i + params.P1;
    // The bracket models saturation: with P0 10, P1 100 and P2 0.1, a current of 400 gives (0.8 -
    // 0.1) * 400 * 10 = 2800. Multiplying by the signed current carries the direction into the
    // torque.
    return denominator != 0.0 ? (i / denominator - params.P2) * current * params.P0 : 0.0;
}

// Only an uninterrupted overload counts, because one step at or below OverloadCurrent restarts the
// timer. The timer is not cleared by a trip, so the relay call repeats while the overload lasts.
void step_overload_timer(TVehiclePhysics &vehicle, double current, double dt) {
    if (std::abs(current) > vehicle.OverloadCurrent) {
        vehicle.OverloadTimer += dt;
    } else {
        vehicle.OverloadTimer = 0.0;
    }
    if (vehicle.OverloadTimer > 0.5 * vehicle.OverloadRelayTime) {
        vehicle.TripMotorOverloadRelay();
    }
}

double series_motor_force(TVehiclePhysics &vehicle, double dt) {
    // The halved voltage is meant for the current calculation alone. The flag is kept so that the
    // doubling after the call matches the halving before it.
    bool const halved = vehicle.Type == train_type::et42 && vehicle.OverloadCurrent == vehicle.ImaxHi;
    if (halved) {
        vehicle.SupplyVoltage *= 0.5;
    }
    double const current = vehicle.SeriesMotorCurrent(vehicle.EngineSpeed, vehicle.SupplyVoltage);
    if (halved) {
        vehicle.SupplyVoltage *= 2.0;
    }
    vehicle.MotorTorque = series_motor_torque(vehicle, current);
    if (vehicle.Type == train_type::et42 && vehicle.DynamicBrakeActive && std::abs(current) > 300.0) {
        vehicle.TripMotorOverloadRelay();
    }
    step_overload_timer(vehicle, current, dt);
    bool const braking_display = vehicle.DynamicBrakeActive
        && (vehicle.DynamicBrake == dynamic_brake_switch || vehicle.DynamicBrake == dynamic_brake_automatic);
    vehicle.DisplayCurrent = braking_display ? 2.0 * current : current_step(vehicle).ParallelGroups * current;
    vehicle.AxleTorque = vehicle.TransRatio * vehicle.MotorTorque * vehicle.TransEff;
    // Force at the wheel rim is torque over radius: an axle torque of 8000 on a diameter of 1.25
    // gives 12800 per axle. A zero diameter yields no force.
    vehicle.AxleForce = vehicle.D > 0.f ? 2.0 * vehicle.AxleTorque / vehicle.D : 0.0;
    return vehicle.NPoweredAxles * vehicle.AxleForce;
}

} // namespace

// Outside the keys it extends the nearest segment instead of holding the end value. With points
// (0, 10) and (10, 30), x = 20 gives 50.
double interpolate_map(std::map<double, double> const &map, double x) {
    if (map.empty()) {
        return 0.0;
    }
    if (map.size() == 1) {
        return map.begin()->second;
    }
    // After the two corrections below, upper always has a predecessor. Map keys are unique, so the
    // span cannot be 0.
    auto upper = map.lower_bound(x);
    if (upper == map.end()) {
        --upper;
    }
    if (upper == map.begin()) {
        ++upper;
    }
    auto const lower = std::prev(upper);
    double const span = upper->first - lower->first;
    return lower->second + (upper->second - lower->second) * (x - lower->first) / span;
}

// The result reports a change of the automatic demand only. SetSandbox is called even without a
// change, and the driver's button keeps the sandbox on after the automatic demand ends or is
// refused for lack of sand.
bool TVehiclePhysics::SetSanding(bool demand, int range) {
    bool const automatic = demand && SandLeft > 0.0;
    bool const changed = automatic != AutoSandOn;
    AutoSandOn = automatic;
    SetSandbox(SandButtonOn || AutoSandOn, range);
    return changed;
}

// Steps the shaft first, then the auxiliaries and supply checks, and last the force. The first two
// stages run even with the reverser at 0, so engines, fans and breakers keep working while the
// force stays 0. diesel_torque is carried from the shaft step to the later diesel stages, so the
// engine is stepped only once.
double TVehiclePhysics::TractiveEffort(double dt) {
    TractionForce = 0.0;
    double const diesel_torque = diesel_shaft_step(*this, dt);
    advance_shaft(*this, dt);
    if (EngineType == engine_type::dumb) {
        TractionPowerDrawn = dumb_ratio(*this) * PWR;
    } else if (EngineType == engine_type::electric_series_motor) {
        step_resistor_ventilator(*this, dt);
        check_series_motor_supply(*this);
    } else if (is_diesel(*this)) {
        diesel_power_stage(*this, diesel_torque, dt);
    } else if (EngineType == engine_type::electric_induction_motor) {
        check_induction_motor_supply(*this);
    }
    if (ReverserPos == 0) {
        return TractionForce;
    }
    switch (EngineType) {
    case engine_type::dumb:
        TractionForce = dumb_force(*this);
        break;
    case engine_type::electric_series_motor:
        TractionForce = series_motor_force(*this, dt);
        break;
    case engine_type::electric_induction_motor:
        TractionForce = induction_motor_force(*this, dt);
        break;
    case engine_type::diesel_engine:
        TractionForce = diesel_mechanical_force(*this, diesel_torque, dt);
        break;
    case engine_type::diesel_electric:
        TractionForce = diesel_electric_force(*this);
        break;
    default:
        // the steam engine and the wheels-driven kinds have no force of their own
        break;
    }
    return TractionForce;
}
