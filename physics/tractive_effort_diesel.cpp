// The diesel drives of the tractive effort: the mechanical engine with its torque converter and
// retarder, and the diesel-electric governor, generator and field-stage relay.
#include "physics/tractive_effort_diesel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"

namespace {

constexpr double two_pi = 2.0 * std::numbers::pi;
constexpr int field_stage_sound = 40; // the relay click and the field-stage change

// A quotient whose term is 0 when the divisor is.
double ratio(double numerator, double denominator) {
    return denominator != 0.0 ? numerator / denominator : 0.0;
}

template <typename Table>
auto const &row_of(Table const &table, int index) {
    // Out-of-range indices fall on the first or last row, so callers pass controller positions
    // unchecked. The table must not be empty.
    return table[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(table.size()) - 1))];
}

// P1 of this row is the gear's ratio. DieselEngineStep treats a ratio below 0.001 as neutral.
TMotorParameters const &engaged_gear(TVehiclePhysics const &vehicle) {
    return row_of(vehicle.MotorParams, vehicle.ScndNotchPos);
}

void approach(double &value, double target, double dt) {
    // The rate follows the gap but is limited to 50 up and 100 down per second. From 0 with dt
    // 0.1, a target of 20 adds 2, while a target of 200 adds only 5.
    value += std::clamp(target - value, -100.0, 50.0) * dt;
}

void run_down(double &value, double dt) {
    // The relative loss grows with the speed itself, so a fan slows quickly at first and then
    // coasts: with dt 0.01, 20 drops to 16 but 2 only to 1.96.
    value *= std::max(1.0 - value * dt, 0.0);
}

bool traction_demanded(TVehiclePhysics const &vehicle, int direction) {
    if (direction == 0) {
        return false;
    }
    // With a demand-type controller the small threshold keeps a residual demand from counting as
    // traction.
    return vehicle.EIMCtrlType > 0 ? vehicle.EimDemand > 0.005 : vehicle.MainCtrlPowerPosition() > 0;
}

// ---------------------------------------------------------------- diesel-mechanical

double engine_torque_curve(TVehiclePhysics const &vehicle, double n) {
    if (vehicle.DMList.size() >= 2) {
        return interpolate_map(vehicle.DMList, n);
    }
    // Without a table the curve is a parabola with its peak Mmax at nMmax, passing through Mnmax
    // at nmax. With speeds 20 and 30 and torques 1000 and 800, n = 25 gives x = -0.5 and 950.
    // Equal speeds make x 0 and the torque flat.
    double const x = ratio(n - vehicle.nMmax, vehicle.nMmax - vehicle.nmax);
    return vehicle.Mmax - (vehicle.Mmax - vehicle.Mnmax) * x * x;
}

double engine_torque(TVehiclePhysics &vehicle, double fill, double dt) {
    double const n = vehicle.EngineSpeed;
    // An engine that is not turning forward burns no fuel and makes no torque, so only the starter
    // can get it going.
    double torque = -vehicle.Mstand;
    if (n > 0.0) {
        torque = engine_torque_curve(vehicle, n) * fill - vehicle.Mstand;
        vehicle.FuelUsed += n * vehicle.FuelConsFactor * fill * dt / 3600.0;
        // Here the retarder sits on the engine shaft and takes its torque before the coupling. The
        // other placement is handled in diesel_mechanical_force.
        if (vehicle.IsRetarder && vehicle.R_Place == 2) {
            torque -= vehicle.RetarderTorque(n * 60.0, dt);
        }
    }
    // breakaway friction of a standing engine
    if (n < vehicle.nmin / 10.0 && vehicle.RotationAngle < std::numbers::pi / 2.0) {
        torque -= vehicle.Mstand;
    }
    if (vehicle.StarterEngaged) {
        // Starter torque fades with speed. At rest it is Mstand / 0.3, about 3.3 times Mstand,
        // which beats even the doubled drag of the breakaway zone. At nmin it is down to about
        // 0.77 times Mstand and no longer carries the engine alone.
        torque += vehicle.Mstand / (std::max(ratio(n, vehicle.nmin), 0.0) + 0.3);
    }
    return torque;
}

