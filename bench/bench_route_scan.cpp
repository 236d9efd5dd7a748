// The route scan's cost on a 25 km line of 500 pieces of 50 m: a fresh trace over 5 and 20 km
// against a bare walk of the same pieces, and one decision step's upkeep and walk of the steady
// 20 km table against a bare loop over its records.
//
// Every 4th piece changes the limit (60/80) and every 10th carries a passive putvalues "SetVelocity"
// 80 in its forward list. The counters give each row's time over its baseline's, both timed here.
#include <chrono>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/track_line.h"
#include "core/parser.h"
#include "driver/auto_driver.h"
#include "events/basic_event.h"
#include "events/event_registry.h"
#include "physics/vehicle_physics.h"
#include "scene/segment.h"
#include "scene/scratch_data.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr int pieces = 500;
constexpr double piece_length = 50.0;
constexpr double curve_radius = 500.0;

std::string piece_properties(int index, glm::dvec3 const &from, glm::dvec3 const &to)
{
    std::string text = (index / 4) % 2 == 0 ? " velocity 80 " : " velocity 60 ";
    if (index % 10 == 0) {
        auto const name = "sv" + std::to_string(index);
        glm::dvec3 const middle = 0.5 * (from + to);
        cParser input(name + " putvalues 0 none " + bench_track::vec_text(middle) + "SetVelocity 80 80 endevent",
                      cParser::source_kind::text);
        auto event = make_event(input);
        scene::scratch_data scratch;
        event->deserialize(input, scratch);
        simulation::event_registry.insert(std::move(event));
        text += "event2 " + name + " ";
    }
    return text;
}

bench_track::network &scan_line()
{
    static bench_track::network *instance = [] {
        auto *net = new bench_track::network;
        bench_track::lay_line(*net, pieces, piece_length, curve_radius, piece_length / curve_radius, piece_properties);
        net->bind();
        global_settings().debuglog = 1; // no driver line is written
        return net;
    }();
    return *instance;
}

// A driver in a bare vehicle whose front axle stands 1 m into the line.
struct scan_train {
    scan_train()
    {
        auto &net = scan_line();
        vehicle.Name = "bench";
        vehicle.Physics = std::make_unique<TVehiclePhysics>(0.0, "bench", "bench", 1);
        vehicle.Physics->SpeedKmh = 72.0;
        vehicle.AxleFront.Init(net.pieces.front(), &vehicle, 1.0);
        vehicle.AxleFront.Move(1.0, false);
        driver.Vehicle = &vehicle;
        driver.FirstVehicle = &vehicle;
        driver.Mover = vehicle.Physics.get();
        driver.TravelDirection = 1;
        driver.Flags |= driver_flag::route_scan;
    }
    TDynamicObject vehicle;
    TAutoDriver driver{true, nullptr, false};
};

// The baseline walk: lengths, limits and forward-list sizes of the pieces up to the distance.
double bare_walk(TTrack *track, double reach)
{
    double walked = 0.0;
    double limits = 0.0;
    double direction = 1.0;
    while (track != nullptr && walked < reach) {
        walked += track->Segment->Length;
        limits += track->SpeedLimit() + static_cast<double>(track->Event2.size());
        track = track->Neighbour(direction > 0.0 ? 1 : -1, direction);
    }
    return walked + limits;
}

template <typename Work>
double seconds_per_call(Work &&work, int calls)
{
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) {
        work();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
}

void route_bare_walk(benchmark::State &state)
{
    auto &net = scan_line();
    double const reach = static_cast<double>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(bare_walk(net.pieces.front(), reach));
    }
}

void route_speed_table_fresh_trace(benchmark::State &state)
{
    scan_train train;
    double const reach = static_cast<double>(state.range(0));
    auto trace = [&] {
        train.driver.traced_direction = 0; // as after a change of direction
        train.driver.TableCheck(reach);
        benchmark::DoNotOptimize(train.driver.SpeedTable.data());
    };
    double const walk = seconds_per_call([&] { benchmark::DoNotOptimize(bare_walk(scan_line().pieces.front(), reach)); },
                                         200);
    auto const start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        trace();
    }
    double const each = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                        static_cast<double>(state.iterations());
    state.counters["trace_over_walk"] = each / walk;
    state.counters["records"] = static_cast<double>(train.driver.SpeedTable.size());
}

void route_speed_table_decision_step(benchmark::State &state)
{
    scan_train train;
    auto &driver = train.driver;
    driver.TableCheck(20000.0);
    double sign = 1.0;
    auto step = [&] {
        // forth and back by 10 m, so the table stays the steady 20 km one
        driver.distance_moved = 10.0 * sign;
        sign = -sign;
        driver.TableCheck(20000.0);
        double velocity = 100.0;
        double distance = 20000.0;
        double next = -1.0;
        double acceleration = 0.5;
        benchmark::DoNotOptimize(driver.TableScan(velocity, distance, next, acceleration));
    };
    auto loop = [&] {
        double sum = 0.0;
        for (auto const &record : driver.SpeedTable) {
            sum += record.Distance + record.Velocity;
        }
        benchmark::DoNotOptimize(sum);
    };
    double const baseline = seconds_per_call(loop, 20000);
    auto const start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        step();
    }
    double const each = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                        static_cast<double>(state.iterations());
    state.counters["step_over_loop"] = each / baseline;
    state.counters["records"] = static_cast<double>(driver.SpeedTable.size());
}

} // namespace

BENCHMARK(route_bare_walk)->Arg(5000)->Arg(20000);
BENCHMARK(route_speed_table_fresh_trace)->Arg(5000)->Arg(20000);
BENCHMARK(route_speed_table_decision_step);
BENCHMARK_MAIN();
