// Walks the registries in their order and hashes what lockstep must keep equal on every peer.
#include "peer_state.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "cab/cab_registry.h"
#include "cab/driver_cab.h"
#include "core/scenario_time.h"
#include "core/settings.h"
#include "events/basic_event.h"
#include "events/event_registry.h"
#include "events/memcell.h"
#include "physics/vehicle_physics.h"
#include "simulation/registries.h"
#include "simulation/vehicle_registry.h"
#include "vehicle/dynamic_object.h"

namespace netpeer {

namespace {

// Reduces the simulation to one number and to a readable dump, so that peers can be compared at
// the same frame. Both outputs go through the same walkers over vehicles and queued events, and
// the checksum adds cabs, memory cells, the clock and some settings. Values are hashed one after
// another, so the result depends on registry and queue order as well as on content. Reading must
// leave the simulation as it was, since a peer that reports would otherwise drift from one that
// does not.
class fnv1a {
public:
    void bytes(void const *data, std::size_t size) {
        auto const *byte = static_cast<unsigned char const *>(data);
        for (std::size_t index = 0; index < size; ++index) {
            // The xor comes before the multiply, which is what sets FNV-1a apart from FNV-1; the
            // unsigned product wraps modulo 2^64.
            hash_ ^= byte[index];
            hash_ *= 1099511628211ull;
        }
    }
    void text(std::string_view value) {
        bytes(value.data(), value.size());
        // The closing zero byte keeps neighbouring texts apart: without it "ab" then "c" would
        // hash like "a" then "bc".
        unsigned char const end = 0;
        bytes(&end, 1);
    }
    template <typename Number>
    void number(Number value) {
        // Hashes the raw bytes, so 0.0 and -0.0 count as different and the result depends on the
        // type's size and the byte order.
        bytes(&value, sizeof value);
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

template <typename Visit>
void each_vehicle(Visit const &visit) {
    auto const &registry = simulation::vehicles();
    for (std::size_t index = 0; index < registry.size(); ++index) {
        // Empty slots and vehicles without Physics are left out, so a visitor may dereference
        // Physics without a check.
        if (auto const *vehicle = registry.at(index); vehicle != nullptr && vehicle->Physics) {
            visit(*vehicle, registry.position(index));
        }
    }
}

template <typename Visit>
void each_queued_event(Visit const &visit) {
    for (auto const *event = simulation::event_registry.queue_head; event != nullptr; event = event->queue_next) {
        visit(*event);
    }
}

std::string g17(double value) {
    char text[64];
    // Seventeen significant digits are enough to tell any two doubles apart; 0.1 prints as
    // 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

} // namespace

std::uint64_t state_checksum() {
    fnv1a hash;
    each_vehicle([&hash](TDynamicObject const &vehicle, glm::dvec3 const &position) {
        auto const &physics = *vehicle.Physics;
        hash.text(vehicle.Name);
        hash.number(position.x);
        hash.number(position.y);
        hash.number(position.z);
        hash.number(physics.Velocity);
        hash.number(physics.Odometer);
        hash.number(physics.BrakePipePressure);
        hash.number(physics.BrakeCylinderPressure);
        hash.number(physics.MainCtrlPos);
        hash.number(physics.ReverserPos);
    });
    for (std::size_t index = 0; index < simulation::cab_registry.size(); ++index) {
        if (auto *cab = simulation::cab_registry.at(index)) {
            hash.text(cab->vehicle_name);
            hash.number(cab->NetworkId());
        }
    }
    for (std::size_t index = 0; index < simulation::memcell_registry.size(); ++index) {
        if (auto const *cell = simulation::memcell_registry.at(index)) {
            hash.text(cell->text);
            hash.number(cell->value1);
            hash.number(cell->value2);
        }
    }
    // Events are taken in queue order, so the same events queued in another order give another
    // checksum.
    each_queued_event([&hash](basic_event const &event) {
        hash.text(event.name);
        hash.number(event.launch_time);
    });
    hash.number(scenario_clock::hour);
    hash.number(scenario_clock::minute);
    hash.number(scenario_clock::second);
    hash.number(scenario_clock::millisecond);
    hash.number(scenario_clock::day_of_year);
    auto const &settings = global_settings();
    hash.number(settings.pause_flags);
    hash.number(settings.fog_end);
    hash.number(settings.overcast);
    // A copy, so the draw below does not advance the simulation's own generator. The number drawn
    // stands for the generator's state: peers that have drawn unequal amounts will almost surely
    // differ here.
    auto engine = settings.simulation_random_engine;
    hash.number(static_cast<std::uint32_t>(engine()));
    return hash.value();
}

// Covers less than the checksum: two peers that differ only in a brake pressure, for example, have
// unequal checksums and equal dumps.
std::string world_text() {
    std::string text;
    each_vehicle([&text](TDynamicObject const &vehicle, glm::dvec3 const &position) {
        text += vehicle.Name + " " + g17(position.x) + " " + g17(position.y) + " " + g17(position.z) + " " +
                g17(vehicle.Physics->Velocity) + "\n";
    });
    each_queued_event([&text](basic_event const &event) { text += event.name + " " + g17(event.launch_time) + "\n"; });
    return text;
}

} // namespace netpeer