// Rising wins when both flags are set, and with neither set the fill holds its value. The callers
// use that hold as their hysteresis.
void step_fill(double &fill, bool rises, bool falls, double up, double down, double dt) {
    if (rises) {
        fill += up * dt;
    } else if (falls) {
        fill -= down * dt;
    }
    fill = std::clamp(fill, 0.0, 1.0);
}

double converter_multiplication(TVehiclePhysics const &vehicle, double r) {
    if (vehicle.HTCList.size() >= 2) {
        return interpolate_map(vehicle.HTCList, r);
    }
    // Below the coupling point TC_CP the multiplication falls along a parabola from TC_TMMax to 1,
    // then linearly to 0 at equal speeds. With TC_TMMax 3 and TC_CP 0.8, r = 0.4 gives 1.5 and r =
    // 0.9 gives 0.5. Beyond r = 1 it is negative, which the caller cuts to 0.
    if (r < vehicle.TC_CP) {
        double const x = 1.0 - r / vehicle.TC_CP;
        return x * x * (vehicle.TC_TMMax - 1.0) + 1.0;
    }
    return ratio(1.0 - r, 1.0 - vehicle.TC_CP);
}

struct coupling_torques {
    double load = 0.0;     // taken from the engine by the converter, N m
    double output = 0.0;   // the converter's output torque
    double capacity = 0.0; // what the clutch or the lock-up can carry
};

coupling_torques torque_converter(TVehiclePhysics &vehicle, double n, double n_out, bool demanded, double dt) {
    bool const running = vehicle.LineBreakerClosed;
    // Between 0.8 and 0.9 of nmin neither flag is set, so an engine hovering near idle does not
    // make the converter fill and drain in turn.
    bool const above_idle = n > 0.9 * vehicle.nmin;
    bool const below_idle = n < 0.8 * vehicle.nmin;
    step_fill(vehicle.ConverterFill, demanded && running && above_idle, !demanded || !running || below_idle,
        vehicle.TC_FRI, vehicle.TC_FRD, dt);
    // The lock-up closes above TC_LS, opens below TC_ULS and holds in between. Losing the demand
    // drains the converter but does not by itself open the lock-up.
    step_fill(vehicle.LockupEngagement, vehicle.SpeedKmh > vehicle.TC_LS && demanded && above_idle,
        vehicle.SpeedKmh < vehicle.TC_ULS || !running || below_idle, vehicle.TC_FRI, vehicle.TC_FRD, dt);
    coupling_torques result;
    result.load = (n * n * vehicle.TC_TII + (n - n_out) * vehicle.TC_TIO + n_out * n_out * vehicle.TC_TOO)
        * vehicle.ConverterFill;
    // The floor of 0.01 keeps a stopped engine from dividing by zero, and an output turning
    // backwards counts as standing still.
    double const r = std::max(n_out, 0.0) / std::max(n, 0.01);
    result.output = result.load * std::max(converter_multiplication(vehicle, r), 0.0);
    result.capacity = vehicle.TC_LT * vehicle.LockupEngagement;
    return result;
}

coupling_torques friction_clutch(TVehiclePhysics const &vehicle) {
    double const limit =
        vehicle.ClutchEngagement * vehicle.engageMaxForce * vehicle.engagefriction * vehicle.engageDia / 2.0;
    coupling_torques result;
    // All torque passes by friction here, so load and output stay 0. The added 1 keeps the
    // capacity above zero with the clutch fully released.
    result.capacity = 2.0 * limit + 1.0;
    return result;
}

// Gives the direction of the torque a slipping clutch passes to the output: positive when the
// engine is the faster side. At equal speeds the surplus torque decides.
double sign_toward(double from, double to, double otherwise) {
    if (from > to) {
        return 1.0;
    }
    if (from < to) {
        return -1.0;
    }
    return otherwise >= 0.0 ? 1.0 : -1.0;
}

// A speed that would pass through 0 stops there.
double stop_at_zero(double before, double after) {
    return (before > 0.0 && after < 0.0) || (before < 0.0 && after > 0.0) ? 0.0 : after;
}

// ---------------------------------------------------------------- diesel-electric

