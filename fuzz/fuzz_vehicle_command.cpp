// Fuzz target: train-line commands with arbitrary values, masks, targets and entry paths sent
// into a three-vehicle train with one vehicle turned and the demo vehicles' brakes, each followed
// by systems steps.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "core/settings.h"
#include "fuzz/fuzz_environment.h"
#include "fuzz/fuzz_fiz_text.h"
#include "fuzz/fuzz_reader.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"

namespace {

// Each input is cut into records, and each record sends one command to one of three coupled
// vehicles, then steps all three. The train is rebuilt and the shared random engine reseeded per
// input, so neither carries over from the input before. A command goes either through the external
// queue or straight into the pending slot, as the record's route byte decides. The state is
// checked after each vehicle's step, and a value that is not finite aborts the process, which the
// fuzzer records as a crash.
bool const entered = fuzz_support::enter_empty_directory();

// A selector byte picks by remainder: 60 gives 60 % 53 = 7, "WaterPumpSwitchOff". Reordering or
// inserting names therefore changes what stored inputs mean. The size must match the list, since
// missing entries would become empty names.
constexpr std::array<std::string_view, 53> command_names{
    "MainCtrl", "ScndCtrl", "EIMIC", "Brake", "BrakeReleaser", "WaterPumpBreakerSwitch", "WaterPumpSwitch",
    "WaterPumpSwitchOff", "WaterHeaterBreakerSwitch", "WaterHeaterSwitch", "WaterCircuitsLinkSwitch",
    "FuelPumpSwitch", "FuelPumpSwitchOff", "OilPumpSwitch", "OilPumpSwitchOff", "MotorBlowersFrontSwitch",
    "MotorBlowersFrontSwitchOff", "MotorBlowersRearSwitch", "MotorBlowersRearSwitchOff",
    "CompartmentLightsSwitch", "CompartmentLightsSwitchOff", "MainSwitch", "HeatingSwitch", "Direction",
    "CabActivisation", "AutoRelaySwitch", "RelayReset", "ConverterSwitch", "BatterySwitch", "CompressorSwitch",
    "CompressorPreset", "DoorPermit", "DoorOpen", "DoorClose", "DoorLock", "DoorStep", "DoorMode",
    "DepartureSignal", "PantValve", "PantsValve", "PantAllDown", "MaxCurrentSwitch", "MinCurrentSwitch",
    "SetDamage", "Emergency_brake", "BrakeDelay", "Sandbox", "CabSignal", "Load=", "UnLoad=", "SpeedCntrl",
    "SpeedCtrlUnit.Parking", "SpringBrakeActivate"};

using fuzz_support::reader;

// Both sides are written, so each vehicle finds the other and the end it hangs on. The partners
// are plain pointers: the caller keeps both vehicles alive while they are joined.
void join(TVehiclePhysics &a, int end_a, TVehiclePhysics &b, int end_b, int bits) {
    a.Couplers[end_a].Partner = &b;
    a.Couplers[end_a].PartnerEnd = end_b;
    a.Couplers[end_a].CouplingBits = bits;
    b.Couplers[end_b].Partner = &a;
    b.Couplers[end_b].PartnerEnd = end_a;
    b.Couplers[end_b].CouplingBits = bits;
}

// The demo vehicles' brake parts as their files give them: the locomotive's valve, handles and
// compressor for the driven vehicle, the wagon's distributor for the other two.
constexpr char const *locomotive_brakes =
    "Brake: BrakeValve=ESt3 NBpA=2 MBF=22 TBF=60 MaxBP=3.8 BCN=4 BCR=0.2 BCD=0.1 BCS=0.06 BSA=0.03 BCM=6.3 "
    "BM=P10-Bg HiPP=5 LoPP=3.5 Vv=1.2 MinCP=6.5 MaxCP=8 CompressorSpeed=0.03 CompressorPower=Main\n"
    "Cntrl. BrakeSystem=Pneumatic BCPN=6 BDelay1=25 BDelay2=4 BDelay3=45 BDelay4=20 BrakeDelays=GPR "
    "BrakeHandle=FV4a LocBrakeHandle=FD1 LocalBrake=PneumaticBrake ManualBrake=yes\n"
    "-2 -1.0 0 0 Pneumatic\n"
    "0 5.0 0 0 Pneumatic\n"
    "6 0.0 0 0 Pneumatic\n";
constexpr char const *wagon_brakes =
    "Brake: BrakeValve=KE NBpA=2 MBF=17 MaxBP=3.8 BCN=1 BCR=0.2 BCD=0.15 BCS=0.06 BSA=0.03 BCM=10 TareMaxBP=1.2 "
    "MedMaxBP=2.5 BM=P10-Bg Vv=0\n"
    "Cntrl. BrakeSystem=Pneumatic BCPN=0 BrakeDelays=GP LocalBrake=ManualBrake\n";

std::unique_ptr<TVehiclePhysics> make_vehicle(char const *name, char const *brakes) {
    auto vehicle = std::make_unique<TVehiclePhysics>(0.0, "fuzz", name, 1);
    vehicle->EngineType = engine_type::electric_series_motor;
    vehicle->L = 16.0;
    fuzz_support::read_fiz_text(*vehicle, brakes, std::string("dynamic/fuzz/") + name + ".fiz");
    vehicle->MCPN = 4;
    vehicle->SCPN = 2;
    vehicle->MaxLoad = 10.f;
    vehicle->LoadSpeed = 1.f;
    vehicle->LoadAccepted.push_back({"coal", 0.f});
    vehicle->EnginePowerSource.SourceType = power_source_kind::current_collector;
    vehicle->EnginePowerSource.CollectorParameters.CollectorsNo = 2;
    vehicle->OpenCtrl = 1;
    vehicle->CloseCtrl = 1;
    // charged pipes and released brakes, as a train set up on the move
    vehicle->CheckParameters(true);
    // Set after the parameter check, so these three values stand whatever the check assigns.
    vehicle->BatteryCircuitOn = true;
    vehicle->SafetySystem.CabSignal = true;
    vehicle->SafetySystem.Powered = true;
    return vehicle;
}

// A sample of the state rather than all of it. NaN and both infinities fail; a huge but finite
// number passes.
bool finite_state(TVehiclePhysics const &v) {
    double const values[] = {v.Velocity, v.Position.x, v.Position.y, v.BrakePipePressure, v.BrakeCylinderPressure,
        v.TractionForce, v.EimicPosition, v.SpeedCtrlValue, v.PendingLocation.x, v.LoadAmount, v.TotalMass};
    for (double const value : values) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size) {
    (void)entered;
    // Seeded before the vehicles are built, so random draws during building and stepping start
    // from the same point.
    global_settings().simulation_random_engine.seed(5489u);
    std::array<std::unique_ptr<TVehiclePhysics>, 3> train{
        make_vehicle("A", locomotive_brakes), make_vehicle("B", wagon_brakes), make_vehicle("C", wagon_brakes)};
    int const bits = coupling::mechanical | coupling::pneumatic | coupling::main_hose | coupling::control;
    // End 1 of A meets end 1 of B, and end 0 of B meets end 0 of C; in an unturned train unlike
    // ends would meet. Only the first pair carries the unit bit.
    join(*train[0], 1, *train[1], 1, bits | coupling::unit); // B stands turned
    join(*train[1], 0, *train[2], 0, bits);
    train[0]->ActiveCab = 1;

    reader input(data, size);
    // The cap bounds the work per input: 64 records of at most 3 steps over 3 vehicles make 576
    // system steps.
    for (int record = 0; record < 64 && !input.done(); ++record) {
        std::uint8_t const selector = input.byte();
        std::string name{command_names[selector % command_names.size()]};
        if (name == "Load=" || name == "UnLoad=") {
            // Asks for 0 to 7 characters, enough to spell the accepted "coal"; with 0 the bare
            // prefix is sent.
            name += input.text(input.byte() % 8);
        }
        double const value1 = input.raw_double();
        double const value2 = input.raw_double();
        // The 16-bit cast makes the mask signed, so 0xFFFF arrives as -1.
        int const mask = static_cast<std::int16_t>(input.byte() | (input.byte() << 8));
        // One byte decides target, path and step count. Route 13 gives 13 % 3 = 1, vehicle B; bit
        // 4 is set, so the command is queued; 1 + (13 >> 3) % 3 = 2 steps follow.
        std::uint8_t const route = input.byte();
        auto &target = *train[route % 3];
        if ((route & 4) != 0) {
            target.QueueExternalCommand(name, value1, value2, glm::dvec3{0.0});
        } else {
            target.SetPendingCommand(name, value1, value2, mask);
            // The direct path runs the command before the steps; the queued one gets no explicit
            // run here.
            target.RunPendingCommand();
        }
        int const steps = 1 + (route >> 3) % 3;
        for (int step = 0; step < steps; ++step) {
            for (auto &vehicle : train) {
                vehicle->StepSystems(0.01);
                // Checked before the next vehicle steps, so the abort comes closest to the step
                // that spoiled the value.
                if (!finite_state(*vehicle)) {
                    std::abort();
                }
            }
        }
    }
    return 0;
}
