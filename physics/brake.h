// The distributor-valve base TBrake: reservoirs, cylinder, friction material, status bits.
#pragma once

#include <cstdint>
#include <memory>

class TReservoir;
class TBrakeCyl;
class TFricMat;

// Bits of TBrake::Status.
namespace brake_status {
constexpr int braking = 1;      // the cylinder (or impulse chamber) is not vented
constexpr int filling = 2;      // air flows from the auxiliary reservoir; braking alone is lap
constexpr int releaser = 8;     // releaser (bail-off) operated
constexpr int antislip_vent = 0x20;
constexpr int antislip_add = 0x40;
constexpr int cut_off = 0x80;   // the vehicle passes pipe pressure 0 and drops the returned flow
} // namespace brake_status

// Bits of TBrake::SoundFlags.
namespace brake_sound {
constexpr int quick_service = 1;
} // namespace brake_sound

// Bits of the brake-delay modes (AllowedDelayModes, DelayMode).
namespace brake_delay {
constexpr int G = 1;
constexpr int P = 2;
constexpr int R = 4;
constexpr int Mg = 8;
} // namespace brake_delay

// A vehicle's distributor valve. The base class has no valve action: its step only applies
// the pending flows of its reservoirs and exchanges no air with the brake pipe. Pressures are
// gauge bar, speeds km/h, times s.
class TBrake {
public:
    std::shared_ptr<TBrakeCyl> Cylinder;
    std::shared_ptr<TReservoir> AuxReservoir;
    std::shared_ptr<TReservoir> ValveChamber;
    std::int32_t AllowedDelayModes = 0;
    std::int32_t DelayMode = brake_delay::P;
    std::shared_ptr<TFricMat> Material;
    double MaxBP = 0.0;
    double AuxOrifice = 0.0;      // scale of the auxiliary-reservoir charging orifice
    double CylinderOrifice = 0.0; // scale of the cylinder orifices
    bool DirectValveOpen = false;
    double MaxASBP = 0.0;
    double RV = 0.0;              // rapid-mode switch speed
    std::int32_t UniversalFunctions = 0;
    std::int32_t Status = 0;
    std::int32_t SoundFlags = 0;

    // The base ignores the axle count and the blocks per axle; they are there for the
    // subclasses, which every vehicle constructs with the same nine values.
    TBrake(double max_bp, double bcr, double bcd, double bvv, int bcn, int brake_delays,
           int material_code, int n_axles, int n_blocks_per_axle);
    virtual ~TBrake();

    TBrake(const TBrake &) = delete;
    TBrake &operator=(const TBrake &) = delete;

    // pipe: brake-pipe pressure, main_pipe: main-pipe pressure, low_pipe: lowest working pipe
    // pressure, cylinder: initial cylinder pressure.
    virtual void InitPressures(double pipe, double main_pipe, double low_pipe, double cylinder,
                               int delay_mode);
    // One step; returns the air given to (positive) or taken from (negative) the brake pipe.
    virtual double GetPipeFlow(double pipe, double dt, double speed);
    virtual double GetMainPipeFlow(double main_pipe, double dt);
    virtual double GetDynamicBrakePressure();
    virtual double GetControlReservoirPressure();
    virtual void SetEPInput(double demand);
    virtual void SetRapidFactor(double rm);
    virtual void SetRapidThreshold(double rv);
    virtual void SetLoadData(double tare_mass, double loaded_mass, double tare_pressure);
    virtual void SetLocalBrakePressure(double pressure);
    virtual void SetLoadMass(double mass);
    virtual void EmptyReservoirs();
    virtual void ApplyLeak(double factor);
    virtual void SetDynamicShare(double share);
    virtual void SetUniversalFunctions(int bits);

    double BrakeCylinderPressure() const;
    double AuxiliaryReservoirPressure() const;
    double ValveChamberPressure() const;
    int GetStatus() const;
    int TakeSoundFlags();
    void SetReleaser(bool on);
    bool ReleaserActive() const;
    // code 0..3: bit 0 of the code sets antislip_add, bit 1 sets antislip_vent.
    void SetAntiSlipBits(int code);
    void SetAntiSlipPressure(double pressure);
    // Accepted only when every bit of mode is allowed and it differs from the mode in force.
    bool SetDelayMode(int mode);
    double FrictionCoefficient(double speed, double force_per_block) const;
};