void diesel_electric_governor(TVehiclePhysics &vehicle, double dt) {
    // The row at MCPN stands for full power and row 0 for idle. Speeds in W0 are per minute, while
    // EngineSpeed is per second.
    auto const &top = row_of(vehicle.WWList, vehicle.MCPN);
    auto const &idle = vehicle.WWList[0];
    double target = 0.0;
    if (vehicle.LineBreakerClosed && vehicle.FuelPump.Active) {
        if (vehicle.EIMCtrlType < 1) {
            double const rpm = vehicle.PressureSwitchTripped ? idle.W0 : row_of(vehicle.WWList, vehicle.MainCtrlPos).W0;
            target = rpm / 60.0;
        } else {
            target = ((top.W0 - idle.W0) * std::max(vehicle.EimDemand, 0.0) + idle.W0) / 60.0;
        }
        if (vehicle.HeatingOn && vehicle.HeatingP > 0.0 && vehicle.HeatingRPM > 0.0) {
            // Heating raises the idle speed but never above the top row's: HeatingRPM 800 with a
            // top of 1000 gives a floor of about 13.3.
            target = std::max(target, std::min(vehicle.HeatingRPM, top.W0) / 60.0);
        }
        // The fill blends load, speed error and a base of 0.2. At target speed with half of the W3
        // current it is 0.45. MotorCurrent still holds an earlier step's value, because the
        // governor runs before the generator.
        double const fill = ratio(std::abs(vehicle.MotorCurrent), top.W3) * 0.5
            + (target - vehicle.EngineSpeed) * 0.35 + 0.2;
        vehicle.EngineFill = std::clamp(fill, 0.05, 1.0);
    } else {
        vehicle.EngineFill = 0.0;
    }
    double &n = vehicle.EngineSpeed;
    if (n < target) {
        // The speed climbs by 1 / EngineAIM per second and is cut off at the target, so it cannot
        // oscillate around it. With EngineAIM at 0 the quotient is 0 and the speed stays put.
        n = std::min(n + ratio(dt, vehicle.EngineAIM), target);
    } else if (n > target) {
        n = std::max(n - ratio(vehicle.RPMDecRate * dt, vehicle.EngineAIM), std::max(target, 0.0));
    }
    if (std::abs(n - target) < 0.001) {
        n = target;
    }
}

void step_generator_relay(TVehiclePhysics &vehicle) {
    // The relay pulls in only at the first power position and then holds at higher ones. After it
    // drops, the controller must come back to that position. The release conditions are tested
    // afterwards, so they win within the same step.
    if (vehicle.LineBreakerClosed && !vehicle.GeneratorRelayOn && vehicle.MainCtrlPowerPosition() == 1) {
        vehicle.GeneratorRelayOn = true;
    }
    if (!vehicle.TractionPowerAllowed()) {
        vehicle.GeneratorRelayOn = false;
    }
    if (vehicle.MainCtrlPos - vehicle.MainCtrlNeutralPosition() < 1) {
        vehicle.GeneratorRelayOn = false;
    }
}

// The generator's operating point of this step.
struct generator_state {
    // Filled by one of the three generator functions, then corrected by settle_generator and read
    // by step_field_stage. Fields that a function leaves out stay 0.
    double power = 0.0;         // e, kW
    double available = 0.0;     // A, kW
    double voltage_limit = 0.0; // c, V
    double current_limit = 0.0; // b, A
    double voltage = 0.0;
    double force = 0.0;
    bool shunt = false;
};

// The rising part of the characteristic up to Vhyp, falling linearly toward the hyperbola.
double characteristic_start(TVehiclePhysics const &vehicle, TShuntRow const &top, double v) {
    // The force starts at Ftmax at standstill and falls with speed. With Cr 1, Ftmax 300000, W1
    // 1000, Vadd 1 and Vhyp 9, the hyperbola point is 100000 and half of Vhyp gives 200000.
    double const at_hyperbola = ratio(top.W1 * 1000.0, vehicle.Vadd + vehicle.Vhyp);
    return vehicle.Ftmax - ratio((vehicle.Ftmax - at_hyperbola) * ratio(v, vehicle.Vhyp), vehicle.Cr);
}

