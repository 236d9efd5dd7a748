// The supply pieces of the systems step: pantographs and their air, the battery, the feed
// pipe with the spring brake, and the three electric train lines.
#include "physics/vehicle_physics.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "physics/brake.h"
#include "physics/physics_types.h"
#include "physics/pneumatics.h"

namespace {

// settle_low_voltage sets both flags at the end of the systems step, so during a step this answers
// for the circuits as the step before left them.
bool low_voltage_powered(TVehiclePhysics const &vehicle) {
    return vehicle.BatteryCircuitOn || vehicle.PowerCircuitOn;
}

bool collector_source(TVehiclePhysics const &vehicle) {
    return vehicle.EnginePowerSource.SourceType == power_source_kind::current_collector;
}

// A mixed start counts as manual here and as automatic in automatic_kind: it obeys requests and
// also acts by itself once there is voltage.
bool manual_kind(int start) {
    return start == start_mode::manual || start == start_mode::mixed;
}

bool automatic_kind(int start) {
    return start == start_mode::automatic || start == start_mode::mixed;
}

// The electro-pneumatic valve that lets air to the pantographs.
void step_pantograph_valve(TVehiclePhysics &vehicle) {
    bool const powered = low_voltage_powered(vehicle);
    int const start = vehicle.PantEPValveStart;
    // Closing is tested first, so a lower request beats a raise request made in the same step.
    // Without PantEPValveSpring the valve keeps its position through a loss of voltage.
    if ((!powered && vehicle.PantEPValveSpring) || (manual_kind(start) && powered && vehicle.PantsLowerRequest)) {
        vehicle.PantsValveOpen = false;
        return;
    }
    // The valve latches open: a momentary raise request is enough, and it stays open until the
    // test above closes it. Automatic and mixed valves open on voltage alone.
    vehicle.PantsValveOpen = vehicle.PantsValveOpen || (automatic_kind(start) && powered)
        || (start == start_mode::manual && powered && vehicle.PantsRaiseRequest);
}

// Held is the latched wish to be up, Raised the result after the valve, the source kind and the
// fitted layout are taken into account. It must run after step_pantograph_valve, whose
// PantsValveOpen it reads.
void step_pantograph(TVehiclePhysics &vehicle, TPantographState &unit, int index) {
    bool const powered = low_voltage_powered(vehicle);
    bool const lowered = unit.LowerRequest || vehicle.PantsAllDown;
    // A loss of voltage drops only a unit with both a solenoid and a spring; a unit lacking either
    // stays held. A lower request needs voltage to act and leaves a purely automatic unit up.
    if ((unit.ValveSolenoid && !powered && unit.ValveSpring) || (manual_kind(unit.StartType) && powered && lowered)) {
        unit.Held = false;
    } else {
        unit.Held = unit.Held || (manual_kind(unit.StartType) && powered && unit.RaiseRequest)
            || (automatic_kind(unit.StartType) && powered);
    }
    int const layout = vehicle.EnginePowerSource.CollectorParameters.PhysicalLayout;
    // Saved before Raised is overwritten, so that a change during this step can be told from the
    // pair.
    unit.RaisedBefore = unit.Raised;
    // The layout has one bit for each pantograph: index 0 is bit 1 and index 1 is bit 2, so a
    // layout of 2 lets only the second one rise.
    unit.Raised = unit.Held && vehicle.PantsValveOpen && collector_source(vehicle) && (layout & (1 << index)) != 0;
}

bool pantographs_up(TVehiclePhysics const &vehicle) {
    return vehicle.Pantographs[0].Raised || vehicle.Pantographs[1].Raised;
}

// Differs from pantographs_up in that a unit held but still down for want of air counts too. The
// auxiliary compressor must start in just that state.
bool pantograph_requested(TVehiclePhysics const &vehicle) {
    return vehicle.Pantographs[0].Held || vehicle.Pantographs[1].Held;
}

// Held is cleared along with Raised, so a manual unit needs a new raise request. An automatic or
// mixed one is held again at the next step with voltage.
void drop_pantographs(TVehiclePhysics &vehicle) {
    for (auto &unit : vehicle.Pantographs) {
        unit.Held = false;
        unit.Raised = false;
    }
}

// Too little air: the pantographs fall; an ezt also stops its converter.
void pantograph_pressure_lost(TVehiclePhysics &vehicle) {
    auto const &collector = vehicle.EnginePowerSource.CollectorParameters;
    if (vehicle.Type == train_type::ezt) {
        // The trip keeps converter_may_run false until StepPantographAir sees 4.6 or more with low
        // voltage on. An automatic converter therefore stays off too, though its ConverterAllow is
        // not cleared here.
        vehicle.PantPressureTrip = true;
        if (vehicle.ConverterStart == start_mode::manual) {
            vehicle.ConverterAllow = false;
        }
        vehicle.SendToNeighbour("ConverterSwitch", 0.0, vehicle.ActiveCab, coupling::control | coupling::unit);
    } else if (vehicle.CouplerLineVoltage() < collector.MinV) {
        // The breaker is left alone while the coupler line still has at least MinV, since the
        // vehicle can then draw from the train.
        vehicle.SetMainSwitch(false, 0);
    }
    drop_pantographs(vehicle);
}

// Battery loads over `hours`, V.
double battery_drain(TVehiclePhysics const &vehicle, bool charging, bool deep, double hours) {
    double drain = 0.0;
    if (vehicle.EndLights[0] != 0) {
        drain += 0.003 * hours;
    }
    if (vehicle.EndLights[1] != 0) {
        drain += 0.001 * hours;
    }
    if (vehicle.LineBreakerClosed) {
        drain += (deep ? 0.001 : 0.05) * hours;
    }
    drain += charging ? (deep ? -50.0 : -2.0) * hours : 2.0 * hours;
    if (deep && vehicle.AuxCompressorOn) {
        drain += 0.0046 * hours;
    }
    return drain;
}

double switched_off_drain(TVehiclePhysics const &vehicle, bool deep, double hours) {
    int const terms = 2 + (vehicle.LineBreakerClosed ? 1 : 0) + 1 + (vehicle.AuxCompressorOn ? 1 : 0);
    return terms * 1e-6 * hours + (deep ? 0.0 : 50.0 * hours);
}

// Air in the cylinder holds this brake off: applying it vents the cylinder, releasing it fills the
// cylinder from the feed pipe.
void step_spring_brake(TVehiclePhysics &vehicle, double feed, double dt) {
    auto &cylinder = *vehicle.SpringBrakeCylinder;
    double const pressure = cylinder.Pressure();
    if (vehicle.SpringBrakeActive) {
        // With the valve fitted the cylinder vents only down to the brake cylinder pressure;
        // otherwise it empties to 0.
        double const target = vehicle.ValvePNBFitted ? vehicle.BrakeCylinderPressure : 0.0;
        if (pressure > target) {
            cylinder.AddFlow(orifice_flow(pressure, target, vehicle.ValveOffArea, 0.25) * dt);
        }
    } else {
        // Filling stops at the feed pressure or at the larger of MaxSP and the brake cylinder
        // pressure, whichever is lower. With a feed of 7, a brake cylinder at 0 and MaxSP of 5,
        // the limit is 5.
        double const limit = std::min(feed, std::max(vehicle.BrakeCylinderPressure, vehicle.MaxSP));
        if (pressure < limit) {
            double const flow = -orifice_flow(feed, pressure, vehicle.ValveOnArea, 0.25) * dt;
            cylinder.AddFlow(flow);
            // The pipe gives up exactly what the cylinder takes, so no air is created.
            vehicle.MainPipe->AddFlow(-flow);
        }
    }
    cylinder.Apply();
    // The threshold depends on the present state: an engaged brake lets go at PressOn, a released
    // one engages below PressOff. With PressOff below PressOn, a pressure between the two changes
    // nothing.
    double const released_at = vehicle.SpringBrakeEngaged ? vehicle.PressOn : vehicle.PressOff;
    vehicle.SpringBrakeEngaged = cylinder.Pressure() < released_at;
}

double main_hose_pressure(TCouplerState const &coupler) {
    if (coupler.Partner == nullptr || (coupler.CouplingBits & coupling::main_hose) == 0
        || coupler.Partner->MainPipe == nullptr) {
        // StepMainPipe keeps the pipe pressure at -1 or above, so -2 cannot be a real reading. The
        // callers test against -1.5, halfway between; lowering that floor would break the test.
        return -2.0; // not connected
    }
    return coupler.Partner->MainPipePressure;
}

void exchange_with_neighbours(TVehiclePhysics &vehicle, double pressure, double dt) {
    // Both pressures are read before any air moves, so the result does not depend on which end is
    // handled first.
    std::array<double, 2> const sides{main_hose_pressure(vehicle.Couplers[0]), main_hose_pressure(vehicle.Couplers[1])};
    for (int end = 0; end < 2; ++end) {
        if (sides[end] < -1.5) {
            continue;
        }
        double const flow = orifice_flow(pressure, sides[end], 0.126675, 0.25) * 2.5e-4 * dt;
        // The two pipes get the same amount with opposite signs, which conserves the air. The
        // neighbour's share is only added to its pipe here; Apply is not called on it.
        vehicle.MainPipe->AddFlow(flow);
        vehicle.Couplers[end].Partner->MainPipe->AddFlow(-flow);
    }
    // With hoses at both ends, air also passes straight between the two neighbours without being
    // booked in this vehicle's own pipe.
    if (sides[0] > -1.5 && sides[1] > -1.5) {
        double const flow = orifice_flow(sides[0], sides[1], 0.126675, 0.25) * 2.5e-4 * dt;
        vehicle.Couplers[0].Partner->MainPipe->AddFlow(flow);
        vehicle.Couplers[1].Partner->MainPipe->AddFlow(-flow);
    }
}

// Whether the joint passes the line: the power line by its own bit or the heating hose.
bool passes_line(TVehiclePhysics const &vehicle, TCouplerState const &coupler, int line_mask) {
    if (coupler.Partner == nullptr) {
        return false;
    }
    int lines = coupler.CouplingBits;
    // Every bit of PowerCoupling must be present before PowerFlag adds its lines. A PowerCoupling
    // of 0 is met by any coupling bits.
    if ((coupler.CouplingBits & coupler.PowerCoupling) == coupler.PowerCoupling) {
        lines |= coupler.PowerFlag;
    }
    int mask = line_mask;
    if (line_mask == coupling::power_line && vehicle.HeatingOn) {
        // The heating hose stands in for the power line only while this vehicle's own heating is
        // switched on.
        mask |= coupling::heating;
    }
    return (lines & mask) != 0;
}

// The index selects the record in PowerLines on both sides of a joint, so the numbering must be
// the same for every vehicle. Any mask other than the first two shares index 2.
int line_index(int line_mask) {
    switch (line_mask) {
    case coupling::power_line: return 0;
    case coupling::supply_110v: return 1;
    default: return 2;
    }
}

double own_line_voltage(TVehiclePhysics const &vehicle, int line_mask) {
    switch (line_mask) {
    case coupling::power_line: {
        // a heating fed from the train line is no source of it
        double voltage = 0.0;
        int const heating = vehicle.HeatingPowerSource.SourceType;
        if (vehicle.HeatingActive && heating == power_source_kind::generator) {
            // The voltage sags by 0.02 V for each ampere of LineCurrent: a generator at 3000 V
            // carrying 100 A offers 2998 V.
            voltage = vehicle.HeatingGeneratorVoltage - 0.02 * vehicle.LineCurrent;
        } else if (vehicle.HeatingActive && (heating == power_source_kind::current_collector
                                                || (heating == power_source_kind::main && vehicle.LineBreakerClosed))) {
            voltage = vehicle.PantographVoltage;
        }
        return collector_source(vehicle) ? std::max(voltage, vehicle.PantographVoltage) : voltage;
    }
    case coupling::supply_24v:
        return vehicle.Battery ? vehicle.BatteryVoltage : 0.0;
    default:
        // the converter feeds the 110 V line at its nominal voltage
        return vehicle.ConverterOn ? 110.0 : 0.0;
    }
}

// What the neighbour at `end` offers this vehicle on the line, 0 when it offers nothing.
double incoming_voltage(TVehiclePhysics const &vehicle, int end, int line, int line_mask) {
    auto const &coupler = vehicle.Couplers[end];
    if (!passes_line(vehicle, coupler, line_mask)) {
        return 0.0;
    }
    // The neighbour's record is read at the end that faces this vehicle, where it states what it
    // passes on through this joint.
    auto const &record = coupler.Partner->Couplers[coupler.PartnerEnd].PowerLines[line];
    return record.Powered ? record.Voltage : 0.0;
}

// Current the neighbour at `end` draws from this vehicle on the line.
double outgoing_current(TVehiclePhysics const &vehicle, int end, int line, int line_mask) {
    auto const &coupler = vehicle.Couplers[end];
    if (!passes_line(vehicle, coupler, line_mask)) {
        return 0.0;
    }
    return coupler.Partner->Couplers[coupler.PartnerEnd].PowerLines[line].Current;
}

} // namespace

