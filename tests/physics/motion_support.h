// Motion-test support: a straight line stepped as the vehicle registry does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "core/logs.h"
#include "core/settings.h"
#include "physics/friction_materials.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "tests/support/log_capture.h"
#include "physics_fixtures.h"
#include "vehicle/dynamic_object.h"

namespace physics_test {

// Settings every motion test starts from: a seeded simulation engine, damage on, debug mode off.
inline void reset_simulation(unsigned seed = 1234u) {
    global_settings().simulation_random_engine.seed(seed);
    global_settings().crashdamage = true;
    debug_mode = false;
}

// Vehicles on one straight, level rail track along the world x axis. A vehicle that is not
// turned has its front (coupler 0) toward +x; vehicles are added in increasing x. Stepping follows the vehicle registry: resistance
// and neighbours first, count - 1 short sub-steps, then one full step that moves every vehicle
// by what it ran.
class straight_line {
public:
    struct entry {
        std::unique_ptr<TDynamicObject> object;
        double x = 0.0; // world position of the centre
        bool turned = false;
    };

    TTrackShape shape{};
    TTrackParams params = rail_track();
    TTractionParams wire{};

    static TTrackParams rail_track() {
        TTrackParams track;
        track.Category = 1;
        return track;
    }

    // `world_kmh` is the speed along +x; a turned vehicle gets the opposite own velocity.
    TVehiclePhysics &add(vehicle_def def, double x, bool turned = false, double world_kmh = 0.0) {
        def.initial_speed = turned ? -world_kmh : world_kmh;
        auto object = std::make_unique<TDynamicObject>();
        object->Name = def.name;
        object->Physics = make_vehicle(def);
        entries_.push_back(entry{std::move(object), x, turned});
        refresh();
        return physics(entries_.size() - 1);
    }

    // A vehicle made elsewhere (read from its file), placed as it is.
    TVehiclePhysics &add(std::unique_ptr<TVehiclePhysics> physics, double x, bool turned = false) {
        auto object = std::make_unique<TDynamicObject>();
        object->Name = physics->Name;
        object->Physics = std::move(physics);
        entries_.push_back(entry{std::move(object), x, turned});
        refresh();
        return this->physics(entries_.size() - 1);
    }

    TVehiclePhysics &physics(std::size_t index) { return *entries_[index].object->Physics; }
    std::size_t size() const { return entries_.size(); }
    double x(std::size_t index) const { return entries_[index].x; }
    double world_speed_kmh(std::size_t index) const {
        auto const &e = entries_[index];
        return direction(e) * e.object->Physics->Velocity * 3.6;
    }
    // Gap between the facing ends of vehicles index and index + 1 (in x order).
    double gap(std::size_t index) const {
        auto const &a = entries_[index];
        auto const &b = entries_[index + 1];
        return std::abs(b.x - a.x) - (a.object->Physics->L + b.object->Physics->L) / 2.0;
    }

    // Neighbours, positions and headings as the vehicle layer refreshes them.
    void refresh() {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            auto &vehicle = *entries_[i].object->Physics;
            vehicle.Position = position(entries_[i]);
            vehicle.Rotation = rotation(entries_[i]);
            for (int side = 0; side < 2; ++side) {
                // the coupler toward +x is the front one unless the vehicle is turned
                bool const toward_plus = (side == 0) != entries_[i].turned;
                long const other = toward_plus ? static_cast<long>(i) + 1 : static_cast<long>(i) - 1;
                auto &neighbour = vehicle.Neighbours[side];
                if (other < 0 || other >= static_cast<long>(entries_.size())) {
                    neighbour = TNeighbourInfo{};
                    continue;
                }
                auto const &o = entries_[static_cast<std::size_t>(other)];
                // the neighbour's end that faces back toward this vehicle
                bool const o_front_toward_minus = o.turned;
                neighbour.Vehicle = o.object.get();
                neighbour.VehicleEnd = toward_plus == o_front_toward_minus ? 0 : 1;
                neighbour.Distance = static_cast<float>(
                    std::abs(o.x - entries_[i].x) - (vehicle.L + o.object->Physics->L) / 2.0);
            }
        }
    }

    // Standing in for the vehicle layer: a raised pantograph gives the wire's voltage.
    void feed_pantographs() {
        for (auto &e : entries_) {
            auto &vehicle = *e.object->Physics;
            bool const raised = vehicle.Pantographs[0].Raised || vehicle.Pantographs[1].Raised;
            vehicle.PantographVoltage = raised ? wire.Voltage : 0.0;
        }
    }

