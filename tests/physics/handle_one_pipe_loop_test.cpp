// A closed loop of one brake pipe: an FV4a handle and five KE valves in goods mode, so the
// handle's and the valves' flow signs are checked against each other.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "physics/brake_handles.h"
#include "physics/brake_ke.h"
#include "physics/pneumatics.h"
#include "valve_rig.h"

namespace {

// Couples one handle and five valves through a shared reservoir and checks that they brake and
// release together. Each step lets the handle act on the pipe, applies that flow, then gives every
// valve the same pipe pressure and applies their summed flows. The test goes through running, full
// service and running again on one train, so each phase starts from the state the last one left.
constexpr double dt = 0.01;
constexpr double feed = 8.0;
constexpr int vehicles = 5;

struct one_pipe_train {
    TReservoir pipe{vehicles * 7.35};
    TFV4aM handle;
    std::array<std::unique_ptr<TBrake>, vehicles> valves;

    one_pipe_train()
    {
        const valve_test::reference_valve reference;
        pipe.SetPressure(5.0);
        handle.InitHandle(5.0);
        for (auto &valve : valves) {
            valve = valve_test::construct<TKE>(reference);
            valve->SetLoadData(0.0, reference.max_bp, 0.0);
            valve->InitPressures(5.0, 5.0, 3.5, 0.0, brake_delay::G);
        }
    }

    // The pneumatics step's order: the handle's flow is applied first, then every valve's.
    void run(double position, double seconds)
    {
        // Adding 0.5 rounds to the nearest count, so a quotient just below a whole number does not
        // lose a step.
        const int steps = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < steps; ++i) {
            // The handle counts flow out of the pipe as positive, hence the minus; the valves'
            // flow below is added as it comes.
            pipe.AddFlow(-handle.GetPipeFlow(position, pipe.Pressure(), feed, dt));
            pipe.Apply();
            // Read once after the handle's flow is applied, so the result does not depend on the
            // order of the valves.
            const double p = pipe.Pressure();
            for (auto &valve : valves) {
                valve->SetLocalBrakePressure(0.0);
                valve->SetLoadMass(valve->MaxBP);
                pipe.AddFlow(valve->GetPipeFlow(p, dt, 0.0));
                valve->GetMainPipeFlow(feed, dt);
            }
            pipe.Apply();
        }
    }
};

TEST(HandleOnePipeLoop, ServiceAppliesEveryValveAndRunningReleasesThem)
{
    one_pipe_train train;
    const double running = train.handle.PositionTable(handle_position::running);
    const double full_service = train.handle.PositionTable(handle_position::full_service);

    train.run(running, 10.0);
    EXPECT_NEAR(train.pipe.Pressure(), 5.0, 0.05);
    for (const auto &valve : train.valves)
        EXPECT_LT(valve->BrakeCylinderPressure(), 0.05);

    train.run(full_service, 60.0);
    EXPECT_LT(train.pipe.Pressure(), 3.7);
    EXPECT_GT(train.pipe.Pressure(), 3.0);
    for (const auto &valve : train.valves)
        EXPECT_GT(valve->BrakeCylinderPressure(), 0.4 * valve->MaxBP);

    train.run(running, 180.0);
    EXPECT_GT(train.pipe.Pressure(), 4.9);
    for (const auto &valve : train.valves)
        EXPECT_LT(valve->BrakeCylinderPressure(), 0.4);
}

} // namespace