// Constant power: the force falls as speed rises, and Vadd keeps it finite near standstill.
double characteristic_hyperbola(TVehiclePhysics const &vehicle, double power, double v) {
    return ratio(ratio(power * 1000.0, vehicle.Vadd + v), vehicle.Cr);
}

generator_state demand_controlled_generator(TVehiclePhysics const &vehicle, double v) {
    auto const &top = row_of(vehicle.WWList, vehicle.MCPN);
    double const b = std::max(vehicle.EimDemand, 0.0);
    // Power and voltage follow the lower of engine speed and demand, so an engine still running up
    // holds them back, while the current limit follows the demand at once. Demand 0.8 at a revs
    // ratio of 0.5 gives c 0.5 and b 0.8, and the change to the hyperbola then comes at half of
    // Vhyp.
    double const c = std::min(vehicle.RevsRatio(), b);
    generator_state g;
    g.power = c * top.W1;
    g.available = vehicle.PWR;
    g.voltage_limit = c * top.W2;
    g.current_limit = b * top.W3;
    if (vehicle.GeneratorRelayOn) {
        g.force = v < ratio(g.power * vehicle.Vhyp, top.W1) ? characteristic_start(vehicle, top, v) * b
                                                          : characteristic_hyperbola(vehicle, g.power, v);
    }
    return g;
}

generator_state shunting_generator(TVehiclePhysics const &vehicle, double v) {
    auto const &extra = row_of(vehicle.WWListExtra, vehicle.MainCtrlPos);
    double const k = vehicle.ShuntMode;
    generator_state g;
    g.shunt = true;
    g.power = vehicle.RevsRatio() * k * extra.X3 + (1.0 - k) * extra.X2;
    if (vehicle.GeneratorRelayOn) {
        g.voltage = k * extra.X1 + (1.0 - k) * extra.X0;
        // The 1.6 stands in for Vadd and keeps the starting force finite: 100 kW at standstill
        // gives 62500 N.
        g.force = g.power * 1000.0 / (std::abs(v) + 1.6);
    }
    return g;
}

generator_state position_generator(TVehiclePhysics const &vehicle, double v) {
    auto const &row = row_of(vehicle.WWList, vehicle.MainCtrlPos);
    auto const &top = row_of(vehicle.WWList, vehicle.MCPN);
    generator_state g;
    // Heating takes its power first, and traction gets what remains, down to 0.
    g.available = std::max(vehicle.PWR - (vehicle.HeatingOn ? vehicle.HeatingP : 0.0), 0.0);
    // Power scales with the actual engine speed against the row's nominal one: 10 revolutions per
    // second on a row with W0 1000 and W1 800 gives 480 kW. The cap by the available power comes
    // after.
    double const h = row.W0 > 0.0 ? 60.0 * vehicle.EngineSpeed / row.W0 * row.W1 : 0.0;
    g.power = std::min(h, g.available);
    g.voltage_limit = row.W2;
    g.current_limit = row.W3;
    if (vehicle.GeneratorRelayOn) {
        g.force = v < ratio(g.available * vehicle.Vhyp, top.W1)
            ? ratio(h, top.W1) * characteristic_start(vehicle, top, v)
            : characteristic_hyperbola(vehicle, g.power, v);
    }
    return g;
}

// Current of all motors from the torque of one, through the field stage's characteristic.
double motor_current_from_torque(TVehiclePhysics const &vehicle) {
    // ScndCtrlPos is the field stage left by the previous step, since step_field_stage runs later.
    auto const &params = row_of(vehicle.MotorParams, vehicle.ScndCtrlPos);
    double const torque = vehicle.MotorTorque;
    // Above P3 the torque is taken as linear in current, below it as quadratic, hence the root.
    // With P0 10, P1 100, P3 1000 and P4 40, a torque of 4000 needs 500 per motor and 490 needs
    // 140.
    double const per_motor = std::abs(torque) > params.P3 ? std::abs(ratio(torque, params.P0) + params.P1)
                                                           : std::sqrt(std::abs(torque * params.P4));
    return per_motor * vehicle.NPoweredAxles;
}

