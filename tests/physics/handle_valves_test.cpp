// The train brake handles one by one: position tables, the FV4a pressure table and overcharge,
// the EN57 demands, the EP handles and levers outside the tables.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "physics/brake_handles.h"
#include "physics/local_handles.h"
#include "handle_rig.h"

namespace {

using namespace physics_test;

// Tests the handles singly, some by direct calls and some on a rig that carries their flow into a
// pipe. The demand and control pressure getters that take no lever position report what the latest
// GetPipeFlow call left, so those tests step the handle first. Expected values stand in tables of
// rows, and nearly every row starts from a new handle so that nothing carries over.
struct position_row {
    std::string name;
    std::function<std::shared_ptr<TDriverHandle>()> make;
    std::array<double, 12> positions;
};

TEST(HandleValves, PositionTablesOfEveryClass)
{
    const std::vector<position_row> rows{
        {"FV4a", [] { return std::make_shared<TFV4aM>(); }, {-2, 6, -1, 0, -2, 1, 4, 6, 0, 0, 0, 0}},
        {"FVE408", [] { return std::make_shared<TFVE408>(); }, {0, 10, 0, 0, 10, 7, 8, 9, 0, 1, 5, 0}},
        {"FVel6", [] { return std::make_shared<TFVel6>(); }, {-1, 6, -1, 0, 6, 4, 4.7, 5, -1, 0, 1, 0}},
        {"Knorr", [] { return std::make_shared<TH14K1>(); }, {-1, 4, -1, 0, 1, 2, 3, 4, 0, 0, 0, 0}},
        {"M394", [] { return std::make_shared<TM394>(); }, {-1, 5, -1, 0, 1, 2, 4, 5, 0, 0, 0, 0}},
        {"MHZ_6P", [] { return std::make_shared<TMHZ_6P>(); }, {-1, 4, -1, 0, 2, 2, 3, 4, 0, 0, 0, 0}},
        {"MHZ_EN57", [] { return std::make_shared<TMHZ_EN57>(); }, {-1, 10, -1, 0, 0, 2, 9, 10, 0, 0, 0, 0}},
        {"MHZ_K5P", [] { return std::make_shared<TMHZ_K5P>(); }, {-1, 3, -1, 0, 1, 1, 2, 3, 0, 0, 0, 0}},
        {"St113", [] { return std::make_shared<TSt113>(); }, {-1, 5, -1, 0, 2, 3, 4, 5, 0, 0, 1, 0}},
        {"base", [] { return std::make_shared<TDriverHandle>(); }, {}},
        {"test", [] { return std::make_shared<Ttest>(); }, {}},
        {"FD1", [] { return std::make_shared<TFD1>(); }, {}},
        {"H1405", [] { return std::make_shared<TH1405>(); }, {}},
    };
    // Rows with empty braces hold twelve zeros, so handles without a table must return 0 for every
    // index. Indices just outside 0 to 11 must return 0 too.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto handle = row.make();
        for (int index = 0; index < 12; ++index)
            EXPECT_DOUBLE_EQ(handle->PositionTable(index), row.positions[index]) << "index " << index;
        EXPECT_EQ(handle->PositionTable(-1), 0.0);
        EXPECT_EQ(handle->PositionTable(12), 0.0);
    }
}

TEST(HandleValves, BaseHandlePassesNoAirAndDemandsNothing)
{
    TDriverHandle handle;
    handle.InitHandle(5.0);
    for (double position : {-2.0, 0.0, 3.0, 6.0})
        EXPECT_EQ(handle.GetPipeFlow(position, 5.0, 8.0, handle_dt), 0.0);
    EXPECT_EQ(handle.GetEPBrakeDemand(), 0.0);
    EXPECT_EQ(handle.GetEDBrakeDemand(5.0), 0.0);
    EXPECT_EQ(handle.GetRegulatedPressure(), 0.0);
}

