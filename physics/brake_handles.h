// The train brake handles: the FV4a, M394, Knorr, St113, test, EP (FVel6, FVE408) and MHZ kinds.
#pragma once

#include "physics/driver_handle.h"

// FV4a: an equalising reservoir driven by the lever, an overcharge timer in the charging position
// and a charging stroke that lags the pipe behind the limit it is set to.
class TFV4aM : public TDriverHandle {
public:
    double ControlPressure = 0.0;
    double TimePressure = 0.0;
    double PipeLimit = 0.0;
    double FillPressure = 0.0;
    double ReductionAdjust = 0.0;
    bool StrokeActive = false;

    double GetPipeFlow(double position, double pipe, double feed, double dt) override;
    void InitHandle(double pressure) override;
    double GetControlPressure() override;
    double GetRegulatedPressure() override;
    void AdjustReduction(double value) override;
    double SoundLevel(int index) override;
    double PositionTable(int index) override;
};

class TM394 : public TDriverHandle {
public:
    double ControlPressure = 0.0;
    double ReductionAdjust = 0.0;

    TM394();

    double GetPipeFlow(double position, double pipe, double feed, double dt) override;
    void InitHandle(double pressure) override;
    double GetControlPressure() override;
    double GetRegulatedPressure() override;
    void AdjustReduction(double value) override;
    double PositionTable(int index) override;
};

// Knorr: each position either follows the pipe, holds or halves the control pressure.
class TH14K1 : public TDriverHandle {
public:
    double ControlPressure = 0.0;
    double ReductionAdjust = 0.0;

    TH14K1();

    double GetPipeFlow(double position, double pipe, double feed, double dt) override;
    void InitHandle(double pressure) override;
    double GetControlPressure() override;
    double GetRegulatedPressure() override;
    void AdjustReduction(double value) override;
    double PositionTable(int index) override;

protected:
    // The Knorr step at a table index, with control the pressure in the control role.
    double KnorrFlow(int index, double &control, double pipe, double feed, double dt) const;
};

// Knorr valve with an electro-pneumatic position in front of running: lever positions 1 and up
// act as the Knorr position one lower.
class TSt113 : public TH14K1 {
public:
    double EPDemand = 0.0;
    double StepPressure = 0.0;

    double GetPipeFlow(double position, double pipe, double feed, double dt) override;
    void InitHandle(double pressure) override;
    double GetControlPressure() override;
    double GetEPBrakeDemand() override;
    double PositionTable(int index) override;
};

// A test valve on the FV4a pressure table; its position table is all zero.
class Ttest : public TDriverHandle {
public:
    double ControlPressure = 0.0;

    double GetPipeFlow(double position, double pipe, double feed, double dt) override;
    void InitHandle(double pressure) override;
};

// Electro-pneumatic handle: the pneumatic part only holds the pipe at running pressure or vents
// it; the braking positions demand EP braking.
class TFVel6 : public TDriverHandle {
public:
    double EPDemand = 0.0;
    double LastPipePressure = 0.0;

    double GetPipeFlow(double position, double pipe, double feed, double dt) override;
    void InitHandle(double pressure) override;
    double GetControlPressure() override;
    double GetEPBrakeDemand() override;
    double GetRegulatedPressure() override;
    double SoundLevel(int index) override;
    double PositionTable(int index) override;
};

// Electro-pneumatic handle with five EP braking steps.
class TFVE408 : public TFVel6 {
public:
    double GetPipeFlow(double position, double pipe, double feed, double dt) override;
    void InitHandle(double pressure) override;
    double PositionTable(int index) override;
};

// EN57 unit handle (also "MHZ_K8P"): graded pipe reduction over ten positions, and an
// electro-dynamic brake demand that follows the lever.
class TMHZ_EN57 : public TDriverHandle {
public:
    double ControlPressure = 0.0;
    double TimePressure = 0.0;
    double EDDemand = 0.0;
    double ReductionAdjust = 0.0;
    bool OverloadEnabled = false;
    double HGDP1 = 0.0;
    double OMP = 1.0;
    double OPD = 0.045;

    double GetPipeFlow(double position, double pipe, double feed, double dt) override;
    void InitHandle(double pressure) override;
    double GetControlPressure() override;
    double GetEDBrakeDemand(double position) override;
    double GetRegulatedPressure() override;
    void AdjustReduction(double value) override;
    double SoundLevel(int index) override;
    double PositionTable(int index) override;
    void ConfigureHandle(bool hao, bool hmo, double hgdp1, double hgdp2, double omp,
                         double opd) override;

protected:
    // The overcharge pressure the charging position adds.
    double OverchargePressure();
};

// Five-position MHZ handle: running, lap, service and emergency, with a charging position.
class TMHZ_K5P : public TMHZ_EN57 {
public:
    double FillOrificeFactor = 1.0;

    TMHZ_K5P();

    double GetPipeFlow(double position, double pipe, double feed, double dt) override;
    void InitHandle(double pressure) override;
    double GetControlPressure() override;
    double GetEDBrakeDemand(double position) override;
    double GetRegulatedPressure() override;
    double PositionTable(int index) override;
    void ConfigureHandle(bool hao, bool hmo, double hgdp1, double hgdp2, double omp,
                         double opd) override;

protected:
    // Lever positions where the lap band starts and the emergency band starts.
    virtual double LapBandStart() const;
    virtual double EmergencyBandStart() const;
};

// Six-position MHZ handle: as the five-position one with the lap and emergency bands one higher.
class TMHZ_6P : public TMHZ_K5P {
public:
    double PositionTable(int index) override;

protected:
    double LapBandStart() const override;
    double EmergencyBandStart() const override;
};
