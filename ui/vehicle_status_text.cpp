// The vehicle state pieces: which state lights each device letter, and the optional texts.
#include "ui/vehicle_status_text.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "core/translation.h"
#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "physics/brake.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

// Differs from every index first_of can return, as those start at 0.
constexpr int off = -1;

// The first state that holds, as an index into the device's letters.
int first_of(std::initializer_list<bool> states) {
    // With {false, true} the result is 1, which picks the 'o' of "Oo"; with {true, true} it is 0,
    // the 'O'. The caller's list must have no more states than the device has letters.
    int index = 0;
    for (bool const holds : states) {
        if (holds) {
            return index;
        }
        ++index;
    }
    return off;
}

// The member pointer selects which flag to test, so one helper serves both the running and the
// switched-on state of the two blowers.
bool any_blower(TVehiclePhysics const &p, bool TAuxDevice::*flag) {
    return p.MotorBlowers[0].*flag || p.MotorBlowers[1].*flag;
}

// Both blowers must be disabled before the device counts as absent; one usable blower is enough to
// keep its letters.
bool no_blowers(TVehiclePhysics const &p) {
    return p.MotorBlowers[0].StartType == start_mode::disabled && p.MotorBlowers[1].StartType == start_mode::disabled;
}

bool pantograph_raised(TVehiclePhysics const &p) { return p.Pantographs[0].Raised || p.Pantographs[1].Raised; }

// Also true while a pantograph is up, but the table asks pantograph_raised first, so 'p' appears
// only when none is raised yet.
bool pantograph_wanted(TVehiclePhysics const &p) {
    return p.Pantographs[0].Held || p.Pantographs[1].Held || p.PantsRaiseRequest;
}

} // namespace

// Letters come in order of precedence; '-' marks a device the vehicle does not have.
std::array<vehicle_device, vehicle_device_count> const vehicle_devices{{
    {"B", [](TVehiclePhysics const &p) { return first_of({p.Battery}); }},
    {"+", [](TVehiclePhysics const &p) { return first_of({p.BatteryCircuitOn || p.PowerCircuitOn}); }},
    {"Oo", [](TVehiclePhysics const &p) { return first_of({p.LineBreakerClosed, p.MainSwitchStartPending}); }},
    {"Pp", [](TVehiclePhysics const &p) { return first_of({pantograph_raised(p), pantograph_wanted(p)}); }},
    // the pantograph's pressure switch, the ground relay
    {"!*", [](TVehiclePhysics const &p) { return first_of({p.PantPressureTrip, !p.GroundRelayClosed}); }},
    {"Ww-", [](TVehiclePhysics const &p) {
         // 'W' for a blower that runs, 'w' for one that is only switched on. The '-' comes last,
         // so it shows only when neither holds.
         return first_of({any_blower(p, &TAuxDevice::Active), any_blower(p, &TAuxDevice::SwitchOn), no_blowers(p)});
     }},
    {"H!h-", [](TVehiclePhysics const &p) {
         // 'H' is heating that works, '!' heating switched on without working, 'h' the water
         // heater alone, '-' no heating power source.
         return first_of({p.HeatingActive, p.HeatingOn, p.WaterHeater.Active,
                          p.HeatingPowerSource.SourceType == power_source_kind::none});
     }},
    {"Ff", [](TVehiclePhysics const &p) { return first_of({p.FuelPump.Active, p.FuelPump.SwitchOn}); }},
    {"Oo", [](TVehiclePhysics const &p) { return first_of({p.OilPump.Active, p.OilPump.SwitchOn}); }},
    {"M", [](TVehiclePhysics const &p) { return first_of({p.LineContactorsClosed}); }},
    {"!", [](TVehiclePhysics const &p) { return first_of({p.MotorOverloadTripped}); }},
    {"Xx-", [](TVehiclePhysics const &p) {
         // 'X' for a running converter, 'x' for one that is allowed but not running.
         return first_of({p.ConverterOn, p.ConverterAllow, p.ConverterStart == start_mode::disabled});
     }},
    {"!", [](TVehiclePhysics const &p) { return first_of({p.ConverterOverloadTripped}); }},
    {"Cc-", [](TVehiclePhysics const &p) {
         // A compressor speed of zero stands for a vehicle without a compressor.
         return first_of({p.CompressorRunning, p.CompressorAllow, p.CompressorSpeed == 0.0});
     }},
    // the brake pressure switch holds traction off
    {"!", [](TVehiclePhysics const &p) { return first_of({p.PressureSwitchTripped}); }},
    // electric braking, electric braking asked for, traction current
    {"-!+", [](TVehiclePhysics const &p) {
         // Here '-' means active electric braking, not a missing device. Braking comes before
         // traction, so a motor current during braking never shows as '+'.
         return first_of({p.DynamicBrakeActive, p.DynamicBrakeRequest, p.LineContactorsClosed && p.MotorCurrent > 0.0});
     }},
    // high tone or whistle, low tone
    {"Hh", [](TVehiclePhysics const &p) { return first_of({(p.HornBits & 6) != 0, (p.HornBits & 1) != 0}); }},
    {"^", [](TVehiclePhysics const &p) { return first_of({p.Sanding}); }},
}};

