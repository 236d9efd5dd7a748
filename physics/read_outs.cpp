// Read-outs of TVehiclePhysics for the cab and the vehicle layer: uncoupling and its outcome,
// the damage text, engine revolutions, meters and the voltages offered through the couplers.
#include "physics/vehicle_physics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "core/utilities.h"
#include "physics/physics_types.h"

namespace {

constexpr double powered_threshold_kw = 0.01;
// m; float as the neighbour gap is, so that a gap of exactly a limit counts as within it
constexpr float taut_gap_min = 0.01f;
constexpr float taut_gap_max = 0.2f;
constexpr int automatic_dynamic_brake = 8;

namespace power_line_index {
// These are positions in a coupler's PowerLines, not coupling bits; power_line_of translates
// between the two.
constexpr int high_voltage = 0; // also the heating line
constexpr int supply_110v = 1;
constexpr int supply_24v = 2;
} // namespace power_line_index

bool is_powered(TVehiclePhysics const &vehicle) {
    return vehicle.PWR > powered_threshold_kw;
}

bool control_coupled_to_powered(TCouplerState const &coupler) {
    return coupler.Partner != nullptr && (coupler.CouplingBits & coupling::control) != 0 && is_powered(*coupler.Partner);
}

int offered_lines(TCouplerState const &coupler) {
    int lines = coupler.CouplingBits;
    // The PowerFlag lines join only when every bit of PowerCoupling is connected. If PowerCoupling
    // is 5, bits 1 add nothing while bits 7 do; a PowerCoupling of 0 is always met.
    if ((coupler.CouplingBits & coupler.PowerCoupling) == coupler.PowerCoupling) {
        lines |= coupler.PowerFlag;
    }
    return lines;
}

int power_line_of(int line_mask) {
    // Tested in order of priority: a mask holding both heating and 110 V selects the high-voltage
    // record, and one with none of the tested bits ends at the 24 V record.
    if ((line_mask & (coupling::power_line | coupling::heating)) != 0) {
        return power_line_index::high_voltage;
    }
    return (line_mask & coupling::supply_110v) != 0 ? power_line_index::supply_110v : power_line_index::supply_24v;
}

// Coupler sound bits for each coupling kind that an uncoupling removes.
constexpr std::array<std::pair<int, int>, 6> removed_kind_sounds{{
    {coupling::mechanical, coupler_sound::coupler},
    {coupling::pneumatic, coupler_sound::brake_hose},
    {coupling::main_hose, coupler_sound::main_hose},
    {coupling::control, coupler_sound::control},
    {coupling::gangway, coupler_sound::gangway},
    {coupling::heating, coupler_sound::heating},
}};

void clear_coupling(TCouplerState &coupler) {
    coupler.Partner = nullptr;
    // -1 is no valid index, so Partner must be checked before PartnerEnd is used.
    coupler.PartnerEnd = -1;
    coupler.CouplingBits = 0;
}

double shunt_row_rpm(TVehiclePhysics const &vehicle, int position) {
    // A position outside the table takes the nearest row; the table needs at least one.
    return vehicle.WWList[std::clamp(position, 0, static_cast<int>(vehicle.WWList.size()) - 1)].W0;
}

} // namespace

std::string bool_to_text(int flag) {
    // Only exactly 1 is true; 2 or -1 gives "false".
    return flag == 1 ? "true" : "false";
}

// ---------------------------------------------------------------- uncoupling

int TVehiclePhysics::UncoupleOutcome(int end) const {
    // The sign carries the answer: positive means the mechanical link would stay, negative means a
    // full release, and 0 means there is nothing to uncouple. A sound screw coupler with bits 3
    // gives 3 at a gap of 0.1 m and -3 at 0.5 m.
    if (end < 0 || end > 1 || Couplers[end].Partner == nullptr) {
        return 0;
    }
    auto const &coupler = Couplers[end];
    int const bits = coupler.CouplingBits;
    // A non-zero override takes precedence over the coupler's own type.
    int const kind = coupler.TypeOverride != 0 ? coupler.TypeOverride : coupler.CType;
    float const gap = Neighbours[end].Distance;
    bool const taut_screw = (bits & coupling::mechanical) != 0 && (Damage & damage::coupler_broken) == 0
        && kind == coupler_type::screw && gap >= taut_gap_min && gap <= taut_gap_max;
    return taut_screw ? bits : -bits;
}

