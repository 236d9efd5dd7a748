// Pneumatic relays of the ESt3-type valve: TPrzekladnik and its kinds.
#pragma once

#include <memory>

#include "physics/pneumatics.h"

// A relay: a small reservoir that passes air in proportion to a control pressure. The valve
// that owns it connects the relays into a chain and reads the end of the chain; the step
// itself does nothing, the valve moves the air.
class TPrzekladnik : public TReservoir {
public:
    std::shared_ptr<TReservoir> Input; // the reservoir the relay is connected to

    using TReservoir::TReservoir;

    virtual void Update(double dt);
    virtual void SetInput(std::shared_ptr<TReservoir> input);
    virtual void SetRatio(double ratio);
    virtual void SetRapidParameters(double threshold, double cylinder_diameter);
    virtual void SetRapidStatus(bool on);
    virtual void SetLimit(double pressure);
    virtual void SetAntiSlip(bool on);
};

// A pipe: reads as the pressure of the reservoir it is connected to (0 while unconnected).
class TRura : public TPrzekladnik {
public:
    using TPrzekladnik::TPrzekladnik;

    // ScaledPressure follows, since the reservoir's is 0.1 x Pressure().
    double Pressure() const override;
};

class TPrzeciwposlizg : public TRura {
public:
    using TRura::TRura;
};

class TPrzekED : public TRura {
public:
    double Ratio = 1.0;

    using TRura::TRura;

    void SetRatio(double ratio) override;
};

// The rapid relay holds its own air: the valve uses it as its impulse chamber.
class TRapid : public TPrzekladnik {
public:
    double Threshold = 0.0;
    bool RapidStatus = false;
    double FillArea = 0.019635;
    double VentArea = 0.019635;

    using TPrzekladnik::TPrzekladnik;

    void SetRapidParameters(double threshold, double cylinder_diameter) override;
    void SetRapidStatus(bool on) override;
};

// A load relay: reads its input's pressure times the load ratio (its own air while
// unconnected).
class TPrzekCiagly : public TPrzekladnik {
public:
    double Ratio = 1.0;

    using TPrzekladnik::TPrzekladnik;

    double Pressure() const override;
    void SetRatio(double ratio) override;
};

class TPrzek_PZZ : public TPrzekladnik {
public:
    double Ratio = 1.0;

    using TPrzekladnik::TPrzekladnik;

    double Pressure() const override;
    void SetRatio(double ratio) override;
};
