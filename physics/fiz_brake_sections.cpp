// Vehicle physics file: the brake sections "Brake:", "Blending:" and "SpringBrake:".
#include <memory>
#include <numbers>
#include <string>

#include "core/random.h"
#include "core/utilities.h"
#include "physics/fiz_sections.h"
#include "physics/fiz_values.h"
#include "physics/physics_names.h"
#include "physics/pneumatics.h"
#include "physics/vehicle_physics.h"

namespace {

// Cylinders, rigging and friction material; read only for a vehicle with brake cylinders.
void read_brake_cylinders(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_double(vehicle.MaxLBP, "MaxLBP", line, "");
    // A value below 0.01 counts as not given and takes MaxBP, which read_fiz_brake has read before
    // calling this.
    if (vehicle.MaxLBP < 0.01) {
        vehicle.MaxLBP = vehicle.MaxBP;
    }
    fiz_read_double(vehicle.TareMaxBP, "TareMaxBP", line, "");
    fiz_read_double(vehicle.MedMaxBP, "MedMaxBP", line, "");
    fiz_read_double(vehicle.MaxASBP, "MaxASBP", line, "");
    // Tiny or negative values become exactly zero.
    if (vehicle.MaxASBP < 0.01) {
        vehicle.MaxASBP = 0.0;
    }
    fiz_read_double(vehicle.BCR, "BCR", line, "");
    fiz_read_double(vehicle.BCD, "BCD", line, "");
    fiz_read_double(vehicle.BCS, "BCS", line, "");
    fiz_read_double(vehicle.BSA, "BSA", line, "");
    fiz_read_double(vehicle.BRE, "BRE", line, "1");
    fiz_read_double(vehicle.BCM, "BCM", line, "");
    fiz_read_double(vehicle.BCMlo, "BCMlo", line, "");
    fiz_read_double(vehicle.BCMHi, "BCMHi", line, "");
    // BCR must be read by now, as both the piston factor and the cylinder volume use its square.
    // With BCR 0.2, BCD 0.1 and two cylinders the factor is about 12.57 and the volume about
    // 0.025.
    double const radius_squared = vehicle.BCR * vehicle.BCR;
    vehicle.PistonAreaFactor = radius_squared * 314.1592653589793;
    // A positive value for either the low-load or the tare entry is enough to mark the vehicle as
    // load-dependent.
    vehicle.LoadFlag = vehicle.BCMlo > 0.0 || vehicle.TareMaxBP > 0.0 ? 1 : 0;
    vehicle.BrakeCylVolume = radius_squared * std::numbers::pi * vehicle.BCD * vehicle.BCN;
    fiz_read_double(vehicle.BVV, "BVV", line, "");
    vehicle.BM = decode_brake_material(fiz_value_of_key("BM", line));
    fiz_read_double(vehicle.RM, "RM", line, "1");
    fiz_read_double(vehicle.RV, "RV", line, "55");
}

void read_supply_pressures(TVehiclePhysics &vehicle, std::string const &line) {
    // Two draws on every line, so that lockstep peers stay in step whatever the file gives.
    double const r1 = random_uniform_sim(0.0, 10.0);
    double const r2 = random_uniform_sim(0.0, 10.0);
    // The default scatters around 5.0 by at most 0.01 either way: draws of 10 and 0 give 5.01. It
    // differs between vehicles but comes from the simulation's shared random sequence.
    fiz_read_double(vehicle.HiPP, "HiPP", line, to_string_double(5.0 + 0.001 * (r1 - r2)));
    vehicle.PipePressHigh = vehicle.HiPP;
    // The preset follows HiPP down, so the default range can't turn negative: HiPP 5 gives 3.5 and
    // a range of 1.5, HiPP 3 gives 3 and a range of zero. It has to be set before the line's own
    // LoPP is read.
    vehicle.LoPP = vehicle.HiPP > 3.5 ? 3.5 : vehicle.HiPP;
    fiz_read_double(vehicle.LoPP, "LoPP", line, "");
    // Computed last, once both pressures are final.
    vehicle.PipePressRange = vehicle.HiPP - vehicle.LoPP;
}

void read_compressor_and_valves(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_double(vehicle.Vv, "Vv", line, "");
    fiz_read_double(vehicle.MinCP, "MinCP", line, "");
    fiz_read_double(vehicle.MaxCP, "MaxCP", line, "");
    fiz_read_double(vehicle.MinCP_B, "MinCP_B", line, "");
    fiz_read_double(vehicle.MaxCP_B, "MaxCP_B", line, "");
    fiz_read_bool(vehicle.CompressorTankValve, "CompressorTankValve", line, "");
    fiz_read_double(vehicle.CompressorSpeed, "CompressorSpeed", line, "");
    fiz_read_double(vehicle.MinEVP, "MinEVP", line, "");
    fiz_read_double(vehicle.MaxEVP, "MaxEVP", line, "");
    fiz_read_double(vehicle.EVArea, "EVArea", line, "");
    fiz_read_int(vehicle.UBB1, "UBB1", line, "");
    fiz_read_int(vehicle.UBB2, "UBB2", line, "");
    fiz_read_int(vehicle.UBB3, "UBB3", line, "");
    fiz_read_double(vehicle.LPOn, "LPOn", line, "-1");
    fiz_read_double(vehicle.LPOff, "LPOff", line, "-1");
    fiz_read_double(vehicle.HandlePipeUnlockPos, "HandlePipeUnlockPos", line, "-3");
    fiz_read_bool(vehicle.EmergencyCutsOffHandle, "EmergencyCutsOffHandle", line, "");
    vehicle.CompressorPower = decode_compressor_power(fiz_value_of_key("CompressorPower", line));
    // Scaled only when the reader reports a value, so that a rate left alone is not divided again.
    // A 5 in the file becomes 0.05.
    if (fiz_read_double(vehicle.AirLeakRate, "AirLeakRate", line, "")) {
        vehicle.AirLeakRate *= 0.01; // given in per cent
    }
    // Only the default depends on the engine type, so EngineType must already be set when this
    // section is read.
    bool const diesel = vehicle.EngineType == 5 || vehicle.EngineType == 7;
    fiz_read_bool(vehicle.ReleaserPowerPosLock, "ReleaserPowerPosLock", line, diesel ? "yes" : "no");
}

// A second pair of compressor pressures; without one the pair repeats the first.
void settle_compressor_pressures(TVehiclePhysics &vehicle) {
    // The two limits are settled separately, and one second value is enough to set the flag. MinCP
    // 7 with MinCP_B 6.5 keeps 7 as MinCPFirst; without MinCP_B the second minimum becomes 7 as
    // well.
    if (vehicle.MinCP_B > 0.0) {
        vehicle.MinCPFirst = vehicle.MinCP;
        vehicle.CompressorSecondPressures = true;
    } else {
        vehicle.MinCP_B = vehicle.MinCP;
    }
    if (vehicle.MaxCP_B > 0.0) {
        vehicle.MaxCPFirst = vehicle.MaxCP;
        vehicle.CompressorSecondPressures = true;
    } else {
        vehicle.MaxCP_B = vehicle.MaxCP;
    }
}

} // namespace