// The arguments must match the conversions of the translated format as well as the given one, in
// order and type. Strings have to be passed as char pointers, since a std::string cannot go
// through the variable arguments here.
std::string format_status_text(char const *format, ...) {
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf cuts a long text to the buffer and still ends it with a zero; it then returns the
    // full length, so only a negative result means failure.
    int const written = std::vsnprintf(buffer, sizeof(buffer), global_translation_table().lookup_format(format), arguments);
    va_end(arguments);
    return written < 0 ? std::string() : std::string(buffer);
}

std::string brake_delay_text(int flags) {
    static constexpr std::array<std::pair<int, char const *>, 4> letters{{
        {brake_delay::G, "G"}, {brake_delay::P, "P"}, {brake_delay::R, "R"}, {brake_delay::Mg, "+Mg"}}};
    std::string text;
    // The table order fixes the text, whatever the bit values: P, R and Mg set together give
    // "PR+Mg", and no known bit gives an empty text.
    for (auto const &[bit, letter] : letters) {
        if ((flags & bit) != 0) {
            text += letter;
        }
    }
    return text;
}

namespace {

// Side is 0 or 1 and indexes the couplers directly.
coupler_power_transfer transfer_at(TVehiclePhysics const &physics, int side) {
    auto const &coupler = physics.Couplers[side];
    auto const &own = coupler.PowerLines[0];
    coupler_power_transfer transfer;
    transfer.own_voltage = own.Voltage;
    transfer.own_current = own.Current;
    transfer.own_powered = own.Powered;
    transfer.control_voltage = coupler.PowerLines[1].Voltage;
    // PartnerEnd is used as an index below, so it is checked as well as the pointer. With nothing
    // coupled, the partner's values stay at zero and unpowered.
    if (coupler.Partner != nullptr && coupler.PartnerEnd >= 0 && coupler.PartnerEnd <= 1) {
        auto const &partner = coupler.Partner->Couplers[coupler.PartnerEnd].PowerLines[0];
        transfer.partner_voltage = partner.Voltage;
        transfer.partner_current = partner.Current;
        transfer.partner_powered = partner.Powered;
    }
    return transfer;
}

std::string path_radius_text(double radius) {
    // The absolute value treats curves to either side alike: 20000 and -20000 both give "~0",
    // while exactly 15000 is still printed as a number.
    return std::abs(radius) > 15000.0 ? std::string("~0") : to_string_fixed(radius, 0);
}

} // namespace

