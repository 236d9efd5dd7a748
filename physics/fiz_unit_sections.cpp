// Vehicle physics file: the sections "DCEMUED:", "SpeedControl:" and "Security:".
#include <string>

#include "core/parser_numbers.h"
#include "core/utilities.h"
#include "physics/fiz_reader.h"
#include "physics/fiz_sections.h"
#include "physics/fiz_values.h"
#include "physics/vehicle_physics.h"

namespace {

// Preset speeds, at most ten; an element that is not a number leaves its preset.
void read_speed_buttons(TVehiclePhysics &vehicle, std::string const &line) {
    // Elements map to buttons by position, and a bad one does not shift the rest: "30|x|60" sets
    // buttons 0 and 2, logs x and keeps the preset of button 1.
    auto const elements = split_string(fiz_value_of_key("SpeedButtons", line), '|');
    for (std::size_t i = 0; i < elements.size() && i < vehicle.SpeedButtons.size(); ++i) {
        if (fiz_has_leading_number(elements[i], false)) {
            vehicle.SpeedButtons[i] = token_to_double(elements[i]);
        } else {
            report_not_a_number("SpeedButtons", elements[i]);
        }
    }
}

} // namespace

void read_fiz_dcemued(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_int(vehicle.CouplerCheck, "CouplerCheck", line, "0");
    fiz_read_double(vehicle.EP_max_Vel, "EP_max_Vel", line, "0");
    fiz_read_double(vehicle.EP_min_Im, "EP_min_Im", line, "0");
    fiz_read_double(vehicle.EP_delay, "EP_delay", line, "0");
}

void read_fiz_speed_control(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_bool(vehicle.SpeedCtrl, "SpeedCtrl", line, "");
    // EngineType and SCPN must be set before this section is read. With type 4 and SCPN above 0
    // the unit ends up on even if the line switches it off.
    if (!vehicle.SpeedCtrl && vehicle.EngineType == 4 && vehicle.SCPN > 0) {
        vehicle.SpeedCtrl = true; // an induction-motor drive with a speed selector has the unit
    }
    fiz_read_double(vehicle.SpeedCtrlDelay, "SpeedCtrlDelay", line, "");
    // Exact comparison, assigned either way: any text other than "Time" gives false, "time"
    // included.
    vehicle.SpeedCtrlTypeTime = fiz_value_of_key("SpeedCtrlType", line) == "Time";
    fiz_read_int(vehicle.SpeedCtrlATOF, "SpeedCtrlATOF", line, "");
    read_speed_buttons(vehicle, line);
    // Cleared before the read so that the result does not depend on what the field held earlier;
    // BrakeIntervention is treated alike.
    vehicle.OverrideManual = false;
    fiz_read_bool(vehicle.OverrideManual, "OverrideManual", line, "");
    vehicle.BrakeIntervention = false;
    fiz_read_bool(vehicle.BrakeIntervention, "BrakeIntervention", line, "");
    // The first entry is spelled as a std::pair because the list's element type is deduced from it
    // alone; the braced entries convert to that type, so each field added here must be a double.
    for (auto [field, key] : {std::pair{&vehicle.InitPwr, "InitPwr"}, {&vehicle.MaxPwrVel, "MaxPwrVel"},
             {&vehicle.StartVel, "StartVel"}, {&vehicle.VelStep, "VelStep"}, {&vehicle.PwrStep, "PwrStep"},
             {&vehicle.MinPwr, "MinPwr"}, {&vehicle.MaxPwr, "MaxPwr"}, {&vehicle.MinVel, "MinVel"},
             {&vehicle.MaxVel, "MaxVel"}, {&vehicle.Offset, "Offset"}, {&vehicle.kPpos, "kPpos"},
             {&vehicle.kPneg, "kPneg"}, {&vehicle.kIpos, "kIpos"}, {&vehicle.kIneg, "kIneg"},
             {&vehicle.BrakeIntMaxVel, "BrakeIntMaxVel"}, {&vehicle.PowerUpSpeed, "PowerUpSpeed"},
             {&vehicle.PowerDownSpeed, "PowerDownSpeed"}}) {
        fiz_read_double(*field, key, line, "");
    }
}

// The device flags are only switched on, never cleared, so flags already set in system survive.
// Each name is looked for separately, and one AwareSystem value can enable several devices.
void read_fiz_security(TDriverSafetySystem &system, std::string const &line, double vmax) {
    std::string const devices = fiz_value_of_key("AwareSystem", line);
    if (contains_text(devices, "Active")) {
        system.AwareActive = true;
    }
    if (contains_text(devices, "CabSignal")) {
        system.CabSignal = true;
    }
    if (contains_text(devices, "Sifa")) {
        system.Sifa = true;
    }
    if (contains_text(devices, "SeparateAcknowledge")) {
        system.SeparateAcknowledge = true;
    }
    fiz_read_double(system.AwareDelay, "AwareDelay", line, "");
    // A tenth of vmax is the fallback, 12 km/h for a vmax of 120. It has to be set before the key
    // is read, or it would overwrite the speed given in the file.
    system.AwareMinSpeed = vmax * 0.1;
    fiz_read_double(system.AwareMinSpeed, "AwareMinSpeed", line, "");
    fiz_read_double(system.SoundSignalDelay, "SoundSignalDelay", line, "");
    fiz_read_double(system.EmergencyBrakeDelay, "EmergencyBrakeDelay", line, "");
    fiz_read_double(system.MaxHoldTime, "MaxHoldTime", line, "");
    fiz_read_bool(system.RadioStop, "RadioStop", line, "");
    fiz_read_double(system.MagnetLocation, "MagnetLocation", line, "");
    fiz_read_bool(system.CabDependent, "CabDependent", line, "");
}
