// Pneumatic relays of the ESt3-type valve: TPrzekladnik and its kinds.
#pragma once

#include <memory>

#include "physics/pneumatics.h"

// A relay: a small reservoir that passes air in proportion to a control pressure. The valve
// that owns it connects it and steps it; here the step and the kind-specific setters do
// nothing yet, only the connection and the ratio are kept.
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

class TRapid : public TPrzekladnik {
public:
    using TPrzekladnik::TPrzekladnik;
};

class TPrzekCiagly : public TPrzekladnik {
public:
    double Ratio = 1.0;

    using TPrzekladnik::TPrzekladnik;

    void SetRatio(double ratio) override;
};

class TPrzek_PZZ : public TPrzekladnik {
public:
    double Ratio = 1.0;

    using TPrzekladnik::TPrzekladnik;

    void SetRatio(double ratio) override;
};
