// Traction demand of TVehiclePhysics: the induction-motor demand, cruise control, the
// series-motor current with its protection, and the traction interlock.
#include "physics/vehicle_physics.h"

#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "core/utilities.h"
#include "physics/brake.h"
#include "physics/physics_types.h"

namespace {

constexpr int handle_en57 = 15;
constexpr int dynamic_brake_switch = 2;
// In this mode update_dynamic_brake sets DynamicBrakeActive itself; in mode 2 it returns early, so
// the flag is whatever was set elsewhere.
constexpr int dynamic_brake_automatic = 8;

// A vehicle without a brake object reads as zero pressure, so the thresholds below need no null
// check of their own.
double dynamic_brake_pressure(TVehiclePhysics const &vehicle) {
    return vehicle.Brake != nullptr ? vehicle.Brake->GetDynamicBrakePressure() : 0.0;
}

bool stands(TVehiclePhysics const &vehicle) {
    return std::abs(vehicle.Velocity) < 0.01;
}

// ---------------------------------------------------------------- induction-motor demand by controller kind

double continuous_demand(TVehiclePhysics const &vehicle) {
    // The sources rank: the local brake wins over the analog demand, which wins over the
    // controller position. The result is negative for braking.
    double const brake = vehicle.LocalBrakeDemand();
    double d = 0.0;
    if (brake <= 0.01) {
        if (vehicle.EimAnalogDemand > 0.01) {
            d = vehicle.EimAnalogDemand;
        } else if (vehicle.MCPN > 0) {
            d = static_cast<double>(vehicle.MainCtrlPos) / vehicle.MCPN;
        }
    } else {
        d = -brake;
    }
    if (vehicle.EIMCtrlAddZeros || vehicle.EIMCtrlEmergency) {
        // the first notch (and the first brake step) give only a token demand
        double const z = vehicle.EIMCtrlAddZeros ? 1.0 : 0.0;
        // Stretches the remaining travel so that full travel still gives full demand. With MCPN 10
        // and z 1, position 1 gives (10 * 0.1 - 1) / 9 = 0, raised to 0.002, position 5 gives
        // 0.444 and position 10 gives 1.
        double const n = vehicle.MCPN;
        if (d > 0.001 && n - z > 0.0) {
            d = std::max(0.002, (n * d - z) / (n - z));
        } else if (d < -0.001 && vehicle.BrakeHandle != handle_en57) {
            // With both flags set m is 8, so a brake demand of 0.9 already gives (-9 + 1) / 8 =
            // -1. A full 1.0 gives -1.125, which limit_demand later cuts to -1.
            double const m = 10.0 - z - (vehicle.EIMCtrlEmergency ? 1.0 : 0.0);
            d = std::min(-0.002, (10.0 * d + z) / m);
        }
    }
    if (vehicle.SpeedCtrlActive && d > 0.001) {
        // Cruise control lifts any real traction demand to at least MinPwr; zero and braking
        // demands are left alone.
        d = std::max(d, vehicle.MinPwr);
    }
    return d;
}

// Moves the previous demand by 0.14 per second, so zero to full takes about 7 s. Positions 0 to 2
// build, hold and fade braking, 4 to 6 fade, hold and build traction. A demand of the wrong sign
// for the position drops to zero in one step, and the new direction builds from the next step on.
double seven_position_demand(int position, double demand, double dt) {
    double const r = 0.14 * dt;
    switch (position) {
    case 0:
        return demand > 0.0 ? 0.0 : std::max(-1.0, demand - r);
    case 1:
        return demand > 0.0 ? 0.0 : demand;
    case 2:
        return demand > 0.0 ? 0.0 : std::min(0.0, demand + r);
    case 3:
        return 0.0;
    case 4:
        return demand < 0.0 ? 0.0 : std::max(0.0, demand - r);
    case 5:
        return demand < 0.0 ? 0.0 : demand;
    case 6:
    case 7:
        return demand < 0.0 ? 0.0 : std::min(1.0, demand + r);
    default:
        return position > 7 ? std::max(0.0, demand) : demand;
    }
}

void notched_demand(TVehiclePhysics &vehicle, double dt) {
    // NotchPos still holds the position of the previous step, so this detects a controller move.
    // It must be read before NotchPos is updated at the end.
    bool const changed = vehicle.MainCtrlPos != vehicle.NotchPos;
    double rate = 0.0;
    if (changed) {
        // A move acts at once with a fixed 0.01. If the controller then stays put, nothing happens
        // until NotchTimer passes IniCDelay, after which the demand ramps by SCDelay per second.
        rate = 0.01;
    } else if (vehicle.NotchTimer > vehicle.IniCDelay) {
        rate = vehicle.SCDelay * dt;
    }
    double &d = vehicle.EimDemand;
    if (rate > 0.0) {
        switch (vehicle.MainCtrlPos) {
        case 0:
        case 1:
            // The outer limit of zero removes any traction in one step: 0.5 becomes 0, not 0.49.
            d = std::min(0.0, std::max(-1.0, d - rate));
            break;
        case 2:
            // Position 2 only fades traction and keeps a braking demand; position 3 is the mirror
            // case, fading braking and keeping traction.
            if (d > 0.0) {
                d = std::max(0.0, d - rate);
            }
            break;
        case 3:
            if (d < 0.0) {
                d = std::min(0.0, d + rate);
            }
            break;
        case 4:
            d = std::max(0.0, std::min(1.0, d + rate));
            break;
        default:
            break;
        }
    }
    if (changed) {
        vehicle.NotchTimer = 0.0;
        vehicle.NotchPos = vehicle.MainCtrlPos;
    } else {
        vehicle.NotchTimer += dt;
    }
}

// A position outside the list takes the nearest end row.
TUniversalCtrl const &universal_row(TVehiclePhysics const &vehicle, int position) {
    int const last = static_cast<int>(vehicle.UCList.size()) - 1;
    return vehicle.UCList[std::clamp(position, 0, last)];
}

// With the train brake integrated in the controller, the handle and the controller follow each
// other: a controller move sets the handle, a handle move drags the controller.
void couple_handle_to_controller(TVehiclePhysics &vehicle) {
    int const row_brake = universal_row(vehicle, vehicle.MainCtrlPos).RowBrakePos;
    // NotchPos differs from MainCtrlPos only when the controller has moved since the last step.
    // The controller then leads and the handle follows; otherwise a mismatch means the handle was
    // moved. This relies on running before universal_demand updates NotchPos.
    if (vehicle.BrakeHandlePos == row_brake || vehicle.NotchPos != vehicle.MainCtrlPos) {
        vehicle.SetBrakeHandlePosition(row_brake);
        return;
    }
    int const a = universal_row(vehicle, vehicle.MCPN).RowBrakePos;
    int const b = universal_row(vehicle, 0).RowBrakePos;
    // The handle may only stand where some controller position can match it. Taking min and max of
    // the end rows lets the table run in either direction, as std::clamp needs ordered bounds.
    int const held = std::clamp(vehicle.BrakeHandlePos, std::min(a, b), std::max(a, b));
    if (held != vehicle.BrakeHandlePos) {
        vehicle.SetBrakeHandlePosition(held);
    }
    // Without an active, occupied cab the handle is still kept in range, but it does not drag the
    // controller.
    if (vehicle.ActiveCab == 0 || vehicle.OccupiedCab == 0 || !vehicle.CabActivated) {
        return;
    }
    // Stepping down raises RowBrakePos here and stepping up lowers it. Each loop ends when the
    // positions meet or cross, or when the controller refuses a further step.
    while (universal_row(vehicle, vehicle.MainCtrlPos).RowBrakePos < vehicle.BrakeHandlePos
           && vehicle.MainControllerDown(1)) {
    }
    while (universal_row(vehicle, vehicle.MainCtrlPos).RowBrakePos > vehicle.BrakeHandlePos
           && vehicle.MainControllerUp(1)) {
    }
}

void universal_demand(TVehiclePhysics &vehicle, double dt) {
    if (vehicle.IntegratedBrakePN) {
        // Has to come before the row is looked up, since it can move MainCtrlPos. Such a move then
        // counts as a change below.
        couple_handle_to_controller(vehicle);
    }
    TUniversalCtrl const &row = universal_row(vehicle, vehicle.MainCtrlPos);
    bool const changed = vehicle.MainCtrlPos != vehicle.NotchPos;
    double &d = vehicle.EimDemand;
    if (changed || vehicle.NotchTimer > vehicle.IniCDelay) {
        if (d > row.TargetDemand) {
            // On a move only the sign of the rate matters, and a rate of zero still gives the 0.01
            // step. Afterwards the rate applies per second, so zero holds the demand.
            double const step = changed ? (row.RateDown >= 0.0 ? 0.01 : -0.01) : row.RateDown * dt;
            d = std::max(row.TargetDemand, d - step);
        } else if (d < row.TargetDemand) {
            double const step = changed ? (row.RateUp >= 0.0 ? 0.01 : -0.01) : row.RateUp * dt;
            d = std::min(row.TargetDemand, d + step);
        }
        // The inner min keeps the bounds ordered for std::clamp; if MinDemand exceeds MaxDemand,
        // the demand is pinned to MaxDemand.
        d = std::clamp(d, std::min(row.MinDemand, row.MaxDemand), row.MaxDemand);
    }
    if (changed) {
        vehicle.NotchTimer = 0.0;
        vehicle.NotchPos = vehicle.MainCtrlPos;
    } else {
        vehicle.NotchTimer += dt;
    }
    // Drops electric braking while the brake's dynamic pressure is above 0.3. The local brake
    // below is applied afterwards, so it can still set a negative demand in the same step.
    if (dynamic_brake_pressure(vehicle) > 0.3 && d < 0.0 && !vehicle.IntegratedLocBrake) {
        d = 0.0;
    }
    double const local = vehicle.LocalBrakeDemand();
    if (!vehicle.IntegratedBrake && !vehicle.IntegratedLocBrake && local > 0.01) {
        d = -local;
    }
}

// The electric share of the local brake on a vehicle whose local brake is the traction motors'.
void electric_local_brake(TVehiclePhysics &vehicle, double dt) {
    double const demand = vehicle.LocalBrakeDemand();
    // Turns pressures into a fraction of MaxLBP; a zero maximum gives 0 and so takes the pressures
    // out of the calculation.
    double const per_bar = vehicle.MaxLBP > 0.0 ? 1.0 / vehicle.MaxLBP : 0.0;
    double &share = vehicle.EimLocalBrake;
    if (demand < 0.05) {
        share -= 0.17 * dt;
    } else if (demand > 0.15) {
        // The share grows by 0.17 per second but never lags behind the cylinder pressure: with
        // MaxLBP 4 and 2 bar in the cylinder it starts from at least 0.5. Between demands of 0.05
        // and 0.15 it is held, unless it is below the dynamic brake fraction, which clears it.
        share = std::max(share + 0.17 * dt, vehicle.BrakeCylinderPressure * per_bar);
    } else if (share < dynamic_brake_pressure(vehicle) * per_bar) {
        share = 0.0;
    }
    share = std::clamp(share, 0.0, 1.0);
    // Traction and electric local braking must not act together, so a share above 0.04 cancels
    // positive demand.
    if (share > 0.04 && vehicle.EimDemand > 0.0) {
        vehicle.EimDemand = 0.0;
    }
}

void limit_demand(TVehiclePhysics &vehicle) {
    bool const spring_cut = vehicle.SpringBrakeEngaged && vehicle.SpringBrakeCutsOffDrive;
    bool const unpowered = vehicle.PWR <= 0.1;
    // A vehicle with PWR of 0.1 or less needs no closed line breaker, but the other conditions
    // still apply to it.
    bool const allowed = (vehicle.LineBreakerClosed || unpowered) && !spring_cut
                         && !vehicle.PressureSwitchTripped && vehicle.TravelDirection != 0;
    double limit = allowed ? 1.0 : 0.001;
    // A door permit on either side blocks traction. The exception leaves a token 0.001 while the
    // spring brake is engaged.
    if (vehicle.Doors[0].Permit || vehicle.Doors[1].Permit) {
        limit = vehicle.SpringBrakeEngaged && vehicle.ReleaseParkingBySpringBrakeWhenDoorIsOpen ? 0.001 : 0.0;
    }
    // Only the positive side is cut, so braking down to -1 passes even when traction is not
    // allowed.
    vehicle.EimDemand = std::min(allowed ? limit : 0.0, std::max(-1.0, vehicle.EimDemand));
}

// ---------------------------------------------------------------- cruise control

// The limit the regulator's power demand may reach this step.
double cruise_power_ceiling(TVehiclePhysics &vehicle) {
    // With this controller kind the limit simply follows the driver's demand, with braking counted
    // as zero.
    if (vehicle.EIMCtrlType == 0) {
        double const b = std::max(0.0, vehicle.EimDemand);
        vehicle.SpeedCtrlPowerLimit = b;
        return b;
    }
    double b = vehicle.SpeedCtrlPowerLimit;
    if (vehicle.EIMCtrlType == 2 || vehicle.EIMCtrlType == 3) {
        // The gap between the two tests is hysteresis. With MCPN 5, positions 0 to 2 enter
        // standby, 5 leaves it, and 3 and 4 keep the present state.
        if (vehicle.MainCtrlPos < vehicle.MCPN - 2) {
            vehicle.SpeedCtrlStandby = true;
        } else if (vehicle.MainCtrlPos > vehicle.MCPN - 1) {
            vehicle.SpeedCtrlStandby = false;
        }
    }
    // Placed after the position test so that braking forces standby even with the controller fully
    // forward.
    if (!vehicle.BrakeIntervention
        && (dynamic_brake_pressure(vehicle) > 0.4 || vehicle.BrakePipePressure < vehicle.PipePressHigh - 0.2)) {
        vehicle.SpeedCtrlStandby = true;
    }
    // A row that cannot raise demand gives the regulator no traction, and the power is zeroed at
    // once instead of ramping down.
    if (vehicle.EIMCtrlType == 3 && !(universal_row(vehicle, vehicle.MainCtrlPos).RateUp > 0.0)) {
        vehicle.SpeedCtrlPower = 0.0;
        b = 0.0;
    }
    return b;
}

void regulate_speed(TVehiclePhysics &vehicle, double ceiling, double dt) {
    if (vehicle.OverrideManual && vehicle.EimDemand > 0.0009) {
        vehicle.EimDemand = 1.0;
    }
    // The set speed with its offset is kept from going negative, so a large negative offset asks
    // for a standstill.
    double const error = std::max(0.0, vehicle.SpeedCtrlValue + vehicle.Offset) - vehicle.SpeedKmh;
    // The range reaches to -1.2, beyond full electric braking, so that the block below can tell a
    // large overspeed from one that -1 can handle.
    double p = std::clamp((error > 0.0 ? vehicle.kPpos : vehicle.kPneg) * error, -1.2, 1.0);
    if (p < -1.0) {
        // Further braking is requested only once the regulator already uses nearly its whole
        // negative limit. Diesel vehicles must also be below BrakeIntMaxVel.
        vehicle.SpeedCtrlBraking = p < -1.1
                                   && (vehicle.EngineType != engine_type::diesel_engine
                                       || vehicle.SpeedKmh < vehicle.BrakeIntMaxVel)
                                   && vehicle.SpeedCtrlPower < -0.99 * vehicle.SpeedCtrlPowerLimit;
        p = -1.0;
    }
    vehicle.SpeedCtrlAccelerating = p > 0.0 || stands(vehicle);
    double &integral = vehicle.SpeedCtrlIntegral;
    if (std::abs(p) < 0.999) {
        integral += (integral >= 0.0 ? vehicle.kIpos : vehicle.kIneg) * p * dt;
        // Keeps p + integral at or below 1: with p 0.6 the integral stays within -0.4 and 0.4.
        // When p is saturated the integral is reset instead, so it cannot wind up during a long
        // acceleration.
        integral = std::clamp(integral, p - 1.0, 1.0 - p);
    } else {
        integral = 0.0;
    }
    double const floor = -vehicle.SpeedCtrlPowerLimit;
    // The inner min keeps the bounds ordered even if the ceiling lies below the floor.
    double const target = std::clamp(p + integral, std::min(floor, ceiling), ceiling);
    double &power = vehicle.SpeedCtrlPower;
    if (power < target) {
        power = std::min(target, power + vehicle.PowerUpSpeed * dt);
    } else {
        power = std::max(target, power - vehicle.PowerDownSpeed * dt);
    }
    // These low-speed limits follow the ramp on purpose of order: they take effect in the same
    // step, not at PowerDownSpeed.
    if (vehicle.SpeedKmh < vehicle.MaxPwrVel) {
        power = std::min(power, vehicle.InitPwr);
    }
    if (vehicle.SpeedKmh < vehicle.StartVel && vehicle.MainCtrlPos < vehicle.MCPN) {
        vehicle.EimDemand = 0.0;
        power = 0.0;
    }
}

// ---------------------------------------------------------------- series motor

TResistorRow const &resistor_row(TVehiclePhysics const &vehicle, int position) {
    int const last = static_cast<int>(vehicle.RList.size()) - 1;
    return vehicle.RList[std::clamp(position, 0, last)];
}

TMotorParameters const &motor_row(TVehiclePhysics const &vehicle, int index) {
    int const last = static_cast<int>(vehicle.MotorParams.size()) - 1;
    return vehicle.MotorParams[std::clamp(index, 0, last)];
}

void update_dynamic_brake(TVehiclePhysics &vehicle) {
    if (vehicle.DynamicBrake != dynamic_brake_automatic) {
        return;
    }
    if (vehicle.Type != train_type::ezt) {
        double const valve = dynamic_brake_pressure(vehicle);
        // Works as a latch: between the off and on conditions the previous state stays. Lost valve
        // pressure alone does not end braking while Vadd is still 1 or more, but a cylinder
        // pressure above 2.1 does.
        if ((valve < 0.25 && vehicle.Vadd < 1.0) || vehicle.BrakeCylinderPressure > 2.1) {
            vehicle.DynamicBrakeActive = false;
        } else if (vehicle.BrakeCylinderPressure > 0.25 && valve > 0.25) {
            vehicle.DynamicBrakeActive = true;
        }
        vehicle.DynamicBrakeActive = vehicle.DynamicBrakeActive && vehicle.PowerCircuitOn;
    } else {
        // Here nothing is remembered; the state is worked out afresh from the request and the
        // circuit each time.
        vehicle.DynamicBrakeActive = vehicle.PowerCircuitOn && vehicle.DynamicBrakeRequest
                                     && (vehicle.DynamicBrakeDirect || vehicle.Vadd > vehicle.TUHEX_MinIw);
    }
}

// Current of the series-motor characteristic: the root of
// Rt I^2 + (P + s Rt - E) I - s E = 0 on the side the supply voltage drives.
double characteristic_current(double n, double voltage, int motors, double rt, TMotorParameters const &row) {
    if (rt <= 0.0) {
        return 0.0;
    }
    // The equation comes from E = Rt I + P I / (I + s), a back-EMF that levels off as current
    // grows, multiplied out by (I + s). The P5 term is moved to the voltage side.
    double const e = voltage + motors * n * row.P5 * row.P3;
    // Giving s the sign of e makes s * e non-negative for a positive P4, so the root is real.
    double const s = row.P4 * (e >= 0.0 ? 1.0 : -1.0);
    double const p = n * motors * row.P3;
    double const b = p + s * rt - e;
    double const root = std::sqrt(std::max(0.0, 4.0 * rt * s * e + b * b));
    if (voltage > 0.0) {
        // At standstill P is 0: with 3000 V, rt 10 and s 100, b is -2000, the root is 4000 and the
        // current is (4000 + 2000) / 20 = 300, which is just 3000 / 10.
        return (root + (e - s * rt - p)) / (2.0 * rt);
    }
    return (e - s * rt - p - root) / (2.0 * rt);
}

double motor_current(TVehiclePhysics &vehicle, double n, double voltage) {
    TResistorRow const &row = resistor_row(vehicle, vehicle.NotchPos);
    double resistance = vehicle.CircuitRes + row.R;
    if (vehicle.Type == train_type::et22 && vehicle.NotchHold && vehicle.NotchPos >= 2 && row.ParallelGroups > 0) {
        // Only part of the notch resistance counts while the notch is held: half of it with two
        // parallel groups, none with one.
        resistance = (1.0 - 1.0 / row.ParallelGroups) * row.R + vehicle.CircuitRes;
    }
    int motors = row.SeriesMotors;
    if (vehicle.Type == train_type::ezt && vehicle.ScndS) {
        // Besides choosing the circuit, this branch overwrites IminLo, so calling the function
        // changes the vehicle.
        vehicle.IminLo = vehicle.NotchCurrent;
        // Puts the motors of all groups in one series string, for example 2 groups of 2 become 4.
        motors = saturated_int(static_cast<double>(row.ParallelGroups) * row.SeriesMotors);
        if (row.ParallelGroups > 1) {
            resistance = vehicle.CircuitRes;
        }
    }

    // Tested ahead of the notch and line contactor checks, so this brake works with the controller
    // at zero.
    if (vehicle.DynamicBrake == dynamic_brake_automatic && vehicle.DynamicBrakeActive && !vehicle.MotorOverloadTripped
        && vehicle.PowerCircuitOn && vehicle.LineBreakerClosed) {
        TMotorParameters const &field = vehicle.MotorParams[0];
        if (vehicle.DynBrakeRes <= 0.0 || vehicle.Vadd + field.P4 <= 0.0) {
            return 0.0;
        }
        // The flux follows the same saturation curve as in characteristic_current, with Vadd in
        // place of the motor current. It cannot go negative, so the current always opposes the
        // rotation.
        double const flux = std::max(0.0, (vehicle.Vadd / (vehicle.Vadd + field.P4) - field.P5) * field.P3);
        return -n * flux * 2.0 / vehicle.DynBrakeRes;
    }
    if (row.ParallelGroups <= 0 || !vehicle.LineContactorsClosed) {
        return 0.0;
    }
    int k = vehicle.ScndNotchPos;
    // A ShuntRow of 255 marks a notch without its own row, which leaves the choice to
    // ScndNotchPos.
    if (vehicle.SCIM != 0 && row.ShuntRow != 255) {
        k = row.ShuntRow;
    }
    TMotorParameters const &characteristic = motor_row(vehicle, k);
    // Comes before the line breaker test because this braking current does not depend on the
    // supply voltage.
    if (vehicle.DynamicBrake == dynamic_brake_switch && vehicle.Type == train_type::et42 && vehicle.DynamicBrakeActive) {
        double const r = resistance + vehicle.WindingRes;
        return r > 0.0 ? -n * characteristic.P3 / r : 0.0;
    }
    if (!vehicle.LineBreakerClosed) {
        return 0.0;
    }
    return characteristic_current(n, voltage, motors, motors * vehicle.WindingRes + resistance, characteristic);
}

void protect_motors(TVehiclePhysics &vehicle, double n, double current) {
    // Overspeed opens the main switch from 1.1 nmax, slightly before the 1.11 used for damage
    // below. EventFlag is raised only if SetMainSwitch reports success.
    if (random_over_limit(std::abs(n), vehicle.nmax * 1.1, 0.01) && vehicle.SetMainSwitch(false, 2)) {
        vehicle.EventFlag = true;
    }
    // Once damaged, the motor trips at a tenth of ImaxLo.
    if ((vehicle.Damage & damage::engine) != 0 && random_over_limit(std::abs(current), vehicle.ImaxLo / 10.0, 0.01)
        && vehicle.SetMainSwitch(false, 2)) {
        vehicle.EventFlag = true;
    }
    if (random_over_limit(std::abs(current), 2.0 * vehicle.OverloadCurrent, 0.01)
        || random_over_limit(std::abs(n), vehicle.nmax * 1.11, 0.01)) {
        // The event is reported for the first damage only; the damage bit is never cleared here.
        if ((vehicle.Damage & damage::engine) == 0) {
            vehicle.EventFlag = true;
        }
        vehicle.Damage |= damage::engine;
    }
}

} // namespace