double generator_curve_voltage(TVehiclePhysics const &vehicle, generator_state const &g, double current) {
    double const b = g.current_limit;
    double const c = g.voltage_limit;
    double n = vehicle.MCPN;
    double q = vehicle.MainCtrlPos;
    if (vehicle.EIMCtrlType >= 1) {
        q = std::max(vehicle.EimDemand, 1.0) * 99.0 + 1.0;
        n = 100.0;
    }
    double const share = ratio(current, b);
    double const curve = (std::sqrt(std::abs(c * c - share * c * share * c)) * (q - 1.0)
                             + (1.0 - share) * c * (n - q))
        / std::max(n - 1.0, 1.0);
    // The power limit has the last word over the curve. The division needs a positive current,
    // which settle_generator checks before the call.
    return std::min(g.power * 1000.0 / current, std::max(0.05 * current, curve));
}

// The current limit, the generator voltage and the overload relay; the force may be scaled down.
void settle_generator(TVehiclePhysics &vehicle, generator_state &g) {
    double current = vehicle.MotorCurrent;
    if (g.shunt) {
        double const power = current * g.voltage / 1000.0;
        // Beyond the power limit, voltage and force are cut by the same factor: 600 kW asked of
        // 480 leaves 0.8 of both.
        if (power > g.power && current > 0.0) {
            g.voltage = g.power * 1000.0 / current;
            g.force *= ratio(g.power, power);
        }
    } else {
        if (current > g.current_limit) {
            // Force is scaled by the same ratio as the current: 1200 against a limit of 1000
            // leaves 5/6 of it. The limited current is written back because the field-stage relay
            // reads it next and the governor on the following step.
            g.force *= ratio(g.current_limit, current);
            current = std::max(g.current_limit, 0.0);
            vehicle.MotorCurrent = current;
        }
        g.voltage = 0.0;
        if (current > 0.0) {
            g.voltage = vehicle.Flat ? g.power * 1000.0 / current : generator_curve_voltage(vehicle, g, current);
        }
        // Without current there is no operating point on the curve, so the generator shows its
        // limit voltage when the converter needs it and 0 otherwise.
        if (g.voltage > g.voltage_limit || current == 0.0) {
            g.voltage = vehicle.ConverterOn ? g.voltage_limit : 0.0;
        }
    }
    // Assigned before the overload relay can zero the voltage. diesel_electric_force adds the
    // auxiliary load to it afterwards.
    vehicle.TractionPowerDrawn = g.voltage * current / 1000.0;
    if (vehicle.OverloadCurrent > 1 && current > vehicle.OverloadCurrent) {
        vehicle.TripMotorOverloadRelay();
    }
    if (vehicle.MotorOverloadTripped) {
        g.voltage = 0.0;
    }
    vehicle.SupplyVoltage = g.voltage;
}

// The next field stage by the relay kind; thresholds from the motor rows' extra columns.
int next_field_stage(TVehiclePhysics const &vehicle, generator_state const &g, int s) {
    auto const &extra = row_of(vehicle.MotorParamsExtra, s);
    double const up = extra.E0;
    double const down = extra.E1;
    double const current = vehicle.MotorCurrent;
    double const kmh = vehicle.SpeedKmh;
    int const position = vehicle.MainCtrlPos;
    bool const below_top = s < vehicle.SCPN;
    // Within a relay kind the stage moves by at most one per step, except where a low controller
    // position resets it to 0 or caps it at 2. Shifting up is tested before shifting down.
    switch (vehicle.RelayType) {
    case 0: {
        // Both current thresholds shrink with the share of power in use: at 500 of 1000 kW they
        // are halved.
        double const w = ratio(g.power, g.available);
        if (below_top && current <= w * up) {
            return s + 1;
        }
        return s > 0 && current >= w * down ? s - 1 : s;
    }
    case 1:
        if (below_top && up < kmh) {
            return s + 1;
        }
        return s > 0 && down > kmh ? s - 1 : s;
    case 2:
        if (below_top && up < kmh && g.power < 0.99 * g.available) {
            return s + 1;
        }
        return s > 0 && current > down ? s - 1 : s;
    case 41:
        if (below_top && position == vehicle.MCPN && up < kmh) {
            return s + 1;
        }
        return s > 0 && current > down ? s - 1 : s;
    case 45:
        // Below position 8 the field stays full. Above 10 the relay works both ways, never
        // dropping below stage 1, and in between it only steps back and holds at most stage 2.
        if (position < 8) {
            return 0;
        }
        if (position > 10) {
            if (below_top && up > current) {
                return s + 1;
            }
            return s >= 2 && down > kmh ? s - 1 : s;
        }
        if (s == 1 && current > vehicle.MotorParamsExtra[0].E1) {
            return 0;
        }
        return std::min(s > 1 && down > kmh ? s - 1 : s, 2);
    case 46: {
        if (position < 8) {
            return 0;
        }
        // Even stages shift on current alone, while odd ones need both the generator's current
        // limit and the speed threshold.
        bool const even = s % 2 == 0;
        if (position >= 12) {
            bool const up_now = even ? up > current : current < g.current_limit && up < kmh;
            return below_top && up_now ? s + 1 : s;
        }
        int stage = s;
        // Positions 8 to 11 never shift up. They step back only below 50 km/h, and those under 11
        // also cap the stage at 2.
        if (kmh < 50.0 && s > 0) {
            bool const down_now = even ? current >= down : current > g.current_limit && kmh <= down;
            stage = down_now ? s - 1 : s;
        }
        return position < 11 ? std::min(stage, 2) : stage;
    }
    default:
        return s;
    }
}