// The pipe settles at the table pressure of each FV4a position; between positions the target is
// interpolated.
TEST(HandleValves, FV4aPressureTable)
{
    // Position 1.5 lies halfway between 4.6 and 4.2, hence 4.4. The handle's own target is held to
    // 0.01, the pipe that follows it to 0.05.
    struct row {
        double position;
        double pipe;
    };
    for (const row r : {row{0, 5.0}, row{1, 4.6}, row{2, 4.2}, row{3, 3.8}, row{4, 3.4}, row{5, 2.8},
                        row{1.5, 4.4}}) {
        SCOPED_TRACE(r.position);
        auto handle = std::make_shared<TFV4aM>();
        handle_rig rig(handle, 5.0);
        handle->InitHandle(5.0);
        rig.run(r.position, 90.0);
        EXPECT_NEAR(handle->ControlPressure, r.pipe, 0.01);
        EXPECT_NEAR(rig.pressure(), r.pipe, 0.05);
    }

    auto handle = std::make_shared<TFV4aM>();
    handle_rig rig(handle, 5.0);
    handle->InitHandle(5.0);
    rig.run(6.0, 30.0);
    EXPECT_LT(rig.pressure(), 0.1) << "emergency vents the pipe";

    // The pipe starts at 4.0 and the handle at 5.0, so the slightest connection between them would
    // move the pressure.
    handle_rig cut_off(std::make_shared<TFV4aM>(), 4.0);
    cut_off.handle->InitHandle(5.0);
    cut_off.run(-2.0, 30.0);
    EXPECT_DOUBLE_EQ(cut_off.pressure(), 4.0) << "position -2 isolates the pipe";
}

TEST(HandleValves, FV4aOverchargeBuildsInChargingAndDecaysInRunning)
{
    auto handle = std::make_shared<TFV4aM>();
    handle_rig rig(handle, 5.0);
    handle->InitHandle(5.0);
    rig.run(-1.0, 3.0);
    // The rate is taken between 3 s and 4 s, after the start and before the limit of 5 is reached.
    const double at3 = handle->TimePressure;
    rig.run(-1.0, 1.0);
    EXPECT_NEAR(handle->TimePressure - at3, 1.0, 0.05) << "about 1 per second";
    rig.run(-1.0, 6.0);
    // After 10 s in all, a rise of 1 per second without a limit would be near 10.
    EXPECT_NEAR(handle->TimePressure, 5.0, 0.02) << "held at 5";
    EXPECT_NEAR(handle->GetControlPressure(), handle->TimePressure, 0.0);
    EXPECT_GT(rig.pressure(), 5.1) << "the charging position overcharges the pipe";

    const double before = handle->TimePressure;
    rig.run(0.0, 10.0);
    // Ten seconds at 0.045 per second give 0.45. The fall is small enough that the overcharge
    // stays well above 0 throughout.
    EXPECT_NEAR(before - handle->TimePressure, 0.45, 1e-3) << "0.045 per second";

    // same state but for the overcharge: above 2 the running flow is 1.5 times larger
    auto flow_with = [](double time_pressure) {
        // A new handle for each call, with TimePressure set after InitHandle, leaves the
        // overcharge as the one difference between the two flows.
        TFV4aM h;
        h.InitHandle(5.0);
        h.TimePressure = time_pressure;
        return h.GetPipeFlow(0.0, 4.0, 8.0, handle_dt);
    };
    EXPECT_LT(flow_with(1.5), 0.0) << "the pipe fills";
    // 2.5 and 1.5 lie on either side of the threshold of 2. That the expected ratio is also 1.5 is
    // a coincidence: it is the gain in flow, not the overcharge.
    EXPECT_NEAR(flow_with(2.5) / flow_with(1.5), 1.5, 1e-9);
}

TEST(HandleValves, EN57DemandsFollowTheLever)
{
    TMHZ_EN57 handle;
    struct row {
        double position;
        double demand;
    };
    // The electrodynamic demand depends on the position passed in, so no step is needed before it.
    // It is full at 9.4 and drops to 0 from 9.5 on.
    for (const row r : {row{-1, 0}, row{0, 0}, row{4, 0.5}, row{9.4, 1}, row{9.5, 0}, row{12, 0}})
        EXPECT_DOUBLE_EQ(handle.GetEDBrakeDemand(r.position), r.demand) << r.position;

    handle.InitHandle(5.0);
    // Here the second column is the expected control pressure, not the ED demand. It takes no
    // position, so GetPipeFlow has to run first, and unlike the ED demand it is still 1 at
    // position 10.
    for (const row r : {row{1, 0.125}, row{3, 0.25}, row{5, 0.5}, row{10, 1}}) {
        handle.GetPipeFlow(r.position, 5.0, 8.0, handle_dt);
        EXPECT_DOUBLE_EQ(handle.GetControlPressure(), r.demand) << r.position;
    }
}

