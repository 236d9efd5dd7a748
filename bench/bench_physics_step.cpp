// One physics sub-step of a 40-vehicle coupled train at 80 km/h, against a bare loop over it.
//
// The sub-step is the force evaluation and the motion step of every vehicle; the bare loop reads
// and writes the same fields of the same objects with one multiply-add each.
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/settings.h"
#include "physics/brake.h"
#include "physics/driver_handle.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr int vehicle_count = 40;
constexpr double dt = 0.01;
constexpr double speed = 80.0 / 3.6;
constexpr double length = 14.0;

void set_up_wagon(TVehiclePhysics &vehicle) {
    vehicle.M = 40000.0;
    vehicle.Mred = 1500.0;
    vehicle.NAxles = 4;
    vehicle.AIM = 300.0;
    vehicle.L = length;
    vehicle.W = 2.9;
    vehicle.H = 4.0;
    vehicle.Cx = 0.3;
    vehicle.BrakeSystem = 1;
    vehicle.NBpA = 2;
    vehicle.BCN = 1;
    vehicle.BCM = 2.0;
    vehicle.BRE = 0.9;
    vehicle.PistonAreaFactor = 0.04 * 100.0 * 3.14159265358979;
    vehicle.Brake = std::make_shared<TBrake>(3.8, 0.2, 0.1, 0.01, 1, 7, 2, 4, 2);
    vehicle.TrainHandle = std::make_shared<TDriverHandle>();
    vehicle.LocalHandle = std::make_shared<TDriverHandle>();
    for (auto &coupler : vehicle.Couplers) {
        coupler.CType = 4;
        coupler.kB = coupler.kC = 3.0e6;
        coupler.FmaxB = 1.0e6;
        coupler.FmaxC = 1.5e6;
        coupler.beta = 0.5;
    }
    vehicle.MassWithLoad();
}

// A train on a straight track, every vehicle coupled to the next with a slight stretch.
class train {
public:
    train() {
        global_settings().crashdamage = true;
        global_settings().debuglog = 0; // no log file or console lines from the 40 constructions
        for (int i = 0; i < vehicle_count; ++i) {
            auto object = std::make_unique<TDynamicObject>();
            object->Physics = std::make_unique<TVehiclePhysics>(80.0, "bench", "wagon", 0);
            set_up_wagon(*object->Physics);
            object->Physics->Position = {-i * (length + 0.01), 0.0, 0.0};
            objects_.push_back(std::move(object));
        }
        for (int i = 0; i < vehicle_count; ++i) {
            auto &vehicle = physics(i);
            if (i + 1 < vehicle_count) {
                vehicle.CoupleTo(1, 0, &physics(i + 1), 1 | 2 | 4, true, false);
                vehicle.Neighbours[1] = TNeighbourInfo{objects_[i + 1].get(), 0, 0.01f};
            }
            if (i > 0) {
                vehicle.Neighbours[0] = TNeighbourInfo{objects_[i - 1].get(), 1, 0.01f};
            }
            vehicle.ComputeResistanceCoefficients();
        }
        reset_speed();
    }

    TVehiclePhysics &physics(int index) { return *objects_[index]->Physics; }

    // Running resistance slows the train; it is put back to speed now and then.
    void reset_speed() {
        for (auto &object : objects_) {
            object->Physics->Velocity = speed;
        }
    }

    void sub_step() {
        for (auto &object : objects_) {
            object->Physics->EvaluateForces(dt);
        }
        for (auto &object : objects_) {
            auto &vehicle = *object->Physics;
            benchmark::DoNotOptimize(
                vehicle.StepMotion(dt, dt, shape_, params_, wire_, vehicle.Position, vehicle.Rotation));
        }
    }

    void bare_loop() {
        for (auto &object : objects_) {
            auto &vehicle = *object->Physics;
            vehicle.Velocity = vehicle.ResultantForce * 1e-9 + vehicle.Velocity;
            vehicle.TractionForce = vehicle.TractionForce * 0.5 + vehicle.Couplers[0].Force;
            vehicle.ResistingForce = vehicle.ResistingForce * 0.5 + vehicle.Couplers[1].Force;
            vehicle.Couplers[0].Elongation = vehicle.Couplers[0].Force * 1e-12 + vehicle.Couplers[0].Elongation;
            vehicle.Couplers[1].Elongation = vehicle.Couplers[1].Force * 1e-12 + vehicle.Couplers[1].Elongation;
        }
        benchmark::ClobberMemory();
    }

private:
    std::vector<std::unique_ptr<TDynamicObject>> objects_;
    TTrackShape shape_{};
    TTrackParams params_{1.435, 0.15, 1, 20, 0, 100.0};
    TTractionParams wire_{};
};

void report_simulated_time(benchmark::State &state) {
    state.counters["simulated_s_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * dt, benchmark::Counter::kIsRate);
}

void BM_bare_loop_40_vehicles(benchmark::State &state) {
    train consist;
    for (auto _ : state) {
        consist.bare_loop();
    }
    report_simulated_time(state);
}

void BM_physics_sub_step_40_vehicles(benchmark::State &state) {
    train consist;
    long n = 0;
    for (auto _ : state) {
        consist.sub_step();
        if (++n % 1000 == 0) {
            consist.reset_speed();
        }
    }
    report_simulated_time(state);
}

} // namespace

BENCHMARK(BM_bare_loop_40_vehicles);
BENCHMARK(BM_physics_sub_step_40_vehicles)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