void step_field_stage(TVehiclePhysics &vehicle, generator_state const &g) {
    int const before = vehicle.ScndCtrlPos;
    int stage = before;
    // Without the generator relay or in shunting the field goes straight back to stage 0. With the
    // notching relay off the stage is held.
    if (!vehicle.GeneratorRelayOn || g.shunt) {
        stage = 0;
    } else if (vehicle.NotchingRelayOn) {
        stage = next_field_stage(vehicle, g, before);
    }
    stage = std::clamp(stage, 0, std::max(vehicle.SCPN, 0));
    if (stage != before) {
        vehicle.ScndCtrlPos = stage;
        vehicle.SoundFlags |= field_stage_sound;
    }
    // this relay kind shifts up with the engine pulled down
    if (vehicle.RelayType == 41 && stage > before) {
        // A speed of 15 drops to 10.95, and the governor brings it back up over the following
        // steps.
        vehicle.EngineSpeed *= 0.73;
    }
}

} // namespace

// ---------------------------------------------------------------- stages

double diesel_shaft_step(TVehiclePhysics &vehicle, double dt) {
    if (vehicle.EngineType == engine_type::diesel_electric) {
        diesel_electric_governor(vehicle, dt);
        // The electric transmission has no mechanical torque path, so its force is worked out
        // later from the generator.
        return 0.0;
    }
    if (vehicle.EngineType != engine_type::diesel_engine) {
        return 0.0;
    }
    double const shunt = vehicle.ShuntModeOn ? vehicle.ShuntMode : 1.0;
    // positive along the direction of travel, whichever cab drives
    double const input = vehicle.WheelRevs * vehicle.TransRatio * shunt * engaged_gear(vehicle).P1;
    // The returned torque acts at the gearbox input. TractiveEffort hands it on to
    // diesel_power_stage and diesel_mechanical_force.
    return vehicle.DieselEngineStep(vehicle.EngineFill, input * vehicle.TravelDirection, vehicle.ReverserPos, dt);
}

void diesel_power_stage(TVehiclePhysics &vehicle, double torque, double dt) {
    if (vehicle.LineBreakerClosed) {
        approach(vehicle.WaterFanSpeed, vehicle.WaterFanTarget, dt);
        approach(vehicle.WaterAuxFanSpeed, vehicle.WaterAuxFanTarget, dt);
    } else {
        run_down(vehicle.WaterFanSpeed, dt);
        run_down(vehicle.WaterAuxFanSpeed, dt);
    }
    if (vehicle.EngineType == engine_type::diesel_engine) {
        // Engine speed is in revolutions per second, hence two_pi: 1000 N m at 25 gives about 157
        // kW.
        vehicle.TractionPowerDrawn = (torque + vehicle.Mstand) * vehicle.EngineSpeed * two_pi / 1000.0;
        vehicle.EngineNetPower = torque * vehicle.EngineSpeed * two_pi / 1000.0;
        return;
    }
    if (vehicle.LineBreakerClosed) {
        approach(vehicle.VentilatorSpeed, vehicle.EngineSpeed, dt);
    } else {
        vehicle.VentilatorSpeed *= std::max(1.0 - vehicle.RVentSpeed * dt, 0.0);
    }
    // Cleared here because diesel_electric_force, which fills it in, is skipped with the reverser
    // at 0.
    vehicle.TractionPowerDrawn = 0.0;
    step_generator_relay(vehicle);
}

