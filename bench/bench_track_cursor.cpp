// Track cursor moves of 0.28 m over a long line of straights and curves, and over a yard of trailing
// switches, against a baseline that evaluates one point and one derivative of the same segments per call.
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/track_line.h"
#include "scene/segment.h"
#include "scene/track.h"
#include "vehicle/dynamic_object.h"

namespace {

using namespace bench_track;

constexpr double step = 0.28;
constexpr int yard_switches = 200;

// Switches in a row, each with a 10 m plain piece at the end of its straight route; a cursor
// running toward -z enters every switch through its route-0 end.
network &yard()
{
    static network *instance = [] {
        auto *net = new network;
        double z = 0.0;
        for (int index = 0; index < yard_switches; ++index) {
            glm::dvec3 const start(0.0, 0.0, z);
            glm::dvec3 const straight_end(0.0, 0.0, z + 30.0);
            glm::dvec3 const side_end(3.0, 0.0, z + 30.0);
            net->add("s" + std::to_string(index),
                "switch " + body_head + path_text(start, {}, {}, straight_end, 0.0) +
                    path_text(start, {0.0, 0.0, 10.0}, {0.0, 0.0, -10.0}, side_end, 300.0));
            net->add("p" + std::to_string(index),
                "normal " + body_head + path_text(straight_end, {}, {}, straight_end + glm::dvec3(0, 0, 10), 0.0));
            z += 40.0;
        }
        net->bind();
        return net;
    }();
    return *instance;
}

// A one-axle vehicle standing at the given distance on a piece, registered there.
struct rider {
    TDynamicObject vehicle;

    void place(TTrack *track, double distance)
    {
        if (vehicle.Track != nullptr) {
            vehicle.Track->RemoveVehicle(&vehicle);
        }
        vehicle.AxleFront.Init(track, &vehicle, 1.0);
        vehicle.AxleFront.Move(distance, false);
        track->AddVehicle(&vehicle);
    }
};

void cursor_move_over_line(benchmark::State &state)
{
    auto &net = long_line();
    rider axle;
    axle.place(net.pieces.front(), 1.0);
    double travelled = 0.0;
    double direction = 1.0;
    double const usable = 0.5 * line_pieces * (straight_length + curve_radius * curve_angle) - 200.0;
    for (auto _ : state) {
        bool const moved = axle.vehicle.AxleFront.Move(direction * step, true);
        benchmark::DoNotOptimize(moved);
        travelled += step;
        if (travelled > usable) {
            travelled = 0.0;
            direction = -direction;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// Baseline: one PointAt and one DerivativeAt per call over the same segments, in the same order.
void segment_point_and_derivative(benchmark::State &state)
{
    auto &net = long_line();
    std::size_t index = 0;
    double t = 0.0;
    for (auto _ : state) {
        auto const &segment = *net.pieces[index]->Segment;
        benchmark::DoNotOptimize(segment.PointAt(t));
        benchmark::DoNotOptimize(segment.DerivativeAt(t));
        t += step / segment.Length;
        if (t > 1.0) {
            t = 0.0;
            index = (index + 1) % net.pieces.size();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void cursor_move_through_trailing_switches(benchmark::State &state)
{
    auto &net = yard();
    rider axle;
    auto start_pass = [&] {
        for (std::size_t index = 0; index < net.pieces.size(); index += 2) {
            net.pieces[index]->SetSwitchState(1);
        }
        axle.place(net.pieces.back(), 9.0);
    };
    start_pass();
    double travelled = 0.0;
    double const usable = yard_switches * 40.0 - 20.0;
    for (auto _ : state) {
        bool const moved = axle.vehicle.AxleFront.Move(-step, true);
        benchmark::DoNotOptimize(moved);
        travelled += step;
        if (travelled > usable) {
            state.PauseTiming();
            start_pass();
            travelled = 0.0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(segment_point_and_derivative);
BENCHMARK(cursor_move_over_line);
BENCHMARK(cursor_move_through_trailing_switches);
BENCHMARK_MAIN();
