// The local brake valves FD1 and Knorr H1405.
#include <gtest/gtest.h>

#include "physics/local_handles.h"

namespace {

// Steps each valve with a fixed lever and feed and watches BrakePressure, which the valve carries
// from call to call. At this step 3000 calls are 30 s and 6000 are 60 s. The checks cover
// direction of change, end value, the limit set by the feed, and for FD1 the scaling by the apply
// speed.
constexpr double dt = 0.01;

TEST(HandleLocal, FD1FollowsTheLeverAndItsApplySpeed)
{
    TFD1 valve;
    valve.InitHandle(3.8);
    double last = valve.BrakePressure;
    for (int step = 0; step < 3000; ++step) {
        valve.GetPipeFlow(1.0, 0.0, 8.0, dt);
        ASSERT_GE(valve.BrakePressure, last);
        last = valve.BrakePressure;
    }
    EXPECT_NEAR(valve.BrakePressure, 3.8, 0.1);
    // Much tighter than the line above: the pressure may still be a little short of 3.8 but must
    // not overshoot it.
    EXPECT_LE(valve.BrakePressure, 3.8 + 1e-9);
    EXPECT_DOUBLE_EQ(valve.GetControlPressure(), valve.BrakePressure);

    // half the lever, half the pressure; the lever at 0 releases
    for (int step = 0; step < 3000; ++step)
        valve.GetPipeFlow(0.5, 0.0, 8.0, dt);
    EXPECT_NEAR(valve.BrakePressure, 1.9, 0.1);
    for (int step = 0; step < 3000; ++step)
        valve.GetPipeFlow(0.0, 0.0, 8.0, dt);
    EXPECT_NEAR(valve.BrakePressure, 0.0, 0.1);

    // the feed limits the target
    TFD1 starved;
    starved.InitHandle(3.8);
    for (int step = 0; step < 3000; ++step)
        starved.GetPipeFlow(1.0, 0.0, 2.0, dt);
    EXPECT_NEAR(starved.BrakePressure, 2.0, 0.1);

    TFD1 normal;
    TFD1 fast;
    normal.InitHandle(3.8);
    fast.InitHandle(3.8);
    fast.SetApplySpeed(3.5);
    const double normal_flow = normal.GetPipeFlow(1.0, 0.0, 8.0, dt);
    const double fast_flow = fast.GetPipeFlow(1.0, 0.0, 8.0, dt);
    // Guards the division below against a zero flow.
    ASSERT_NE(normal_flow, 0.0);
    EXPECT_NEAR(fast_flow / normal_flow, 3.5, 1e-12);
    // Holds for the first step from an empty start only; later the faster valve nears its target
    // and the ratio falls.
    EXPECT_NEAR(fast.BrakePressure / normal.BrakePressure, 3.5, 1e-12);
}

TEST(HandleLocal, H1405FillsAboveHalfLeverAndVentsBelow)
{
    TH1405 valve;
    valve.InitHandle(3.8);
    EXPECT_TRUE(valve.UsesPneumaticSteps);
    double last = valve.BrakePressure;
    for (int step = 0; step < 6000; ++step) {
        // The valve's own pressure is passed back as the pipe pressure, so each step sees the
        // result of the one before.
        valve.GetPipeFlow(1.0, valve.BrakePressure, 8.0, dt);
        ASSERT_GE(valve.BrakePressure, last);
        last = valve.BrakePressure;
    }
    EXPECT_NEAR(valve.BrakePressure, 3.8, 0.05);

    TH1405 starved;
    starved.InitHandle(3.8);
    for (int step = 0; step < 6000; ++step)
        starved.GetPipeFlow(1.0, starved.BrakePressure, 2.5, dt);
    EXPECT_NEAR(starved.BrakePressure, 2.5, 0.05) << "toward min(maximum, feed)";

    last = valve.BrakePressure;
    for (int step = 0; step < 6000; ++step) {
        valve.GetPipeFlow(0.0, valve.BrakePressure, 8.0, dt);
        ASSERT_LE(valve.BrakePressure, last);
        last = valve.BrakePressure;
    }
    EXPECT_LT(valve.BrakePressure, 0.1);

    // at exactly half lever nothing moves
    TH1405 held;
    held.InitHandle(3.8);
    // Between empty and the 3.8 maximum, so both filling and venting would show.
    held.BrakePressure = 2.0;
    EXPECT_EQ(held.GetPipeFlow(0.5, 2.0, 8.0, dt), 0.0);
    EXPECT_EQ(held.BrakePressure, 2.0);
}

} // namespace
