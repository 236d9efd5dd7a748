// The KE distributor valve TKE: impulse chamber, load-weighed relay and rapid stage.
#pragma once

#include <memory>

#include "physics/brake.h"

class TReservoir;

class TKE : public TBrake {
public:
    std::shared_ptr<TReservoir> ImpulseChamber; // capacity 1
    std::shared_ptr<TReservoir> ControlRes;     // capacity 1 until InitPressures
    bool RapidOn = false;
    double CylinderRatio = 0.0;
    double TareMass = 0.0;
    double LoadedMass = 0.0;
    double TarePressure = 0.0;
    double LoadFactor = 1.0; // the relay divides by it; 1 until the first SetLoadMass
    double RapidDrop = 0.0;  // 1 - RM
    double LocalPressure = 0.0;

    TKE(double max_bp, double bcr, double bcd, double bvv, int bcn, int brake_delays,
        int material_code, int n_axles, int n_blocks_per_axle);

    void InitPressures(double pipe, double main_pipe, double low_pipe, double cylinder,
                       int delay_mode) override;
    double GetPipeFlow(double pipe, double dt, double speed) override;
    double GetMainPipeFlow(double main_pipe, double dt) override;
    double GetControlReservoirPressure() override;
    void SetRapidFactor(double rm) override;
    void SetLoadData(double tare_mass, double loaded_mass, double tare_pressure) override;
    void SetLocalBrakePressure(double pressure) override;
    void SetLoadMass(double mass) override;
    void EmptyReservoirs() override;

private:
    bool DiscMaterial = false; // discs switch the rapid stage at any speed
};
