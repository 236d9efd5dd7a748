// The KE distributor valve TKE.
#include "physics/brake_ke.h"

#include <algorithm>

#include "physics/brake_valve_math.h"
#include "physics/pneumatics.h"

namespace {

constexpr int braking = brake_status::braking;
constexpr int filling = brake_status::filling;

} // namespace

TKE::TKE(double max_bp, double bcr, double bcd, double bvv, int bcn, int brake_delays,
         int material_code, int n_axles, int n_blocks_per_axle)
    : TBrake(max_bp, bcr, bcd, bvv, bcn, brake_delays, material_code, n_axles, n_blocks_per_axle),
      ImpulseChamber(std::make_shared<TReservoir>(1.0)),
      ControlRes(std::make_shared<TReservoir>(1.0)),
      DiscMaterial(is_disc_material(Material.get()))
{
}

void TKE::InitPressures(double pipe, double main_pipe, double low_pipe, double cylinder,
                        int delay_mode)
{
    // ControlRes is passed with capacity 5, replacing the 1 it was constructed with.
    init_control_valve(*this, *ControlRes, 5.0, pipe, main_pipe, cylinder, delay_mode);
    ImpulseChamber->SetCapacity(1.0);
    // Starting the impulse chamber at the cylinder pressure lets a vehicle set up braked stay
    // braked.
    ImpulseChamber->SetPressure(cylinder);
    // Must be set before GetPipeFlow runs, which divides by it. MaxBP 3.8 with pipes at 5.0 and
    // 3.5 gives 3.8 / 1.5, about 2.53.
    CylinderRatio = valve_pressure_ratio(MaxBP, main_pipe, low_pipe);
}