bool TVehiclePhysics::Uncouple(int end) {
    // Taken before any bits change, since the outcome is computed from them.
    int const outcome = UncoupleOutcome(end);
    if (end < 0 || end > 1 || Couplers[end].Partner == nullptr) {
        // An end with no partner already counts as fully uncoupled.
        return true;
    }
    auto &coupler = Couplers[end];
    // Bound before clearing, because clear_coupling resets the Partner and PartnerEnd used to find
    // it.
    auto &partner = coupler.Partner->Couplers[coupler.PartnerEnd];
    int const before = coupler.CouplingBits;
    bool const full = outcome <= 0;
    if (full) {
        clear_coupling(partner);
        clear_coupling(coupler);
    } else {
        // Both ends must keep matching bits: 7 becomes 1 here and on the partner, and the vehicles
        // stay linked.
        coupler.CouplingBits &= coupling::mechanical;
        partner.CouplingBits &= coupling::mechanical;
    }
    // Bits 0x27 reduced to 1 leave 0x26 removed, which sounds the brake hose, control and main
    // hose besides the detach. Repeating a partial uncoupling removes nothing and adds no sound.
    int const removed = before & ~coupler.CouplingBits;
    if (removed != 0) {
        int events = coupler_sound::detach;
        for (auto const &[kind, sound] : removed_kind_sounds) {
            if ((removed & kind) != 0) {
                events |= sound;
            }
        }
        change_flags(coupler.SoundBits, events);
    }
    return full;
}

// ---------------------------------------------------------------- damage

std::string TVehiclePhysics::DamageText(int qualifier) const {
    if (qualifier != 0) {
        return "Invalid qualifier";
    }
    // Must come first: with all bits set, the tests below would end at "DERAILED".
    if (Damage == damage::wrecked) {
        return "WRECKED";
    }
    bool const powered = PWR > 0.1;
    // Each later test overwrites the text, so the last matching one wins. A powered vehicle with a
    // thin wheel and engine damage reads "Engine damaged".
    std::string text = "OK";
    if ((Damage & damage::thin_wheel) != 0) {
        text = powered ? "Thin wheel" : "Load shifted";
    }
    // A flat above 5.0 shows as wear even when the damage bit is not set.
    if ((Damage & damage::wheel_wear) != 0 || WheelFlat > 5.0) {
        text = "Wheel wear";
    }
    if ((Damage & damage::bearing) != 0) {
        text = "Bearing damaged";
    }
    if ((Damage & damage::coupler_broken) != 0) {
        text = "Coupler broken";
    }
    if ((Damage & damage::ventilator) != 0) {
        text = powered ? "Ventilator damaged" : "Load damaged";
    }
    if ((Damage & damage::engine) != 0) {
        text = powered ? "Engine damaged" : "LOAD DESTROYED";
    }
    if ((Damage & damage::axle_broken) != 0) {
        text = "Axle broken";
    }
    if ((Damage & damage::derailed) != 0) {
        text = "DERAILED";
    }
    return text;
}

// ---------------------------------------------------------------- engine revolutions

double TVehiclePhysics::IdleRevsPerMinute() const {
    switch (EngineType) {
    case engine_type::diesel_engine:
        // nmin is in revolutions per second, while the WWList rows used for the diesel-electric
        // are already per minute.
        return nmin * 60.0;
    case engine_type::diesel_electric:
        return shunt_row_rpm(*this, MainCtrlNeutralPosition());
    default:
        // Marks an engine type without such a speed; check for it before calculating with the
        // result.
        return std::numeric_limits<double>::max();
    }
}

double TVehiclePhysics::TopRevsPerMinute() const {
    switch (EngineType) {
    case engine_type::diesel_engine:
        return nmax * 60.0;
    case engine_type::diesel_electric:
        return shunt_row_rpm(*this, MCPN);
    default:
        return std::numeric_limits<double>::max();
    }
}

double TVehiclePhysics::RevsRatio() const {
    double ratio = 1.0;
    if (EngineType == engine_type::diesel_electric) {
        double const top = shunt_row_rpm(*this, MCPN);
        // EngineSpeed is per second and the table per minute, hence the 60: a speed of 10 against
        // a top of 1000 gives 0.6. A top of zero gives 0 instead of a division by zero.
        ratio = top > 0.0 ? std::abs(EngineSpeed) * 60.0 / top : 0.0;
    } else if (EngineType == engine_type::diesel_engine) {
        ratio = nmax > 0.0 ? std::abs(EngineSpeed) / nmax : 0.0;
    } else {
        // Other engine types always report the full ratio.
        return 1.0;
    }
    return std::clamp(ratio, 0.0, 1.0);
}

// ---------------------------------------------------------------- meters

// The induction drive's meters scale its line and motor currents by the meter constants kept in
// WindingRes and Vadd; a zero constant shows 0.
double TVehiclePhysics::MeterCurrent(int meter) const {
    // The meter number is ignored here, so every meter shows the motor current.
    if (EngineType == engine_type::diesel_electric) {
        return std::abs(MotorCurrent);
    }
    if (EngineType == engine_type::electric_induction_motor && meter == 1) {
        // With WindingRes 10 and Vadd 4, a line current of 200 shows as 500. Meter 2 is only
        // multiplied, so it needs no zero check.
        return Vadd != 0.0 ? std::abs(EIMVars[eim_var::line_current]) * WindingRes / Vadd : 0.0;
    }
    if (EngineType == engine_type::electric_induction_motor && meter == 2) {
        return std::abs(EIMVars[eim_var::motor_current]) * WindingRes;
    }
    return MeterCurrentOfVehicle(meter);
}

