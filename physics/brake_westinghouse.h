// The Westinghouse triple valve TWest, with a direct (independent and EP) path.
#pragma once

#include "physics/brake.h"

class TWest : public TBrake {
public:
    double LocalPressure = 0.0;  // independent-brake demand or the pressure the EP control reached
    double LocalBrakeFlow = 0.0; // air drawn from the main pipe by the direct path last step, <= 0
    double EPDemand = 0.0;
    double TareMass = 0.0;
    double LoadedMass = 0.0;
    double TarePressure = 0.0;
    double LoadFactor = 1.0; // 1 until the first SetLoadMass

    using TBrake::TBrake;

    void InitPressures(double pipe, double main_pipe, double low_pipe, double cylinder,
                       int delay_mode) override;
    double GetPipeFlow(double pipe, double dt, double speed) override;
    double GetMainPipeFlow(double main_pipe, double dt) override;
    void SetEPInput(double demand) override;
    void SetLoadData(double tare_mass, double loaded_mass, double tare_pressure) override;
    void SetLocalBrakePressure(double pressure) override;
    void SetLoadMass(double mass) override;
};
