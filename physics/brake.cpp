// The distributor-valve base TBrake.
#include "physics/brake.h"

#include <numbers>

#include "physics/friction_materials.h"
#include "physics/pneumatics.h"

namespace {

// Provides the state and default behaviour that distributor valves build on. The constructor sizes
// the cylinder and reservoirs, InitPressures fills them, and each GetPipeFlow step applies the
// flows queued on them. Status bits, sound flags and the delay mode are plain state that callers
// set or read between steps. Several setters are empty, so subclasses override those whose input
// they use.
constexpr double valve_chamber_capacity = 0.25;

} // namespace

// The cylinder volume is bcn cylinders of radius bcr and length bcd, times 1000 to turn cubic
// metres into litres: 0.2, 0.2 and one cylinder give about 25.1.
TBrake::TBrake(double max_bp, double bcr, double bcd, double bvv, int bcn, int brake_delays,
               int material_code, int n_axles, int n_blocks_per_axle)
    : Cylinder(std::make_shared<TBrakeCyl>(bcd * bcn * bcr * bcr * std::numbers::pi * 1000.0)),
      AuxReservoir(std::make_shared<TReservoir>(bvv)),
      ValveChamber(std::make_shared<TReservoir>(valve_chamber_capacity)),
      AllowedDelayModes(brake_delays),
      Material(make_friction_material(material_code)),
      MaxBP(max_bp),
      AuxOrifice(bvv * 0.0128),
      CylinderOrifice(bcn * bcr * bcr * bcd * 210.88 * max_bp / 4.2)
{
}

TBrake::~TBrake() = default;

// The main pipe and low pipe pressures have no effect in the base; chamber and auxiliary reservoir
// both start at brake pipe pressure.
void TBrake::InitPressures(double pipe, double main_pipe, double low_pipe, double cylinder,
                           int delay_mode)
{
    ValveChamber->SetPressure(pipe);
    AuxReservoir->SetPressure(pipe);
    Cylinder->SetPressure(cylinder);
    DelayMode = delay_mode;
}

double TBrake::GetPipeFlow(double pipe, double dt, double speed)
{
    ValveChamber->Apply();
    Cylinder->Apply();
    AuxReservoir->Apply();
    return 0.0;
}

double TBrake::GetMainPipeFlow(double main_pipe, double dt)
{
    return 0.0;
}

double TBrake::GetDynamicBrakePressure()
{
    return 0.0;
}

// The base has no separate control reservoir and reports the auxiliary one.
double TBrake::GetControlReservoirPressure()
{
    return AuxReservoir->Pressure();
}

void TBrake::SetEPInput(double demand) {}

void TBrake::SetRapidFactor(double rm) {}

void TBrake::SetRapidThreshold(double rv)
{
    RV = rv;
}

void TBrake::SetLoadData(double tare_mass, double loaded_mass, double tare_pressure) {}

void TBrake::SetLocalBrakePressure(double pressure) {}

void TBrake::SetLoadMass(double mass) {}

void TBrake::EmptyReservoirs()
{
    // the cylinder keeps its air
    ValveChamber->Amount = 0.0;
    // Pending flow is cleared along with the amount, or the next Apply would bring it back.
    ValveChamber->PendingFlow = 0.0;
    AuxReservoir->Amount = 0.0;
    AuxReservoir->PendingFlow = 0.0;
}

void TBrake::ApplyLeak(double factor)
{
    // Leakage grows with pressure, and the valve chamber's is scaled by a further 0.01. At 5 bar
    // and factor 0.001 the flows are -0.005 and -0.00005.
    AuxReservoir->AddFlow(-AuxReservoir->Pressure() * factor);
    ValveChamber->AddFlow(-ValveChamber->Pressure() * factor * 0.01);
    AuxReservoir->Apply();
    ValveChamber->Apply();
}

void TBrake::SetDynamicShare(double share) {}

void TBrake::SetUniversalFunctions(int bits)
{
    UniversalFunctions = bits;
}

double TBrake::BrakeCylinderPressure() const
{
    return Cylinder->Pressure();
}

double TBrake::AuxiliaryReservoirPressure() const
{
    return AuxReservoir->Pressure();
}

double TBrake::ValveChamberPressure() const
{
    return ValveChamber->Pressure();
}

int TBrake::GetStatus() const
{
    return Status;
}

// Reading clears the flags, so each sound event is handed out once and a second reader would miss
// it.
int TBrake::TakeSoundFlags()
{
    const int flags = SoundFlags;
    SoundFlags = 0;
    return flags;
}

void TBrake::SetReleaser(bool on)
{
    if (on)
        Status |= brake_status::releaser;
    else
        Status &= ~brake_status::releaser;
}

bool TBrake::ReleaserActive() const
{
    return (Status & brake_status::releaser) != 0;
}

void TBrake::SetAntiSlipBits(int code)
{
    // Both bits are cleared first, so code 0 switches both off; code 2 sets vent alone and code 3
    // sets both.
    Status &= ~(brake_status::antislip_vent | brake_status::antislip_add);
    if (code / 2 == 1)
        Status |= brake_status::antislip_vent;
    if (code % 2 == 1)
        Status |= brake_status::antislip_add;
}

void TBrake::SetAntiSlipPressure(double pressure)
{
    MaxASBP = pressure;
}

bool TBrake::SetDelayMode(int mode)
{
    // With allowed modes 3, mode 4 is refused because the mask leaves 0, while mode 2 is accepted
    // unless already in force.
    if ((mode & AllowedDelayModes) != mode || mode == DelayMode)
        return false;
    DelayMode = mode;
    return true;
}

double TBrake::FrictionCoefficient(double speed, double force_per_block) const
{
    // The material takes force first and speed second, the reverse of this method's parameters.
    return Material->GetFrictionCoefficient(force_per_block, speed);
}
