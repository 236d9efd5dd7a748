// Consist-wide simulation commands: the walks from a named vehicle through every coupling to each end.
#include "simulation/consist_commands.h"

#include <cmath>
#include <vector>

#include "physics/brake.h"
#include "physics/vehicle_physics.h"
#include "simulation/registries.h"
#include "simulation/vehicle_registry.h"
#include "vehicle/anim_pantograph.h"
#include "vehicle/dynamic_object.h"
#include "vehicle/vehicle_animation.h"

namespace simulation {

namespace {

// Finds a vehicle by name and applies a command to the whole consist it belongs to. Reset and
// teleport first list the consist from front to rear, the releaser walks outwards from the named
// vehicle, and the move is left to the vehicle's own MoveConsist. Each walk here is bounded by
// max_consist_walk and also stops when it comes back to its start, and an unknown name changes
// nothing.
constexpr int any_coupling = -1;

// The vehicle's consist from its front (reached through CoupledFront) to its rear; a ring is cut
// where the walk comes round again.
std::vector<TDynamicObject *> consist_from_front(TDynamicObject *vehicle) {
    auto *front = vehicle;
    for (int step = 0; step < TDynamicObject::max_consist_walk; ++step) {
        auto *next = front->CoupledFront(any_coupling);
        // In a ring of A, B and C entered at A, the walk passes B, stops at C because A comes
        // next, and makes C the front.
        if (next == nullptr || next == vehicle) {
            break;
        }
        front = next;
    }
    std::vector<TDynamicObject *> consist{front};
    for (int step = 0; step < TDynamicObject::max_consist_walk; ++step) {
        auto *next = consist.back()->CoupledRear(any_coupling);
        // The comparison is with the front found above, not with the named vehicle, which may lie
        // anywhere in the list.
        if (next == nullptr || next == front) {
            break;
        }
        consist.push_back(next);
    }
    return consist;
}

void restore_pantograph(TAnimPantograph &pantograph) {
    // A negative height is what marks a pantograph for restoring; one at zero or above keeps its
    // present pose.
    if (pantograph.Height >= 0.0) {
        return;
    }
    pantograph.LowerArmAngle = pantograph.RestAngle;
    pantograph.UpperArmAngle = pantograph.UpperArmAngleRest;
    // The height follows from both arm angles, so they must be back at rest before it is computed.
    pantograph.Height = std::sin(pantograph.UpperArmAngle) * pantograph.UpperArmLength +
                        std::sin(pantograph.LowerArmAngle) * pantograph.LowerArmLength + pantograph.BaseHeight;
}

void reset_vehicle(TDynamicObject &vehicle) {
    if (vehicle.Physics != nullptr) {
        auto &physics = *vehicle.Physics;
        physics.Damage = 0;
        physics.DamageFlags = 0;
        physics.Velocity = 1e-6;
        physics.Odometer = 0.0;
        physics.WheelFlat = 0.0;
        physics.SetAlarmChain(false);
        physics.BodyOffsetLateral = 0.0;
    }
    // Pantographs are restored even on a vehicle that has no Physics.
    for (int k = 0; k < vehicle.AnimationCounts[anim_kind::pantograph]; ++k) {
        if (auto *pantograph = vehicle.PantographRecord(k); pantograph != nullptr) {
            restore_pantograph(*pantograph);
        }
    }
}

} // namespace

void set_consist_releaser(std::string const &vehicle_name, bool on) {
    auto *const vehicle = vehicles().find(vehicle_name);
    if (vehicle == nullptr) {
        return;
    }
    auto const release = [on](TDynamicObject &each) {
        if (each.Physics != nullptr && each.Physics->Brake != nullptr) {
            each.Physics->Brake->SetReleaser(on);
        }
    };
    release(*vehicle);
    // Both directions start again from the named vehicle, which was already served. In a ring each
    // direction reaches the same vehicles, so they are simply given the same value twice.
    for (bool const front : {true, false}) {
        auto *each = vehicle;
        for (int step = 0; step < TDynamicObject::max_consist_walk; ++step) {
            each = front ? each->CoupledFront(any_coupling) : each->CoupledRear(any_coupling);
            if (each == nullptr || each == vehicle) {
                break;
            }
            release(*each);
        }
    }
}

void reset_consist(std::string const &vehicle_name) {
    if (auto *const vehicle = vehicles().find(vehicle_name); vehicle != nullptr) {
        for (auto *each : consist_from_front(vehicle)) {
            reset_vehicle(*each);
        }
    }
}

void move_consist(std::string const &vehicle_name, double distance) {
    if (!std::isfinite(distance)) {
        return;
    }
    if (auto *const vehicle = vehicles().find(vehicle_name); vehicle != nullptr) {
        vehicle->MoveConsist(distance);
    }
}

void teleport_consist(std::string const &vehicle_name, std::string const &track_name) {
    auto *const vehicle = vehicles().find(vehicle_name);
    auto *const track = track_registry.find(track_name);
    // Both lookups must succeed before the first vehicle is placed, so a wrong track name leaves
    // the consist where it stood.
    if (vehicle == nullptr || track == nullptr) {
        return;
    }
    double offset = 0.0;
    for (auto *each : consist_from_front(vehicle)) {
        // The vehicle's own length is added before it is placed: lengths of 20 and 15 give offsets
        // 20 and 35. Without Physics the length counts as 0.
        offset += each->Physics != nullptr ? each->Physics->L : 0.0;
        each->PlaceOnTrack(track, offset, false);
    }
}

} // namespace simulation