void TVehiclePhysics::StepPantographs() {
    step_pantograph_valve(*this);
    // The valve has to be settled first, because both pantographs read its new position.
    for (int index = 0; index < 2; ++index) {
        step_pantograph(*this, Pantographs[index], index);
    }
}

void TVehiclePhysics::StepPantographAir(double dt) {
    auto const &collector = EnginePowerSource.CollectorParameters;
    double &pressure = PantographPressure;
    // Starts below 4.2 and runs on until the stop at 4.8 near the end of this method. At 4.5 it
    // neither starts nor stops, which keeps it from switching rapidly. Loss of low voltage stops
    // it at once.
    AuxCompressorOn = ((pressure < 4.2 && automatic_kind(PantCompressorStart) && pantograph_requested(*this))
                          || AuxCompressorOn)
        && low_voltage_powered(*this);
    // Vehicles without collectors get a fixed pressure and skip the air balance and the pressure
    // trip.
    if (!collector_source(*this) || collector.CollectorsNo <= 0) {
        pressure = HiPP;
        return;
    }
    bool const from_feed_pipe = PantAutoValve ? pressure < MainPipePressure : PantsValveOpen;
    if (from_feed_pipe) {
        pressure = std::min(collector.MaxPress, std::max(MainPipePressure, 0.0));
        // The stored air follows the pressure so that the reservoir branch can carry on from it:
        // 4.0 is stored as 0.5, and 0.5 x 10 - 1 gives 4.0 again.
        PantographAir = (pressure + 1.0) * 0.1;
    } else {
        if (AuxCompressorOn) {
            double const rate = Type == train_type::ezt ? 0.003 : 0.005;
            // an empty reservoir would make the back-pressure term infinite
            double const back = 0.1 / std::max(PantographAir, 0.1) / 10.0 - 0.1;
            PantographAir += rate * dt / std::max(pressure, 1.0) * (0.45 - back) / 0.45;
        }
        pressure = std::min(collector.MaxPress, std::max(PantographAir * 10.0 - 1.0, 0.0));
    }
    // The leak stops at 0.1, the amount that reads as zero pressure.
    if (!AuxCompressorOn && PantographAir > 0.1) {
        PantographAir -= 0.0003 * std::max(pressure * 0.5, 1.0) * dt;
    }
    // Only raised pantographs can lose their pressure, so filling an empty system does not trip
    // anything.
    if (pressure < collector.MinPress && pantographs_up(*this)) {
        pantograph_pressure_lost(*this);
    }
    if (pressure >= 4.6 && low_voltage_powered(*this)) {
        PantPressureTrip = false;
    }
    if (pressure >= 4.8) {
        AuxCompressorOn = false;
    }
}

