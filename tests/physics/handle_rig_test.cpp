// The pneumatic train handles on one ten-vehicle brake pipe: running, full service, emergency.
#include <gtest/gtest.h>

#include <cstdio>

#include "handle_rig.h"

namespace {

using namespace physics_test;

// Puts each pneumatic train handle on its own rig and moves the lever through running, full
// service or emergency, looking at the pipe pressure after each stay. Handles are made afresh for
// each test, and a rig keeps its pipe and handle state between runs, so the order of the runs
// matters.
TEST(HandleRig, RunningHoldsTheRegulatedPressureAndEmergencyVents)
{
    for (const auto &entry : pneumatic_train_handles()) {
        SCOPED_TRACE(entry.name);
        handle_rig rig(entry.make(), 3.5);
        rig.handle->InitHandle(3.5);
        rig.run(rig.position(handle_position::running), 120.0);
        EXPECT_NEAR(rig.pressure(), rig.handle->GetRegulatedPressure(), 0.05);
        // Without this a handle that regulates to a low value, or to 0, could pass the comparison
        // above.
        EXPECT_GT(rig.handle->GetRegulatedPressure(), 4.9);

        rig.run(rig.position(handle_position::emergency), 20.0);
        EXPECT_LT(rig.pressure(), 0.5);
        EXPECT_GE(rig.pressure(), 0.0);
    }
}

TEST(HandleRig, FullServiceLowersThePipeAndRunningRecharges)
{
    for (const auto &entry : pneumatic_train_handles()) {
        SCOPED_TRACE(entry.name);
        handle_rig rig(entry.make(), 5.0);
        rig.handle->InitHandle(5.0);
        rig.run(rig.position(handle_position::running), 10.0);
        // The drop is measured from the pressure really reached, since handles need not settle at
        // exactly 5.0.
        const double charged = rig.pressure();
        rig.run(rig.position(handle_position::full_service), 60.0);
        EXPECT_LT(rig.pressure(), charged - 0.1);
        rig.run(rig.position(handle_position::running), 180.0);
        EXPECT_NEAR(rig.pressure(), rig.handle->GetRegulatedPressure(), 0.05);
    }
}

// Not a check: the pipe reduction 10 s into full service, for comparison with the 1.5 bar of a
// full service application.
TEST(HandleRig, ReportsTheFullServiceReductionAfterTenSeconds)
{
    for (const auto &entry : pneumatic_train_handles()) {
        handle_rig rig(entry.make(), 5.0);
        rig.handle->InitHandle(5.0);
        // A minute in running lets the pipe settle, so the reduction printed is not mixed with
        // charging.
        rig.run(rig.position(handle_position::running), 60.0);
        const double start = rig.pressure();
        rig.run(rig.position(handle_position::full_service), 10.0);
        std::printf("full-service reduction after 10 s, %-9s %.3f bar (pipe %.3f -> %.3f)\n",
                    entry.name.c_str(), start - rig.pressure(), start, rig.pressure());
    }
}

} // namespace
