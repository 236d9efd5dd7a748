// The ordered systems step of TVehiclePhysics and the running resistance.
#include "physics/vehicle_physics.h"

#include <algorithm>
#include <cmath>

#include "physics/brake.h"
#include "physics/physics_types.h"

namespace {

// This is a bit ORed into SoundFlags, so two relays moving in one step still give one flag.
constexpr int relay_click = 8;
// Compared with ASB as a whole value, not as a bit: only an ASB of exactly 128 keeps the bits.
constexpr int antislip_keeps_bits = 128;
// A voltage of exactly 0.1 still counts as none. The limit also keeps the heating current from
// being divided by zero.
constexpr double no_voltage = 0.1; // V

bool low_voltage_powered(TVehiclePhysics const &vehicle) {
    return vehicle.BatteryCircuitOn || vehicle.PowerCircuitOn;
}

void count_load_exchange(TVehiclePhysics &vehicle, double dt) {
    if (vehicle.LoadStatus > 0) {
        vehicle.LoadExchangeTimer += dt;
    }
}

// The overload setting in force follows the high-setting switch, then the relay notches.
void step_series_motor_relays(TVehiclePhysics &vehicle) {
    if (vehicle.EngineType != engine_type::electric_series_motor) {
        return;
    }
    if (vehicle.ImaxLo < vehicle.ImaxHi) {
        bool const et42 = vehicle.Type == train_type::et42;
        if (vehicle.MaxCurrentSwitchOn) {
            // A position outside 0 to 64 uses the nearest end row and cannot read past the table.
            int const groups = vehicle.RList[std::clamp(vehicle.NotchPos, 0, 64)].ParallelGroups;
            // With the switch on, the high setting is taken only at controller position 0 on an
            // et42 and with fewer than two parallel groups elsewhere. When the condition fails,
            // the setting already in force stays.
            if (et42 ? vehicle.MainCtrlPos == 0 : groups < 2) {
                vehicle.OverloadCurrent = vehicle.ImaxHi;
            }
        } else if (!et42 || vehicle.MainCtrlPos == 0) {
            vehicle.OverloadCurrent = vehicle.ImaxLo;
        }
    }
    if (vehicle.StepNotchingRelay()) {
        vehicle.SoundFlags |= relay_click;
    }
}

// The engine auxiliaries and the start sequence of the two diesel drives.
void step_engine_auxiliaries(TVehiclePhysics &vehicle, double dt) {
    bool const diesel =
        vehicle.EngineType == engine_type::diesel_engine || vehicle.EngineType == engine_type::diesel_electric;
    // The engine kind is tested first, so the auxiliaries are stepped for the two diesel drives
    // only.
    if (diesel && vehicle.StepEngineAuxiliaries(dt)) {
        vehicle.SoundFlags |= relay_click;
    }
}

void drop_line_contactors(TVehiclePhysics &vehicle) {
    if (vehicle.EngineType == engine_type::electric_series_motor && !low_voltage_powered(vehicle)) {
        vehicle.LineContactorsClosed = false;
    }
}

double own_supply_voltage(TVehiclePhysics const &vehicle) {
    switch (vehicle.EnginePowerSource.SourceType) {
    case power_source_kind::accumulator:
        // A negative voltage is reported as 0 and so counts as no supply.
        return std::max(vehicle.BatteryVoltage, 0.0);
    case power_source_kind::current_collector:
        return std::max(vehicle.PantographVoltage, 0.0);
    default:
        return 0.0;
    }
}

// The line breaker closes by itself MainInitTime after a voltage came, unless it is manual.
void close_line_breaker_automatically(TVehiclePhysics &vehicle, double dt) {
    if (vehicle.MainInitTimer > 0.0) {
        vehicle.MainInitTimer = std::max(vehicle.MainInitTimer - dt, 0.0);
    }
    double const heating = vehicle.HeatingOn ? vehicle.CouplerVoltage(coupling::heating) : 0.0;
    double const lines = std::max(vehicle.CouplerVoltage(coupling::power_line), heating);
    if (own_supply_voltage(vehicle) <= no_voltage && lines <= no_voltage) {
        // Any step without voltage restarts the whole delay, so the voltage has to be present
        // without a break.
        vehicle.MainSwitchTimer = vehicle.MainInitTime;
        return;
    }
    if (vehicle.MainSwitchTimer >= 0.0) {
        // With a MainInitTime of 1.0 and steps of 0.4 the timer goes 0.6, 0.2, -0.2, and the
        // breaker is closed in the third step. It then rests below zero, so a breaker that opens
        // while the voltage lasts is called on again at the next step.
        vehicle.MainSwitchTimer -= dt;
    }
    if (vehicle.MainSwitchTimer < 0.0 && vehicle.MainStart != start_mode::manual && !vehicle.LineBreakerClosed
        && !vehicle.MainSwitchStartPending) {
        // The pending test keeps the command from being repeated while a diesel start is still
        // waiting to be run.
        vehicle.SetMainSwitch(true, 2);
    }
}

bool converter_may_run(TVehiclePhysics const &vehicle) {
    if (!vehicle.ConverterAllow || !vehicle.ConverterLocalAllowed || vehicle.ConverterOverloadTripped
        || vehicle.PantPressureTrip) {
        return false;
    }
    // A vehicle with power of its own takes the converter supply behind its line breaker; one
    // without uses whatever voltage the coupler line brings.
    return vehicle.PWR > 1.0 ? vehicle.LineBreakerClosed : vehicle.CouplerLineVoltage() > 0.0;
}

// Settles ConverterAllow for the start kind first, then runs the start delay. Start kinds not
// named here leave ConverterAllow as the commands set it.
void step_converter(TVehiclePhysics &vehicle, double dt) {
    if (vehicle.ConverterStart == start_mode::disabled) {
        vehicle.ConverterAllow = false;
    } else {
        if (vehicle.ConverterOverloadWhenMainIsOff && !vehicle.LineBreakerClosed && vehicle.BatteryCircuitOn) {
            vehicle.ConverterOverloadTripped = true;
        }
        if (vehicle.ConverterStart == start_mode::automatic) {
            vehicle.ConverterAllow = vehicle.LineBreakerClosed;
        } else if (vehicle.ConverterStart == start_mode::direction) {
            vehicle.ConverterAllow = vehicle.ReverserPos != 0;
        }
    }
    if (converter_may_run(vehicle)) {
        vehicle.ConverterTimer -= dt;
        if (vehicle.ConverterTimer <= 0.0) {
            vehicle.ConverterOn = true;
        }
    } else {
        vehicle.ConverterOn = false;
        // Losing any condition reloads the full delay, so every restart waits again. With a delay
        // of 1.0 and steps of 0.5 the converter comes on in the second step.
        vehicle.ConverterTimer = vehicle.ConverterStartDelay;
    }
    // fault bit 4 keeps the relay latched
    if (vehicle.ConverterOverloadRelayStart == start_mode::converter && !vehicle.ConverterAllow
        && (vehicle.FailureFlags & 4) == 0) {
        // For this start kind, withdrawing ConverterAllow is what resets the relay; the manual
        // kind is reset through ResetRelays.
        vehicle.ConverterOverloadTripped = false;
    }
}

void step_main_reservoir(TVehiclePhysics &vehicle, double dt) {
    if (vehicle.Vv > 0.0) {
        // Refreshed before the compressor step so that the compressor sees the air as the last
        // StepMainPipe left it.
        vehicle.CompressorTankPressure = vehicle.CompressorTankAir / vehicle.Vv;
        vehicle.StepCompressor(dt);
    } else {
        vehicle.CompressorTankPressure = 0.0;
        vehicle.CompressorRunning = false;
    }
}

// Linear up to the first voltage at the first speed, then blended up to the second.
void step_heating_generator(TVehiclePhysics &vehicle) {
    auto const &source = vehicle.HeatingPowerSource;
    if (source.SourceType != power_source_kind::generator || !source.GeneratorEngine) {
        vehicle.HeatingGeneratorVoltage = 0.0;
        return;
    }
    double const n = std::abs(vehicle.EngineSpeed);
    double voltage = 0.0;
    if (n < source.GeneratorMinRPM) {
        voltage = source.GeneratorMinRPM > 0.0 ? n / source.GeneratorMinRPM * source.GeneratorMinVoltage : 0.0;
    } else {
        double const span = source.GeneratorMaxRPM - source.GeneratorMinRPM;
        // Equal limit speeds would give a span of 0; the full second voltage is used then. With
        // 2000 V at 500 and 3000 V at 1000, a speed of 750 gives a share of 0.5 and 2500 V.
        double const share = span > 0.0 ? std::clamp((n - source.GeneratorMinRPM) / span, 0.0, 1.0) : 1.0;
        voltage = source.GeneratorMinVoltage + share * (source.GeneratorMaxVoltage - source.GeneratorMinVoltage);
    }
    // Reverse rotation gives a negative voltage, which step_train_heating treats as inactive.
    vehicle.HeatingGeneratorVoltage = vehicle.EngineSpeed < 0.0 ? -voltage : voltage;
}

double heating_supply(TVehiclePhysics const &vehicle) {
    switch (vehicle.HeatingPowerSource.SourceType) {
    case power_source_kind::generator:
        return vehicle.HeatingGeneratorVoltage;
    case power_source_kind::current_collector:
        return vehicle.PantographVoltage;
    case power_source_kind::power_cable:
        return vehicle.HeatingPowerSource.PowerType == power_transfer::electric ? vehicle.CouplerLineVoltage() : 0.0;
    case power_source_kind::main:
        return vehicle.LineBreakerClosed ? std::max(vehicle.CouplerLineVoltage(), vehicle.PantographVoltage) : 0.0;
    default:
        return 0.0;
    }
}

void step_train_heating(TVehiclePhysics &vehicle) {
    vehicle.HeatingActive = false;
    vehicle.HeatingVoltage = 0.0;
    if (!vehicle.HeatingOn) {
        return;
    }
    double const voltage = heating_supply(vehicle);
    vehicle.HeatingVoltage = voltage;
    vehicle.HeatingActive = voltage > no_voltage;
    if (vehicle.HeatingActive) {
        // A HeatingP of 300 at 3000 V adds 100 to LineCurrent. The division is reached only with a
        // voltage above no_voltage.
        vehicle.LineCurrent += vehicle.HeatingP * 1000.0 / voltage;
    }
}

void step_compartment_lights(TVehiclePhysics &vehicle) {
    // The lights latch: once lit they stay on without CompartmentLightsOn. Losing low voltage or
    // setting CompartmentLightsOffOn clears the latch, after which a manual kind must be switched
    // on again.
    vehicle.CompartmentLightsLit = low_voltage_powered(vehicle) && !vehicle.CompartmentLightsOffOn
        && (vehicle.CompartmentLightsLit || vehicle.CompartmentLightsStart != start_mode::manual
            || vehicle.CompartmentLightsOn);
    double const supply = vehicle.PowerCircuitOn ? 1.0 : (vehicle.BatteryCircuitOn ? 0.5 : 0.0);
    vehicle.CompartmentLightPower = vehicle.CompartmentLightsLit ? supply * vehicle.CompartmentLightLevel : 0.0;
}

void step_brake_leak(TVehiclePhysics &vehicle, double dt) {
    // Both flows are cleared ahead of the brake test, so a vehicle without a brake does not keep
    // old values.
    vehicle.HandleFlow = 0.0;
    vehicle.LocalHandleFlow = 0.0;
    if (vehicle.Brake == nullptr) {
        return;
    }
    vehicle.Brake->ApplyLeak(dt * vehicle.AirLeakRate * 0.25);
    // Read back after the leak, so that the steps that follow work with the reduced pressures.
    vehicle.BrakeCylinderPressure = vehicle.Brake->BrakeCylinderPressure();
    vehicle.AuxiliaryReservoirPressure = vehicle.Brake->AuxiliaryReservoirPressure();
}

void pass_ep_brake_inhibit(TVehiclePhysics &vehicle) {
    for (int end = 0; end < 2; ++end) {
        auto const &coupler = vehicle.Couplers[end];
        // CouplerCheck bit 1 stands for end 0 and bit 2 for end 1.
        if ((vehicle.CouplerCheck & (end + 1)) != 0 && coupler.Partner != nullptr
            && (coupler.CouplingBits & coupling::control) != 0) {
            // Can clear the inhibit but never set it: it survives only if every neighbour checked
            // here has it too.
            vehicle.EpBrakeInhibit = vehicle.EpBrakeInhibit && coupler.Partner->EpBrakeInhibit;
        }
    }
}

void step_antislip_timer(TVehiclePhysics &vehicle, double dt) {
    // Tested before the time is added. Nothing here restarts the timer, so once past 0.8 the bits
    // are cleared again at each step.
    if (vehicle.AntiSlipTimer > 0.8 && vehicle.ASB != antislip_keeps_bits && vehicle.Brake != nullptr) {
        vehicle.Brake->SetAntiSlipBits(0);
    }
    vehicle.AntiSlipTimer += dt;
}

// The 24 V and 110 V circuits as the next step sees them, train lines included.
void settle_low_voltage(TVehiclePhysics &vehicle) {
    // Runs after the three power-line calls, which supply LowVoltage24, LowVoltage110 and the
    // coupler records it reads.
    double const supply_24v = std::max(vehicle.CouplerVoltage(coupling::supply_24v), vehicle.LowVoltage24);
    vehicle.BatteryCircuitOn = supply_24v > 0.0;
    vehicle.PowerCircuitOn = vehicle.LowVoltage110 > 0.0 || vehicle.CouplerVoltage(coupling::supply_110v) > 0.0;
}

} // namespace