TEST(HandleValves, St113DemandsEPAtTheRunningPressure)
{
    auto handle = std::make_shared<TSt113>();
    handle_rig rig(handle, 4.5);
    handle->InitHandle(4.5);
    // Position 1 asks for the EP brake while the pipe still charges from 4.5 to the regulated
    // pressure, so this braking does not come from a pipe reduction.
    rig.run(1.0, 60.0);
    EXPECT_EQ(handle->GetEPBrakeDemand(), 1.0);
    EXPECT_NEAR(rig.pressure(), handle->GetRegulatedPressure(), 0.05);

    // The same rig goes on: the demand follows the lever at once, -1 at 0 and 0 at 2, with nothing
    // left from the earlier position.
    rig.run(0.0, 1.0);
    EXPECT_EQ(handle->GetEPBrakeDemand(), -1.0);
    rig.run(2.0, 1.0);
    EXPECT_EQ(handle->GetEPBrakeDemand(), 0.0);
}

TEST(HandleValves, EPHandleDemandsByBand)
{
    struct row {
        double position;
        double fve408;
        double fvel6;
    };
    // FVE408 gives a graded demand that rises from 1.15 to 3.99 over positions 1 to 5, while FVel6
    // knows only -1, 0 and 1. Both return to 0 at position 6.
    for (const row r : {row{0, 0, 0}, row{1, 1.15, 1}, row{2, 1.4, 1}, row{3, 2.64, 1}, row{4, 3.84, 1},
                        row{5, 3.99, 0}, row{6, 0, 0}, row{-1, 0, -1}}) {
        SCOPED_TRACE(r.position);
        TFVE408 fve408;
        TFVel6 fvel6;
        fve408.GetPipeFlow(r.position, 5.0, 8.0, handle_dt);
        fvel6.GetPipeFlow(r.position, 5.0, 8.0, handle_dt);
        EXPECT_DOUBLE_EQ(fve408.GetEPBrakeDemand(), r.fve408);
        EXPECT_DOUBLE_EQ(fvel6.GetEPBrakeDemand(), r.fvel6);
        // The control pressure stays at 5.0 in every row, whatever the EP demand.
        EXPECT_DOUBLE_EQ(fve408.GetControlPressure(), 5.0);
    }
}

// Levers beyond a table act as its last (emergency) entry; below it as the stated entry.
TEST(HandleValves, LeversOutsideTheTablesReadADefinedEntry)
{
    // A lever at outside must behave as one at same_as; vents tells whether air then leaves the
    // pipe.
    struct row {
        std::string name;
        std::function<std::shared_ptr<TDriverHandle>()> make;
        double outside;
        double same_as;
        bool vents;
    };
    const std::vector<row> rows{
        {"M394 high", [] { return std::make_shared<TM394>(); }, 7, 5, true},
        {"Knorr high", [] { return std::make_shared<TH14K1>(); }, 6, 4, true},
        {"test high", [] { return std::make_shared<Ttest>(); }, 9, 6, true},
        {"St113 high", [] { return std::make_shared<TSt113>(); }, 6, 5, true},
        {"M394 low", [] { return std::make_shared<TM394>(); }, -3, 1, false},
        {"Knorr low", [] { return std::make_shared<TH14K1>(); }, -1.2, 1, false},
        {"St113 low", [] { return std::make_shared<TSt113>(); }, -2, 2, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        handle_rig outside(r.make(), 5.0);
        handle_rig inside(r.make(), 5.0);
        outside.handle->InitHandle(5.0);
        inside.handle->InitHandle(5.0);
        // Both rigs start alike and run 100 steps. The last flow also depends on the pipe pressure
        // reached, so a difference in earlier steps would show as well.
        const double flow = outside.run(r.outside, 1.0);
        EXPECT_DOUBLE_EQ(flow, inside.run(r.same_as, 1.0));
        // Positive flow leaves the pipe: the levers beyond the table must vent it, those below
        // must not.
        EXPECT_EQ(flow > 0.0, r.vents);
    }
}

} // namespace