void TVehiclePhysics::StepBattery(double dt) {
    double const nominal = LMaxVoltageNominal;
    // Both voltages must be above zero here, since the ratios below divide by LMaxVoltage.
    bool const runs = EngineType != engine_type::diesel_engine && EngineType != engine_type::wheels_driven
        && nominal > 0.0 && LMaxVoltage > 0.0;
    if (!runs) {
        LMaxVoltage = nominal;
        return;
    }
    bool const charging = PowerCircuitOn || (EngineType == engine_type::diesel_electric && LineBreakerClosed);
    // With a nominal 110 V the battery counts as deep from about 90.2 V downwards.
    bool const deep = nominal / LMaxVoltage >= 1.22;
    // The loads are volts per hour: taken per second, an idle battery would open the line breaker
    // within seconds of being switched on, before any locomotive could raise its pantograph.
    double const hours = dt / 3600.0;
    LMaxVoltage -= Battery ? battery_drain(*this, charging, deep, hours) : switched_off_drain(*this, deep, hours);
    // For a nominal 110 V this is reached below about 70.1 V.
    if (LMaxVoltage > 0.0 && nominal / LMaxVoltage > 1.57) {
        bool const was_closed = LineBreakerClosed;
        SetMainSwitch(false, 2);
        // The event is raised only if the breaker really opened, not on every step of a flat
        // battery.
        if (was_closed && !LineBreakerClosed) {
            EventFlag = true;
        }
    }
    // The lower bound must stay above zero: at 0 the next step would take the early return and set
    // the battery back to its full nominal voltage.
    LMaxVoltage = std::clamp(LMaxVoltage, 0.01, nominal);
}