double TKE::GetPipeFlow(double pipe, double dt, double speed)
{
    // Pressures are read once, and the flows below are queued and applied together at the end. The
    // exception is quick service, which applies at once and refreshes v, while v0 keeps the
    // earlier value.
    const double a = AuxReservoir->Pressure();
    const double v0 = ValveChamber->Pressure();
    const double c = ControlRes->Pressure();
    const double b = ImpulseChamber->Pressure();
    const double y = Cylinder->Pressure();
    const double r = CylinderRatio;
    double v = v0;

    if (b <= 0.1) {
        if (c > v + 0.1) {
            if (!(Status & braking)) {
                // quick service: part of the valve chamber goes at once
                ValveChamber->Amount = v * 0.8 * ValveChamber->Capacity;
                ValveChamber->Apply();
                v = ValveChamber->Pressure();
                SoundFlags |= brake_sound::quick_service;
            }
            Status |= braking | filling;
        }
    } else {
        // t is the pipe reduction that the present impulse pressure answers: b 1.9 at ratio 2.53
        // gives 0.75. With c 5.0 and v 4.2 the reduction of 0.8 is larger, so filling starts. The
        // 0.003 margins keep the valve from switching back and forth around balance.
        const double t = b / r;
        if (!(Status & braking)) {
            if (c > t + v && (c - v) * r > 0.25)
                Status |= braking;
        } else if (c > v + 0.003 + t) {
            Status |= filling;
        } else {
            if (c < t + v)
                Status &= ~filling;
            if (c < v - 0.003 + t)
                Status &= ~(braking | filling);
        }
    }

    // The releaser bleeds the control reservoir until it falls below the valve chamber, then
    // switches itself off.
    if (Status & brake_status::releaser) {
        if (c >= v)
            ControlRes->AddFlow(orifice_flow(c, 0.0, 0.1) * dt);
        else
            Status &= ~brake_status::releaser;
    }

    double s = 0.0;
    // The control reservoir is joined to the valve chamber only while the impulse chamber is
    // nearly empty; otherwise braking would drain the reference pressure. A chamber more than 0.4
    // higher gets the small orifice, which limits overcharging.
    if (b <= 0.2)
        s = v > c + 0.4 ? 0.05 : 0.23;
    double d = s == 0.0 ? 0.0 : orifice_flow(c, v, 0.0015 * s) * dt;
    double z = -flow_through_valve_chamber(*ControlRes, *ValveChamber, d);

    const bool g = (DelayMode & brake_delay::G) != 0;
    // In G mode the impulse chamber empties through an orifice about a third the size, giving the
    // slow release.
    if (!(Status & braking))
        ImpulseChamber->AddFlow(-orifice_flow(0.0, b, (g ? 0.139 : 0.422) * 0.001) * dt);
    if ((Status & filling) && b < MaxBP) {
        s = g ? 0.113 : 0.749;
        // Until the cylinder reaches 0.5 the orifice is widened, from 0.113 to 0.898 in G and from
        // 0.749 to 1.534 otherwise.
        if (y < 0.5)
            s += 0.785;
        d = orifice_flow(a, b, s * 0.001) * dt;
        AuxReservoir->AddFlow(d);
        ImpulseChamber->AddFlow(-d);
    }

    const bool rapid_mode = (DelayMode & brake_delay::R) != 0;
    if (DiscMaterial)
        RapidOn = rapid_mode;
    else
        RapidOn = rapid_mode && (RV < 0.0 || speed > RV + 20.0 || (RapidOn && speed > RV));

    double f = 1.0;
    // A RapidDrop of 0.5 gives f 0.5 with the stage on, doubling the target. A drop of -0.5 gives
    // f 1.5 with the stage off, lowering it.
    if (RapidDrop * RapidDrop > 0.001) {
        double u = RapidOn ? 1.0 : 0.0;
        if (RapidDrop <= 0.0)
            u = 1.0 - u;
        f = 1.0 - u * RapidDrop;
    }
    // Dividing f by the load factor multiplies the target by it: b 2.0 with factor 0.6 gives 1.2.
    f /= LoadFactor > 0.0 ? LoadFactor : 1.0;
    f = std::max(f, 0.001); // a rapid factor of 0 would divide by 0

    const bool antislip = (Status & brake_status::antislip_vent) != 0;
    double target = std::max(b / f, LocalPressure);
    if (antislip)
        target = MaxASBP < 0.1 ? 0.0 : std::max(target, MaxASBP);

    // The factor 8 lets a local demand above 0.0375 pass the 0.3 fill threshold even with no
    // impulse pressure.
    const double control = std::max(b, 8.0 * LocalPressure);
    if (y > target + 0.005 || control < 0.25)
        Cylinder->AddFlow(-vent_flow_to_limit(y, 0.0, 0.05, target, 0.1) * dt);
    if (y < target - 0.005 && control > 0.3) {
        d = fill_flow_to_limit(a, y, 0.05, target, 0.1) * dt;
        AuxReservoir->AddFlow(-d);
        Cylinder->AddFlow(d);
    }

    s = 0.0;
    // The auxiliary reservoir is charged only while it is not above the valve chamber, so braking
    // air cannot flow back toward the pipe.
    if (a <= v0)
        s = a < c - 0.3 ? 0.6 : 0.13;
    d = (s != 0.0 && (target < 0.25 || a < v0 + 0.05)) ? orifice_flow(a, v0, 0.02 * AuxOrifice * s / 1.87) * dt
                                         : 0.0;
    z += flow_through_valve_chamber(*AuxReservoir, *ValveChamber, d);

    const double p = orifice_flow(pipe, v, 0.01) * dt;
    ValveChamber->AddFlow(-p);

    apply_valve_flows(*this, *ControlRes);
    // The impulse chamber belongs to TKE, so its queued flows need their own Apply.
    ImpulseChamber->Apply();
    return p - z;
}

double TKE::GetMainPipeFlow(double main_pipe, double dt)
{
    return charge_from_main_pipe(*AuxReservoir, main_pipe, dt);
}

double TKE::GetControlReservoirPressure()
{
    return ControlRes->Pressure();
}

void TKE::SetRapidFactor(double rm)
{
    RapidDrop = 1.0 - rm;
}

void TKE::SetLoadData(double tare_mass, double loaded_mass, double tare_pressure)
{
    // LoadFactor is not recalculated here; the new data takes effect at the next SetLoadMass.
    TareMass = tare_mass;
    LoadedMass = loaded_mass;
    TarePressure = tare_pressure;
}

void TKE::SetLocalBrakePressure(double pressure)
{
    LocalPressure = pressure;
}

void TKE::SetLoadMass(double mass)
{
    LoadFactor = valve_load_factor(MaxBP, TareMass, LoadedMass, TarePressure, mass);
}

void TKE::EmptyReservoirs()
{
    TBrake::EmptyReservoirs();
    empty_reservoir(*ControlRes);
    empty_reservoir(*ImpulseChamber);
}
