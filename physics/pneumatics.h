// Air volumes of the brake system (TReservoir, TBrakeCyl) and the orifice-flow functions.
#pragma once

// An air volume. Pressures are gauge bar; an amount of air is capacity x pressure. Flows of
// one step are collected with AddFlow and applied once with Apply, so that every flow of a
// step is computed from the pressures at its start.
class TReservoir {
public:
    double Capacity = 1.0;
    double Amount = 0.0;
    double PendingFlow = 0.0;

    TReservoir() = default;
    explicit TReservoir(double capacity) : Capacity(capacity) {}
    virtual ~TReservoir() = default;

    // 0.1 x Pressure(): scaled pressures follow a kind that redefines Pressure.
    virtual double ScaledPressure() const;
    virtual double Pressure() const;

    void SetCapacity(double capacity);
    double SetPressure(double pressure);
    // Inline: every valve step calls these several times per reservoir.
    double AddFlow(double flow)
    {
        PendingFlow += flow;
        return PendingFlow;
    }
    void Apply()
    {
        // an amount below zero would be a vacuum the pressure formulas do not model
        Amount = Amount + PendingFlow > 0.0 ? Amount + PendingFlow : 0.0;
        PendingFlow = 0.0;
    }
};

// The brake cylinder: the piston's stroke takes the first 1.1 capacities of air at almost no
// pressure, so its pressure curve is not the plain amount / capacity.
class TBrakeCyl : public TReservoir {
public:
    using TReservoir::TReservoir;

    double Pressure() const override;
};

// Air per second through an orifice of size s between gauge pressures p1 and p2; positive
// when air moves from the p2 side to the p1 side. w is the width of the small-difference band.
double orifice_flow(double p1, double p2, double s, double w = 0.25);
// orifice_flow without the small-difference band.
double orifice_flow_plain(double p1, double p2, double s);
// Air per second from a source into a volume at target, throttled as it nears limit; never
// negative.
double fill_flow_to_limit(double source, double target, double s, double limit, double w);
// Air per second leaving a volume at source toward sink until it falls to limit; never
// negative.
double vent_flow_to_limit(double source, double sink, double s, double limit, double w);
