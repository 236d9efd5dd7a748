// The ESt family of distributor valves: TESt, TESt4R, TLSt, TEStED, TEStEP2, TEStEP1.
#pragma once

#include <array>
#include <memory>

#include "physics/brake.h"

class TReservoir;

// The basic ESt valve: a control reservoir against the valve chamber drives the cylinder
// directly.
class TESt : public TBrake {
public:
    std::shared_ptr<TReservoir> ControlRes; // capacity 15 from InitPressures on
    double CylinderRatio = 0.0;             // MaxBP / (main pipe - low pipe)

    TESt(double max_bp, double bcr, double bcd, double bvv, int bcn, int brake_delays,
         int material_code, int n_axles, int n_blocks_per_axle);

    void InitPressures(double pipe, double main_pipe, double low_pipe, double cylinder,
                       int delay_mode) override;
    double GetPipeFlow(double pipe, double dt, double speed) override;
    double GetControlReservoirPressure() override;
    void EmptyReservoirs() override;

protected:
    // b is the triple-valve side: the cylinder here, the impulse chamber in TESt4R.
    void UpdateStatus(double b);
    void ApplyReleaser(double dt);
    double ControlOrificeFactor(double b) const;
    double AuxOrificeFactor(double b) const;
};

// ESt4 with a relay: the cylinder follows an impulse chamber, with a rapid (high-speed) stage.
class TESt4R : public TESt {
public:
    bool RapidOn = false;
    std::shared_ptr<TReservoir> ImpulseChamber; // capacity 1
    double RapidLag = 0.0;

    TESt4R(double max_bp, double bcr, double bcd, double bvv, int bcn, int brake_delays,
           int material_code, int n_axles, int n_blocks_per_axle);

    void InitPressures(double pipe, double main_pipe, double low_pipe, double cylinder,
                       int delay_mode) override;
    double GetPipeFlow(double pipe, double dt, double speed) override;
};

// The locomotive valve: the cylinder pressure is proportional to control minus reference
// chamber; its auxiliary reservoir is charged from the main (feed) pipe.
class TLSt : public TESt4R {
public:
    double LocalPressure = 0.0; // independent-brake demand; the EP pressure in the EP valves
    double RapidDrop = 0.0;     // 1 - RM
    double DynamicShare = 0.0;

    using TESt4R::TESt4R;

    void InitPressures(double pipe, double main_pipe, double low_pipe, double cylinder,
                       int delay_mode) override;
    double GetPipeFlow(double pipe, double dt, double speed) override;
    double GetMainPipeFlow(double main_pipe, double dt) override;
    double GetDynamicBrakePressure() override;
    void SetRapidFactor(double rm) override;
    void SetLocalBrakePressure(double pressure) override;
    void SetDynamicShare(double share) override;
};

// The EStED valve of electric multiple units: an intermediate chamber between valve chamber
// and control reservoir, an impulse chamber and a load-weighed relay.
class TEStED : public TLSt {
public:
    std::shared_ptr<TReservoir> IntermediateChamber; // capacity 5
    std::array<double, 11> Orifices{};
    bool QuickBlock = false;
    bool Closing = false;
    double TareMass = 0.0;
    double LoadedMass = 0.0;
    double TarePressure = 0.0;
    double LoadFactor = 1.0; // 1 until the first SetLoadMass, so the valve brakes at once

    TEStED(double max_bp, double bcr, double bcd, double bvv, int bcn, int brake_delays,
           int material_code, int n_axles, int n_blocks_per_axle);

    void InitPressures(double pipe, double main_pipe, double low_pipe, double cylinder,
                       int delay_mode) override;
    double GetPipeFlow(double pipe, double dt, double speed) override;
    double GetDynamicBrakePressure() override;
    void SetLoadData(double tare_mass, double loaded_mass, double tare_pressure) override;
    void SetLoadMass(double mass) override;
};

// The electro-pneumatic valve with a continuous (+1 fill, -1 vent) EP demand.
class TEStEP2 : public TLSt {
public:
    double TareMass = 0.0;
    double LoadedMass = 0.0;
    double TarePressure = 0.0;
    double LoadFactor = 1.0;
    double EPDemand = 0.0;

    using TLSt::TLSt;

    void InitPressures(double pipe, double main_pipe, double low_pipe, double cylinder,
                       int delay_mode) override;
    double GetPipeFlow(double pipe, double dt, double speed) override;
    void SetEPInput(double demand) override;
    void SetLoadData(double tare_mass, double loaded_mass, double tare_pressure) override;
    void SetLoadMass(double mass) override;
    // Moves LocalPressure toward the EP demand.
    virtual void EPValveStep(double dt);
};

// The electro-pneumatic valve whose demand's fractional part is the wanted share of MaxBP.
class TEStEP1 : public TEStEP2 {
public:
    using TEStEP2::TEStEP2;

    void SetEPInput(double demand) override;
    void EPValveStep(double dt) override;
};
