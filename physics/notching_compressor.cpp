// The notching relay of a series-motor vehicle and the compressor of TVehiclePhysics.
#include "physics/vehicle_physics.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "physics/pneumatics.h"
#include "physics/physics_types.h"

namespace {

// Sound bits of the notching relay and the compressor.
namespace relay_sound {
// Moves a series motor's resistor and field-shunt notches toward the controller position, and
// separately runs the compressor that fills the main tank. StepNotchingRelay first decides whether
// the line contactors stay closed; while they are open it closes them or runs the notches down,
// otherwise it makes at most one resistor or shunt step. NotchTimer paces these steps and restarts
// through stepped, whose true result tells the caller that the relay moved. StepCompressor works
// from the tank air left after venting and keeps its governor lock between calls.
constexpr int contactors = 9;
constexpr int to_resistive = 16;
constexpr int to_running = 17;
constexpr int shunt = 32;
constexpr int safety_valve = 9;
} // namespace relay_sound

constexpr int last_row = 64;

// The clamp lets callers ask for the row after the current one without a bounds check: index 65
// gives row 64 again.
TResistorRow const &row_at(TVehiclePhysics const &vehicle, int index) {
    return vehicle.RList[std::clamp(index, 0, last_row)];
}

bool resistance_free(TVehiclePhysics const &vehicle, int index) {
    return row_at(vehicle, index).R == 0.0;
}

// One step of the relay: NotchTimer restarts.
bool stepped(TVehiclePhysics &vehicle) {
    vehicle.NotchTimer = 0.0;
    return true;
}

// ---------------------------------------------------------------- resistor stepping

struct notch_permissions {
    bool shunt_up;
    bool resistor_up;
};

// With the relay off, the current no longer holds back either kind of step. With it on, an
// AutoStep row waits until the motor current falls below NotchCurrent: a setting of 300 lets -250
// A pass, since the sign is dropped. Other rows need just a controller position above their own.
notch_permissions permissions(TVehiclePhysics const &vehicle) {
    TResistorRow const &row = row_at(vehicle, vehicle.NotchPos);
    bool const relay_off = !vehicle.NotchingRelayOn;
    bool const current_low = vehicle.NotchCurrent > std::abs(vehicle.MotorCurrent);
    auto const &motor = vehicle.MotorParams[std::clamp(vehicle.ScndNotchPos, 0, 10)];
    bool const resistor_up = row.AutoStep ? current_low : row.MainPos < vehicle.MainCtrlPos;
    return {relay_off || (motor.Flag && current_low), relay_off || resistor_up};
}

bool wants_up(TVehiclePhysics const &vehicle, int d) {
    if (d >= last_row) {
        return false;
    }
    // The second condition carries the relay through consecutive rows that share one MainPos: with
    // rows 7 and 8 both at position 5 and the controller at 5, row 7 still moves on to 8. The
    // third keeps an et22 going until its started group change is finished.
    return row_at(vehicle, d).MainPos < vehicle.MainCtrlPos
           || (vehicle.MainCtrlPos == row_at(vehicle, d + 1).MainPos && d < vehicle.RListSize)
           || (vehicle.Type == train_type::et22 && vehicle.NotchHold);
}

bool up_refused(TVehiclePhysics const &vehicle, int d) {
    TResistorRow const &next = row_at(vehicle, d + 1);
    // a reversing vehicle keeps its motors out of parallel groups it cannot run backwards in
    if (vehicle.ReverserPos < 0 && vehicle.Type != train_type::pseudodiesel
        && next.ParallelGroups > vehicle.BackwardsBranchesAllowed) {
        return true;
    }
    // When ImaxLo lies below both ImaxHi and the present OverloadCurrent, the relay may not enter
    // a row with more than one parallel group.
    return vehicle.ImaxLo < vehicle.ImaxHi && vehicle.ImaxLo < vehicle.OverloadCurrent && next.ParallelGroups > 1;
}

// A controller at a running notch with the fast circuit lets the relay move without its delay.
bool fast_circuit(TVehiclePhysics const &vehicle) {
    return vehicle.FSCircuit == 1 && vehicle.MainCtrlPos > 0 && vehicle.MainCtrlPos < vehicle.MCPN
           && resistance_free(vehicle, vehicle.MainCtrlPos);
}

void sound_after_up(TVehiclePhysics &vehicle, int from) {
    int const to = vehicle.NotchPos;
    // NotchPos has already advanced here, so the old row comes in as from. The running sound marks
    // arrival on a row without resistance, except at row MCPN; the resistive sound marks leaving
    // such a row.
    if (resistance_free(vehicle, to) && to != vehicle.MCPN) {
        vehicle.SoundFlags |= relay_sound::to_running;
    } else if (!resistance_free(vehicle, to) && resistance_free(vehicle, from)) {
        vehicle.SoundFlags |= relay_sound::to_resistive;
    }
}

bool step_resistors_up(TVehiclePhysics &vehicle, int d, notch_permissions const &allowed) {
    if (up_refused(vehicle, d)) {
        return false;
    }
    // This path skips both the timer and the current check, but the refusals above still hold.
    if (fast_circuit(vehicle)) {
        ++vehicle.NotchPos;
        if (resistance_free(vehicle, vehicle.NotchPos)) {
            vehicle.SoundFlags |= relay_sound::to_running;
        }
        return stepped(vehicle);
    }
    bool const et22 = vehicle.Type == train_type::et22;
    // An et22 group change takes two steps. The first sets NotchHold and advances; the next call
    // finds it set and waits for more than four times SCDelay, so 0.5 s becomes over 2 s. This
    // second step does not look at resistor_up.
    if (et22 && vehicle.NotchHold) {
        // the second stage of a group change waits longer
        if (vehicle.NotchTimer <= 4.0 * vehicle.SCDelay) {
            return false;
        }
        vehicle.NotchHold = false;
    } else {
        if (vehicle.NotchTimer <= vehicle.SCDelay || !allowed.resistor_up) {
            return false;
        }
        if (et22 && d >= 2 && row_at(vehicle, d + 1).ParallelGroups > row_at(vehicle, d).ParallelGroups) {
            vehicle.NotchHold = true;
        }
    }
    ++vehicle.NotchPos;
    sound_after_up(vehicle, d);
    return stepped(vehicle);
}

bool step_resistors_down(TVehiclePhysics &vehicle) {
    if (fast_circuit(vehicle)) {
        --vehicle.NotchPos;
        return stepped(vehicle);
    }
    // An ezt does not step back here with its contactors closed; apart from the fast circuit, its
    // rows stay where they are.
    if (vehicle.NotchTimer > vehicle.SCDDelay && vehicle.Type != train_type::ezt) {
        --vehicle.NotchPos;
        if (resistance_free(vehicle, vehicle.NotchPos)) {
            vehicle.SoundFlags |= relay_sound::to_resistive;
        }
        return stepped(vehicle);
    }
    return false;
}

bool step_resistors(TVehiclePhysics &vehicle, int d, notch_permissions const &allowed) {
    TResistorRow const &row = row_at(vehicle, d);
    if (wants_up(vehicle, d)) {
        return step_resistors_up(vehicle, d, allowed);
    }
    if (vehicle.MainCtrlPos < row.MainPos) {
        // Row 0 has nothing below it, and stepping down from there would make NotchPos negative.
        return d > 0 && step_resistors_down(vehicle);
    }
    // The controller's row is reached but still has resistance in circuit, so leftover field
    // shunting is taken back one position at a time.
    if (vehicle.MainCtrlPos == row.MainPos && row.R > 0.0 && vehicle.ScndNotchPos > 0
        && vehicle.NotchTimer > vehicle.SCDDelay) {
        --vehicle.ScndNotchPos;
        vehicle.SoundFlags |= relay_sound::shunt;
        return stepped(vehicle);
    }
    return false;
}

// Moves the shunt by one position toward ScndCtrlPos. Going up needs the shunt permission as well
// as the delay, while going down needs the delay alone and is withheld from an ezt.
bool step_field_shunt(TVehiclePhysics &vehicle, notch_permissions const &allowed) {
    if (vehicle.ScndNotchPos > vehicle.ScndCtrlPos) {
        if (vehicle.NotchTimer > vehicle.SCDDelay && vehicle.Type != train_type::ezt) {
            --vehicle.ScndNotchPos;
            vehicle.SoundFlags |= relay_sound::shunt;
            return stepped(vehicle);
        }
    } else if (vehicle.ScndNotchPos < vehicle.ScndCtrlPos) {
        if (vehicle.NotchTimer > vehicle.SCDelay && allowed.shunt_up) {
            ++vehicle.ScndNotchPos;
            vehicle.SoundFlags |= relay_sound::shunt;
            return stepped(vehicle);
        }
    }
    return false;
}

// ---------------------------------------------------------------- contactors open

bool in_first_power_position(TVehiclePhysics const &vehicle) {
    int const power = vehicle.MainCtrlPowerPosition();
    if (vehicle.Type == train_type::ezt || vehicle.Camshaft) {
        return power >= 1;
    }
    return power == 1;
}

// The ezt camshaft runs on through its remaining rows and shunt positions before it drops.
bool run_out_ezt(TVehiclePhysics &vehicle) {
    // Row 1 drops at once, without waiting for SCDDelay; from higher rows the camshaft moves
    // forward to the end before both positions return to 0.
    if (vehicle.NotchPos == 1) {
        vehicle.NotchPos = 0;
        vehicle.ScndNotchPos = 0;
        return stepped(vehicle);
    }
    if (vehicle.NotchTimer <= vehicle.SCDDelay) {
        return false;
    }
    if (vehicle.NotchPos < vehicle.RListSize) {
        ++vehicle.NotchPos;
    } else if (vehicle.ScndNotchPos < vehicle.SCPN) {
        ++vehicle.ScndNotchPos;
    } else {
        vehicle.NotchPos = 0;
        vehicle.ScndNotchPos = 0;
    }
    return stepped(vehicle);
}

bool run_down(TVehiclePhysics &vehicle) {
    if (vehicle.NotchPos <= 0 && vehicle.ScndNotchPos <= 0) {
        return false;
    }
    if (!vehicle.CoupledCtrl) {
        // Without a camshaft nothing has to turn back, so both positions clear in one call and no
        // delay applies.
        if (!vehicle.Camshaft) {
            vehicle.NotchPos = 0;
            vehicle.ScndNotchPos = 0;
            return stepped(vehicle);
        }
        if (vehicle.NotchTimer <= vehicle.SCDDelay) {
            return false;
        }
        // NotchPos can already be 0 here while a shunt position remains, hence the lower bound.
        vehicle.NotchPos = std::max(0, vehicle.NotchPos - 1);
        vehicle.ScndNotchPos = 0;
        return stepped(vehicle);
    }
    if (vehicle.Type == train_type::ezt) {
        return run_out_ezt(vehicle);
    }
    if (vehicle.NotchTimer <= vehicle.SCDDelay) {
        return false;
    }
    if (vehicle.ScndNotchPos > 0) {
        --vehicle.ScndNotchPos;
    } else {
        // The check at the top returned if both positions were 0, so NotchPos is above 0 once the
        // shunt is gone.
        --vehicle.NotchPos;
    }
    return stepped(vehicle);
}

bool close_or_run_down(TVehiclePhysics &vehicle, bool allowed) {
    if (allowed && vehicle.NotchPos == 0 && in_first_power_position(vehicle)) {
        // NotchHold stays set while the closing delay runs and is cleared on closing; left set, an
        // et22 would take it for a half-done group change.
        vehicle.NotchHold = true;
        if (vehicle.NotchTimer >= vehicle.IniCDelay) {
            vehicle.LineContactorsClosed = true;
            vehicle.NotchPos = 1;
            vehicle.NotchHold = false;
            vehicle.SoundFlags |= relay_sound::contactors;
            return stepped(vehicle);
        }
        return false;
    }
    vehicle.NotchHold = false;
    return run_down(vehicle);
}

// ---------------------------------------------------------------- compressor

struct compressor_preset {
    // Values up to 0.5 leave CompressorAllow as it is, 1 switches it off and 2 switches it on. The
    // other fields are factors on the compressor's speed and on its pressure limits.
    double on_off;
    double delivery;
    double lower;
    double upper;
};

compressor_preset preset(TVehiclePhysics const &vehicle) {
    auto const i = static_cast<std::size_t>(std::clamp(vehicle.CompressorListPos, 0, 8));
    return {vehicle.CompressorList1[i], vehicle.CompressorList2[i], vehicle.CompressorList3[i],
        vehicle.CompressorList4[i]};
}

bool compressor_supplied(TVehiclePhysics const &vehicle) {
    switch (vehicle.CompressorPower) {
    case 0:
    case 3:
        return vehicle.LineBreakerClosed;
    case 2:
        return vehicle.ConverterAllow && vehicle.PowerCircuitOn;
    default:
        return vehicle.PowerCircuitOn;
    }
}

bool unit_neighbour_locked(TVehiclePhysics const &vehicle) {
    for (auto const &coupler : vehicle.Couplers) {
        if (coupler.Partner != nullptr && (coupler.CouplingBits & coupling::unit) != 0
            && coupler.Partner->CompressorGovernorLock) {
            return true;
        }
    }
    return false;
}

void vent_electro_valve(TVehiclePhysics &vehicle, double pressure, double dt) {
    // The valve opens above MaxEVP and then stays open until the pressure is down to MinEVP, which
    // keeps it from chattering around one threshold.
    double const threshold = vehicle.ElectroValveOpen ? vehicle.MinEVP : vehicle.MaxEVP;
    vehicle.ElectroValveOpen = pressure > threshold;
    if (vehicle.ElectroValveOpen) {
        vehicle.CompressorTankAir -= orifice_flow(0.0, pressure, vehicle.EVArea, 0.25) * dt;
    }
    vehicle.CompressorTankAir = std::max(0.0, vehicle.CompressorTankAir - vehicle.AirLeakRate * 0.1 * dt);
}

} // namespace

