// The local (independent) brake valves FD1 and Knorr H1405.
#pragma once

#include "physics/driver_handle.h"

// FD1: the cylinder pressure follows the lever as a share of the maximum pressure.
class TFD1 : public TDriverHandle {
public:
    double MaxPressure = 0.0;
    double BrakePressure = 0.0;
    double ApplySpeed = 0.0;

    // The lever and the feed pressure are read; the cylinder pressure passed in is not.
    double GetPipeFlow(double position, double pipe, double feed, double dt) override;
    void InitHandle(double pressure) override;
    double GetControlPressure() override;

    void SetApplySpeed(double speed);
};

// Knorr H1405: above lever 0.5 it fills, below it vents, faster the further the lever is moved.
class TH1405 : public TDriverHandle {
public:
    double MaxPressure = 0.0;
    double BrakePressure = 0.0;

    double GetPipeFlow(double position, double pipe, double feed, double dt) override;
    void InitHandle(double pressure) override;
    double GetControlPressure() override;
};
