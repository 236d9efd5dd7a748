// Track occupancy: the vehicle list of a piece, its event lists, speed limit, friction and the occupancy reports.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/settings.h"
#include "events/basic_event.h"
#include "events/event_registry.h"
#include "events/memcell.h"
#include "core/external_report_hooks.h"
#include "scene/isolated.h"
#include "scene/track.h"
#include "scene/track_registry.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr int report_piece_occupied = 8;
constexpr int report_piece_free = 9;
constexpr int broken_rail = 128;

bool reports_on() { return global_settings().multiplayer != 0; }

} // namespace

// Picks the first circuit that has neither a busy nor a free event; a circuit with either one is
// passed over, and an empty string comes back when none qualifies.
std::string TTrack::IsolatedCircuitName() const
{
    for (auto const *circuit : Isolated) {
        if (circuit != nullptr && circuit->BusyEvent == nullptr && circuit->FreeEvent == nullptr) {
            return circuit->name;
        }
    }
    return {};
}

bool TTrack::AddVehicle(TDynamicObject *vehicle)
{
    // A dead end refuses the vehicle: it joins no list, its Track becomes null, and false tells
    // the caller that it was not placed.
    if ((Subtype & track_subtype::dead_end) != 0) {
        vehicle->Track = nullptr;
        return false;
    }
    // Tested before the push, so the report goes out only when the list changes from empty to
    // occupied, not for a second vehicle.
    if (reports_on() && VehicleList.empty() && !name.empty()) {
        external_report_name(name, report_piece_occupied);
    }
    VehicleList.push_back(vehicle);
    vehicle->Track = this;
    if (vehicle->HasCurrentCollectors()) {
        vehicle->SetOverheadState(Overhead);
    }
    return true;
}

bool TTrack::RemoveVehicle(TDynamicObject *vehicle)
{
    if (VehicleList.empty()) {
        return false;
    }
    bool removed = true;
    // Both ends of the list are tried before the linear search.
    if (VehicleList.front() == vehicle) {
        VehicleList.pop_front();
    } else if (VehicleList.back() == vehicle) {
        VehicleList.pop_back();
    } else {
        auto const found = std::find(VehicleList.begin(), VehicleList.end(), vehicle);
        removed = found != VehicleList.end();
        if (removed) {
            VehicleList.erase(found);
        }
    }
    // The list can be empty here only if this call took out the last vehicle, so a failed search
    // sends no report.
    if (reports_on() && VehicleList.empty() && !name.empty()) {
        external_report_name(name, report_piece_free);
    }
    return removed;
}

bool TTrack::HasVehicle(TDynamicObject const *vehicle) const
{
    return std::find(VehicleList.begin(), VehicleList.end(), vehicle) != VehicleList.end();
}

void TTrack::RaiseEvents(event_list const &list, TDynamicObject *vehicle)
{
    for (auto const &entry : list) {
        if (entry.event != nullptr) {
            simulation::event_registry.add_to_queue(entry.event, vehicle, 0.0);
        }
    }
}

void TTrack::RaiseLingeringEvents(event_list const &list, TDynamicObject *vehicle, double limit)
{
    for (auto const &entry : list) {
        if (entry.event != nullptr && entry.event->delay <= limit) {
            simulation::event_registry.add_to_queue(entry.event, vehicle, 0.0);
        }
    }
}

void TTrack::RadioStop()
{
    for (auto *vehicle : VehicleList) {
        vehicle->RadioStop();
    }
}

void TTrack::UpdateVehicleSounds()
{
    for (auto *vehicle : VehicleList) {
        vehicle->UpdateSounds();
    }
}

// The damage flag hides the stored limit without changing it, so VelocityLimit counts again once
// SetSwitchState clears the flag.
double TTrack::SpeedLimit() const { return (DamageFlags & broken_rail) != 0 ? 0.0 : VelocityLimit; }

// On a switch the lower of its own limit and the given one wins. With SwitchVelocity -40 and a
// limit of 60, route 1 gets 40 and route 0 gets 60.
void TTrack::SetSpeedLimit(float limit)
{
    if (SwitchExtension == nullptr || SwitchExtension->SwitchVelocity == -1.f) {
        VelocityLimit = limit;
        return;
    }
    float own = SwitchExtension->SwitchVelocity;
    if (own <= 0.f) {
        // Only route 1 is limited.
        own = SwitchExtension->State != 0 ? -own : -1.f;
    }
    // Needed when both are -1: the minimum below would store FLT_MAX instead of the -1 that means
    // no limit.
    if (limit == own) {
        VelocityLimit = limit;
        return;
    }
    auto const as_limit = [](float value) { return value == -1.f ? FLT_MAX : value; };
    VelocityLimit = std::min(as_limit(own), as_limit(limit));
}

float TTrack::Friction() const
{
    if (FrictionCell == nullptr) {
        return RailFriction;
    }
    double const value = static_cast<double>(RailFriction) * FrictionCell->value1 + FrictionCell->value2;
    // Checked before the clamp, because std::clamp would let a NaN through.
    if (!std::isfinite(value)) {
        return RailFriction;
    }
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

void simulation::track_table::report_occupied() const
{
    for (auto const &piece : sequence()) {
        if (piece != nullptr && !piece->name.empty() && !piece->VehicleList.empty()) {
            external_report_name(piece->name, report_piece_occupied);
        }
    }
}