void read_fiz_brake(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_string(vehicle.BrakeValveName, "BrakeValve", line, "");
    // The subsystem is derived from the decoded valve, so the name, the valve and the subsystem
    // must be handled in this order.
    vehicle.BrakeValve = decode_brake_valve(vehicle.BrakeValveName);
    vehicle.BrakeSubsystem = decode_brake_subsystem(vehicle.BrakeValve);
    fiz_read_int(vehicle.NBpA, "NBpA", line, "");
    fiz_read_double(vehicle.MBF, "MBF", line, "");
    fiz_read_int(vehicle.BrakeValveSize, "Size", line, "");
    fiz_read_double(vehicle.TBF, "TBF", line, "");
    vehicle.TBF *= 1000.0; // given in kN
    fiz_read_double(vehicle.MaxBP, "MaxBP", line, "");
    // MaxBP gates the whole cylinder block: without it neither the cylinder count nor the rigging
    // is read, and the piston factor is zeroed so that no old value remains.
    if (vehicle.MaxBP > 0.0) {
        fiz_read_int(vehicle.BCN, "BCN", line, "");
        if (vehicle.BCN > 0) {
            read_brake_cylinders(vehicle, line);
        }
    } else {
        vehicle.PistonAreaFactor = 0.0;
    }
    read_supply_pressures(vehicle, line);
    read_compressor_and_valves(vehicle, line);
    // Must follow the valve section, which reads all four compressor pressures it compares.
    settle_compressor_pressures(vehicle);
}