void TVehiclePhysics::StepInductionMotorDemand(double dt) {
    switch (EIMCtrlType) {
    case 0:
        EimDemand = continuous_demand(*this);
        break;
    case 1:
        EimDemand = seven_position_demand(MainCtrlPos, EimDemand, dt);
        break;
    case 2:
        notched_demand(*this, dt);
        break;
    case 3:
        universal_demand(*this, dt);
        break;
    // Other controller kinds keep the present demand, which still passes through the limits below.
    default:
        break;
    }
    if (LocalBrakeTraxx) {
        electric_local_brake(*this, dt);
    }
    // Must stay last, so that no demand source gets round the interlocks.
    limit_demand(*this);
}

void TVehiclePhysics::StepCruiseControl(double dt) {
    // Called even when cruise control is off, and before SpeedCtrlStandby is read, because it
    // updates that flag and the power limit.
    double const ceiling = cruise_power_ceiling(*this);
    if (!SpeedCtrlActive) {
        SpeedCtrlIntegral = 0.0;
        // Full power while inactive means that, on activation, the regulator ramps from 1 and not
        // from zero.
        SpeedCtrlPower = 1.0;
        SpeedCtrlParking = false;
        SendToNeighbour("SpeedCtrlUnit.Parking", 0.0, ActiveCab, coupling::train_mask);
        return;
    }
    if (SpeedCtrlStandby) {
        SpeedCtrlIntegral = 0.0;
        SpeedCtrlPower = 0.0;
    } else {
        regulate_speed(*this, ceiling, dt);
    }
    // Evaluated after the regulator, which may have just set EimDemand to zero.
    SpeedCtrlParking = stands(*this) && EimDemand <= 0.0 && EngineType != engine_type::electric_induction_motor;
    SendToNeighbour("SpeedCtrlUnit.Parking", SpeedCtrlParking ? 1.0 : 0.0, ActiveCab, coupling::train_mask);
    // With this bit set, dynamic brake pressure switches cruise control off altogether, where
    // otherwise it only leads to standby.
    if ((SpeedCtrlATOF & 2) != 0 && dynamic_brake_pressure(*this) > 0.25) {
        SecondaryControllerDown(2);
        SpeedCtrlActive = false;
    }
}

