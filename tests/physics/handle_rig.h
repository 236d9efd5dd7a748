// Test rig of the driver's brake valves: one brake pipe fed from a main pipe held at a pressure.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "physics/brake_handles.h"
#include "physics/driver_handle.h"
#include "physics/pneumatics.h"

namespace physics_test {

constexpr double handle_dt = 0.01;        // the physics sub-step
constexpr double train_pipe_capacity = 73.5; // ten vehicles' brake pipes

// A brake pipe and a handle at a fixed lever position; the handle's flow leaves the pipe.
struct handle_rig {
    std::shared_ptr<TDriverHandle> handle;
    TReservoir pipe{train_pipe_capacity};
    double feed = 8.0;

    handle_rig(std::shared_ptr<TDriverHandle> h, double pipe_pressure) : handle(std::move(h))
    {
        pipe.SetPressure(pipe_pressure);
    }

    // Returns the last step's flow.
    double run(double position, double seconds)
    {
        double flow = 0.0;
        const int steps = static_cast<int>(seconds / handle_dt + 0.5);
        for (int i = 0; i < steps; ++i) {
            flow = handle->GetPipeFlow(position, pipe.Pressure(), feed, handle_dt);
            pipe.AddFlow(-flow);
            pipe.Apply();
        }
        return flow;
    }

    double position(int index) { return handle->PositionTable(index); }
    double pressure() const { return pipe.Pressure(); }
};

// The pneumatic train handles, by name.
struct named_handle {
    std::string name;
    std::function<std::shared_ptr<TDriverHandle>()> make;
};

inline std::vector<named_handle> pneumatic_train_handles()
{
    return {
        {"FV4a", [] { return std::make_shared<TFV4aM>(); }},
        {"M394", [] { return std::make_shared<TM394>(); }},
        {"Knorr", [] { return std::make_shared<TH14K1>(); }},
        {"St113", [] { return std::make_shared<TSt113>(); }},
        {"MHZ_EN57", [] { return std::make_shared<TMHZ_EN57>(); }},
        {"MHZ_K5P", [] { return std::make_shared<TMHZ_K5P>(); }},
        {"MHZ_6P", [] { return std::make_shared<TMHZ_6P>(); }},
    };
}

} // namespace physics_test
