// TDriverCab: construction, binding, change of cab end, move to another vehicle, network id and the player's cab pointer.
#include "cab/driver_cab.h"

#include "cab/cab_hardware_state.h"
#include "core/logs.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace simulation {
TDriverCab *player_cab = nullptr;
} // namespace simulation

namespace {
std::uint16_t last_network_id = 0;
} // namespace

TDriverCab::TDriverCab() = default;
TDriverCab::~TDriverCab() = default;

namespace {
bool powered(TVehiclePhysics const *mover) { return mover != nullptr && mover->PWR > 1.0; }

// A powered vehicle coupled to this one with the control line, the rear end tried first.
TVehiclePhysics *second_powered_mover(TVehiclePhysics const &occupied)
{
    if (!powered(&occupied)) {
        return nullptr;
    }
    for (int const end : {1, 0}) {
        auto const &coupler = occupied.Couplers[static_cast<std::size_t>(end)];
        if (coupler.Partner != nullptr && (coupler.CouplingBits & coupling::control) != 0) {
            return powered(coupler.Partner) ? coupler.Partner : nullptr;
        }
    }
    return nullptr;
}
} // namespace

void TDriverCab::BindVehicle(TDynamicObject *vehicle)
{
    occupied_vehicle = vehicle;
    if (vehicle == nullptr) {
        controlling_mover_ = nullptr;
        occupied_mover = nullptr;
        return;
    }
    vehicle_name = vehicle->Name;
    occupied_mover = vehicle->Physics.get();
    auto *powered_vehicle = vehicle->FindPoweredVehicle();
    controlling_mover_ = powered_vehicle != nullptr ? powered_vehicle->Physics.get() : nullptr;
    second_mover = occupied_mover != nullptr ? second_powered_mover(*occupied_mover) : nullptr;
    auto *unit = vehicle->FindControlledUnit();
    unit_mover = unit != nullptr ? unit->Physics.get() : controlling_mover_;
}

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
