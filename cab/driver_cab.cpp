// TDriverCab: construction, binding, change of cab end, move to another vehicle, network id and the player's cab pointer.
#include "cab/driver_cab.h"

#include "cab/cab_network_ids.h"
#include "cab/cab_registry.h"
#include "core/logs.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "physics/driver_handle.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace simulation {
TDriverCab *player_cab = nullptr;
} // namespace simulation

namespace {
std::uint16_t last_network_id = 0;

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

void reset_cab_network_ids() { last_network_id = 0; }

TDriverCab::TDriverCab() = default;
TDriverCab::~TDriverCab() = default;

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

namespace {
// The mover's occupied cab as a cab number: 1 the front, 2 the rear, 0 none.
int cab_number_of(int occupied_cab) { return occupied_cab >= 1 ? 1 : occupied_cab < 0 ? 2 : 0; }

std::string definition_file(TVehiclePhysics const &mover) { return mover.TypeName + ".mmd"; }

bool ai_driven(TDynamicObject const &vehicle) { return vehicle.Driver != nullptr && vehicle.Driver->AIControlled; }

// The loader's texture limit is the cab's while its files are read, and the world's after, on every way out.
class cab_texture_limit {
public:
    cab_texture_limit() { global_settings().current_max_texture_size = global_settings().maxcabtexturesize; }
    ~cab_texture_limit() { global_settings().current_max_texture_size = global_settings().maxtexturesize; }
    cab_texture_limit(cab_texture_limit const &) = delete;
    cab_texture_limit &operator=(cab_texture_limit const &) = delete;
};

// The vehicle a driver leaves: no active cab, handles at rest, not hosting a cab, left to the AI.
void leave_driverless(TDynamicObject &vehicle)
{
    if (auto *mover = vehicle.Physics.get()) {
        mover->DeactivateCab(false);
        mover->OccupiedCab = 0;
        if (mover->TrainHandle != nullptr) {
            mover->SetBrakeHandlePosition(mover->TrainHandle->PositionTable(handle_position::neutral));
        }
        mover->MainCtrlPos = mover->MainCtrlNeutralPosition();
        mover->ScndCtrlPos = 0;
    }
    vehicle.PlayerCabPresent = false;
    vehicle.AIMark = true;
    vehicle.CabViewActive = false;
    vehicle.SetViewerOffset(glm::dvec3{0.0});
}

// The vehicle a driver enters: its mover takes the train's active side as its occupied cab.
void take_over(TDynamicObject &vehicle)
{
    if (auto *mover = vehicle.Physics.get()) {
        mover->OccupiedCab = mover->ActiveCab;
        mover->ActivateCabIfAllowed(true);
    }
    vehicle.PlayerCabPresent = true;
    vehicle.AIMark = vehicle.Driver != nullptr && vehicle.Driver->AIControlled;
    if (vehicle.Driver != nullptr) {
        vehicle.Driver->UpdateActiveCab();
    }
}
} // namespace

bool TDriverCab::Init(TDynamicObject *vehicle, bool force)
{
    if (vehicle == nullptr || vehicle->Physics == nullptr) {
        return false;
    }
    if (vehicle->Driver == nullptr) {
        int const occupied = vehicle->Physics->OccupiedCab;
        vehicle->CreateDriver(occupied >= 1 ? "1" : occupied < 0 ? "2" : "p", vehicle->ControllingDriver != nullptr);
    }
    BindVehicle(vehicle);
    if (!force && vehicle->Driver == nullptr) {
        return false;
    }
    vehicle->PlayerCabPresent = true;
    held_switch_timer = 0.f;
    active_cab = cab_number_of(occupied_mover->OccupiedCab);
    {
        cab_texture_limit const limit;
        auto const file = definition_file(*occupied_mover);
        LoadInternalData(file);
        LoadCabDefinition(occupied_mover->OccupiedCab, file);
    }
    if (!ai_driven(*vehicle)) {
        vehicle->CabViewActive = true;
    }
    if (vehicle->Driver != nullptr && !vehicle->Driver->AIControlled) {
        vehicle->Driver->SyncReverser();
    }
    return true;
}

bool TDriverCab::CabChange(int step)
{
    if (occupied_vehicle == nullptr || occupied_mover == nullptr) {
        return false;
    }
    if (occupied_vehicle->Driver == nullptr || occupied_vehicle->Driver->AIControlled) {
        int const cab = occupied_mover->OccupiedCab + step;
        if (cab >= -1 && cab <= 1) {
            occupied_mover->OccupiedCab = cab;
        }
        return false;
    }
    occupied_mover->DeactivateCabIfAllowed(false);
    if (!occupied_mover->MoveToCab(step)) {
        occupied_mover->ActivateCabIfAllowed(false);
        return false;
    }
    if (!LoadCabDefinition(occupied_mover->OccupiedCab, definition_file(*occupied_mover))) {
        // the cab stays at its end
        occupied_mover->MoveToCab(-step);
        occupied_mover->ActivateCabIfAllowed(false);
        return false;
    }
    occupied_mover->ActivateCabIfAllowed(false);
    occupied_vehicle->Driver->UpdateActiveCab();
    return true;
}

void TDriverCab::MoveToVehicle(TDynamicObject *target)
{
    if (target == nullptr || target == occupied_vehicle || occupied_vehicle == nullptr) {
        return;
    }
    auto &current = *occupied_vehicle;
    bool const player = simulation::player_cab == this;
    if (auto *target_cab = simulation::cab_registry.find(target->Name); target_cab != nullptr) {
        // the driver changes into the target's own cab; this one goes in the next pass
        if (ai_driven(current)) {
            if (target_cab->occupied_vehicle != nullptr) {
                target_cab->occupied_vehicle->CabViewActive = false;
            }
        } else {
            leave_driverless(current);
            if (current.Driver != nullptr) {
                current.Driver->MoveToVehicle(target);
            }
            take_over(*target);
        }
        target->SetViewerOffset(glm::dvec3{0.0});
        if (player) {
            simulation::player_cab = target_cab;
            target->CabViewActive = !free_fly;
        }
        remove_me = true;
        return;
    }
    // this cab moves along, out of the registry until it is filed under the new name
    auto kept = simulation::cab_registry.erase_name(current.Name);
    if (ai_driven(current)) {
        current.CabViewActive = false;
        current.SetViewerOffset(glm::dvec3{0.0});
        BindVehicle(target);
    } else {
        leave_driverless(current);
        if (current.Driver != nullptr) {
            current.Driver->MoveToVehicle(target);
        }
        BindVehicle(target);
        take_over(*target);
    }
    if (occupied_mover != nullptr) {
        cab_texture_limit const limit;
        auto const file = definition_file(*occupied_mover);
        LoadInternalData(file);
        LoadCabDefinition(occupied_mover->OccupiedCab, file);
    }
    target->SetViewerOffset(glm::dvec3{0.0});
    if (player) {
        target->CabViewActive = !free_fly;
    }
    if (kept != nullptr) {
        simulation::cab_registry.insert(std::move(kept), target->Name);
    }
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

TVehiclePhysics *TDriverCab::controlling_mover() const {
    if (controlling_mover_ != nullptr) {
        return controlling_mover_;
    }
    return occupied_vehicle != nullptr ? occupied_vehicle->Physics.get() : nullptr;
}