double TVehiclePhysics::SeriesMotorCurrent(double motor_speed, double voltage) {
    update_dynamic_brake(*this);
    if (Brake != nullptr) {
        // MotorCurrent is still the value of the previous call here; 350 A corresponds to a share
        // of 1.
        Brake->SetDynamicShare(DynamicBrakeActive ? std::abs(MotorCurrent) / 350.0 : 0.0);
    }
    TResistorRow const &row = resistor_row(*this, NotchPos);
    ResistorsInCircuit = row.R > 0.01 || (DynamicBrake == dynamic_brake_automatic && DynamicBrakeActive);

    double current = motor_current(*this, motor_speed, voltage);
    // Air braking this strong cuts the motor current. TotalCurrent is cleared too, so the power
    // computed below becomes zero.
    if (DynamicBrake == dynamic_brake_switch && (BrakeCylinderPressure > 2.0 || BrakePipePressure < 3.6)) {
        current = 0.0;
        TotalCurrent = 0.0;
    }
    MotorCurrent = current;
    TractionPowerDrawn = (row.SeriesMotors + 1) * std::abs(TotalCurrent) * std::abs(voltage) / 1000.0;
    // Without current the overspeed checks are skipped as well.
    if (std::abs(current) > 0.0) {
        protect_motors(*this, motor_speed, current);
    }
    return MotorCurrent;
}

// More than a query: it updates PressureSwitchTripped, which limit_demand reads. The trip is not
// latched and clears on the next call once both pressures are back in range.
bool TVehiclePhysics::TractionPowerAllowed() {
    if (PressureSwitch && (BrakeCylinderPressure > 2.0 || BrakePipePressure < 3.6)) {
        PressureSwitchTripped = true;
        return false;
    }
    PressureSwitchTripped = false;
    return LineBreakerClosed && !MotorOverloadTripped && !ConverterOverloadTripped && ReverserPos != 0;
}