// Every piece is written or cleared on each call, so the same object can be reused for another
// vehicle. Pieces that don't apply end up empty, and callers can append them without checking.
void fill_vehicle_status(TVehiclePhysics const &physics, vehicle_status_pieces &pieces) {
    for (std::size_t index = 0; index < vehicle_devices.size(); ++index) {
        auto const &device = vehicle_devices[index];
        int const state = device.state(physics);
        // The state is an index into the letters: state 1 of "Ww-" gives 'w', and off gives '.'.
        pieces.device_letters[index] = state == off ? '.' : device.letters[state];
    }
    pieces.transfers = {transfer_at(physics, 0), transfer_at(physics, 1)};
    pieces.diesel =
        physics.EngineType == engine_type::diesel_engine || physics.EngineType == engine_type::diesel_electric;
    pieces.current_collector = physics.EnginePowerSource.SourceType == power_source_kind::current_collector;
    pieces.brake_delay = brake_delay_text(physics.BrakeDelayMode);
    pieces.path_radius = path_radius_text(physics.TrackShape.Radius);
    // Cleared first, or a diesel's texts would remain when the next vehicle is electric.
    pieces.oil_pressure.clear();
    pieces.temperatures.clear();
    if (pieces.diesel) {
        pieces.oil_pressure = global_translation_table().lookup(" oil pressure: ") + to_string_fixed(physics.OilPressure, 2);
        // The leading newline lets controllers_text append this block directly. The character
        // between the two water values is '-' when the circuits are linked and '|' when they are
        // separate.
        pieces.temperatures = format_status_text("\nTemperatures:\n engine: %.2f, oil: %.2f, water: %.2f%c%.2f",
            physics.EngineTemperature, physics.OilTemperature, physics.WaterTemperature,
            physics.WaterCircuitsLink ? '-' : '|', physics.WaterAuxTemperature);
    }
    pieces.pantograph.clear();
    pieces.power_use.clear();
    if (pieces.current_collector) {
        // The character before "MT" is '-' while the auxiliary compressor is on, else '|'.
        pieces.pantograph = format_status_text(" pantograph: %.2f%cMT", physics.PantographPressure,
            physics.AuxCompressorOn ? '-' : '|');
        // returned energy is kept as a negative count
        double const returned = std::abs(physics.EnergyReturned);
        // With 120 kWh drawn and a count of -20, this shows 20.0 returned and a balance of 100.0.
        pieces.power_use = format_status_text("Power use:\n drawn:    %.1f kWh\n returned: %.1f kWh\n balance:  %.1f kWh",
            physics.EnergyConsumed, returned, physics.EnergyConsumed - returned);
    }
}

// The result still belongs to the vehicles; callers must not delete it or keep it beyond them.
TAutoDriver const *consist_driver(TDynamicObject const &vehicle) {
    return vehicle.ControllingDriver != nullptr ? vehicle.ControllingDriver : vehicle.Driver.get();
}

std::string radio_text(TDynamicObject const &vehicle, TVehiclePhysics const &physics) {
    auto const *driver = consist_driver(vehicle);
    if (driver == nullptr) {
        return {};
    }
    // The channel comes from the driver but the on/off state from the vehicle, so channel 3 gives
    // " R3" only while the radio is on.
    return global_translation_table().lookup(" R") + (physics.RadioOn ? to_string_int(driver->RadioChannel) : "-");
}

// Takes the temperatures from pieces, so fill_vehicle_status must have run for the same vehicle
// before.
std::string controllers_text(TVehiclePhysics const &physics, vehicle_status_pieces const &pieces) {
    // Shunt mode counts only on a diesel-electric; on other engine types the flag is ignored and
    // the secondary controller's position is shown.
    bool const shunting = physics.EngineType == engine_type::diesel_electric && physics.ShuntModeOn;
    // Gives for example "0.75 (shunt mode)", or "2(1)" for position 2 with notch 1. Kept in a
    // named string because the format call below uses its character pointer.
    std::string const secondary = shunting
        ? to_string_fixed(physics.ShuntMode, 2) + global_translation_table().lookup(" (shunt mode)")
        : to_string_int(physics.ScndCtrlPos) + "(" + to_string_int(physics.ScndNotchPos) + ")";
    // Engine, motor and engine fan speeds are multiplied by 60: wheel revolutions of 5 with a
    // ratio of 4 show as 1200. The motor and cooling fans are shown unscaled and without their
    // sign.
    return format_status_text("Controllers:\n master: %d(%d), secondary: %s\nEngine output: %.1f, current: %.0f\n"
                              "Revolutions:\n engine: %.0f, motors: %.0f\n engine fans: %.0f, motor fans: %.0f+%.0f, "
                              "cooling fans: %.0f+%.0f",
               physics.MainCtrlPos, physics.NotchPos, secondary.c_str(), physics.EngineOutput, physics.MotorCurrent,
               physics.EngineSpeed * 60.0, physics.WheelRevs * physics.TransRatio * 60.0,
               physics.VentilatorSpeed * 60.0, std::abs(physics.MotorBlowers[0].Revolutions),
               std::abs(physics.MotorBlowers[1].Revolutions), std::abs(physics.WaterFanSpeed),
               std::abs(physics.WaterAuxFanSpeed))
        + pieces.temperatures;
}
