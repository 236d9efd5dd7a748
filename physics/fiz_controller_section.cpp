// Vehicle physics file: the controller section "Cntrl.".
#include <algorithm>
#include <string>

#include "physics/fiz_sections.h"
#include "physics/fiz_values.h"
#include "physics/physics_names.h"
#include "physics/vehicle_physics.h"

namespace {

// The fallback is the mode number handed to the decoder beside the key's text. The default of a
// start type therefore stands at its call below and can differ from key to key: 1 for MainStart, 2
// for PantEPValveStart.
int start_mode(std::string const &line, char const *key, int fallback) {
    return decode_start_mode(fiz_value_of_key(key, line), fallback);
}

// The train brake's keys; read only for a vehicle with a train brake.
void read_train_brake(TVehiclePhysics &vehicle, std::string const &line) {
    // BCPN has to be read before ASB at the end of this function, because the anti-slip decoder is
    // told whether BCPN is above 0.
    fiz_read_int(vehicle.BCPN, "BCPN", line, "");
    fiz_read_double(vehicle.BDelay1, "BDelay1", line, "");
    fiz_read_double(vehicle.BDelay2, "BDelay2", line, "");
    fiz_read_double(vehicle.BDelay3, "BDelay3", line, "");
    fiz_read_double(vehicle.BDelay4, "BDelay4", line, "");
    // One text feeds two decoders, so BrakeDelays and BrakeDelayMode come from the same key and
    // cannot be set apart in the file.
    std::string const delays = fiz_value_of_key("BrakeDelays", line);
    vehicle.BrakeDelays = decode_brake_delays(delays);
    vehicle.BrakeDelayMode = decode_brake_delay_mode(delays);
    vehicle.BrakeOpModes = decode_brake_op_modes(fiz_value_of_key("BrakeOpModes", line));
    vehicle.BrakeHandle = decode_brake_handle(fiz_value_of_key("BrakeHandle", line));
    fiz_read_bool(vehicle.HAO, "HAO", line, "");
    fiz_read_bool(vehicle.HMO, "HMO", line, "");
    fiz_read_double(vehicle.HGDP1, "HGDP1", line, "");
    fiz_read_double(vehicle.HGDP2, "HGDP2", line, "");
    fiz_read_double(vehicle.OMP, "OMP", line, "");
    fiz_read_double(vehicle.OPD, "OPD", line, "");
    vehicle.LocBrakeHandle = decode_local_brake_handle(fiz_value_of_key("LocBrakeHandle", line));
    // The scaling sits inside the condition so that it applies only when the read reports a
    // number: 60 becomes 60000, while a value the member already held is not multiplied.
    if (fiz_read_double(vehicle.MaxBPMass, "MaxBPMass", line, "")) {
        vehicle.MaxBPMass *= 1000.0; // given in t
    }
    // The decoder returns an optional; without a result ASB keeps the value it had.
    if (auto const asb = decode_anti_slip(fiz_value_of_key("ASB", line), vehicle.BCPN > 0)) {
        vehicle.ASB = *asb;
    }
}

void read_controllers(TVehiclePhysics &vehicle, std::string const &line) {
    vehicle.LocalBrake = decode_local_brake(fiz_value_of_key("LocalBrake", line));
    fiz_read_bool(vehicle.ManualBrake, "ManualBrake", line, "");
    vehicle.DynamicBrake = decode_dynamic_brake(fiz_value_of_key("DynamicBrake", line));
    fiz_read_int(vehicle.DBAM, "DBAM", line, "");
    fiz_read_int(vehicle.MCPN, "MCPN", line, "");
    fiz_read_int(vehicle.SCPN, "SCPN", line, "");
    fiz_read_int(vehicle.SCIM, "SCIM", line, "");
    fiz_read_int(vehicle.DirChangeMaxPos, "DirChangeMaxPos", line, "");
    vehicle.AutoRelay = decode_auto_relay(fiz_value_of_key("AutoRelay", line));
    fiz_read_bool(vehicle.CoupledCtrl, "CoupledCtrl", line, "");
    fiz_read_bool(vehicle.Camshaft, "Camshaft", line, "");
    fiz_read_int(vehicle.EIMCtrlType, "EIMCtrlType", line, "");
    // Values outside 0 to 3 are pulled to the nearer end without a message: 7 becomes 3 and -1
    // becomes 0.
    vehicle.EIMCtrlType = std::clamp(vehicle.EIMCtrlType, 0, 3);
    fiz_read_bool(vehicle.LocalBrakeTraxx, "LocalBrakeTraxx", line, "");
    fiz_read_bool(vehicle.EIMCtrlAddZeros, "EIMCtrlAddZeros", line, "");
    fiz_read_bool(vehicle.EIMCtrlEmergency, "EIMCtrlEmergency", line, "");
    fiz_read_bool(vehicle.ScndS, "ScndS", line, "");
    fiz_read_double(vehicle.IniCDelay, "IniCDelay", line, "");
    fiz_read_double(vehicle.SCDelay, "SCDelay", line, "");
    // SCDelay is the fallback for SCDDelay, so this copy has to stand between the two reads: after
    // SCDelay is known and before its own key can replace the copy.
    vehicle.SCDDelay = vehicle.SCDelay;
    fiz_read_double(vehicle.SCDDelay, "SCDDelay", line, "");
    vehicle.FSCircuit = decode_field_shunt_circuit(fiz_value_of_key("FSCircuit", line));
}

// The reads here all pass an empty default text. A new key that needs a default names it in the
// last argument, as ConverterOverloadWhenMainIsOff does in the next function.
void read_cab_and_spring_brake(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_int(vehicle.BackwardsBranchesAllowed, "BackwardsBranchesAllowed", line, "");
    fiz_read_bool(vehicle.AutomaticCabActivation, "AutomaticCabActivation", line, "");
    fiz_read_int(vehicle.InactiveCabFlag, "InactiveCabFlag", line, "");
    fiz_read_double(vehicle.SBD, "SBD", line, "");
    fiz_read_bool(vehicle.ReleaseParkingBySpringBrake, "ReleaseParkingBySpringBrake", line, "");
    fiz_read_bool(vehicle.ReleaseParkingBySpringBrakeWhenDoorIsOpen, "ReleaseParkingBySpringBrakeWhenDoorIsOpen",
        line, "");
    fiz_read_bool(vehicle.SpringBrakeCutsOffDrive, "SpringBrakeCutsOffDrive", line, "");
    fiz_read_double(vehicle.SpringBrakeDriveEmergencyVel, "SpringBrakeDriveEmergencyVel", line, "");
    fiz_read_double(vehicle.MainInitTime, "MainInitTime", line, "");
}

// Start types; an electric unit ("ezt") starts its protective relays by itself.
void read_start_types(TVehiclePhysics &vehicle, std::string const &line) {
    // The flag picks the defaults of four settings below: the converter overload with the main
    // switch off, PantAutoValve, and the start types of the ground relay and the converter
    // overload relay. Type must therefore be set before the "Cntrl." line is reached.
    bool const unit = vehicle.Type == 1;
    vehicle.MainStart = start_mode(line, "MainStart", 1);
    vehicle.BatteryStart = start_mode(line, "BatteryStart", 1);
    vehicle.ConverterStart = start_mode(line, "ConverterStart", 1);
    fiz_read_float(vehicle.ConverterStartDelay, "ConverterStartDelay", line, "");
    fiz_read_bool(vehicle.ConverterOverloadWhenMainIsOff, "ConverterOverloadWhenMainIsOff", line, unit ? "yes" : "no");
    vehicle.CompressorStart = start_mode(line, "CompressorStart", 1);
    vehicle.PantCompressorStart = start_mode(line, "PantCompressorStart", 1);
    // The preset depends on the vehicle type and the key may then replace it, so the order of
    // these two statements matters.
    vehicle.PantAutoValve = unit;
    fiz_read_bool(vehicle.PantAutoValve, "PantAutoValve", line, "");
    vehicle.PantEPValveStart = start_mode(line, "PantEPValveStart", 2);
    fiz_read_bool(vehicle.PantEPValveSpring, "PantEPValveSpring", line, "");
    int const valve_start = start_mode(line, "PantValveStart", 1);
    // The pantograph keys are read once into locals and then copied to every pantograph; the file
    // has no key here for a single one.
    bool spring = true;
    bool solenoid = true;
    fiz_read_bool(spring, "PantValveSpring", line, "yes");
    fiz_read_bool(solenoid, "PantValveSolenoid", line, "yes");
    for (auto &pantograph : vehicle.Pantographs) {
        pantograph.StartType = valve_start;
        pantograph.ValveSpring = spring;
        pantograph.ValveSolenoid = solenoid;
    }
    vehicle.FuelPump.StartType = start_mode(line, "FuelStart", 1);
    vehicle.OilPump.StartType = start_mode(line, "OilStart", 1);
    vehicle.WaterPump.StartType = start_mode(line, "WaterStart", 1);
    int const blowers = start_mode(line, "MotorBlowersStart", 1);
    // As with the pantographs, one key sets the start type of all the motor blowers.
    for (auto &blower : vehicle.MotorBlowers) {
        blower.StartType = blowers;
    }
    vehicle.CompartmentLightsStart = start_mode(line, "CompartmentLightsStart", 2);
    // An electric unit falls back to mode 2 here and to mode 4 for the converter overload relay;
    // other vehicles fall back to 1 for both.
    vehicle.GroundRelayStart = start_mode(line, "GroundRelayStart", unit ? 2 : 1);
    vehicle.ConverterOverloadRelayStart = start_mode(line, "ConverterOverloadRelayStart", unit ? 4 : 1);
}

} // namespace

// Reads the keys of the "Cntrl." line itself. The header dispatch has by then opened the brake
// pressure table, so the lines that follow are taken as its rows until a blank line, an end marker
// or another header closes it.
void read_fiz_control(TVehiclePhysics &vehicle, std::string const &line) {
    vehicle.BrakeSystem = decode_brake_system(fiz_value_of_key("BrakeSystem", line));
    // With brake system 0 the train brake keys are ignored even when the line has them, and
    // members such as BCPN, BrakeHandle and ASB keep their earlier values.
    if (vehicle.BrakeSystem != 0) {
        read_train_brake(vehicle, line);
    }
    read_controllers(vehicle, line);
    read_cab_and_spring_brake(vehicle, line);
    read_start_types(vehicle, line);
}