bool TVehiclePhysics::StepNotchingRelay() {
    bool const allowed = TractionPowerAllowed();
    // With a camshaft the drop-out follows the relay's own position, not the controller.
    int const reference = Camshaft ? NotchPos : MainCtrlPos;
    if (!allowed || reference <= MainCtrlNeutralPosition()) {
        LineContactorsClosed = false;
        // A dynamic brake drives current through the motors with the line contactors open, so its
        // currents must not be cleared.
        if (!DynamicBrakeActive) {
            MotorCurrent = 0.0;
            TotalCurrent = 0.0;
            ResistorsInCircuit = false;
        }
    }
    notch_permissions const permitted = permissions(*this);
    if (!LineContactorsClosed) {
        return close_or_run_down(*this, allowed);
    }
    int const d = std::clamp(NotchPos, 0, last_row);
    TResistorRow const &row = row_at(*this, d);
    // Field shunting waits for a row without resistance, and with CoupledCtrl also for the row
    // that matches the controller. With no shunt set or requested, the resistors get the step.
    bool const resistor_stepping = row.R > 0.0 || (ScndNotchPos == 0 && ScndCtrlPos == 0)
                                   || (CoupledCtrl && MainCtrlPos != row.MainPos);
    if (resistor_stepping) {
        return step_resistors(*this, d, permitted);
    }
    return step_field_shunt(*this, permitted);
}

