// The CV1 distributor valve TCV1 and its relay form TCV1L_TR.
#pragma once

#include <memory>

#include "physics/brake.h"

class TReservoir;

class TCV1 : public TBrake {
public:
    double CylinderRatio = 0.0;
    std::shared_ptr<TReservoir> ControlRes; // capacity 1 until InitPressures

    TCV1(double max_bp, double bcr, double bcd, double bvv, int bcn, int brake_delays,
         int material_code, int n_axles, int n_blocks_per_axle);

    void InitPressures(double pipe, double main_pipe, double low_pipe, double cylinder,
                       int delay_mode) override;
    double GetPipeFlow(double pipe, double dt, double speed) override;
    double GetControlReservoirPressure() override;
    void EmptyReservoirs() override;

protected:
    // b: the triple-valve side (cylinder, or impulse chamber in TCV1L_TR). Returns the air
    // taken from the pipe at once when braking starts from release.
    double UpdateStatus(double b);
    // The flows of one step on the triple-valve side (cylinder or impulse chamber) at
    // pressure b, with the vent and fill orifice scales of the side; returns p - Z.
    double TripleValveFlows(double pipe, double dt, double b, double extra, TReservoir &side,
                            double vent_scale, double fill_scale, bool fill_limited);
};

// CV1 with an impulse chamber and a relay; the independent brake acts through the relay.
class TCV1L_TR : public TCV1 {
public:
    std::shared_ptr<TReservoir> ImpulseChamber; // capacity 1 until InitPressures
    double LocalPressure = 0.0;

    TCV1L_TR(double max_bp, double bcr, double bcd, double bvv, int bcn, int brake_delays,
             int material_code, int n_axles, int n_blocks_per_axle);

    void InitPressures(double pipe, double main_pipe, double low_pipe, double cylinder,
                       int delay_mode) override;
    double GetPipeFlow(double pipe, double dt, double speed) override;
    double GetMainPipeFlow(double main_pipe, double dt) override;
    void SetLocalBrakePressure(double pressure) override;
};
