// One physics sub-step of a 40-vehicle train at 80 km/h, running and braking, against a bare
// loop over it.
//
// The train is the demo locomotive and 39 demo wagons read from content/dynamic/demo/ (run from
// the repository root), coupled with brake and main hoses, charged, the locomotive on a running
// notch. The sub-step is the force evaluation and the full motion step, with the systems and
// the safety-system steps, of every vehicle. The bare loop reads and writes the same fields of
// the same objects with one multiply-add each.
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/settings.h"
#include "physics/driver_handle.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr int vehicle_count = 40;
constexpr double dt = 0.01;
constexpr double speed_kmh = 80.0;
constexpr double wire_voltage = 3000.0;
constexpr int hoses = coupling::mechanical | coupling::pneumatic | coupling::main_hose;
constexpr long hold_every = 1000; // sub-steps between putting the train back to speed

// The simulator runs in content/; the benchmarks start in the repository root.
bool enter_content() {
    std::error_code error;
    if (std::filesystem::is_directory("content/dynamic/demo", error)) {
        std::filesystem::current_path("content", error);
    }
    return std::filesystem::is_regular_file("dynamic/demo/demo_loco.fiz", error);
}

class train {
public:
    bool ready = false;

    // `braking`: the handle at full service instead of running.
    explicit train(bool braking) {
        global_settings().crashdamage = true;
        global_settings().debuglog = 0; // no log file or console lines from the 40 reads
        if (!enter_content() || !build()) {
            return;
        }
        couple();
        start_locomotive();
        if (braking) {
            auto &loco = locomotive();
            loco.SetBrakeHandlePosition(loco.TrainHandle->PositionTable(handle_position::full_service));
        }
        auto const &loco = locomotive();
        ready = loco.NotchPos > 0 && loco.LineContactorsClosed && loco.ConverterOn;
    }

    TVehiclePhysics &physics(int index) { return *objects_[index]->Physics; }
    TVehiclePhysics &locomotive() { return physics(0); }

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

    // Running resistance and the brakes slow the train; the driver keeps the alerter quiet.
    void hold_speed() {
        for (auto &object : objects_) {
            object->Physics->Velocity = speed_kmh / 3.6;
        }
        locomotive().AcknowledgeSafetySystem();
    }

    void bare_loop() {
        for (auto &object : objects_) {
            auto &vehicle = *object->Physics;
            vehicle.Velocity = vehicle.ResultantForce * 1e-9 + vehicle.Velocity;
            vehicle.TractionForce = vehicle.TractionForce * 0.5 + vehicle.Couplers[0].Force;
            vehicle.ResistingForce = vehicle.ResistingForce * 0.5 + vehicle.Couplers[1].Force;
            vehicle.Couplers[0].Elongation = vehicle.Couplers[0].Force * 1e-12 + vehicle.Couplers[0].Elongation;
            vehicle.Couplers[1].Elongation = vehicle.Couplers[1].Force * 1e-12 + vehicle.Couplers[1].Elongation;
            vehicle.BrakePipePressure = vehicle.BrakeCylinderPressure * 1e-9 + vehicle.BrakePipePressure;
            vehicle.BrakeCylinderPressure = vehicle.BrakePipePressure * 1e-9 + vehicle.BrakeCylinderPressure;
            vehicle.PantographVoltage = vehicle.SupplyVoltage * 1e-9 + vehicle.PantographVoltage;
        }
        benchmark::ClobberMemory();
    }

private:
    bool build() {
        for (int i = 0; i < vehicle_count; ++i) {
            std::string const type = i == 0 ? "demo_loco" : "demo_wagon";
            auto object = std::make_unique<TDynamicObject>();
            object->Physics = std::make_unique<TVehiclePhysics>(speed_kmh, type, type, i == 0 ? 1 : 0);
            if (!object->Physics->ReadFizFile("dynamic/demo/")) {
                return false;
            }
            object->Physics->CheckParameters(true); // "ready to depart": pipes and reservoirs charged
            object->Physics->MassWithLoad();
            objects_.push_back(std::move(object));
        }
        return true;
    }

