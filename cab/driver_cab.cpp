// TDriverCab: construction, network id, the cab registry and the player's cab pointer.
#include "cab/driver_cab.h"

#include "cab/cab_hardware_state.h"
#include "cab/cab_registry.h"
#include "core/logs.h"
#include "vehicle/dynamic_object.h"

namespace simulation {
TDriverCab *player_cab = nullptr;
cab_table cab_registry;

void cab_table::update(double) {}

bool cab_table::erase_name(std::string_view name) {
    std::size_t position = 0;
    if (!position_of(name, position)) {
        return false;
    }
    clear_slot(position);
    forget_name(name);
    return true;
}

TDynamicObject *player_vehicle() {
    return player_cab != nullptr ? player_cab->Vehicle() : nullptr;
}
} // namespace simulation

namespace {
std::uint16_t last_network_id = 0;
} // namespace

TDriverCab::TDriverCab() = default;
TDriverCab::~TDriverCab() = default;

std::uint16_t TDriverCab::NetworkId() {
    if (network_id_ != 0) {
        return network_id_;
    }
    // 0 means "unassigned" and, on the bus, "the player's vehicle": a wrapped counter skips it.
    if (++last_network_id == 0) {
        ++last_network_id;
    }
    network_id_ = last_network_id;
    write_log_str("net: assigning id " + std::to_string(network_id_) + " to vehicle " + vehicle_name, log_types::net);
    return network_id_;
}

// Stand-ins from here on, each replaced by its owner's file.
glm::dvec3 TDriverCab::ClampToCab(glm::dvec3 const &offset) const {
    return offset;
}

glm::dvec3 TDriverCab::MirrorViewPosition(bool) const {
    return occupied_vehicle != nullptr ? occupied_vehicle->Position : glm::dvec3{0.0};
}

std::string TDriverCab::ControlNameOf(TSubModel const *submodel) const {
    auto const found = control_names.find(submodel);
    return found != control_names.end() ? found->second : std::string();
}

void TDriverCab::GetHardwareState(cab_hardware_state &state) const {
    state = cab_hardware_state{};
}

float TDriverCab::AdvanceDistanceCounter(double distance) {
    distance_counter += static_cast<float>(distance);
    return distance_counter;
}
