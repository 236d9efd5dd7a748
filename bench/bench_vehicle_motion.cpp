// A 40-vehicle consist moved 0.28 m per call along the long line, against the same 80 cursor moves made directly.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/track_line.h"
#include "physics/vehicle_physics.h"
#include "scene/track.h"
#include "vehicle/dynamic_object.h"

namespace {

using namespace bench_track;

constexpr double step = 0.28;
constexpr int consist_length = 40;
constexpr double vehicle_length = 20.0;

// Vehicles coupled end to end on the line's first pieces, the first one leading.
struct consist {
    consist()
    {
        auto &net = long_line();
        for (int index = 0; index < consist_length; ++index) {
            auto vehicle = std::make_unique<TDynamicObject>();
            vehicle->Physics = std::make_unique<TVehiclePhysics>(0.0, "bench", "bench", 0);
            vehicle->Physics->L = vehicle_length;
            vehicle->AxleDistance = 14.f;
            vehicle->AxleCount = 2;
            // The first vehicle goes to 20 * 40 + 1 = 801 m and the last to 20 * 1 + 1 = 21 m,
            // which leaves track behind the consist's tail.
            vehicle->PlaceOnTrack(net.pieces.front(), vehicle_length * (consist_length - index) + 1.0, false);
            vehicles.push_back(std::move(vehicle));
        }
        // Each joint is written from both sides, end 0 of one vehicle to end 1 of the next. The
        // outer ends of the consist get no neighbour.
        for (std::size_t index = 0; index + 1 < vehicles.size(); ++index) {
            auto &ahead = *vehicles[index]->Physics;
            auto &behind = *vehicles[index + 1]->Physics;
            ahead.Couplers[0].CouplingBits = 3;
            ahead.Neighbours[0].Vehicle = vehicles[index + 1].get();
            behind.Couplers[1].CouplingBits = 3;
            behind.Neighbours[1].Vehicle = vehicles[index].get();
        }
    }
    // The line is static and outlives the consist, so the vehicles must leave their tracks before
    // the vector destroys them. The next benchmark uses the same line.
    ~consist()
    {
        for (auto &vehicle : vehicles) {
            if (vehicle->Track != nullptr) {
                vehicle->Track->RemoveVehicle(vehicle.get());
            }
        }
    }

    std::vector<std::unique_ptr<TDynamicObject>> vehicles;
};

// Forward and back along the usable part of the line.
struct shuttle {
    // The call that passes the limit already returns a step the other way. The return leg is
    // therefore one step longer than the first, and the consist turns 0.28 m behind its start, not
    // further back with each round.
    double next()
    {
        travelled += step;
        if (travelled > usable) {
            travelled = 0.0;
            direction = -direction;
        }
        return direction * step;
    }
    double travelled = 0.0;
    double direction = 1.0;
    // The line is 1000 * (100 + 100) = 200,000 m, so a leg is 198,000 m. With its head starting at
    // 801 m, the consist turns over 1 km before the end.
    double usable = 0.5 * line_pieces * (straight_length + curve_radius * curve_angle) - 2000.0;
};

void vehicle_move(benchmark::State &state)
{
    consist train;
    shuttle run;
    for (auto _ : state) {
        train.vehicles.front()->MoveConsist(run.next());
        benchmark::DoNotOptimize(train.vehicles.back()->Position);
    }
    state.SetItemsProcessed(state.iterations() * consist_length);
}

// Baseline: both cursors of every vehicle moved by the same distance, nothing derived.
void cursor_moves_of_the_consist(benchmark::State &state)
{
    consist train;
    shuttle run;
    for (auto _ : state) {
        // Taken once per pass, so all cursors get the same distance and the shuttle advances as it
        // does in the other benchmark.
        double const distance = run.next();
        for (auto &vehicle : train.vehicles) {
            benchmark::DoNotOptimize(vehicle->AxleFront.Move(distance, true));
            benchmark::DoNotOptimize(vehicle->AxleRear.Move(distance, false));
        }
    }
    state.SetItemsProcessed(state.iterations() * consist_length);
}

} // namespace

BENCHMARK(cursor_moves_of_the_consist);
BENCHMARK(vehicle_move);
BENCHMARK_MAIN();