double diesel_mechanical_force(TVehiclePhysics &vehicle, double torque, double dt) {
    double const shunt = vehicle.ShuntModeOn ? vehicle.ShuntMode : 1.0;
    // the gearbox multiplies the torque by the ratio it divides the speed by
    double const gearing = vehicle.TransRatio * shunt * engaged_gear(vehicle).P1;
    vehicle.AxleTorque = torque * gearing * vehicle.TransEff;
    // This retarder sits behind the gears, so its speed and torque use TransRatio but not the
    // engaged gear's ratio.
    if (vehicle.IsRetarder && vehicle.R_Place == 0) {
        double const shaft_rpm = std::abs(vehicle.WheelRevs) * vehicle.TransRatio * 60.0;
        vehicle.AxleTorque -= vehicle.RetarderTorque(shaft_rpm, dt) * vehicle.TransRatio * vehicle.TransEff;
    }
    vehicle.AxleForce = ratio(ratio(2.0 * vehicle.AxleTorque, vehicle.D), vehicle.NPoweredAxles);
    return vehicle.TravelDirection * vehicle.NPoweredAxles * vehicle.AxleForce;
}

double diesel_electric_force(TVehiclePhysics &vehicle) {
    // Positive along the direction of travel, as the generator characteristics expect. The sign
    // goes back onto the force at the end.
    double const v = vehicle.WheelRevs * two_pi * 0.5 * vehicle.D * vehicle.TravelDirection;
    generator_state g = vehicle.EIMCtrlType >= 1 ? demand_controlled_generator(vehicle, v)
        : vehicle.ShuntModeOn                    ? shunting_generator(vehicle, v)
                                                 : position_generator(vehicle, v);
    // The order from here on matters: the force sets the motor torque, the torque the current, and
    // settle_generator may then reduce g.force. The returned value therefore comes from g.force,
    // whereas AxleForce keeps the figure from before that reduction.
    if (vehicle.MotorOverloadTripped) {
        g.force = 0.0;
    }
    double const signed_force = g.force * vehicle.TravelDirection;
    vehicle.AxleForce = ratio(signed_force, vehicle.NPoweredAxles);
    vehicle.AxleTorque = vehicle.AxleForce * vehicle.D * 0.5;
    vehicle.MotorTorque = ratio(vehicle.AxleTorque, vehicle.TransRatio);
    vehicle.MotorCurrent = motor_current_from_torque(vehicle);
    settle_generator(vehicle, g);
    step_field_stage(vehicle, g);
    // Auxiliaries take 15 % of the top row's power in proportion to engine speed. This must follow
    // settle_generator, which overwrites the field.
    vehicle.TractionPowerDrawn += vehicle.RevsRatio() * 0.15 * row_of(vehicle.WWList, vehicle.MCPN).W1;
    return g.force * vehicle.TravelDirection;
}

// ---------------------------------------------------------------- engine and retarder

