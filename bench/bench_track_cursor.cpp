// Track cursor moves of 0.28 m over a long line of straights and curves, and over a yard of trailing
// switches, against a baseline that evaluates one point and one derivative of the same segments per call.
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/number_text.h"
#include "core/parser.h"
#include "core/settings.h"
#include "scene/isolated.h"
#include "scene/segment.h"
#include "scene/track.h"
#include "scene/world_region.h"
#include "simulation/registries.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr double step = 0.28;
constexpr int line_pieces = 2000;
constexpr double straight_length = 100.0;
constexpr double curve_radius = 500.0;
constexpr double curve_angle = 0.2; // 100 m of arc
constexpr int yard_switches = 200;

std::string vec_text(glm::dvec3 v)
{
    return shortest_text(v.x) + " " + shortest_text(v.y) + " " + shortest_text(v.z) + " ";
}

// One path: start point, roll, start control, end control, end point, roll, radius.
std::string path_text(glm::dvec3 from, glm::dvec3 from_control, glm::dvec3 to_control, glm::dvec3 to, double radius)
{
    return vec_text(from) + "0 " + vec_text(from_control) + vec_text(to_control) + vec_text(to) + "0 " +
           shortest_text(radius) + " ";
}

// Pieces read from node text, registered, placed and bound like a loaded scenery.
class network {
public:
    network()
    {
        global_settings().debuglog = 0;
        simulation::region = &region;
    }
    ~network()
    {
        simulation::region = nullptr;
        simulation::track_registry.clear();
        isolated_list.clear();
    }

    TTrack *add(std::string const &name, std::string const &body)
    {
        scene::node_header header;
        header.name = name;
        header.type = "track";
        auto piece = std::make_unique<TTrack>(header);
        cParser parser(body + " endtrack", cParser::source_kind::text);
        piece->Load(parser, glm::dvec3{});
        auto *raw = piece.get();
        simulation::track_registry.insert(std::move(piece), name);
        region.add_track(raw);
        pieces.push_back(raw);
        return raw;
    }
    void bind() { simulation::track_registry.bind_after_load(); }

    scene::world_region region;
    std::vector<TTrack *> pieces;
};

std::string const body_head = "1 1.435 0.15 25 20 0 flat unvis ";

// 100 m straights alternating with R 500 curves that turn left and right in turn, so the line stays straight overall.
network &long_line()
{
    static network *instance = [] {
        auto *net = new network;
        glm::dvec3 point(0.0, 0.0, -100000.0);
        double heading = 0.0; // dx/ds = sin, dz/ds = cos
        double const control = 4.0 / 3.0 * std::tan(curve_angle / 4.0) * curve_radius;
        for (int index = 0; index < line_pieces; ++index) {
            glm::dvec3 const along(std::sin(heading), 0.0, std::cos(heading));
            std::string const name = "l" + std::to_string(index);
            if (index % 2 == 0) {
                glm::dvec3 const end = point + straight_length * along;
                net->add(name, "normal " + body_head + path_text(point, {}, {}, end, 0.0));
                point = end;
                continue;
            }
            double const turn = (index / 2) % 2 == 0 ? 1.0 : -1.0;
            double const k = turn / curve_radius;
            double const next_heading = heading + turn * curve_angle;
            glm::dvec3 const end(point.x + (std::cos(heading) - std::cos(next_heading)) / k, 0.0,
                point.z + (std::sin(next_heading) - std::sin(heading)) / k);
            glm::dvec3 const next_along(std::sin(next_heading), 0.0, std::cos(next_heading));
            net->add(name, "normal " + body_head +
                               path_text(point, control * along, -control * next_along, end, curve_radius));
            point = end;
            heading = next_heading;
        }
        net->bind();
        return net;
    }();
    return *instance;
}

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