// The order carries data: the breaker is settled before the converter that may follow it, the tank
// pressure before the feed pipe draws on it, and heating before the power line that carries its
// current. The low-voltage flags change last, so the whole step works with one state of the
// circuits.
void TVehiclePhysics::StepSystems(double dt) {
    count_load_exchange(*this, dt);
    RunPendingCommand();
    step_series_motor_relays(*this);
    step_engine_auxiliaries(*this, dt);
    // Must precede the heating and power-line steps, which both add to it.
    LineCurrent = 0.0;
    drop_line_contactors(*this);
    StepPantographs();
    close_line_breaker_automatically(*this, dt);
    StepMotorBlowers(dt);
    step_converter(*this, dt);
    step_main_reservoir(*this, dt);
    if (PWR > 1.0) {
        StepPantographAir(dt);
    }
    step_heating_generator(*this);
    step_train_heating(*this);
    step_compartment_lights(*this);
    step_brake_leak(*this, dt);
    StepBrakePneumatics(dt);
    StepBattery(dt);
    StepMainPipe(dt);
    pass_ep_brake_inhibit(*this);
    step_antislip_timer(*this, dt);
    StepDoors(dt);
    Plc.update(dt);
    StepPowerLine(dt, coupling::power_line);
    StepPowerLine(dt, coupling::supply_110v);
    StepPowerLine(dt, coupling::supply_24v);
    settle_low_voltage(*this);
}

double TVehiclePhysics::RunningResistance() const {
    // Below this speed the starting resistance replaces the rolling one. Velocity enters squared,
    // so the result carries no direction and the caller must apply the sign.
    double const base = std::abs(Velocity) > 0.01 ? ResistanceRolling : ResistanceStarting;
    return Velocity * Velocity * ResistanceQuadratic + base;
}