double TVehiclePhysics::DieselEngineStep(double fill, double input_speed, int direction, double dt) {
    // Kept from before the step, because both the slipping and the locked branch measure their
    // speed change from it.
    double const n = EngineSpeed;
    double const torque = engine_torque(*this, fill, dt);
    double const inertia = EngineAIM;
    auto const speed_change = [inertia, dt](double net) { return ratio(net, inertia) * dt; };
    double output = 0.0;
    if (engaged_gear(*this).P1 < 0.001 || direction == 0) {
        // no gear: the engine turns freely and the gearbox input follows it
        EngineSpeed = stop_at_zero(n, n + speed_change(torque));
    } else {
        bool const demanded = traction_demanded(*this, direction);
        coupling_torques const coupling =
            IsTC ? torque_converter(*this, n, input_speed, demanded, dt) : friction_clutch(*this);
        double const net = torque - coupling.load;
        bool locked = true;
        // The coupling slips when the surplus torque exceeds what it can carry or the speeds
        // differ by more than 0.1. A slipping clutch passes its full capacity toward the slower
        // side.
        if (std::abs(net) > coupling.capacity || std::abs(n - input_speed) > 0.1) {
            double const carried = coupling.capacity * sign_toward(n, input_speed, net);
            double const next = stop_at_zero(n, n + speed_change(net - carried));
            // a slip that would pass the output speed within the step ends in it instead
            locked = (n - input_speed) * (next - input_speed) < 0.0;
            if (!locked) {
                EngineSpeed = next;
                output = coupling.output + carried;
            }
        }
        if (locked) {
            // The engine takes the input speed as far as the capacity can pull it there. With n
            // 20, net 500, capacity 600, inertia 50 and dt 0.1, the reachable range is 19.8 to
            // 22.2.
            double const low = n + speed_change(net - coupling.capacity);
            double const high = n + speed_change(net + coupling.capacity);
            EngineSpeed = std::clamp(input_speed, std::min(low, high), std::max(low, high));
            double const accelerating = dt > 0.0 ? (EngineSpeed - n) * inertia / dt : 0.0;
            // What the engine spends on its own acceleration does not reach the gearbox: going
            // from 20 to 20.05 in 0.1 with inertia 50 takes 25, so a net of 500 passes on 475.
            output = coupling.output + net - accelerating;
        }
    }
    // A stalled engine opens the main switch. An engaged starter is exempt, or cranking from
    // standstill would be cancelled at once.
    if (EngineSpeed <= 0.0 && !StarterEngaged) {
        EngineSpeed = 0.0;
        if (LineBreakerClosed) {
            SetMainSwitch(false, 2);
        }
    }
    return output;
}

// Advances the rotor speed and the fill, so it must run once per step. R_Place ensures that, as
// engine_torque calls it for 2 and diesel_mechanical_force for 0.
double TVehiclePhysics::RetarderTorque(double shaft_rpm, double dt) {
    double demand = 0.0;
    if (LineBreakerClosed) {
        demand = R_WithIndividual ? LocalBrakeDemand() : std::max(-EimDemand, 0.0);
    }
    // Too slow a vehicle, or an engine-mounted retarder below nmin, drops the demand. The fill
    // then drains at its normal rate instead of vanishing.
    if (SpeedKmh < R_MinVel || (R_Place == 2 && shaft_rpm / 60.0 < nmin)) {
        demand = 0.0;
    }
    if (R_IsClutch) {
        // Through a clutch the rotor gains or loses at most R_ClutchSpeed per second, so the
        // torque builds up gradually after a speed change.
        RetarderRotorSpeed += std::clamp(shaft_rpm - RetarderRotorSpeed, -R_ClutchSpeed * dt, R_ClutchSpeed * dt);
    } else {
        RetarderRotorSpeed = shaft_rpm;
    }
    if (RetarderFill < demand) {
        // min and max stop the fill exactly at the demand, so it does not swing around it.
        RetarderFill = std::min(RetarderFill + R_FRI * dt, demand);
    } else {
        RetarderFill = std::max(RetarderFill - R_FRD * dt, demand);
    }
    double const revs = RetarderRotorSpeed / 60.0;
    double torque = RetarderFill * R_MT;
    // Uses the full R_MT whatever the fill, so the reduction depends on speed alone. With R_MT
    // 3000 at 25 revolutions per second the power is about 471 kW, and an R_MP of 300 scales the
    // torque by about 0.64.
    double const power = std::abs(revs) * R_MT * two_pi * 0.001;
    if (power > R_MP) {
        torque *= ratio(R_MP, power);
    }
    // At low rotor speed the fluid cannot brake harder than the square of the speed allows, so the
    // torque fades to 0 at standstill.
    return std::min(torque, revs * revs * R_TII);
}