void TVehiclePhysics::StepCompressor(double dt) {
    if (CompressorSpeed == 0.0) {
        CompressorAllow = false;
        return;
    }
    // Leaves before the divisions by Vv below.
    if (Vv <= 0.0) {
        CompressorTankPressure = 0.0;
        CompressorRunning = false;
        return;
    }
    double min_cp = MinCP;
    double max_cp = MaxCP;
    if (MaxCP_B > 0.0 && ActiveCab < 0) {
        min_cp = MinCP_B;
        max_cp = MaxCP_B;
    }

    vent_electro_valve(*this, CompressorTankAir / Vv, dt);
    // Taken after venting and then kept for the whole step, so air delivered further down shows in
    // the pressure at the next call.
    CompressorTankPressure = CompressorTankAir / Vv;
    double const pressure = CompressorTankPressure;

    compressor_preset const row = preset(*this);
    if (row.on_off > 0.5) {
        CompressorAllow = row.on_off > 1.5;
    }
    double const upper = row.upper * max_cp;
    double const lower = row.lower * min_cp;

    bool const engine_driven = CompressorPower == 3;
    bool const supplied = compressor_supplied(*this);
    bool const may_run = engine_driven || CompressorAllow;

    bool const band = upper - lower > 0.0001;
    // With lower 7 and upper 8, the lock sets above 8, clears below 7 and keeps its state between
    // them. Without a usable band there is no lock of its own.
    CompressorGovernorLock = band && pressure >= lower && (pressure > upper || CompressorGovernorLock);
    if (unit_neighbour_locked(*this)) {
        CompressorGovernorLock = true;
    }

    // Once stopped, the compressor needs more than SCDelay of idle time to restart; a running one
    // is not held by that. An engine-driven one keeps turning under the lock and just stops
    // delivering.
    if (!supplied || !may_run || (CompressorGovernorLock && !engine_driven)
        || (!CompressorRunning && IdleTime <= SCDelay)) {
        CompressorRunning = false;
    } else {
        if (!CompressorRunning) {
            IdleTime = 0.0;
        }
        CompressorRunning = true;
        if (upper > 0.0) {
            // Delivery falls as the tank fills: with upper at 8 it is twice the nominal at 0,
            // nominal at 8, and would reach zero at 16.
            double const delivery = row.delivery * CompressorSpeed * (2.0 * upper - pressure) / upper;
            if (!engine_driven) {
                CompressorTankAir += delivery * dt;
            } else if (!CompressorGovernorLock) {
                CompressorTankAir += delivery * RevsRatio() * dt;
            }
        }
    }

    if (pressure > upper && (!band || engine_driven)) {
        SoundFlags |= relay_sound::safety_valve;
        if (band) {
            if (CompressorTankValve) {
                // Drops the tank straight to the lower limit: 8 over 7 scales the air by 0.875,
                // and clearing the lock lets delivery resume.
                CompressorTankAir *= upper > 0.0 ? lower / upper : 0.0;
                CompressorGovernorLock = false;
            } else {
                CompressorTankAir *= 0.999;
            }
        } else {
            CompressorTankAir *= 0.8;
            CompressorGovernorLock = false;
        }
    }
}