double TVehiclePhysics::MeterCurrentOfVehicle(int meter) const {
    // A powered vehicle answers from its own circuit; an unpowered one, such as a control car,
    // shows its neighbour's reading.
    if (is_powered(*this)) {
        if (meter <= 0) {
            // Meter 0 and below show the total current; higher numbers stand for parallel motor
            // groups.
            return std::floor(std::abs(TotalCurrent));
        }
        int groups = RList[std::clamp(NotchPos, 0, static_cast<int>(RList.size()) - 1)].ParallelGroups;
        if (DynamicBrake == automatic_dynamic_brake && DynamicBrakeActive) {
            // In this braking mode the group count comes from DBAM instead of the notch table.
            groups = DBAM;
        }
        // A meter beyond the connected groups shows 0: with 2 groups, meter 3 is dead. While an
        // et22 holds its notch, the meter just below the group count also drops to 0, here meter
        // 1.
        if (groups < meter || (NotchHold && Type == train_type::et22 && groups == meter + 1)) {
            return 0.0;
        }
        return std::floor(std::abs(MotorCurrent));
    }
    double value = 0.0;
    for (auto const &coupler : Couplers) {
        if (control_coupled_to_powered(coupler)) {
            // The recursion ends after one step because the partner is powered. With powered
            // partners at both ends, the later coupler's value replaces the first.
            value = std::trunc(coupler.Partner->MeterCurrentOfVehicle(meter));
        }
    }
    return value;
}

double TVehiclePhysics::MeterEngineRevolutions(int meter) const {
    if (meter == 1) {
        return std::abs(EngineSpeed);
    }
    if (meter == 2) {
        for (auto const &coupler : Couplers) {
            if (control_coupled_to_powered(coupler)) {
                // Here the first powered neighbour wins, unlike in MeterCurrentOfVehicle.
                return std::abs(coupler.Partner->EngineSpeed);
            }
        }
        return 0.0;
    }
    if (meter == 3) {
        for (int end = 0; end < 2; ++end) {
            // Meter 3 looks two vehicles away, but only through a neighbour that is itself powered
            // and control-coupled.
            if (!control_coupled_to_powered(Couplers[end])) {
                continue;
            }
            auto const &next = Couplers[end].Partner->Couplers[end];
            if (control_coupled_to_powered(next)) {
                return std::abs(next.Partner->EngineSpeed);
            }
        }
    }
    return 0.0;
}

// ---------------------------------------------------------------- voltages

double TVehiclePhysics::CouplerVoltage(int line_mask) const {
    double voltage = 0.0;
    int const line = power_line_of(line_mask);
    for (auto const &coupler : Couplers) {
        if (coupler.Partner == nullptr || (line_mask & offered_lines(coupler)) == 0) {
            continue;
        }
        // Read from the partner's facing end, which holds what the partner offers to this vehicle.
        auto const &record = coupler.Partner->Couplers[coupler.PartnerEnd].PowerLines[line];
        // A voltage left in a record that is not powered is ignored. Of two live ends the higher
        // counts: 2800 and 3000 give 3000.
        if (record.Powered) {
            voltage = std::max(voltage, record.Voltage);
        }
    }
    return voltage;
}

double TVehiclePhysics::CouplerLineVoltage() const {
    // Both masks read the same high-voltage record but need different coupling bits; the heating
    // path counts only with heating switched on.
    return std::max(HeatingOn ? CouplerVoltage(coupling::heating) : 0.0, CouplerVoltage(coupling::power_line));
}

double TVehiclePhysics::TractionVoltage() const {
    switch (EnginePowerSource.SourceType) {
    case power_source_kind::current_collector:
        // Coupler voltage can replace a missing pantograph voltage only for this source type.
        return std::max(CouplerLineVoltage(), PantographVoltage);
    case power_source_kind::accumulator:
        return BatteryVoltage;
    default:
        return 0.0;
    }
}

double TVehiclePhysics::EIMCurrentSign() const {
    if (DynamicBrakeActive && LineContactorsClosed) {
        // Zero marks braking with the line contactors closed; otherwise the result is -1 or 1, and
        // a zero line current gives 1.
        return 0.0;
    }
    return EIMVars[eim_var::line_current] < 0.0 ? -1.0 : 1.0;
}

double TVehiclePhysics::MotorParamFlux(double x, double current, int row) const {
    auto const &params = MotorParams[std::clamp(row, 0, static_cast<int>(MotorParams.size()) - 1)];
    double const i = std::abs(current);
    double const denominator = i + params.P1;
    // Avoids 0/0 when both the current and P1 are zero.
    if (denominator == 0.0) {
        return 0.0;
    }
    // The quotient rises towards 1 as the current grows, and the max cuts off negative results at
    // small currents. For x 1, P0 2, P1 100, P2 0.1 and current 300: 300/400 - 0.1 = 0.65, giving
    // 1.3.
    return x * params.P0 * std::max(i / denominator - params.P2, 0.0);
}