    void step(double dt, int count = 1) {
        for (auto &e : entries_) {
            e.object->Physics->ComputeResistanceCoefficients();
        }
        refresh();
        for (int sub = 0; sub + 1 < count; ++sub) {
            feed_pantographs();
            for (auto &e : entries_) {
                e.object->Physics->EvaluateForces(dt);
            }
            for (auto &e : entries_) {
                auto &vehicle = *e.object->Physics;
                if (vehicle.Awake) {
                    vehicle.PendingMove += vehicle.StepMotionShort(dt, shape, params, position(e), rotation(e));
                }
            }
        }
        feed_pantographs();
        for (auto &e : entries_) {
            e.object->Physics->EvaluateForces(dt);
        }
        for (auto &e : entries_) {
            auto &vehicle = *e.object->Physics;
            if (!vehicle.Awake) {
                continue;
            }
            double const pending = vehicle.PendingMove;
            double const moved =
                vehicle.StepMotion(dt, count * dt, shape, params, wire, position(e), rotation(e)) + pending;
            vehicle.PendingMove = 0.0;
            e.x += direction(e) * moved;
        }
    }

private:
    static double direction(entry const &e) { return e.turned ? -1.0 : 1.0; }
    // Vehicle-side axes (-x, z, y): the first two components are horizontal.
    static glm::dvec3 position(entry const &e) { return {-e.x, 0.0, 0.0}; }
    static glm::dvec3 rotation(entry const &e) { return {0.0, 0.0, e.turned ? std::numbers::pi : 0.0}; }

    std::vector<entry> entries_;
};

// The whole train as one mass under the locomotive's force and every vehicle's resistance.
class lumped_train {
public:
    explicit lumped_train(std::vector<TVehiclePhysics const *> const &train) : loco_(*train.front()) {
        for (auto const *vehicle : train) {
            mass_ += vehicle->TotalMass;
            quadratic_ += vehicle->ResistanceQuadratic;
            rolling_ += vehicle->ResistanceRolling;
            starting_ += vehicle->ResistanceStarting;
        }
    }
    // Speed after the given time from standstill, fourth-order Runge-Kutta at 1 ms.
    double speed_after(double seconds) const {
        double v = 0.0;
        double const h = 0.001;
        for (int i = 0; i < static_cast<int>(std::lround(seconds / h)); ++i) {
            double const k1 = acceleration(v);
            double const k2 = acceleration(v + h / 2.0 * k1);
            double const k3 = acceleration(v + h / 2.0 * k2);
            double const k4 = acceleration(v + h * k3);
            v += h / 6.0 * (k1 + 2.0 * k2 + 2.0 * k3 + k4);
        }
        return v;
    }

private:
    double traction(double v) const {
        double const ratio = loco_.MCPN / (loco_.MCPN + 0.01);
        double const limit = v * 3.6 > 0.1 ? std::min(loco_.Ftmax, loco_.PWR * 1000.0 / v) : loco_.Ftmax;
        return ratio * limit;
    }
    double acceleration(double v) const {
        double const resistance = quadratic_ * v * v + (v > 0.01 ? rolling_ : starting_);
        return (traction(v) - resistance) / mass_;
    }

    TVehiclePhysics const &loco_;
    double mass_ = 0.0;
    double quadratic_ = 0.0;
    double rolling_ = 0.0;
    double starting_ = 0.0;
};

// Screw couplers of a freight train: 3 MN/m buffers and draw gear, 0.1 m of travel each,
// half of the stiffness damped.
inline void screw_couplers(vehicle_def &def) {
    def.coupler_type = coupler_type::screw;
    def.kb = 3.0e6;
    def.dmaxb = 0.1;
    def.fmaxb = 1.0e6;
    def.kc = 3.0e6;
    def.dmaxc = 0.1;
    def.fmaxc = 1.5e6;
    def.beta = 0.5;
}

// The motion train: a Dumb locomotive and 40 t wagons, braked P10-Bg.
inline vehicle_def train_locomotive() {
    vehicle_def def;
    def.name = "loco";
    def.occupied_cab = 1;
    def.engine_type = engine_type::dumb;
    def.mass = 80000.0;
    def.axle = "Bo'Bo'";
    def.wheel_diameter = 1.0f;
    def.length = 16.0;
    def.width = 3.0;
    def.height = 4.2;
    def.power = 2000.0;
    def.ftmax = 200000.0;
    def.mcpn = 10;
    def.brake_system = 1;
    def.bm = friction_material::p10_bg;
    def.bcn = 4;
    def.bcm = 2.0;
    screw_couplers(def);
    return def;
}

inline vehicle_def train_wagon(char const *name) {
    vehicle_def def;
    def.name = name;
    def.mass = 40000.0;
    def.axle = "2'2'";
    def.brake_system = 1;
    def.bm = friction_material::p10_bg;
    def.local_brake = 1;
    def.mbf = 200.0; // 25 kN per block at the full hand brake
    screw_couplers(def);
    return def;
}

} // namespace physics_test