    // Every vehicle's end 1 to the next one's end 0, 1 cm apart.
    void couple() {
        double x = 0.0;
        for (int i = 0; i < vehicle_count; ++i) {
            auto &vehicle = physics(i);
            vehicle.Position = {x, 0.0, 0.0};
            if (i + 1 < vehicle_count) {
                x += (vehicle.L + physics(i + 1).L) / 2.0 + 0.01;
                vehicle.CoupleTo(1, 0, &physics(i + 1), hoses, true, false);
                vehicle.Neighbours[1] = TNeighbourInfo{objects_[i + 1].get(), 0, 0.01f};
            }
            if (i > 0) {
                vehicle.Neighbours[0] = TNeighbourInfo{objects_[i - 1].get(), 1, 0.01f};
            }
            vehicle.ComputeResistanceCoefficients();
        }
    }

    // Through the controls, as a driver would, holding the train at speed meanwhile: battery,
    // pantographs, line breaker, converter and compressor, handle at running, forward, and the
    // controller to a running notch, which the notching relay reaches once the current allows.
    void start_locomotive() {
        auto &loco = locomotive();
        loco.ActivateCab(true);
        loco.SetBattery(true, 0);
        loco.CommandPantograph(0, 1, 0);
        loco.CommandPantograph(1, 1, 0);
        loco.SetBrakeHandlePosition(loco.TrainHandle->PositionTable(handle_position::running));
        loco.ReverserForward();
        loco.SetNotchingRelay(true);
        for (long step = 0; step < 60000 && loco.NotchPos < 2; ++step) {
            loco.PantographVoltage = loco.Pantographs[0].Raised || loco.Pantographs[1].Raised ? wire_voltage : 0.0;
            if (loco.PantographVoltage > 0.0 && !loco.LineBreakerClosed && loco.IdleTime > loco.SCDelay) {
                loco.SetMainSwitch(true, 0);
            }
            if (loco.LineBreakerClosed && loco.MainCtrlPos == 0) {
                loco.SetConverter(true, 0); // it charges the battery
                loco.SetCompressor(true, 0);
                loco.MainControllerUp(1);
            }
            if (loco.LineContactorsClosed && loco.MainCtrlPos == 1) {
                loco.MainControllerUp(2);
            }
            sub_step();
            if (step % hold_every == 0) {
                hold_speed();
            }
        }
        hold_speed();
    }

    std::vector<std::unique_ptr<TDynamicObject>> objects_;
    TTrackShape shape_{};
    TTrackParams params_{1.435, 0.15, 1, 20, 0, 100.0};
    TTractionParams wire_{wire_voltage};
};

void report_simulated_time(benchmark::State &state) {
    state.counters["simulated_s_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * dt, benchmark::Counter::kIsRate);
}

void run_sub_steps(benchmark::State &state, bool braking) {
    train consist(braking);
    if (!consist.ready) {
        state.SkipWithError("the demo train did not start; run from the repository root");
        return;
    }
    long n = 0;
    for (auto _ : state) {
        consist.sub_step();
        if (++n % hold_every == 0) {
            consist.hold_speed();
        }
    }
    report_simulated_time(state);
}

void BM_bare_loop_40_vehicles(benchmark::State &state) {
    train consist(false);
    for (auto _ : state) {
        consist.bare_loop();
    }
    report_simulated_time(state);
}

void BM_physics_sub_step_40_vehicles(benchmark::State &state) {
    run_sub_steps(state, false);
}

void BM_physics_sub_step_40_vehicles_braking(benchmark::State &state) {
    run_sub_steps(state, true);
}

} // namespace

BENCHMARK(BM_bare_loop_40_vehicles);
BENCHMARK(BM_physics_sub_step_40_vehicles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_physics_sub_step_40_vehicles_braking)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
