// Reservoirs, the brake-cylinder curve, the orifice flows and the relays.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "physics/pneumatics.h"
#include "physics/relays.h"

namespace {

// critical flow of an orifice s from a side at gauge pressure p
double critical_flow(double p, double s)
{
    return (p + 1.0) * 197.0 * s;
}

TEST(OrificeFlow, SignAndCriticalValue)
{
    EXPECT_DOUBLE_EQ(orifice_flow(5.0, 5.0, 0.01), 0.0);
    EXPECT_DOUBLE_EQ(orifice_flow(5.0, 5.0, 0.01, 0.1), 0.0);
    // r = 1/6: critical; positive when air leaves the second (5 bar) side
    EXPECT_NEAR(orifice_flow(0.0, 5.0, 0.01), 11.82, 1e-12);
    EXPECT_NEAR(orifice_flow(5.0, 0.0, 0.01), -11.82, 1e-12);
    EXPECT_NEAR(orifice_flow_plain(0.0, 5.0, 0.01), 11.82, 1e-12);
}

TEST(OrificeFlow, ReversingThePressuresReversesTheFlow)
{
    struct Case { double p1, p2, w; };
    const Case cases[] = {{4.9, 5.0, 0.25}, {3.0, 5.0, 0.25}, {0.5, 0.7, 0.1}, {4.0, 4.2, 0.4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.p1 << " " << c.p2);
        const double forward = orifice_flow(c.p1, c.p2, 0.01, c.w);
        EXPECT_GT(forward, 0.0);
        EXPECT_DOUBLE_EQ(orifice_flow(c.p2, c.p1, 0.01, c.w), -forward);
    }
}

TEST(OrificeFlow, SmallDifferenceBandOnlyBelowItsWidth)
{
    // 0.3 apart: outside a 0.25 band the two flows agree, inside a 0.4 band they differ
    EXPECT_DOUBLE_EQ(orifice_flow(4.7, 5.0, 0.01, 0.25), orifice_flow_plain(4.7, 5.0, 0.01));
    EXPECT_NE(orifice_flow(4.7, 5.0, 0.01, 0.4), orifice_flow_plain(4.7, 5.0, 0.01));
    // subsonic flow 2 FM sqrt(r (1 - r)) at r = 4/6
    EXPECT_NEAR(orifice_flow_plain(3.0, 5.0, 0.01), 2.0 * 11.82 * std::sqrt(2.0 / 9.0), 1e-12);
}

TEST(OrificeFlow, NoNaNNearZeroAbsolutePressure)
{
    // the brake pipe may be held down to -1 bar gauge
    EXPECT_DOUBLE_EQ(orifice_flow(-1.0, -1.0, 0.01), 0.0);
    EXPECT_FALSE(std::isnan(orifice_flow(-0.9, -0.85, 0.01))); // r 2/3, inside the band
    EXPECT_DOUBLE_EQ(orifice_flow_plain(-1.0, -1.0, 0.01), 0.0);
}

TEST(LimitedFlows, ZeroAtOrBeyondTheLimit)
{
    struct Case { double a, b, limit; };
    // fill: target at or above the limit, or a source below the target
    for (const Case c : {Case{8.0, 5.0, 5.0}, Case{8.0, 5.5, 5.0}, Case{4.0, 4.5, 5.0}}) {
        SCOPED_TRACE(testing::Message() << "fill " << c.a << " " << c.b << " " << c.limit);
        EXPECT_EQ(fill_flow_to_limit(c.a, c.b, 0.01, c.limit, 0.4), 0.0);
    }
    // vent: source at or below the limit
    for (const Case c : {Case{3.0, 0.0, 3.0}, Case{2.5, 0.0, 3.0}}) {
        SCOPED_TRACE(testing::Message() << "vent " << c.a << " " << c.limit);
        EXPECT_EQ(vent_flow_to_limit(c.a, c.b, 0.01, c.limit, 0.4), 0.0);
    }
}

TEST(LimitedFlows, ThrottlingBands)
{
    const double s = 0.01;
    // vent: a fixed 0.1 band, scaled by 1/w inside it
    EXPECT_NEAR(vent_flow_to_limit(5.05, 0.0, s, 5.0, 0.4), 0.125 * critical_flow(5.05, s), 1e-12);
    EXPECT_NEAR(vent_flow_to_limit(5.15, 0.0, s, 5.0, 0.4), critical_flow(5.15, s), 1e-12);
    // fill: the band is w itself, so 0.15 below the limit is still throttled
    EXPECT_NEAR(fill_flow_to_limit(5.0, 0.0, s, 0.15, 0.4), 0.375 * critical_flow(5.0, s), 1e-12);
    EXPECT_NEAR(fill_flow_to_limit(5.0, 0.0, s, 0.5, 0.4), critical_flow(5.0, s), 1e-12);
}

TEST(LimitedFlows, FillSlowsToZeroAsThePressuresMeet)
{
    double previous = fill_flow_to_limit(5.0, 3.0, 0.01, 6.0, 0.25);
    for (double target = 3.5; target <= 5.0; target += 0.5) {
        const double flow = fill_flow_to_limit(5.0, target, 0.01, 6.0, 0.25);
        EXPECT_GE(flow, 0.0);
        EXPECT_LT(flow, previous);
        previous = flow;
    }
    EXPECT_EQ(previous, 0.0);
}

TEST(Reservoir, FlowsOfAStepApplyTogetherAndClampAtZero)
{
    TReservoir r;
    EXPECT_DOUBLE_EQ(r.Capacity, 1.0);
    r.SetCapacity(2.0);
    EXPECT_DOUBLE_EQ(r.SetPressure(5.0), 10.0);
    EXPECT_DOUBLE_EQ(r.AddFlow(-1.0), -1.0);
    EXPECT_DOUBLE_EQ(r.AddFlow(-3.0), -4.0);
    EXPECT_DOUBLE_EQ(r.Pressure(), 5.0); // nothing moves before Apply
    r.Apply();
    EXPECT_DOUBLE_EQ(r.Amount, 6.0);
    EXPECT_DOUBLE_EQ(r.PendingFlow, 0.0);
    EXPECT_DOUBLE_EQ(r.Pressure(), 3.0);
    EXPECT_DOUBLE_EQ(r.ScaledPressure(), 0.3);

    r.AddFlow(-100.0);
    r.Apply();
    EXPECT_DOUBLE_EQ(r.Amount, 0.0);

    r.AddFlow(4.0);
    r.SetPressure(1.0); // a fill drops the pending flow
    r.Apply();
    EXPECT_DOUBLE_EQ(r.Pressure(), 1.0);
}

TEST(BrakeCylinder, PressureCurve)
{
    struct Case { double ratio, pressure; };
    const Case cases[] = {
        {0.0, 0.0}, {0.002, 0.02}, {0.005, 0.05}, {0.5, 0.072603}, {1.1, 0.1},
        {2.0, 1.0}, {4.0, 3.0}, // a cylinder meant to read 3.0 holds capacity x 4.0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ratio);
        TBrakeCyl cyl(8.0);
        cyl.Amount = 8.0 * c.ratio;
        EXPECT_NEAR(cyl.Pressure(), c.pressure, 1e-6);
        EXPECT_NEAR(cyl.ScaledPressure(), 0.1 * c.pressure, 1e-7);
        const TReservoir &as_reservoir = cyl;
        EXPECT_NEAR(as_reservoir.Pressure(), c.pressure, 1e-6);
    }
    TBrakeCyl empty(0.0);
    empty.Amount = 1.0;
    EXPECT_DOUBLE_EQ(empty.Pressure(), 0.0);
}

TEST(Relays, PipesReadTheirInputAndLoadRelaysKeepTheirRatio)
{
    auto source = std::make_shared<TReservoir>(2.0);
    source->SetPressure(3.5);
    for (std::shared_ptr<TPrzekladnik> pipe : {std::shared_ptr<TPrzekladnik>(new TRura),
                                               std::shared_ptr<TPrzekladnik>(new TPrzeciwposlizg),
                                               std::shared_ptr<TPrzekladnik>(new TPrzekED)}) {
        EXPECT_DOUBLE_EQ(pipe->Pressure(), 0.0); // unconnected
        pipe->SetInput(source);
        EXPECT_DOUBLE_EQ(pipe->Pressure(), 3.5);
        EXPECT_DOUBLE_EQ(pipe->ScaledPressure(), 0.35);
    }
    TRapid rapid;
    rapid.SetPressure(2.0);
    rapid.SetInput(source);
    EXPECT_DOUBLE_EQ(rapid.Pressure(), 2.0); // a rapid relay reads its own air

    TPrzekCiagly ciagly;
    TPrzek_PZZ pzz;
    TPrzekED ed;
    for (TPrzekladnik *relay : {static_cast<TPrzekladnik *>(&ciagly),
                                static_cast<TPrzekladnik *>(&pzz), static_cast<TPrzekladnik *>(&ed)})
        relay->SetRatio(0.42);
    EXPECT_DOUBLE_EQ(ciagly.Ratio, 0.42);
    EXPECT_DOUBLE_EQ(pzz.Ratio, 0.42);
    EXPECT_DOUBLE_EQ(ed.Ratio, 0.42);
}

} // namespace