void TVehiclePhysics::StepMainPipe(double dt) {
    if (MainPipe == nullptr) {
        return;
    }
    // One reading serves the leak, the spring brake, the neighbours, the brake and the tank; the
    // new pressure appears only after Apply.
    double const pressure = MainPipePressure;
    if (pressure > 1.0) {
        MainPipe->AddFlow(-pressure * AirLeakRate * dt);
    }
    if (SpringBrakeCylinder != nullptr) {
        step_spring_brake(*this, pressure, dt);
    }
    exchange_with_neighbours(*this, pressure, dt);
    if (Brake != nullptr) {
        MainPipe->AddFlow(Brake->GetMainPipeFlow(pressure, dt));
    }
    if (Vv > 0.0) {
        double const flow = orifice_flow(pressure, CompressorTankPressure, 0.5067, 0.25);
        // The tank counts air in units a thousand times larger than the pipe's, hence the
        // division. The floor keeps it from going below empty.
        CompressorTankAir = std::max(CompressorTankAir - flow * dt / 1000.0, 0.0);
        MainPipe->AddFlow(flow * dt);
    }
    MainPipe->Apply();
    // This floor is what keeps the -2 of main_hose_pressure distinct from a pressure.
    MainPipePressure = std::max(MainPipe->Pressure(), -1.0);
}

