// Stand-in driver: the timetable arithmetic the events use and a command intake that only logs.
#include "driver/auto_driver.h"

#include "core/logs.h"
#include "core/utilities.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

double TTimetable::SecondsToDeparture(double hour, double minute) const
{
    if (current_row < 0 || current_row >= static_cast<int>(rows.size())) {
        return 0.0;
    }
    auto const &row = rows[static_cast<std::size_t>(current_row)];
    if (row.arrival_hour < 0 || row.departure_hour < 0) {
        return 0.0;
    }
    double minutes = (row.departure_hour - hour) * 60.0 + row.departure_minute - minute;
    if (minutes < -720.0) {
        minutes += 1440.0;
    } else if (minutes > 720.0) {
        minutes -= 1440.0;
    }
    return minutes * 60.0;
}

std::string TTimetable::NextStationName() const
{
    if (current_row < 0 || current_row >= static_cast<int>(rows.size())) {
        return "[End of route]";
    }
    return rows[static_cast<std::size_t>(current_row)].station_name;
}

TAutoDriver::TAutoDriver(bool ai, TDynamicObject *vehicle, bool driving)
    : Vehicle(vehicle), is_driving(driving), AIControlled(ai)
{
}

TAutoDriver::~TAutoDriver() = default;

void TAutoDriver::TakeOverAtStart()
{
    write_log_str("TakeOverAtStart: " + (Vehicle != nullptr ? Vehicle->Name : std::string()), log_types::generic);
}

void TAutoDriver::Update(double)
{
    if (update_logged) {
        return;
    }
    update_logged = true;
    write_log_str("Driver update: " + (Vehicle != nullptr ? Vehicle->Name : std::string()), log_types::generic);
}

void TAutoDriver::CheckConsist(int reason)
{
    write_log_str("CheckConsist: " + (Vehicle != nullptr ? Vehicle->Name : std::string()) + " reason " +
                      to_string_int(reason),
                  log_types::generic);
}

bool TAutoDriver::HandleCommand(std::string const &command, double value1, double value2,
                                glm::dvec3 const *location, int reason)
{
    std::string line = "HandleCommand: [" + command + "] [" + to_string_fixed(value1, 2) + "] [" +
                       to_string_fixed(value2, 2) + "]";
    if (location != nullptr) {
        line += " @ [" + to_string_fixed(location->x, 2) + ", " + to_string_fixed(location->y, 2) + ", " +
                to_string_fixed(location->z, 2) + "]";
    }
    line += " reason " + to_string_int(reason);
    write_log_str(line, log_types::generic);
    return false;
}

void TAutoDriver::ReceiveCommand(std::string const &command, double value1, double value2,
                                 glm::dvec3 const &vehicle_location, int reason)
{
    glm::dvec3 const scenery_location{-vehicle_location.x, vehicle_location.z, vehicle_location.y};
    if (HandleCommand(command, value1, value2, &scenery_location, reason)) {
        return;
    }
    if (Vehicle != nullptr && Vehicle->Physics != nullptr) {
        Vehicle->Physics->QueueExternalCommand(command, value1, value2, vehicle_location);
    }
}

void TAutoDriver::SetAIControl(bool enable, bool force)
{
    if (enable == AIControlled && !force) {
        return;
    }
    AIControlled = enable;
    if (Vehicle != nullptr) {
        Vehicle->AIMark = enable;
    }
}

int TAutoDriver::BindVehicles()
{
    if (Vehicle == nullptr) {
        return 0;
    }
    Mover = Vehicle->Physics.get();
    auto *powered = Vehicle->FindPoweredVehicle();
    PowerMover = powered != nullptr ? powered->Physics.get() : nullptr;
    auto *unit = Vehicle->FindControlledUnit();
    UnitMover = unit != nullptr ? unit->Physics.get() : PowerMover;
    return 0;
}

void TAutoDriver::MoveToVehicle(TDynamicObject *target)
{
    if (target == nullptr || target == Vehicle || Vehicle == nullptr || Vehicle->Driver.get() != this) {
        return;
    }
    if (target->Driver != nullptr) {
        if (!target->Driver->AIControlled) {
            // a person drives there already
            if (AIControlled) {
                Vehicle->Driver.reset(); // deletes this driver
            }
            return;
        }
        Flags |= target->Driver->Flags & driver_flag::primary;
        target->Driver.reset();
    }
    target->Driver = std::move(Vehicle->Driver);
    Vehicle = target;
    BindVehicles();
}

void TAutoDriver::UpdateActiveCab()
{
    auto const *mover = Vehicle != nullptr ? Vehicle->Physics.get() : nullptr;
    if (mover == nullptr) {
        return;
    }
    TravelDirection = mover->ActiveCab != 0 ? mover->ActiveCab : mover->OccupiedCab;
}

int TAutoDriver::RouteChoice(TTrack const *track) const
{
    constexpr std::uint32_t wanted = speed_flag::active | speed_flag::track;
    for (auto const &record : SpeedTable) {
        if (record.Track == track && (record.Flags & wanted) == wanted) {
            int const route = static_cast<int>(record.Flags >> speed_flag::cross_route_shift);
            return route >= 8 ? route - 16 : route;
        }
    }
    return 0;
}