void read_fiz_blending(TVehiclePhysics &vehicle, std::string const &line) {
    // The vehicle's top speed serves as the default for both MED_Vmax and MED_Vref, so Vmax must
    // be known before this section.
    std::string const vmax = to_string_double(vehicle.Vmax);
    fiz_read_double(vehicle.MED_Vmax, "MED_Vmax", line, vmax);
    fiz_read_double(vehicle.MED_Vmin, "MED_Vmin", line, "0");
    fiz_read_double(vehicle.MED_Vref, "MED_Vref", line, vmax);
    fiz_read_double(vehicle.MED_amax, "MED_amax", line, "9.81");
    fiz_read_bool(vehicle.MED_EPVC, "MED_EPVC", line, "");
    fiz_read_bool(vehicle.MED_Ncor, "MED_Ncor", line, "");
    fiz_read_double(vehicle.MED_MinBrakeReqED, "MED_MinBrakeReqED", line, "");
    fiz_read_double(vehicle.MED_FrEDFactor, "MED_FrEDFactor", line, "");
    fiz_read_double(vehicle.MED_FirstDelayED, "MED_FirstDelayED", line, "");
    fiz_read_double(vehicle.MED_ScndDelayED, "MED_ScndDelayED", line, "");
}

void read_fiz_spring_brake(TVehiclePhysics &vehicle, std::string const &line) {
    // Read into a local because the capacity belongs to the reservoir object and not to a field of
    // the vehicle.
    double volume = 1.0;
    fiz_read_double(volume, "Volume", line, "1");
    // An existing cylinder is kept and only resized, so other holders of the shared pointer still
    // see the same reservoir. The 1.0 given to a new one is replaced by the volume right below.
    if (vehicle.SpringBrakeCylinder == nullptr) {
        vehicle.SpringBrakeCylinder = std::make_shared<TReservoir>(1.0);
    }
    vehicle.SpringBrakeCylinder->SetCapacity(volume);
    fiz_read_double(vehicle.SpringBrakeMBF, "MBF", line, "");
    fiz_read_double(vehicle.MaxSP, "MaxSP", line, "");
    fiz_read_double(vehicle.ResetP, "ResetP", line, "");
    fiz_read_double(vehicle.MinFP, "MinFP", line, "");
    fiz_read_double(vehicle.PressOff, "PressOff", line, "");
    fiz_read_double(vehicle.PressOn, "PressOn", line, "");
    fiz_read_double(vehicle.ValveOnArea, "ValveOnArea", line, "");
    fiz_read_double(vehicle.ValveOffArea, "ValveOffArea", line, "");
    fiz_read_double(vehicle.ValvePNBArea, "ValvePNBArea", line, "");
    // No separate key exists for this: a positive area alone says that the valve is there.
    vehicle.ValvePNBFitted = vehicle.ValvePNBArea > 0.0;
    fiz_read_int(vehicle.MTC, "MTC", line, "");
    // Reading the section also sets the starting state: both state flags off and the latch set,
    // whatever they were before.
    vehicle.SpringBrakeActive = false;
    vehicle.SpringBrakeStateB = false;
    vehicle.SpringBrakeLatch = true;
}