void TVehiclePhysics::StepPowerLine(double /*dt*/, int line_mask) {
    int const line = line_index(line_mask);
    double const own = own_line_voltage(*this, line_mask);
    if (line_mask == coupling::supply_24v) {
        // The voltage in own was taken before this refresh, so LowVoltage24 still carries the
        // earlier battery reading.
        BatteryVoltage = Battery ? LMaxVoltage : 0.0;
        LowVoltage24 = own;
    } else if (line_mask == coupling::supply_110v) {
        LowVoltage110 = own;
    }
    bool const feeding = own > 1.0;
    // Everything the neighbours offer and draw is collected before this vehicle's records are
    // rewritten below.
    std::array<double, 2> incoming{incoming_voltage(*this, 0, line, line_mask), incoming_voltage(*this, 1, line, line_mask)};
    std::array<double, 2> drawn{outgoing_current(*this, 0, line, line_mask), outgoing_current(*this, 1, line, line_mask)};
    double const demand = line_mask == coupling::power_line ? std::abs(TotalCurrent) + LineCurrent : 0.0;
    double const supply_sum = incoming[0] + incoming[1];
    for (int end = 0; end < 2; ++end) {
        auto &record = Couplers[end].PowerLines[line];
        // what this vehicle offers through `end` comes from itself or from the other side
        double const through = incoming[1 - end] - 0.02 * Couplers[1 - end].PowerLines[line].Current;
        record.Feeding = feeding;
        record.Voltage = std::max(own, through);
        // Power is passed on only from the opposite end. If what arrives through this end counted
        // as well, two dead vehicles would keep each other's line alive.
        record.Powered = passes_line(*this, Couplers[end], line_mask) && (feeding || incoming[1 - end] > 0.1);
        if (feeding) {
            record.Current = 0.0;
        } else {
            // The demand is split in proportion to the voltages offered: 3000 V and 1000 V carry
            // 75% and 25% of it. What the neighbour at the other end draws is added on top, as it
            // passes through this vehicle.
            double const share = supply_sum > 0.0 ? incoming[end] / supply_sum : 0.0;
            record.Current = incoming[end] > 0.1 ? share * demand + drawn[1 - end] : 0.0;
        }
    }
    if (feeding && line_mask == coupling::power_line) {
        // A feeding vehicle bears the draw of both neighbours. LineCurrent was zeroed at the start
        // of the step, so this adds to the present heating current and not to an old sum.
        LineCurrent += drawn[0] + drawn[1];
    }
}
