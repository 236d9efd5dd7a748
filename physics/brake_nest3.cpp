// The ESt3/ESt4-type distributor valve TNESt3.
#include "physics/brake_nest3.h"

#include <algorithm>

#include "physics/brake_ed_core.h"
#include "physics/brake_valve_math.h"
#include "physics/pneumatics.h"
#include "physics/relays.h"

namespace {

bool contains(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TNESt3::TNESt3(double max_bp, double bcr, double bcd, double bvv, int bcn, int brake_delays,
               int material_code, int n_axles, int n_blocks_per_axle)
    : TBrake(max_bp, bcr, bcd, bvv, bcn, brake_delays, material_code, n_axles, n_blocks_per_axle),
      ControlRes(std::make_shared<TReservoir>(15.0)),
      IntermediateChamber(std::make_shared<TReservoir>(5.0)),
      Orifices(ed_orifice_table())
{
    // Creates the impulse chamber and relays, which InitPressures and GetPipeFlow dereference
    // without checking.
    SetUpFromType(0, std::string());
}

// Builds a chain in which each relay reads the one before: impulse chamber, main relay, optional
// second relay, load relay. Markers are searched for anywhere in the type text, and the method can
// be called again to rebuild the chain.
void TNESt3::SetUpFromType(int size, const std::string &type_text)
{
    // the impulse chamber may be replaced below; its air moves to the new one
    const double impulse_air = ImpulseChamber ? ImpulseChamber->Amount : 0.0;

    HBG300 = contains(type_text, "HBG300");
    // Without this, a second relay from an earlier type would stay in the chain.
    SecondRelay.reset();
    if (contains(type_text, "ESt3")) {
        RelayRatio = 0.7;
        auto chamber = std::make_shared<TReservoir>(1.0);
        auto first = std::make_shared<TRura>();
        auto second = std::make_shared<TRura>();
        first->SetInput(chamber);
        second->SetInput(first);
        ImpulseChamber = chamber;
        MainRelay = first;
        SecondRelay = second;
    } else {
        RelayRatio = -1.0;
        // One TRapid serves as both impulse chamber and main relay, so both pointers share the
        // same object.
        auto rapid = std::make_shared<TRapid>(1.0);
        rapid->SetRapidParameters(RV, size);
        ImpulseChamber = rapid; // the rapid relay holds the impulse air itself
        MainRelay = rapid;
    }
    ImpulseChamber->Amount = impulse_air;

    // A match here also replaces the second relay of an ESt3 valve, taking its input from the main
    // relay instead. With both markers present, -s216 wins over -ED.
    AntiSlipRelay = contains(type_text, "-s216");
    std::shared_ptr<TPrzekladnik> second;
    if (AntiSlipRelay)
        second = std::make_shared<TPrzeciwposlizg>();
    else if (contains(type_text, "-ED"))
        second = std::make_shared<TPrzekED>();
    if (second) {
        second->SetInput(MainRelay);
        SecondRelay = second;
    }

    if (!contains(type_text, "AL2") && contains(type_text, "PZZ"))
        LoadRelay = std::make_shared<TPrzek_PZZ>();
    else
        LoadRelay = std::make_shared<TPrzekCiagly>();
    // The load relay reads the last relay in the chain. It is newly created, so the current load
    // factor has to be handed to it again.
    LoadRelay->SetInput(SecondRelay ? SecondRelay : MainRelay);
    LoadRelay->SetRatio(LoadFactor);
}

void TNESt3::InitPressures(double pipe, double main_pipe, double low_pipe, double cylinder,
                           int delay_mode)
{
    init_control_valve(*this, *ControlRes, 15.0, pipe, main_pipe, cylinder, delay_mode);
    IntermediateChamber->SetCapacity(5.0);
    IntermediateChamber->SetPressure(pipe);
    // Replaces the whole status word, so it has to come after init_control_valve.
    Status = cylinder > 1.0 ? brake_status::braking : 0; // a valve set up braked stays braked
    // The main pipe counts 0.05 lower here, which raises the ratio slightly: MaxBP 3.8 with 5.0
    // and 3.5 gives 3.8 / 1.45, about 2.62.
    CylinderRatio = valve_pressure_ratio(MaxBP, main_pipe - 0.05, low_pipe);
    MainRelay->SetRapidStatus(false);
    DiscMaterial = is_disc_material(Material.get());

    ImpulseChamber->SetCapacity(1.0);
    // The relay chain takes its input from this chamber, so it starts from the cylinder's
    // pressure.
    ImpulseChamber->SetPressure(cylinder);
    Orifices = ed_orifice_table();
    Closing = false;
    QuickBlock = false;
}

double TNESt3::RelayOutput() const
{
    return LoadRelay->Pressure();
}

double TNESt3::GetPipeFlow(double pipe, double dt, double speed)
{
    // Collects this valve's chambers and latches for the shared ed_ steps. Their order matters:
    // the triple valve works on the pressures just read, the cylinder relay needs the target, and
    // ed_apply comes last to finish the queued flows.
    ed_valve_parts parts{*this,    *ControlRes,   *IntermediateChamber, *ImpulseChamber,
                         Orifices, CylinderRatio, QuickBlock,           Closing};
    ed_pressures p = ed_read(parts);
    ed_triple_valve(parts, p, dt);

    // The higher of the automatic and the local demand wins; the two are not added.
    double target = std::max(RelayOutput(), LocalPressure);
    double m = 1.0;
    bool fill_blocked = false;
    // Only a valve with the -s216 relay reacts to these anti-slip bits. The add bit with MaxASBP
    // below 0.1 sets the target to 0 and passes 3.0 instead of 1.0, while the vent bit only blocks
    // filling.
    if (AntiSlipRelay) {
        if (UniversalFunctions & 0x10)
            target = std::max(target, MaxASBP);
        if (MaxASBP < 0.1 && (Status & brake_status::antislip_add)) {
            m = 3.0;
            target = 0.0;
        }
        fill_blocked = (Status & brake_status::antislip_vent) != 0;
    }
    ed_cylinder_relay(parts, p, target, m, fill_blocked, dt);

    const double flow = ed_charging(parts, p, pipe, dt);
    ed_apply(parts);
    return flow;
}

void TNESt3::SetLoadData(double tare_mass, double loaded_mass, double tare_pressure)
{
    TareMass = tare_mass;
    LoadedMass = loaded_mass;
    TarePressure = tare_pressure;
}

void TNESt3::SetLocalBrakePressure(double pressure)
{
    LocalPressure = pressure;
}

void TNESt3::SetLoadMass(double mass)
{
    LoadFactor = valve_load_factor(MaxBP, TareMass, LoadedMass, TarePressure, mass);
    // The load relay has its own ratio, so changing LoadFactor alone would not alter the braking.
    LoadRelay->SetRatio(LoadFactor);
}

void TNESt3::EmptyReservoirs()
{
    TBrake::EmptyReservoirs();
    empty_reservoir(*ControlRes);
    empty_reservoir(*IntermediateChamber);
    empty_reservoir(*ImpulseChamber);
    // SecondRelay may be null. When a TRapid is in use, the main relay is the impulse chamber
    // emptied just above, and emptying it again does no harm.
    for (TPrzekladnik *relay : {MainRelay.get(), SecondRelay.get(), LoadRelay.get()})
        if (relay)
            empty_reservoir(*relay);
}
